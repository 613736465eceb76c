#include "offscreenqgl33c.h"

#include "exceptions.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <atomic>

#define GL33_HINT "Make sure your GPU drivers support OpenGL 3.3 core."

namespace {
// Read by the GPU thread as it sets its context up.
std::atomic<OffscreenQGL33c::GlStep> gForcedFailure{OffscreenQGL33c::GlStep::none};

bool forced(const OffscreenQGL33c::GlStep step)
{
    return gForcedFailure == step;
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
