/*
 * Tests the GPU thread and how the scheduler shares tasks between it and the CPU workers. The
 * fixture makes a scheduler only when an OpenGL share context exists, and each test starts the GPU
 * thread itself with initializeGpu(). Covered are real drawing on that thread, a failed set-up,
 * and the choice of GPU or CPU for tasks that can run on either. The dispatch tests read
 * tasksOut() right after queTask(), before any wait, to see the choice itself.
 */
#include "tasktestutils.h"

#include "Private/Tasks/gputaskexecutor.h"
#include "Private/Tasks/taskscheduler.h"
#include "glhelpers.h"
#include "support/kelotest.h"

#include <QOpenGLContext>

#include <gtest/gtest.h>

using namespace taskstest;

namespace {

class GpuThreadTest : public ::testing::Test
{
protected:
    // Messages are cleared first, because tests check exactly which ones were shown. A skip here
    // also skips the test body, so tests can rely on mScheduler being set.
    void SetUp() override
    {
        kelotest::clearShownMessages();
        if (!QOpenGLContext::globalShareContext())
            GTEST_SKIP() << "no OpenGL share context";
        mScheduler.reset(new TaskScheduler(2));
    }

    bool waitAllFinished()
    {
        return waitUntil([this]() { return mScheduler->allQuedTasksFinished(); });
    }

    // A pointer, since the scheduler may be made only after the context check in SetUp().
    std::unique_ptr<TaskScheduler> mScheduler;
};

} // namespace

TEST_F(GpuThreadTest, RunsGlWorkOnItsOwnCurrentContext)
{
    mScheduler->initializeGpu();
    ASSERT_TRUE(mScheduler->gpuAvailable());

    // Written on the GPU thread and read on this one, hence atomic. Checks are made here after the
    // wait, not inside the work.
    std::atomic<bool> current{false};
    std::atomic<bool> otherThread{false};
    std::atomic<int> major{0};
    std::atomic<unsigned> pixel{0};
    const auto guiThread = QThread::currentThread();
    const auto task = StdSelfRef::sCreate<SupportTask>(HardwareSupport::gpuOnly);
    task->gpuWork = [&](QOpenGLFunctions_3_3_Core* gl, SwitchableContext& context) {
        current = QOpenGLContext::currentContext() != nullptr &&
                  QOpenGLContext::currentContext() == context.context();
        otherThread = QThread::currentThread() != guiThread;
        GLint value = 0;
        gl->glGetIntegerv(GL_MAJOR_VERSION, &value);
        major = value;
        // Clear a small render target and read it back.
        GLuint tex = 0, fbo = 0;
        gl->glGenTextures(1, &tex);
        gl->glBindTexture(GL_TEXTURE_2D, tex);
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        gl->glGenFramebuffers(1, &fbo);
        gl->glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
        gl->glViewport(0, 0, 4, 4);
        gl->glClearColor(1, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        unsigned rgba = 0;
        // One pixel is enough, as the clear covers the whole 4 by 4 target.
        gl->glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &rgba);
        pixel = rgba;
        // The framebuffer is unbound before it and its texture are deleted, leaving no test object
        // bound in the thread's context.
        gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl->glDeleteFramebuffers(1, &fbo);
        gl->glDeleteTextures(1, &tex);
        checkGLErrors(gl, "test pass");
    };
    task->queTask();
    ASSERT_TRUE(waitAllFinished());
    EXPECT_EQ(task->getState(), kTaskBase::FINISHED);
    EXPECT_EQ(task->gpuProcessed, 1);
    EXPECT_EQ(task->processed(), 0);
    EXPECT_TRUE(current);
    EXPECT_TRUE(otherThread);
    EXPECT_GE(major, 3);
    EXPECT_EQ(pixel, 0xff0000ffu); // red, opaque, in memory order R G B A
    EXPECT_TRUE(kelotest::shownMessages().isEmpty());
}

