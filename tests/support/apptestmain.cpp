#include "apptestmain.h"

#include "exceptions.h"
#include "processobjects.h"
#include "sharedsquare.h"
#include "support/testprocess.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {
ProcessObjects* gObjects = nullptr;
} // namespace

ProcessObjects& kelotest::processObjects()
{
    return *gObjects;
}

// The application's tests drive real windows: offscreen would pass where a display fails.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "%s needs an X display (run under xvfb-run)\n", argv[0]);
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    kelotest::TestProcess process(argc, argv);
    try {
        gMakeSharedTexturedSquare();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    ProcessObjects objects;
    gObjects = &objects;
    return RUN_ALL_TESTS();
}
