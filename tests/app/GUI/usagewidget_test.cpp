/*
 * Checks that UsageWidget turns samples and tasks into what its bars and task entries show.
 * Samples are mostly pushed in through setters and read back from the bars; the last test leaves
 * the CPU bar to the real TaskScheduler. Tasks are handed over as raw pointers while the tests
 * keep the shared ones, and an entry follows its task's signals until the task finishes or is
 * cancelled, after which the entry is hidden and can be used again.
 */
#include "GUI/usagewidget.h"

#include "GUI/complextaskwidget.h"
#include "GUI/hardwareusagewidget.h"
#include "Private/Tasks/complextask.h"
#include "Private/Tasks/kcputask.h"
#include "Private/Tasks/taskscheduler.h"
#include "Private/allowedcpus.h"
#include "support/kelotest.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// A task whose steps do nothing, so its progress moves only when a test calls setValue().
class NamedTask : public ComplexTask
{
public:
    NamedTask(const QString& name, int finishValue) : ComplexTask(finishValue, name) {}
    void nextStep() override {}
};

qsptr<NamedTask> task(const QString& name, int finishValue = 10)
{
    return qsptr<NamedTask>(new NamedTask(name, finishValue));
}

class SleepingTask : public kCpuTask
{
public:
    // Sleeps for 30 ms so that the task occupies its thread long enough for the scheduler's use to
    // show.
    void process() override { QThread::msleep(30); }

protected:
    void afterProcessing() override {}
};

} // namespace

TEST(UsageWidget, BarsShowTheAverageOfTheirLastFourSamples)
{
    UsageWidget usage;
    usage.setThreadsTotal(8);
    QList<int> shown;
    // The mean of up to four samples is cut to a whole number: 1 and 2 give 1.5, shown as 1; the
    // fifth sample drops the first, and (2 + 3 + 4 + 5) / 4 = 3.5 shows as 3.
    for (int sample = 1; sample <= 5; sample++) {
        usage.setCpuUsage(sample);
        shown << usage.cpuBar()->value();
    }
    EXPECT_EQ(shown, QList<int>({1, 1, 2, 2, 3}));

    // a memory check starts each average again from the newest sample
    usage.setHddUsage(false);
    // Busy counts as 100 and idle as 0, so one idle and two busy samples give 200 / 3, cut to 66.
    usage.setHddUsage(true);
    usage.setHddUsage(true);
    EXPECT_EQ(usage.hddBar()->value(), 66);
    const int gpuBefore = usage.gpuBar()->value();
    usage.setRamUsage(100);
    EXPECT_EQ(usage.hddBar()->value(), 100);
    EXPECT_EQ(usage.hddBar()->sampleCount(), 1);
    EXPECT_EQ(usage.cpuBar()->value(), 5);
    // a bar without samples is left alone
    EXPECT_EQ(usage.gpuBar()->value(), gpuBefore);
    EXPECT_EQ(usage.gpuBar()->sampleCount(), 0);

    usage.setTotalRam(16777216 / 1024.0);
    EXPECT_EQ(usage.ramBar()->minimum(), 0);
    EXPECT_EQ(usage.ramBar()->maximum(), 16384);
    // Unlike the averages, memory is rounded, 1000.5 to 1001, and the earlier 100 has no part in
    // it.
    usage.setRamUsage(1000.5);
    EXPECT_EQ(usage.ramBar()->value(), 1001);
}

TEST(UsageWidget, ComplexTasksTakeFreeEntriesBeforeNewOnes)
{
    UsageWidget usage;
    const auto first = task("export");
    const auto second = task("render");
    usage.addComplexTask(first.get());
    usage.addComplexTask(second.get());
    const auto entries = usage.complexTaskWidgets();
    ASSERT_EQ(entries.count(), 2);
    EXPECT_EQ(entries.at(0)->label()->text(), "export:");
    EXPECT_FALSE(entries.at(0)->isHidden());
    EXPECT_EQ(entries.at(1)->progress()->maximum(), 10);

    second->setValue(4);
    EXPECT_EQ(entries.at(1)->progress()->value(), 4);
    // Reaching the finish value of 10 ends a task and hides its entry. The second task ends first,
    // yet the next one takes entry 0: the free entry first in the list wins, not the one freed
    // first.
    second->setValue(10);
    first->setValue(10);
    EXPECT_TRUE(entries.at(0)->isHidden());
    EXPECT_TRUE(entries.at(1)->isHidden());

    const auto third = task("save", 3);
    usage.addComplexTask(third.get());
    // The list is fetched again because entries is a copy that would not show a third entry.
    ASSERT_EQ(usage.complexTaskWidgets().count(), 2);
    EXPECT_EQ(entries.at(0)->complexTask(), third.get());
    EXPECT_EQ(entries.at(0)->label()->text(), "save:");
    EXPECT_TRUE(entries.at(1)->isHidden());
    // the old task no longer reaches its former entry
    emit first->finished(2);
    EXPECT_EQ(entries.at(0)->progress()->value(), 0);
}

TEST(UsageWidget, ANullTaskLeavesItsEntryHiddenAndUnconnected)
{
    UsageWidget usage;
    usage.addComplexTask(nullptr);
    ASSERT_EQ(usage.complexTaskWidgets().count(), 1);
    const auto entry = usage.complexTaskWidgets().first();
    EXPECT_TRUE(entry->isHidden());
    EXPECT_EQ(entry->complexTask(), nullptr);
    // With no task behind the entry, the click has nothing to cancel and must change nothing.
    entry->cancelButton()->click();
    EXPECT_TRUE(entry->isHidden());
}

TEST(UsageWidget, TheCancelButtonCancelsItsTaskAndFreesTheEntry)
{
    UsageWidget usage;
    const auto running = task("export");
    usage.addComplexTask(running.get());
    const auto entry = usage.complexTaskWidgets().first();
    int canceled = 0;
    QObject::connect(running.get(), &ComplexTask::canceled, [&canceled] { canceled++; });
    // One click has to do it all: the task signals the cancel once and counts as done, and the
    // entry lets go of its pointer and hides.
    entry->cancelButton()->click();
    EXPECT_EQ(canceled, 1);
    EXPECT_TRUE(running->done());
    EXPECT_TRUE(entry->isHidden());
    EXPECT_EQ(entry->complexTask(), nullptr);
}

TEST(UsageWidget, FollowsTheSchedulersCpuUse)
{
    UsageWidget usage;
    int mostShown = 0;
    // Keeps the highest value shown, since the bar may have dropped back to 0 by the time all
    // tasks are finished.
    QObject::connect(usage.cpuBar(), &QProgressBar::valueChanged,
                     [&mostShown](int value) { mostShown = std::max(mostShown, value); });
    // Holds a reference to each task until the scheduler has finished them.
    QList<stdsptr<SleepingTask>> burst;
    for (int i = 0; i < 8; i++) {
        burst << StdSelfRef::sCreate<SleepingTask>();
        burst.last()->queTask();
    }
    ASSERT_TRUE(kelotest::waitUntil([] { return TaskScheduler::sAllTasksFinished(); }));
    EXPECT_GT(mostShown, 0);
    // The test sets no thread total itself; the maximum comes from the number of allowed CPUs.
    EXPECT_EQ(usage.cpuBar()->maximum(), AllowedCpus::sCount());
}
