#include "GUI/canvaswindow.h"
#include "GUI/keyfocustarget.h"
#include "GUI/usagewidget.h"
#include "Private/Tasks/taskscheduler.h"
#include "Private/ksettings.h"
#include "canvas.h"
#include "document.h"
#include "effectsloader.h"
#include "exceptions.h"
#include "glhelpers.h"
#include "hardwareinfo.h"
#include "iconloader.h"
#include "memoryhandler.h"
#include "processobjects.h"
#include "sizesetter.h"
#ifdef KELO_TCMALLOC
#include "tcmallocallocator.h"
#endif

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QOpenGLContext>
#include <QVBoxLayout>

#include <clocale>
#include <iostream>

namespace {

void say(const QString& line)
{
    std::cout << line.toStdString() << std::endl;
}

void probeHardware()
{
    try {
        HardwareInfo::sUpdateInfo();
    } catch (const std::exception& e) {
        gPrintException(false, "Your GPU drivers do not seem to be compatible.");
        gPrintExceptionCritical(e);
    }
    say("Hardware:");
    say("    CPU Threads: " + QString::number(HardwareInfo::sCpuThreads()));
    say("         Memory: " + QString::number(intMB(HardwareInfo::sRamKB()).value) + "MB");
    say("            GPU: " + HardwareInfo::sVendorName(HardwareInfo::sGpuVendor()));
    say("");
}

// The interface sizes follow the system font and the scaling setting.
void setUpSizes()
{
    const int fontHeight = QFontMetrics(QApplication::font()).height();
    kSizesUI::font.setEvaluator([fontHeight] {
        const double scaling = qBound(0.5, kSettings::sInstance->interfaceScaling, 1.5);
        return qRound(fontHeight * scaling);
    });
    kSizesUI::widget.setEvaluator([] { return 4 * kSizesUI::font.get() / 3; });
    QObject::connect(&kSizesUI::font, &SizeSetter::sizeChanged, &kSizesUI::widget,
                     &SizeSetter::updateSize);
    kSizesUI::widget.add(&kSizesUI::button,
                         [](const int size) { kSizesUI::button.set(qRound(size * 1.1)); });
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
        QDir().mkpath(kSettings::sIconsDir());
        IconLoader::generate(":/pixmaps/splash.svg", kSettings::sIconsDir() + "/splash2.png",
                             kSizesUI::widget.get() / 22.0);
    } catch (const std::exception& e) {
        gPrintExceptionCritical(e);
    }
}

// Keys go to the key-focus targets, as the main window will route them once it exists.
class KeyRouter : public QObject
{
public:
    explicit KeyRouter(Document& document) : mDocument(document) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return QObject::eventFilter(watched, event);
        if (!qobject_cast<QWidget*>(watched) || !static_cast<QWidget*>(watched)->isWindow())
            return false;
        const bool used = KeyFocusTarget::KFT_sHandleKeyEvent(static_cast<QKeyEvent*>(event));
        mDocument.actionFinished();
        return used;
    }

private:
    Document& mDocument;
};

} // namespace

int main(int argc, char** argv)
{
    say("Entered main()");
    gSetupDefaultSurfaceFormat();
    say("Setup Default QSurfaceFormat");
    QApplication app(argc, argv);
    app.setStyleSheet("QStatusBar::item { border: 0; }");
    std::setlocale(LC_NUMERIC, "C");
#ifdef KELO_TCMALLOC
    gInstallTcmallocAllocator();
#endif
    if (!QOpenGLContext::supportsThreadedOpenGL())
        gPrintException(false,
                        "Your GPU drivers do not support OpenGL rendering outside the main thread");
    probeHardware();
    kSettings settings(HardwareInfo::sCpuThreads(), HardwareInfo::sRamKB(),
                       HardwareInfo::sGpuVendor());
    setUpSizes();
    loadSettings(settings);
    // icons first: a first run at a size rebuilds the icons folder, splash image and all
    IconLoader::generateOnButtonSize(&app);
    generateSplash();

    MemoryHandler memoryHandler;
    ProcessObjects objects;
    QObject::connect(&memoryHandler, &MemoryHandler::enteredCriticalState, &objects.scheduler(),
                     &TaskScheduler::enterCriticalMemoryState);
    QObject::connect(&memoryHandler, &MemoryHandler::finishedCriticalState, &objects.scheduler(),
                     &TaskScheduler::finishCriticalMemoryState);
    try {
        objects.initializeGpu();
    } catch (const std::exception& e) {
        gPrintException(false, "Your GPU drivers do not seem to be compatible.");
        gPrintExceptionFatal(e);
        return -1;
    }
    objects.effectsLoader().iniCustomPathEffects();
    say("Custom path effects initialized");
    objects.effectsLoader().iniCustomBoxes();
    say("Custom objects initialized");

    // until the main window: one canvas window on a new scene, the status bar below it
    Canvas* const scene = objects.document().createNewScene();
    scene->setCanvasSize(1920, 1080);
    QWidget window;
    window.setWindowTitle("kelo");
    const auto canvasWindow = new CanvasWindow(objects.document(), &window);
    canvasWindow->setCurrentCanvas(scene);
    const auto usageWidget = new UsageWidget(&window);
    usageWidget->setThreadsTotal(HardwareInfo::sCpuThreads());
    memoryHandler.setUsageWidget(usageWidget);
    const auto layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(canvasWindow, 1);
    layout->addWidget(usageWidget);
    KeyRouter router(objects.document());
    app.installEventFilter(&router);
    window.resize(1280, 720);
    window.show();
    try {
        return app.exec();
    } catch (const std::exception& e) {
        gPrintExceptionFatal(e);
        return -1;
    }
}
