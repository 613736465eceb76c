#include "Private/Tasks/taskscheduler.h"
#include "Private/ksettings.h"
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
#include <QOpenGLContext>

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

} // namespace

// Until the main window exists, kelo runs its start-up services and exits.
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
    say("kelo: the start-up services ran; the main window comes next.");
    return 0;
}
