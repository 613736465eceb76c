/*
 * Runs the texture bookkeeping for one stage of GPU effects. The constructor uploads the image as
 * the source; a pass then draws into the target, either in the framebuffer with OpenGL or on a CPU
 * canvas, and swapTextures makes the result the next pass's source. Canvas drawing reaches the GPU
 * only in that swap. Textures made from images are owned by mUploads while other objects borrow
 * their ids, and the destructor frees them.
 */
#include "gpurendertools.h"

#include "Graphics/kcanvas.h"
#include "exceptions.h"
#include "switchablecontext.h"

GpuRenderTools::GpuRenderTools(QOpenGLFunctions_3_3_Core* gl, SwitchableContext& context,
                               const QImage& image, const QRect& globalRect)
    : mGlobalRect(globalRect), mGl(gl), mContext(context)
{
    // A null image leaves mSrcTexture as constructed, and the stage goes on without a source.
    imageToTexture(image, mSrcTexture);
}

GpuRenderTools::~GpuRenderTools()
{
    mTargetCanvas.reset();
    mTargetFbo.clear(mGl);
    mSpareTexture.clear(mGl);
    for (auto& texture : mUploads)
        texture.clear(mGl);
    // Its id, when it had one, belonged to the target or to an upload.
    mSrcTexture = kTexture();
}

GLuint GpuRenderTools::getSquareVAO() const
{
    return mContext.texturedSquareVAO();
}

void GpuRenderTools::switchToOpenGL(QOpenGLFunctions_3_3_Core* gl)
{
    mContext.switchToOpenGL(gl);
}

void GpuRenderTools::switchToSkia()
{
    mContext.switchToSkia();
}

bool GpuRenderTools::imageToTexture(const QImage& image, kTexture& texture)
{
    if (image.isNull())
        return false;
    switchToSkia();
    kTexture upload;
    upload.genFromImage(mGl, image);
    if (upload.fId == 0)
        return false;
    mUploads.push_back(upload);
    // Borrowed: the stage's list owns the texture.
    texture.fId = upload.fId;
    texture.fWidth = upload.fWidth;
    texture.fHeight = upload.fHeight;
    texture.fOwnedId = 0;
    return true;
}

kTextureFrameBuffer& GpuRenderTools::requestTargetFbo()
{
    if (!validTargetFbo())
        mTargetFbo.gen(mGl, mSrcTexture.fWidth, mSrcTexture.fHeight);
    return mTargetFbo;
}

void GpuRenderTools::swapTextures()
{
    if (!validTargetFbo())
        return;
    // Without this upload the drawing would stay in mTargetImage and the next pass would read the
    // framebuffer's old texture. Clearing the flag keeps the same canvas content from overwriting
    // what a later OpenGL pass draws.
    if (mTargetCanvasDrawn) {
        mTargetCanvasDrawn = false;
        mTargetFbo.fTexture.setPixels(mGl, mTargetImage);
    }
    mTargetFbo.swapTexture(mGl, mSrcTexture);
}

kTexture& GpuRenderTools::requestSpareTexture()
{
    if (mSpareTexture.fOwnedId == 0) {
        mSpareTexture.gen(mGl, mSrcTexture.fWidth, mSrcTexture.fHeight);
        if (mSpareTexture.fId == 0)
            RuntimeThrow("Could not make a " + std::to_string(mSrcTexture.fWidth) + " x " +
                         std::to_string(mSrcTexture.fHeight) + " texture for a GPU pass");
    }
    return mSpareTexture;
}

kBackendTexture GpuRenderTools::sourceBackedTexture() const
{
    kBackendTexture texture;
    texture.fId = mSrcTexture.fId;
    texture.fWidth = mSrcTexture.fWidth;
    texture.fHeight = mSrcTexture.fHeight;
    return texture;
}

kCanvas* GpuRenderTools::requestTargetCanvas()
{
    if (mContext.lastUser() != SwitchableContext::Api::painter)
        RuntimeThrow("Requesting target canvas is only available in Skia mode.\n"
                     "Use GpuRenderTools::switchToSkia prior to this call.");
    if (!mTargetCanvas) {
        // Making the framebuffer here as well gives the canvas its size and lets swapTextures get
        // past its validTargetFbo() check.
        const auto& target = requestTargetFbo();
        mTargetImage = QImage(target.fWidth, target.fHeight, QImage::Format_ARGB32_Premultiplied);
        if (mTargetImage.isNull())
            RuntimeThrow("Failed to make SkSurface.");
        mTargetImage.fill(Qt::transparent);
        mTargetCanvas = std::make_unique<kCanvas>(&mTargetImage);
    }
    // Set on each request, since the drawing itself is not observed: a pass that asks for the
    // canvas and draws nothing still has it uploaded.
    mTargetCanvasDrawn = true;
    return mTargetCanvas.get();
}

QImage GpuRenderTools::requestSrcTextureImageWrapper()
{
    if (mContext.lastUser() != SwitchableContext::Api::painter)
        RuntimeThrow("Wrapping texture image with SkImage is only available in Skia mode.\n"
                     "Use GpuRenderTools::switchToSkia prior to this call.");
    return mSrcTexture.imageSnapshot(mGl);
}
