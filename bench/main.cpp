#include "glhelpers.h"
#include "sharedsquare.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>

// Benchmarks that use fonts, OpenGL or a document (whose hooks make widgets) need an
// application object, set up for OpenGL as kelo's own. Window benchmarks need a display and
// skip without one; the rest run offscreen.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    gSetupDefaultSurfaceFormat();
    QApplication app(argc, argv);
    // what the canvas windows draw with; without a display their benchmarks skip
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        try {
            gMakeSharedTexturedSquare();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "no shared OpenGL buffers: %s\n", e.what());
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
