#include "offscreenqgl33c.h"

#include "exceptions.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QThread>

#include <atomic>

#define GL33_HINT "Make sure your GPU drivers support OpenGL 3.3 core."

namespace {
// Read by every thread that sets a context up, the GPU thread's included.
std::atomic<OffscreenQGL33c::GlStep> gForcedFailure{OffscreenQGL33c::GlStep::none};
std::atomic<QThread*> gForcingThread{nullptr};

bool forced(const OffscreenQGL33c::GlStep step)
{
    // only the forcing thread's contexts: the GPU thread sets its own up whenever it starts,
    // which must not decide which step a test sees fail
    return gForcedFailure == step && gForcingThread == QThread::currentThread();
}
} // namespace

OffscreenQGL33c::~OffscreenQGL33c()
{
    if (mContext)
        mContext->deleteLater();
    if (mOffscreenSurface)
        mOffscreenSurface->deleteLater();
}

OffscreenQGL33c::GlStep OffscreenQGL33c::sForceFailure(const GlStep step)
{
    gForcingThread = QThread::currentThread();
    return gForcedFailure.exchange(step);
}

void OffscreenQGL33c::createContext()
{
    mOffscreenSurface = new QOffscreenSurface(nullptr);
    mOffscreenSurface->create();
    mContext = new QOpenGLContext();
    mContext->setFormat(QSurfaceFormat::defaultFormat());
    mContext->setShareContext(QOpenGLContext::globalShareContext());
    if (forced(GlStep::createContext) || !mContext->create())
        PlainThrow("Creating OpenGL context failed.\n " GL33_HINT);
}

void OffscreenQGL33c::makeContextCurrent()
{
    if (!mContext || forced(GlStep::makeCurrent) || !mContext->makeCurrent(mOffscreenSurface))
        PlainThrow("Making OpenGL context current failed.\n" GL33_HINT);
    if (mInitialized)
        return;
    if (forced(GlStep::resolveFunctions) || !initializeOpenGLFunctions())
        PlainThrow("Initializing OpenGL 3.3 core functions failed.\n" GL33_HINT);
    mInitialized = true;
}

void OffscreenQGL33c::doneContextCurrent()
{
    if (mContext && QOpenGLContext::currentContext() == mContext)
        mContext->doneCurrent();
}
