#ifndef GPUTASKEXECUTOR_H
#define GPUTASKEXECUTOR_H

#include "offscreenqgl33c.h"
#include "switchablecontext.h"
#include "taskexecutor.h"

class QThread;

// The GPU thread: owns an offscreen OpenGL 3.3 core context that shares the
// application's share group and runs GPU tasks on it.
class GpuTaskExecutor : public TaskExecutor, public OffscreenQGL33c
{
public:
    GpuTaskExecutor() : TaskExecutor(sUseCount, sTasks) {}

    // GUI thread: creates the context and hands it to the thread.
    void initialize(QThread* const thread);
    // GPU thread: makes the context current, sets it up, then runs the loop.
    void start() override;

    void setException(const std::exception_ptr& exception) { mException = exception; }
    bool unhandledException() const { return static_cast<bool>(mException); }
    std::exception_ptr handleException();

    static void sAddTask(const stdsptr<kTask>& task) { sTasks.append(task); }
    static void sAddTasks(const QList<stdsptr<kTask>>& tasks) { sTasks.append(tasks); }
    static int sWaitingTasks() { return sTasks.count(); }
    static void sClear() { sTasks.clear(); }
    static int sUsageCount() { return sUseCount; }
    // Empties the queue into tasks.
    static void sTakeAll(QList<stdsptr<kTask>>& tasks);

protected:
    void processTask(kTask& task) override;

private:
    void initializeContext();
    void releaseContext();

    static std::atomic<int> sUseCount;
    static TaskQueue sTasks;

    SwitchableContext mContextSwitch;
    GLuint mTexturedSquareVAO = 0;
    std::exception_ptr mException;
    bool mContextInitialized = false;
};

#endif // GPUTASKEXECUTOR_H
