#include "startup.h"

#include "Animators/animator.h"
#include "GUI/BrushWidgets/brushcollectionloader.h"
#include "GUI/BrushWidgets/brushselectionwidget.h"
#include "GUI/Dialogs/dialogsinterfaceimpl.h"
#include "GUI/MainWindow/kwidgetsimpl.h"
#include "GUI/MainWindow/mainwindow.h"
#include "GUI/kelosplash.h"
#include "GUI/usagewidget.h"
#include "Private/Tasks/taskscheduler.h"
#include "Private/kfiltersettings.h"
#include "Private/ksettings.h"
#include "Render/audiohandler.h"
#include "Render/renderhandler.h"
#include "Sound/ksoundsettings.h"
#include "consoleline.h"
#include "effectsloader.h"
#include "exceptions.h"
#include "glhelpers.h"
#include "hardwareinfo.h"
#include "iconloader.h"
#include "importhandler.h"
#include "memoryhandler.h"
#include "processobjects.h"
#include "sizesetter.h"
#include "uiglobals.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QOpenGLContext>
#include <QPainter>
#include <QPixmap>
#include <QThreadPool>
#include <QTimer>

#include <clocale>
#include <future>

namespace {

// the core may ask for dialogs from the first moment
DialogsInterfaceImpl gDialogs;

void say(const QString& line)
{
    gSayLine(line.toStdString());
}

// An exception that leaves an event handler ends the event loop here, where it can
// still be reported and the run torn down, instead of unwinding through Qt's frames.
class KeloApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            if (!mFailure)
                mFailure = std::current_exception();
            exit(-1);
        }
        return false;
    }

    std::exception_ptr failure() const { return mFailure; }

private:
    std::exception_ptr mFailure;
};

void reportIncompatibleGpu(const std::exception& e, const bool fatal = false)
{
    gPrintException(false, "Your GPU drivers do not seem to be compatible.");
    if (fatal)
        gPrintExceptionFatal(e);
    else
        gPrintExceptionCritical(e);
}

void probeHardware()
{
    try {
        HardwareInfo::sUpdateInfo();
    } catch (const std::exception& e) {
        reportIncompatibleGpu(e);
    }
    say("Hardware:");
    say("    CPU Threads: " + QString::number(HardwareInfo::sCpuThreads()));
    say("         Memory: " + QString::number(intMB(HardwareInfo::sRamKB()).value) + "MB");
    say("            GPU: " + HardwareInfo::sVendorName(HardwareInfo::sGpuVendor()));
    say("");
}

QPixmap checkerboard(const int widgetSize)
{
    const int a = widgetSize / 2;
    QPixmap pixmap(2 * a, 2 * a);
    QPainter painter(&pixmap);
    const QColor dark = QColor::fromRgbF(0.2, 0.2, 0.2);
    const QColor light = QColor::fromRgbF(0.4, 0.4, 0.4);
    painter.fillRect(0, 0, a, a, dark);
    painter.fillRect(a, a, a, a, dark);
    painter.fillRect(a, 0, a, a, light);
    painter.fillRect(0, a, a, a, light);
    return pixmap;
}

// The interface sizes follow the system font and the scaling setting; the application
// font, the button size, the key size and the checkerboard follow the sizes.
void setUpSizes(QApplication& app, QPixmap& mesh)
{
    OS_FONT = QApplication::font();
    const int fontHeight = QFontMetrics(OS_FONT).height();
    kSizesUI::font.setEvaluator([fontHeight] {
        const double scaling = qBound(0.5, kSettings::sInstance->interfaceScaling, 1.5);
        return qRound(fontHeight * scaling);
    });
    kSizesUI::widget.setEvaluator([] { return 4 * kSizesUI::font.get() / 3; });
    QObject::connect(&kSizesUI::font, &SizeSetter::sizeChanged, &kSizesUI::widget,
                     &SizeSetter::updateSize);
    kSizesUI::font.add(&app, [fontHeight](const int size) {
        const qreal factor = qreal(size) / fontHeight;
        QFont font = OS_FONT;
        if (font.pixelSize() == -1)
            font.setPointSizeF(OS_FONT.pointSizeF() * factor);
        else
            font.setPixelSize(qRound(OS_FONT.pixelSize() * factor));
        QApplication::setFont(font);
    });
    kSizesUI::widget.add(&kSizesUI::button,
                         [](const int size) { kSizesUI::button.set(qRound(size * 1.1)); });
    kSizesUI::widget.add(&app, [](const int size) { KEY_RECT_SIZE = size * 3 / 5; });
    kSizesUI::widget.add(&app, [&mesh](const int size) { mesh = checkerboard(size); });
    ALPHA_MESH_PIX = &mesh;
}

