#include "apptestmain.h"

#include "GUI/Dialogs/dialogsinterfaceimpl.h"
#include "Private/allowedcpus.h"
#include "Private/kfiltersettings.h"
#include "Private/ksettings.h"
#include "exceptions.h"
#include "processobjects.h"
#include "support/testprocess.h"

#include <gtest/gtest.h>

#include <QMainWindow>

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
    // Listing for test discovery must not wait for the set-up nor mix its lines in.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    // No memory handler: its checks of the machine's real memory would free caches or
    // pause the scheduler in the middle of a test.
    kSettings settings(AllowedCpus::sCount(), intKB(0), GpuVendor::unrecognized);
    // as kelo's start-up: the View menu's filtering choices act on it
    kFilterSettings filterSettings;
    // a test may run a copy of its program on fewer threads, as a small machine would
    ProcessObjects objects(qEnvironmentVariableIntValue("KELO_TEST_CPU_THREADS"));
    // as kelo's: the core's messages and dialogs go to the application
    DialogsInterfaceImpl dialogs;
    gObjects = &objects;
    try {
        objects.initializeGpu();
        objects.initializeRendering();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return RUN_ALL_TESTS();
}
