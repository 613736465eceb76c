#ifndef SWITCHABLECONTEXT_H
#define SWITCHABLECONTEXT_H

#include <QOpenGLFunctions_3_3_Core>

class QOpenGLContext;
class QPainter;

// Hands one OpenGL context back and forth between raw OpenGL passes and
// QPainter's OpenGL paint engine (a QPainter on a QOpenGLPaintDevice). Each
// side assumes it owns the GL state, so every change of user has to tell the
// other side. Belongs to the one thread whose context it is.
class SwitchableContext
{
public:
    enum class Api
    {
        openGL,
        painter
    };

    // The context and the textured square's vertex array made for it.
    void setContext(QOpenGLContext* context, GLuint texturedSquareVAO);
    QOpenGLContext* context() const { return mContext; }
    GLuint texturedSquareVAO() const { return mTexturedSquareVAO; }

    // The painter currently drawing on this context, null when none.
    // A painter that begins syncs the whole GL state, and one that ends
    // resets it, so either way the painter counts as the last user.
    void setPainter(QPainter* painter);
    QPainter* painter() const { return mPainter; }

    // Makes the painter take up the state again before it draws.
    void switchToSkia();
    // Hands the state to raw OpenGL, with premultiplied source-over blending.
    void switchToOpenGL(QOpenGLFunctions_3_3_Core* gl);

    Api lastUser() const { return mLastUser; }

private:
    QOpenGLContext* mContext = nullptr;
    QPainter* mPainter = nullptr;
    bool mNativePainting = false;
    Api mLastUser = Api::openGL;
    GLuint mTexturedSquareVAO = 0;
};

#endif // SWITCHABLECONTEXT_H
