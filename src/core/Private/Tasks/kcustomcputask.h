/*
 * Lets a caller build a CPU task from plain functions instead of a subclass. After the run step
 * either the after step or the canceled step follows, depending on how finishedProcessing() ends.
 */
#ifndef KCUSTOMCPUTASK_H
#define KCUSTOMCPUTASK_H

#include "kcputask.h"

#include <functional>

// A CPU task made of four steps; an empty step does nothing.
class kCustomCpuTask : public kCpuTask
{
public:
    kCustomCpuTask(const std::function<void()>& before, const std::function<void()>& run,
                   const std::function<void()>& after, const std::function<void()>& canceled)
        : mBefore(before), mRun(run), mAfter(after), mCanceled(canceled)
    {
    }

protected:
    void beforeProcessing(const Hardware hardware) override
    {
        Q_UNUSED(hardware)
        if (mBefore)
            mBefore();
    }
    void afterProcessing() override
    {
        if (mAfter)
            mAfter();
    }
    // May follow a run step that did its work: a cancel during processing, or a failure, ends here
    // too.
    void afterCanceled() override
    {
        if (mCanceled)
            mCanceled();
    }

public:
    void process() override
    {
        if (mRun)
            mRun();
    }

private:
    // Own copies, so whatever the functions capture by value lives as long as the task.
    const std::function<void()> mBefore;
    const std::function<void()> mRun;
    const std::function<void()> mAfter;
    const std::function<void()> mCanceled;
};

#endif // KCUSTOMCPUTASK_H
