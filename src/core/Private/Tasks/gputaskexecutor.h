#ifndef GPUTASKEXECUTOR_H
#define GPUTASKEXECUTOR_H

#include "kindtaskexecutor.h"
#include "offscreenqgl33c.h"
#include "switchablecontext.h"

class QThread;

// The GPU thread: owns an offscreen OpenGL 3.3 core context that shares the
// application's share group and runs GPU tasks on it.
class GpuTaskExecutor : public KindTaskExecutor<GpuTaskExecutor>, public OffscreenQGL33c
{
public:
    // GUI thread: creates the context and hands it to the thread.
    void initialize(QThread* const thread);
    // GPU thread: makes the context current, sets it up, then runs the loop.
    void start() override;

    void setException(const std::exception_ptr& exception) { mException = exception; }
    bool unhandledException() const { return static_cast<bool>(mException); }
    std::exception_ptr handleException();

protected:
    void processTask(kTask& task) override;

private:
    void initializeContext();
    void releaseContext();

    SwitchableContext mContextSwitch;
    GLuint mTexturedSquareVAO = 0;
    std::exception_ptr mException;
    bool mContextInitialized = false;
};

#endif // GPUTASKEXECUTOR_H
