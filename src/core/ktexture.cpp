/*
 * Creates, fills, reads back and deletes GL textures, and attaches one to a framebuffer as its
 * colour target. Both ways of making a texture end in makeTexture(), and all transfers use the
 * same format and type pair. fId is the texture in use, fOwnedId the one to delete. The GL context
 * has to be current for each call that takes gl. The framebuffer remembers its binding in fBound,
 * so after other code binds another framebuffer, unbind() must come before the next bind().
 */
#include "ktexture.h"

#include "exceptions.h"
#include "skia/skiahelpers.h"

#include <utility>

namespace {

// The images are premultiplied ARGB32, stored B, G, R, A on little-endian
// machines: GL's BGRA order reads them into RGBA textures unchanged.
GLenum gImageFormat()
{
    return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? GL_BGRA : GL_RGBA;
}

GLenum gImageType()
{
    return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? GL_UNSIGNED_BYTE : GL_UNSIGNED_INT_8_8_8_8;
}

// An image already in this format comes back as a shared QImage, with no pixels copied.
QImage premultiplied(const QImage& image)
{
    return image.format() == QImage::Format_ARGB32_Premultiplied
               ? image
               : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Writes to texture only after the upload has succeeded, so a failure leaves its fields as they
// were. On success the new texture stays bound. rowPixels is the length of a source row in pixels,
// with 0 meaning width.
void makeTexture(QOpenGLFunctions_3_3_Core* gl, kTexture& texture, int width, int height,
                 const void* pixels, int rowPixels)
{
    if (width <= 0 || height <= 0)
        return;
    GLuint id = 0;
    gl->glGenTextures(1, &id);
    if (id == 0)
        return;
    gl->glBindTexture(GL_TEXTURE_2D, id);
    // Without mipmaps the default minifying filter leaves the texture incomplete,
    // and sampling it would give black.
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, rowPixels);
    // Allocation fails for sizes the driver refuses; only the error says so.
    for (int i = 0; i < 16 && gl->glGetError() != GL_NO_ERROR; i++) {
    }
    // Older errors were drained just before, so one found afterwards stems from this upload. The
    // limit of 16 ends the drain even if glGetError() keeps reporting.
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, gImageFormat(), gImageType(),
                     pixels);
    // The row length is context state; left set, it would skew later uploads whose rows have
    // another length.
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (gl->glGetError() != GL_NO_ERROR) {
        gl->glDeleteTextures(1, &id);
        return;
    }
    texture.fId = id;
    texture.fOwnedId = id;
    texture.fWidth = width;
    texture.fHeight = height;
}

} // namespace

void kTexture::gen(QOpenGLFunctions_3_3_Core* gl, int width, int height)
{
    // Generating over an owned texture would lose its id and leak it; clear() comes first.
    Q_ASSERT(fOwnedId == 0);
    // Zeroed pixels: a new texture starts transparent black.
    const QByteArray zeros(qMax(0, width) * qMax(0, height) * 4, '\0');
    makeTexture(gl, *this, width, height, zeros.constData(), 0);
}

void kTexture::genFromImage(QOpenGLFunctions_3_3_Core* gl, const QImage& image)
{
    Q_ASSERT(fOwnedId == 0);
    if (image.isNull())
        return;
    const QImage src = premultiplied(image);
    // GL wants the row length in pixels: 400 bytes a line at 4 bytes a pixel gives 100.
    makeTexture(gl, *this, src.width(), src.height(), src.constBits(), src.bytesPerLine() / 4);
}

void kTexture::bind(QOpenGLFunctions_3_3_Core* gl) const
{
    gl->glBindTexture(GL_TEXTURE_2D, fId);
}

