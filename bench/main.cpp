#include "sharedgpu.h"

#include "Sound/ksoundsettings.h"
#include "effectsloader.h"
#include "glhelpers.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

benchutil::NullStream gQuiet;
std::unique_ptr<EffectsLoader> gLoader;
QString gGpuError;

} // namespace

QString benchutil::ensureSharedGpu()
{
    if (gLoader || !gGpuError.isEmpty())
        return gGpuError;
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return gGpuError = "needs an X display (run under xvfb-run)";
    gLoader = std::make_unique<EffectsLoader>(gQuiet);
    try {
        gLoader->initializeGpu();
    } catch (const std::exception& e) {
        gGpuError = QString("no shared OpenGL objects: ") + e.what();
    }
    return gGpuError;
}

// Benchmarks that use fonts, OpenGL or a document (whose hooks make widgets) need an
// application object, set up for OpenGL as kelo's own. Window benchmarks need a display and
// skip without one; the rest run offscreen. The GPU objects are made only when a case asks,
// so that a case measuring their start-up finds none.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    gSetupDefaultSurfaceFormat();
    QApplication app(argc, argv);
    // one for the process, as start-up makes it: scenes mix their sound in its format
    kSoundSettings soundSettings;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // its context goes before the application
    gLoader.reset();
    return 0;
}
