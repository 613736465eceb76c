#ifndef GPURENDERTOOLS_H
#define GPURENDERTOOLS_H

#include "ktexture.h"

#include <QRect>

#include <vector>

class SwitchableContext;

// The state of one GPU stage of a render's raster effects: the source texture,
// the target framebuffer the passes draw into, and the textures uploaded for
// the stage. Passes ping-pong between source and target, so a chain of passes
// needs one read-back at its end. GPU thread only; never copied.
class GpuRenderTools
{
public:
    // Uploads the image (may be null) as the source texture.
    GpuRenderTools(QOpenGLFunctions_3_3_Core* gl, SwitchableContext& context, const QImage& image,
                   const QRect& globalRect);
    ~GpuRenderTools();
    GpuRenderTools(const GpuRenderTools&) = delete;
    GpuRenderTools& operator=(const GpuRenderTools&) = delete;

    const QRect& globalRect() const { return mGlobalRect; }
    GLuint getSquareVAO() const;
    void switchToOpenGL(QOpenGLFunctions_3_3_Core* gl);
    void switchToSkia();

    kTexture& getSrcTexture() { return mSrcTexture; }
    // Uploads an image for the stage (the stage frees it); false for a null image
    // or one the GPU cannot take.
    bool imageToTexture(const QImage& image, kTexture& texture);

    bool validTargetFbo() const { return mTargetFbo.fFrameBufferId != 0; }
    // Made on the first request with the source texture's size.
    kTextureFrameBuffer& requestTargetFbo();
    // Hands the target's drawing on as the next source; nothing without a target.
    void swapTextures();

private:
    const QRect mGlobalRect;
    QOpenGLFunctions_3_3_Core* const mGl;
    SwitchableContext& mContext;
    kTexture mSrcTexture;
    kTextureFrameBuffer mTargetFbo;
    // The textures of uploaded images: they live for the whole stage, whichever
    // object shows their ids after swaps.
    std::vector<kTexture> mUploads;
};

#endif // GPURENDERTOOLS_H
