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

    // The steps a driver without OpenGL 3.3 core fails at.
    enum class GlStep
    {
        none,
        createContext,
        makeCurrent,
        resolveFunctions
    };
    // Makes the step fail as such a driver would, for every context the calling thread
    // sets up from now on; tests only. Returns the step forced before.
    static GlStep sForceFailure(GlStep step);

protected:
    // Makes the surface and a context in the default format that shares the global share
    // context. Throws the text the user sees, without a source line.
    void createContext();
    // Makes the context current on the surface, resolving the functions the first time.
    // Throws the text the user sees, without a source line.
    void makeContextCurrent();
    // Releases the context when it is the current one, also after a failed step.
    void doneContextCurrent();

    bool mInitialized = false;
    QOpenGLContext* mContext = nullptr;
    QOffscreenSurface* mOffscreenSurface = nullptr;
};

#endif // OFFSCREENQGL33C_H
