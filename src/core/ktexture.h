#ifndef KTEXTURE_H
#define KTEXTURE_H

#include <QImage>
#include <QOpenGLFunctions_3_3_Core>

// A texture as a drawing layer that borrows it sees it: the GL texture, its size
// and format. The texture stays its owner's.
struct kBackendTexture
{
    GLuint fId = 0;
    int fWidth = 0;
    int fHeight = 0;
    GLenum fTarget = GL_TEXTURE_2D;
    GLenum fFormat = GL_RGBA8;
    bool fMipMapped = false;
};

// One 8-bit RGBA texture of the GPU thread. Ownership follows fOwnedId, which
// only gen() sets and swap() never moves: after any number of swaps each texture
// made here is still deleted exactly once, by the object that made it.
// Row 0 holds the image's top row, so uploads and read-backs keep row order.
struct kTexture
{
    GLuint fId = 0;
    int fWidth = 0;
    int fHeight = 0;
    GLuint fOwnedId = 0;

    // A new transparent texture of the size; fId stays 0 when none can be made.
    void gen(QOpenGLFunctions_3_3_Core* gl, int width, int height);
    // A new texture holding the image's pixels; fId stays 0 for a null image or
    // when none can be made.
    void genFromImage(QOpenGLFunctions_3_3_Core* gl, const QImage& image);
    void bind(QOpenGLFunctions_3_3_Core* gl) const;
    // Replaces the pixels by those of an image of the texture's size.
    void setPixels(QOpenGLFunctions_3_3_Core* gl, const QImage& image);
    void clear(QOpenGLFunctions_3_3_Core* gl);
    void swap(kTexture& other);

    // The pixels read back as a premultiplied image of the texture's size.
    QImage bitmapSnapshot(QOpenGLFunctions_3_3_Core* gl) const;
    // As bitmapSnapshot; null for a texture of size 0.
    QImage imageSnapshot(QOpenGLFunctions_3_3_Core* gl) const;
};

// One framebuffer with one colour texture.
struct kTextureFrameBuffer
{
    GLuint fFrameBufferId = 0;
    int fWidth = 0;
    int fHeight = 0;
    bool fBound = false;
    kTexture fTexture;

    // Fails when the framebuffer is not complete; what was made stays recorded
    // for clear().
    void gen(QOpenGLFunctions_3_3_Core* gl, int width, int height);
    void bind(QOpenGLFunctions_3_3_Core* gl);
    void unbind() { fBound = false; }
    // Attaches other's texture in place of its own, which other takes.
    void swapTexture(QOpenGLFunctions_3_3_Core* gl, kTexture& other);
    void bindTexture(QOpenGLFunctions_3_3_Core* gl) { fTexture.bind(gl); }
    void clear(QOpenGLFunctions_3_3_Core* gl);

private:
    void attachTexture(QOpenGLFunctions_3_3_Core* gl);
};

#endif // KTEXTURE_H
