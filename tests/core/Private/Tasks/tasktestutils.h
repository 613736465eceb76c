#ifndef TASKTESTUTILS_H
#define TASKTESTUTILS_H

#include "Private/Tasks/kcputask.h"
#include "Private/Tasks/khddtask.h"
#include "support/kelotest.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace taskstest {

using kelotest::waitUntil;

// Holds worker threads inside their tasks until opened.
class Gate
{
public:
    void open()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mOpen = true;
        }
        mCondition.notify_all();
    }
    void pass()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        // Bounded, so a failing test never hangs its worker thread.
        mCondition.wait_for(lock, std::chrono::seconds(10), [this]() { return mOpen; });
    }

private:
    std::mutex mMutex;
    std::condition_variable mCondition;
    bool mOpen = false;
};

// Counts what happened to it; the work to run is optional.
template <class Base> class CountingTask : public Base
{
public:
    CountingTask(const std::function<void()>& work = nullptr) : mWork(work) {}

    void process() override
    {
        mProcessed++;
        if (mWork)
            mWork();
    }

    int processed() const { return mProcessed; }
    int afterProcessingCalls() const { return mAfterProcessing; }
    int afterCanceledCalls() const { return mAfterCanceled; }
    void setHandlesException(const bool handles) { mHandlesException = handles; }

    // Order in which tasks finished on the GUI thread, shared by all tasks of a test.
    static std::atomic<int> sFinishOrder;
    int finishOrder() const { return mFinishOrder; }

protected:
    void afterProcessing() override
    {
        mAfterProcessing++;
        mFinishOrder = ++sFinishOrder;
    }
    void afterCanceled() override { mAfterCanceled++; }
    bool handleException() override { return mHandlesException; }

private:
    std::function<void()> mWork;
    std::atomic<int> mProcessed{0};
    int mAfterProcessing = 0;
    int mAfterCanceled = 0;
    int mFinishOrder = 0;
    bool mHandlesException = false;
};

template <class Base> std::atomic<int> CountingTask<Base>::sFinishOrder{0};

using CpuTask = CountingTask<kCpuTask>;
using HddTask = CountingTask<kHddTask>;

// A task of any hardware support, for the routing and GPU tests.
class SupportTask : public CountingTask<kTask>
{
public:
    SupportTask(const HardwareSupport support, const std::function<void()>& work = nullptr)
        : CountingTask<kTask>(work), mSupport(support)
    {
    }
    HardwareSupport hardwareSupport() const override { return mSupport; }
    void processGpu(QOpenGLFunctions_3_3_Core* const gl, SwitchableContext& context) override;

    std::function<void(QOpenGLFunctions_3_3_Core*, SwitchableContext&)> gpuWork;
    std::atomic<int> gpuProcessed{0};

protected:
    void queTaskNow() override;

private:
    const HardwareSupport mSupport;
};

} // namespace taskstest

#endif // TASKTESTUTILS_H
