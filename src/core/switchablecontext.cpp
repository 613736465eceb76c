#include "switchablecontext.h"

#include <QPainter>

void SwitchableContext::setContext(QOpenGLContext* context, GLuint texturedSquareVAO)
{
    mContext = context;
    mTexturedSquareVAO = texturedSquareVAO;
}

void SwitchableContext::setPainter(QPainter* painter)
{
    mPainter = painter;
    mNativePainting = false;
    mLastUser = Api::painter;
}

void SwitchableContext::switchToSkia()
{
    if (mLastUser == Api::painter)
        return;
    mLastUser = Api::painter;
    if (!mPainter || !mPainter->isActive())
        return;
    // Ending native painting tells the engine its cached GL state is stale.
    if (!mNativePainting)
        mPainter->beginNativePainting();
    mPainter->endNativePainting();
    mNativePainting = false;
}

void SwitchableContext::switchToOpenGL(QOpenGLFunctions_3_3_Core* gl)
{
    if (mLastUser == Api::openGL)
        return;
    mLastUser = Api::openGL;
    if (mPainter && mPainter->isActive()) {
        // Flushes what the painter still holds and frees the state for raw calls.
        mPainter->beginNativePainting();
        mNativePainting = true;
    }
    gl->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}
