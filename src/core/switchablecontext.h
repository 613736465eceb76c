#ifndef SWITCHABLECONTEXT_H
#define SWITCHABLECONTEXT_H

#include <QOpenGLFunctions_3_3_Core>

// What the GPU thread hands every GPU task with its context: the textured
// square's vertex array of that context and which kind of drawing used the
// context last. Belongs to the one GPU thread; no lock.
class SwitchableContext
{
public:
    enum class Mode : int { gl = 0, raster = 1 };

    void setContext(const GLuint texturedSquareVAO) { mTexturedSquareVAO = texturedSquareVAO; }

    // Before raw OpenGL passes: premultiplied source-over blending.
    void switchToOpenGL(QOpenGLFunctions_3_3_Core* gl);
    // Before drawing that sets its own OpenGL state again.
    void switchToSkia() { mMode = Mode::raster; }

    Mode mode() const { return mMode; }
    GLuint texturedSquareVAO() const { return mTexturedSquareVAO; }

private:
    Mode mMode = Mode::gl;
    GLuint mTexturedSquareVAO = 0;
};

#endif // SWITCHABLECONTEXT_H
