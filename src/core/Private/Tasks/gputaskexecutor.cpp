#include "gputaskexecutor.h"

#include "consoleline.h"
#include "glhelpers.h"

#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QThread>

void GpuTaskExecutor::initialize(QThread* const thread)
{
    createContext();
    mContext->moveToThread(thread);
}

std::exception_ptr GpuTaskExecutor::handleException()
{
    std::exception_ptr result;
    std::swap(result, mException);
    return result;
}

void GpuTaskExecutor::start()
{
    // Every set-up failure ends only this thread; the controller prints it on the
    // GUI thread once the thread has finished.
    try {
        makeContextCurrent();
        if (!mContextInitialized) {
            initializeContext();
            mContextInitialized = true;
        }
    } catch (...) {
        setException(std::current_exception());
        releaseContext();
        thread()->quit();
        return;
    }
    processLoop();
    releaseContext();
}

void GpuTaskExecutor::releaseContext()
{
    if (!mContext)
        return;
    doneContextCurrent();
    // Back to the GUI thread, where it is deleted later.
    if (const auto app = QCoreApplication::instance())
        mContext->moveToThread(app->thread());
}

void GpuTaskExecutor::initializeContext()
{
    gSayLine("Entered GpuTaskExecutor::initializeContext");
    // The application's own set-up makes the shared square buffer; a context
    // set up without it makes it here.
    if (GL_TEXTURED_SQUARE_VBO == 0)
        iniTexturedVShaderVBO(this);
    iniTexturedVShaderVAO(this, mTexturedSquareVAO);
    gSayLine("iniTexturedVShaderVAO");
    mContextSwitch.setContext(mContext, mTexturedSquareVAO);
    gSayLine("SwitchableContext set");
    glClearColor(0, 0, 0, 0);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    checkGLErrors(this, "Error initializing GPU context.");
    gSayLine("Done GpuTaskExecutor::initializeContext");
}

void GpuTaskExecutor::processTask(kTask& task)
{
    task.processGpu(this, mContextSwitch);
}
