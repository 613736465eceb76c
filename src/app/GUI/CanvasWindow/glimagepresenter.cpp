/*
 * Puts a CPU-drawn image on screen through one texture and one small shader program. initialize
 * builds the program and vertex array, allocate makes a texture for a given size, and present
 * uploads and draws an image of exactly that size. A non-zero mProgram marks the presenter as
 * initialized and a valid mSize marks an existing texture; both are set only after success.
 */
#include "glimagepresenter.h"

#include "exceptions.h"
#include "glhelpers.h"

#include <QImage>

void GLImagePresenter::initialize(QOpenGLFunctions_3_3_Core* const gl)
{
    // Lets initialize run again for a new context without leaking the earlier objects.
    release(gl);
    GLuint program = 0;
    try {
        // Works on a local variable: building may fail after the program was created, and it is
        // then deleted while mProgram stays 0.
        gIniProgram(gl, program, GL_TEXTURED_VERT, ":/shaders/present.frag");
    } catch (...) {
        if (program)
            gl->glDeleteProgram(program);
        throw;
    }
    mProgram = program;
    gl->glUseProgram(mProgram);
    // Sampler unit 0 matches GL_TEXTURE0 in present. The uniform applies to the program in use,
    // hence glUseProgram first.
    gl->glUniform1i(gl->glGetUniformLocation(mProgram, "image"), 0);
    iniTexturedVShaderVAO(gl, mVAO);
    gl->glBindVertexArray(0);
}

void GLImagePresenter::allocate(QOpenGLFunctions_3_3_Core* const gl, const QSize& size)
{
    releaseTexture(gl);
    // errors left by others must not count as ours; a lost context may report one forever
    for (int i = 0; i < 16 && gl->glGetError() != GL_NO_ERROR; i++) {
    }
    gl->glGenTextures(1, &mTexture);
    gl->glBindTexture(GL_TEXTURE_2D, mTexture);
    // one texel per pixel: nearest sampling keeps the image exact
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The null pointer reserves storage only; the pixels come with present.
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.width(), size.height(), 0, GL_BGRA,
                     GL_UNSIGNED_BYTE, nullptr);
    const GLenum error = gl->glGetError();
    if (mTexture == 0 || error != GL_NO_ERROR) {
        releaseTexture(gl);
        RuntimeThrow("No texture of " + QString::number(size.width()) + " x " +
                     QString::number(size.height()) + " pixels (error " + QString::number(error) +
                     ")");
    }
    mSize = size;
}

void GLImagePresenter::present(QOpenGLFunctions_3_3_Core* const gl, const QImage& image)
{
    Q_ASSERT(image.size() == mSize && image.format() == QImage::Format_ARGB32_Premultiplied);
    gl->glViewport(0, 0, mSize.width(), mSize.height());
    gl->glDisable(GL_BLEND);
    gl->glDisable(GL_DEPTH_TEST);
    gl->glActiveTexture(GL_TEXTURE0);
    gl->glBindTexture(GL_TEXTURE_2D, mTexture);
    // ARGB32 is B, G, R, A in memory on the little-endian machines kelo runs on
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The row length is counted in pixels: 400 bytes per line are 100 pixels.
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, image.bytesPerLine() / 4);
    gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, mSize.width(), mSize.height(), GL_BGRA,
                        GL_UNSIGNED_BYTE, image.constBits());
    // This is context state, so a later upload by other code would otherwise read its rows with
    // this image's length.
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl->glUseProgram(mProgram);
    gl->glBindVertexArray(mVAO);
    // Four vertices as a strip make the two triangles of the square.
    gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl->glBindVertexArray(0);
}

void GLImagePresenter::releaseTexture(QOpenGLFunctions_3_3_Core* const gl)
{
    if (mTexture)
        gl->glDeleteTextures(1, &mTexture);
    // Zeroing the name and size makes a second call do nothing.
    mTexture = 0;
    mSize = QSize();
}

void GLImagePresenter::release(QOpenGLFunctions_3_3_Core* const gl)
{
    releaseTexture(gl);
    if (mVAO)
        gl->glDeleteVertexArrays(1, &mVAO);
    if (mProgram)
        gl->glDeleteProgram(mProgram);
    mVAO = 0;
    mProgram = 0;
}
