/*
 * Tests that an exported element is placed in the document only after its task has finished, and
 * not at all if the task is canceled. exportBox() registers the task with the exporter, adds the
 * callback that places the element, then creates the element; the tests queue the task and wait
 * for the scheduler.
 */
#include "tasktestutils.h"

#include "Private/Tasks/domeletask.h"
#include "Private/Tasks/taskscheduler.h"
#include "svgexporter.h"

#include <gtest/gtest.h>

using namespace taskstest;

namespace {

// What a box's export does with its element task: the finished callback puts
// the element under the parent.
stdsptr<DomEleTask> exportBox(SvgExporter& exp, QDomElement& parent, const QString& tag)
{
    const auto task = StdSelfRef::sCreate<DomEleTask>(exp, exp.absRange());
    exp.addNextTask(task);
    const auto ptr = task.get();
    // The raw pointer avoids the task owning itself through its own callback. The parent is held
    // by reference and must outlive the task.
    task->addDependent({[ptr, &parent]() { parent.appendChild(ptr->element()); }, nullptr});
    task->initialize(tag).setAttribute("id", "box");
    return task;
}

} // namespace

TEST(DomEleTask, ElementIsPlacedAfterOnePassThroughTheCpuQueue)
{
    TaskScheduler scheduler(2);
    SvgExporter exp({0, 10});
    const auto task = exportBox(exp, exp.svg(), "rect");
    EXPECT_EQ(task->hardwareSupport(), HardwareSupport::cpuOnly);
    task->queTask();
    // Queuing alone places nothing; the callback has not run yet.
    EXPECT_TRUE(exp.svg().elementsByTagName("rect").isEmpty());
    ASSERT_TRUE(waitUntil([&]() { return scheduler.allQuedTasksFinished(); }));
    EXPECT_EQ(task->getState(), kTaskBase::FINISHED);
    const auto rects = exp.svg().elementsByTagName("rect");
    ASSERT_EQ(rects.count(), 1);
    EXPECT_EQ(rects.at(0).toElement().attribute("id"), "box");
    EXPECT_EQ(exp.taskCount(), 1);
}

TEST(DomEleTask, ElementWaitingForACanceledTaskIsNeverPlaced)
{
    TaskScheduler scheduler(2);
    SvgExporter exp({0, 10});
    const auto task = exportBox(exp, exp.svg(), "image");
    const auto image = StdSelfRef::sCreate<CpuTask>();
    // The task now waits for image, so canceling image cancels it and its finished callback does
    // not run.
    image->addDependent(task.get());
    task->queTask();
    image->cancel();
    ASSERT_TRUE(waitUntil([&]() { return scheduler.allQuedTasksFinished(); }));
    EXPECT_EQ(task->getState(), kTaskBase::CANCELED);
    EXPECT_TRUE(exp.svg().elementsByTagName("image").isEmpty());
    // Initializing again replaces the element.
    task->initialize("g");
    EXPECT_EQ(task->element().tagName(), "g");
}