void loadSettings(kSettings& settings)
{
    try {
        settings.loadFromFile();
        say("Loaded settings");
    } catch (const std::exception& e) {
        gPrintExceptionCritical(e);
    }
}

void generateSplash()
{
    try {
        IconLoader::generate(":/pixmaps/splash.svg", kSettings::sIconsDir() + "/splash2.png",
                             kSizesUI::widget.get() / 22.0);
    } catch (const std::exception& e) {
        gPrintExceptionCritical(e);
    }
}

// One start-up step: its splash message painted before it runs.
class Steps
{
public:
    Steps(KeloSplash& splash, const StartupHooks& hooks) : mSplash(splash), mHooks(hooks) {}

    void begin(const QString& message)
    {
        if (mHooks.stepStarting)
            mHooks.stepStarting(message);
        mSplash.showMessage(message, Qt::AlignLeft, Qt::black);
        QCoreApplication::processEvents();
    }

private:
    KeloSplash& mSplash;
    const StartupHooks& mHooks;
};

// Everything after the application object; objects go in reverse order of construction
// on every way out.
int run(KeloApplication& app, const QString& projectPath, const StartupHooks& hooks)
{
    probeHardware();
    // The audio plug-in may list every device before it names the default, which takes
    // long; one worker does it during the steps before audio, and the audio step waits for
    // it. Started after the probe, whose GPU driver loading it would only queue behind.
    // Gone last: an early way out waits for the lookup, which always ends.
    AudioHandler::sEnsureDeviceQueries();
    std::future<AudioHandler::DeviceChoice> audioDevice =
        std::async(std::launch::async, &AudioHandler::sChooseDevice,
                   AudioHandler::sQtFormat(kSoundSettings::sData()));
    // Qt's own pool, for what Qt spreads over threads, follows the allowed CPUs too
    QThreadPool::globalInstance()->setMaxThreadCount(HardwareInfo::sCpuThreads());
    kSettings settings(HardwareInfo::sCpuThreads(), HardwareInfo::sRamKB(),
                       HardwareInfo::sGpuVendor());
    QPixmap mesh;
    setUpSizes(app, mesh);
    say("Generated Alpha Mesh");
    loadSettings(settings);
    kFilterSettings filterSettings;
    QDir().mkpath(kSettings::sIconsDir());
    generateSplash();

    auto splash = std::make_unique<KeloSplash>();
    splash->show();
    if (hooks.splashShown)
        hooks.splashShown(*splash);
    Steps steps(*splash, hooks);
    steps.begin(QObject::tr("Generate icons..."));
    IconLoader::generateOnButtonSize(&app);
    kWidgetsImpl widgets;
    ImportHandler importHandler;

    // built at their step, gone after everything that mixes or plays sound
    std::unique_ptr<kSoundSettings> soundSettings;
    std::unique_ptr<AudioHandler> audioHandler;
    steps.begin(QObject::tr("Initialize task scheduler..."));
    MemoryHandler memoryHandler;
    ProcessObjects objects;
    QObject::connect(&memoryHandler, &MemoryHandler::enteredCriticalState, &objects.scheduler(),
                     &TaskScheduler::enterCriticalMemoryState);
    QObject::connect(&memoryHandler, &MemoryHandler::finishedCriticalState, &objects.scheduler(),
                     &TaskScheduler::finishCriticalMemoryState);
    // The brush collections are read on a worker (spreading over the scheduler's CPU threads)
    // while the GPU, the effects and audio are set up; the main window's brush dock takes
    // them. The read shows nothing itself (brushes it refuses are told on the GUI thread once
    // the window shows) and always ends; an early way out waits for it before the scheduler
    // goes.
    QList<std::exception_ptr> refusedBrushes;
    std::future<QList<BrushCollectionData>> brushes =
        std::async(std::launch::async, [&refusedBrushes]() {
            return gLoadBrushCollections(BrushSelectionWidget::sBrushRoots(), &refusedBrushes);
        });

    steps.begin(QObject::tr("Initialize gpu resources..."));
    try {
        objects.initializeGpu();
    } catch (const std::exception& e) {
        reportIncompatibleGpu(e, true);
        return -1;
    }
    steps.begin(QObject::tr("Initialize custom path effects..."));
    objects.effectsLoader().iniCustomPathEffects();
    say("Custom path effects initialized");
    steps.begin(QObject::tr("Initialize custom raster effects..."));
    objects.effectsLoader().iniCustomRasterEffects();
    say("Custom raster effects initialized");
    steps.begin(QObject::tr("Initialize shader effects..."));
    try {
        objects.effectsLoader().iniShaderEffects();
    } catch (const std::exception& e) {
        reportIncompatibleGpu(e);
    }
    objects.connectShaderReload();
    say("Shader effects initialized");
    steps.begin(QObject::tr("Initialize custom objects..."));
    objects.effectsLoader().iniCustomBoxes();
    say("Custom objects initialized");
    steps.begin(QObject::tr("Initialize audio..."));
    soundSettings = std::make_unique<kSoundSettings>();
    audioHandler = std::make_unique<AudioHandler>();
    try {
        audioHandler->initializeAudio(*soundSettings, audioDevice.get());
    } catch (const std::exception& e) {
        // without sound the preview plays silently
        gPrintExceptionCritical(e);
    }
    say("Audio initialized");
    steps.begin(QObject::tr("Initialize render handler..."));
    objects.initializeRendering(&memoryHandler);
    objects.renderHandler().setAudioHandler(audioHandler.get());
    say("Render handler initialized");

    BrushSelectionWidget::sSetLoaded(brushes.get());
    MainWindow window(objects.document(), objects.actions());
    window.getUsageWidget()->setThreadsTotal(HardwareInfo::sCpuThreads());
    QObject::connect(&memoryHandler, &MemoryHandler::ramMeasured, window.getUsageWidget(),
                     &UsageWidget::showRam);
    if (!projectPath.isEmpty()) {
        steps.begin(QObject::tr("Load file..."));
        window.openFile(projectPath);
    }
    steps.begin(QObject::tr("Done"));
    window.show();
    // from here the splash rides on the window until clicked
    const QPoint place = splash->pos() + window.mapFromGlobal(QPoint(0, 0));
    KeloSplash* const shown = splash.release();
    shown->setParent(&window);
    shown->move(place);
    shown->show();
    // in one message over the window, from the event loop: the start waits for no answer, and
    // no splash stays on top of the message
    QTimer::singleShot(0, &window, [refused = refusedBrushes] { gTellBrushRefusals(refused); });
    if (hooks.windowShown)
        hooks.windowShown(window);

    const int status = app.exec();
    if (app.failure()) {
        gPrintExceptionFatal(app.failure());
        return -1;
    }
    return status;
}

} // namespace

int gRunKelo(int& argc, char** argv, const StartupHooks& hooks)
{
    say("Entered main()");
    QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL);
    gSetupDefaultSurfaceFormat();
    say("Setup Default QSurfaceFormat");
    KeloApplication app(argc, argv);
    app.setStyleSheet("QStatusBar::item { border: 0; }");
    std::setlocale(LC_NUMERIC, "C");
    if (hooks.applicationBuilt)
        hooks.applicationBuilt(app);
    if (!QOpenGLContext::supportsThreadedOpenGL())
        gPrintException(false,
                        "Your GPU drivers do not support OpenGL rendering outside the main thread");
    // Qt took its own options out of argc and argv
    const QString projectPath = argc > 1 ? QString::fromUtf8(argv[1]) : QString();
    int status = -1;
    try {
        status = run(app, projectPath, hooks);
    } catch (const std::exception& e) {
        // a step without a guard of its own: everything it built is gone already
        gPrintExceptionFatal(e);
    }
    ALPHA_MESH_PIX = nullptr;
    return status;
}