// GL reads fWidth by fHeight pixels from the image, so the sizes have to agree. The storage is
// kept, and with it the id that a framebuffer may have attached.
void kTexture::setPixels(QOpenGLFunctions_3_3_Core* gl, const QImage& image)
{
    Q_ASSERT(image.width() == fWidth && image.height() == fHeight);
    const QImage src = premultiplied(image);
    bind(gl);
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, src.bytesPerLine() / 4);
    gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, fWidth, fHeight, gImageFormat(), gImageType(),
                        src.constBits());
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void kTexture::clear(QOpenGLFunctions_3_3_Core* gl)
{
    // Only the texture made here is deleted; a borrowed fId is just forgotten.
    if (fOwnedId != 0) {
        gl->glDeleteTextures(1, &fOwnedId);
        fOwnedId = 0;
    }
    fId = 0;
    fWidth = 0;
    fHeight = 0;
}

// fOwnedId stays put. If the makers of textures 5 and 7 swap once, the maker of 5 shows 7 but its
// clear() still deletes 5, which the other object is showing. Neither should be drawn from once
// the other is cleared.
void kTexture::swap(kTexture& other)
{
    std::swap(fId, other.fId);
    std::swap(fWidth, other.fWidth);
    std::swap(fHeight, other.fHeight);
}

QImage kTexture::bitmapSnapshot(QOpenGLFunctions_3_3_Core* gl) const
{
    QImage bitmap = SkiaHelpers::getPremulRGBAInfo(fWidth, fHeight).makeImage();
    if (bitmap.isNull())
        return bitmap;
    bind(gl);
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl->glPixelStorei(GL_PACK_ROW_LENGTH, bitmap.bytesPerLine() / 4);
    // GL writes the whole texture level, so the bitmap must have the texture's full size; swap()
    // keeps that true by moving the size along with fId.
    gl->glGetTexImage(GL_TEXTURE_2D, 0, gImageFormat(), gImageType(), bitmap.bits());
    gl->glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    return bitmap;
}

QImage kTexture::imageSnapshot(QOpenGLFunctions_3_3_Core* gl) const
{
    if (fWidth <= 0 || fHeight <= 0)
        return QImage();
    QImage bitmap = bitmapSnapshot(gl);
    return SkiaHelpers::transferDataToSkImage(bitmap);
}

void kTextureFrameBuffer::gen(QOpenGLFunctions_3_3_Core* gl, int width, int height)
{
    Q_ASSERT(fFrameBufferId == 0);
    fWidth = width;
    fHeight = height;
    gl->glGenFramebuffers(1, &fFrameBufferId);
    // Attaching and the completeness check act on the bound framebuffer, so this has to come
    // before them.
    bind(gl);
    // This only sets the colour for later glClear calls; the new texture is transparent because of
    // its zeroed pixels.
    gl->glClearColor(0, 0, 0, 0);
    fTexture.gen(gl, width, height);
    attachTexture(gl);
    // A texture that could not be made has id 0, which attaches nothing, so that failure surfaces
    // here too.
    if (gl->glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        RuntimeThrow("ERROR::FRAMEBUFFER:: Framebuffer is not complete!");
}

void kTextureFrameBuffer::bind(QOpenGLFunctions_3_3_Core* gl)
{
    if (fBound)
        return;
    gl->glBindFramebuffer(GL_FRAMEBUFFER, fFrameBufferId);
    fBound = true;
}

void kTextureFrameBuffer::swapTexture(QOpenGLFunctions_3_3_Core* gl, kTexture& other)
{
    fTexture.swap(other);
    // The framebuffer still refers to the old texture id after the swap, so the new one has to be
    // attached explicitly.
    bind(gl);
    attachTexture(gl);
}

void kTextureFrameBuffer::clear(QOpenGLFunctions_3_3_Core* gl)
{
    if (fFrameBufferId != 0) {
        gl->glDeleteFramebuffers(1, &fFrameBufferId);
        fFrameBufferId = 0;
        fWidth = 0;
        fHeight = 0;
    }
    // Deleting the bound framebuffer makes GL fall back to framebuffer 0. With fBound still true,
    // the next gen() would skip its bind and attach to that one.
    unbind();
    fTexture.clear(gl);
}

void kTextureFrameBuffer::attachTexture(QOpenGLFunctions_3_3_Core* gl)
{
    gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, fTexture.fId,
                               0);
}
