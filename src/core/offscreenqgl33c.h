#ifndef OFFSCREENQGL33C_H
#define OFFSCREENQGL33C_H

#include <QOpenGLFunctions_3_3_Core>

class QOpenGLContext;
class QOffscreenSurface;

// An OpenGL 3.3 core function table with the offscreen context and surface it
// works on; the owner creates and stores both.
class OffscreenQGL33c : public QOpenGLFunctions_3_3_Core
{
public:
    OffscreenQGL33c() = default;
    virtual ~OffscreenQGL33c();

protected:
    bool mInitialized = false;
    QOpenGLContext* mContext = nullptr;
    QOffscreenSurface* mOffscreenSurface = nullptr;
};

#endif // OFFSCREENQGL33C_H