TEST_F(GpuThreadTest, FailedSetUpEndsOnlyTheGpuThread)
{
    // A buffer name that was never made: the thread's vertex array set-up fails.
    const GLuint saved = GL_TEXTURED_SQUARE_VBO;
    GL_TEXTURED_SQUARE_VBO = 0x7ffffff0;
    mScheduler->initializeGpu();
    const bool ended = waitUntil([this]() { return !mScheduler->gpuAvailable(); });
    // Put back before the first assertion, which could leave the test early and pass the bad name
    // on to later tests.
    GL_TEXTURED_SQUARE_VBO = saved;
    ASSERT_TRUE(ended);
    ASSERT_EQ(kelotest::shownMessages().count(), 1);
    EXPECT_TRUE(kelotest::shownMessages().first().text.contains(
        "Error initializing Textured Vertex Shader VAO."));

    const auto cpu = StdSelfRef::sCreate<CpuTask>();
    const auto hdd = StdSelfRef::sCreate<HddTask>();
    const auto gpuPreffered = StdSelfRef::sCreate<SupportTask>(HardwareSupport::gpuPreffered);
    const auto gpuOnly = StdSelfRef::sCreate<SupportTask>(HardwareSupport::gpuOnly);
    // Queued after the GPU thread has ended: the CPU and disk tasks must still run, and the task
    // that merely prefers the GPU must fall back to the CPU.
    for (const auto& t : QList<stdsptr<kTask>>{cpu, hdd, gpuPreffered, gpuOnly})
        t->queTask();
    ASSERT_TRUE(waitAllFinished());
    EXPECT_EQ(cpu->getState(), kTaskBase::FINISHED);
    EXPECT_EQ(hdd->getState(), kTaskBase::FINISHED);
    EXPECT_EQ(gpuPreffered->getState(), kTaskBase::FINISHED);
    EXPECT_EQ(gpuPreffered->processed(), 1);
    // Nothing could ever run it: canceled rather than left waiting.
    EXPECT_EQ(gpuOnly->getState(), kTaskBase::CANCELED);
    EXPECT_FALSE(mScheduler->overflowed());
}

// A task that may run on either goes to the GPU dispatch first; when that takes
// anything, no CPU dispatch runs for the call, even for other ready CPU work.
TEST_F(GpuThreadTest, GpuDispatchThatTakesATaskSkipsTheCpuDispatch)
{
    mScheduler->initializeGpu();
    ASSERT_TRUE(mScheduler->gpuAvailable());
    const auto source = StdSelfRef::sCreate<CpuTask>();
    const auto cpuReady = StdSelfRef::sCreate<CpuTask>();
    // cpuReady is queued while source is unfinished, so it cannot be taken. Finishing source by
    // hand makes it ready without a queTask() call that would start a dispatch.
    source->addDependent(cpuReady.get());
    cpuReady->queTask();
    // Ready now, but no dispatch has run since.
    source->finishedProcessing();

    const auto either = StdSelfRef::sCreate<SupportTask>(HardwareSupport::cpuPreffered);
    either->queTask();
    EXPECT_EQ(mScheduler->tasksOut(Hardware::gpu), 1);
    EXPECT_EQ(mScheduler->tasksOut(Hardware::cpu), 0);
    EXPECT_EQ(cpuReady->getState(), kTaskBase::QUED);

    // A CPU-only task makes the CPU dispatch run, which takes both.
    const auto cpuOnly = StdSelfRef::sCreate<CpuTask>();
    cpuOnly->queTask();
    // The count of 2 is cpuOnly together with cpuReady, which had been left queued by the earlier
    // call.
    EXPECT_EQ(mScheduler->tasksOut(Hardware::cpu), 2);
    ASSERT_TRUE(waitAllFinished());
    EXPECT_EQ(either->gpuProcessed, 1);
    EXPECT_EQ(either->processed(), 0);
    EXPECT_EQ(cpuReady->processed(), 1);
}

TEST_F(GpuThreadTest, FullGpuQueueLeavesTheTaskToTheCpuDispatch)
{
    mScheduler->initializeGpu();
    ASSERT_TRUE(mScheduler->gpuAvailable());
    Gate gate;
    const auto blocker = StdSelfRef::sCreate<SupportTask>(HardwareSupport::gpuOnly);
    blocker->gpuWork = [&](QOpenGLFunctions_3_3_Core*, SwitchableContext&) { gate.pass(); };
    blocker->queTask();
    // The blocker must be running before more tasks are queued; otherwise it could still be
    // counted among those waiting.
    ASSERT_TRUE(waitUntil([]() { return GpuTaskExecutor::sUsageCount() == 1; }));
    QList<stdsptr<SupportTask>> waiting;
    for (int i = 0; i < 3; i++) {
        waiting << StdSelfRef::sCreate<SupportTask>(HardwareSupport::gpuOnly);
        waiting.last()->queTask();
    }
    // With the thread held at the gate and three tasks waiting, the GPU dispatch takes no more, so
    // the next task goes to the CPU although it could run on either.
    ASSERT_EQ(GpuTaskExecutor::sWaitingTasks(), 3);

    const auto either = StdSelfRef::sCreate<SupportTask>(HardwareSupport::cpuPreffered);
    either->queTask();
    EXPECT_EQ(mScheduler->tasksOut(Hardware::cpu), 1);
    // The gate has to open before the wait, or the blocker and the three tasks behind it would
    // never finish.
    gate.open();
    ASSERT_TRUE(waitAllFinished());
    EXPECT_EQ(either->processed(), 1);
    EXPECT_EQ(either->gpuProcessed, 0);
}
