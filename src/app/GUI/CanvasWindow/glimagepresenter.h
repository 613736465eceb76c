#ifndef GLIMAGEPRESENTER_H
#define GLIMAGEPRESENTER_H

#include <QOpenGLFunctions_3_3_Core>
#include <QSize>

class QImage;

// Shows a premultiplied ARGB32 image in the bound framebuffer: uploads it into a texture
// of its size and draws that over the whole viewport, one texel per pixel, unblended.
// Every call needs the context that initialize ran on, or one sharing with it, current.
class GLImagePresenter
{
public:
    GLImagePresenter() = default;
    GLImagePresenter(const GLImagePresenter&) = delete;
    GLImagePresenter& operator=(const GLImagePresenter&) = delete;

    // the program and the vertex array over the shared textured square
    void initialize(QOpenGLFunctions_3_3_Core* gl);
    bool isInitialized() const { return mProgram != 0; }
    // replaces the texture by one of the size; fails when the driver cannot make it
    void allocate(QOpenGLFunctions_3_3_Core* gl, const QSize& size);
    const QSize& textureSize() const { return mSize; }
    // the image must have the texture's size
    void present(QOpenGLFunctions_3_3_Core* gl, const QImage& image);
    void releaseTexture(QOpenGLFunctions_3_3_Core* gl);
    void release(QOpenGLFunctions_3_3_Core* gl);

private:
    GLuint mProgram = 0;
    GLuint mVAO = 0;
    GLuint mTexture = 0;
    QSize mSize;
};

#endif // GLIMAGEPRESENTER_H
