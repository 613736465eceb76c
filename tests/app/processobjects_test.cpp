/*
 * Checks that the scheduler, document and actions reached through ProcessObjects are the same
 * objects as the classes' sInstance pointers, and that the scheduler has a CPU thread.
 */
#include "processobjects.h"
#include "support/apptestmain.h"

#include "Private/Tasks/taskscheduler.h"
#include "actions.h"
#include "document.h"

#include <gtest/gtest.h>

namespace {

TEST(ProcessObjects, AreTheProcessWideInstances)
{
    ProcessObjects& objects = kelotest::processObjects();
    EXPECT_EQ(TaskScheduler::sInstance, &objects.scheduler());
    EXPECT_EQ(Document::sInstance, &objects.document());
    EXPECT_EQ(Actions::sInstance, &objects.actions());
    EXPECT_GE(objects.scheduler().cpuThreadCount(), 1);
}

} // namespace
