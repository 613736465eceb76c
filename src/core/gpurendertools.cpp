#include "gpurendertools.h"

#include "switchablecontext.h"

GpuRenderTools::GpuRenderTools(QOpenGLFunctions_3_3_Core* gl, SwitchableContext& context,
                               const QImage& image, const QRect& globalRect)
    : mGlobalRect(globalRect), mGl(gl), mContext(context)
{
    imageToTexture(image, mSrcTexture);
}

GpuRenderTools::~GpuRenderTools()
{
    mTargetFbo.clear(mGl);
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
    mTargetFbo.swapTexture(mGl, mSrcTexture);
}
