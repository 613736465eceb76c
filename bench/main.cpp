#include "glhelpers.h"

#include <QApplication>

#include <benchmark/benchmark.h>

// Benchmarks that use fonts, OpenGL or a document (whose hooks make widgets) need an
// application object, set up for OpenGL as kelo's own. Window benchmarks need a display and
// skip without one; the rest run offscreen.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    gSetupDefaultSurfaceFormat();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
