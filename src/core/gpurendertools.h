#ifndef GPURENDERTOOLS_H
#define GPURENDERTOOLS_H

#include "ktexture.h"

#include <QRect>

#include <memory>
#include <vector>

class kCanvas;
class SwitchableContext;

// The state of one GPU stage of a render's raster effects: the source texture,
// the target framebuffer the passes draw into, and the textures uploaded for
// the stage. Passes ping-pong between source and target, so a chain of raw
// OpenGL passes needs one read-back at its end. Passes that draw with kCanvas
// (painter mode) read the source back and have their drawing uploaded as the
// target when they hand it on: the 2D layer draws on the CPU only. Both kinds
// see row 0 as the image's top row. GPU thread only; never copied.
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
    kBackendTexture sourceBackedTexture() const;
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
    // A texture of the source's size for a pass that needs a third one, made on the
    // first request and freed with the stage. What it holds is the pass's: it may
    // trade places with the target's texture (kTextureFrameBuffer::swapTexture).
    kTexture& requestSpareTexture();

    bool validTargetCanvas() const { return mTargetCanvas != nullptr; }
    // The canvas a pass draws its target on, the same one for the whole stage;
    // painter mode only. What it holds becomes the target at swapTextures().
    kCanvas* requestTargetCanvas();
    // The source's pixels, to draw on the target canvas; painter mode only.
    QImage requestSrcTextureImageWrapper();

private:
    const QRect mGlobalRect;
    QOpenGLFunctions_3_3_Core* const mGl;
    SwitchableContext& mContext;
    kTexture mSrcTexture;
    kTextureFrameBuffer mTargetFbo;
    kTexture mSpareTexture;
    QImage mTargetImage;
    std::unique_ptr<kCanvas> mTargetCanvas;
    // a pass asked for the canvas since the last swap, so it drew there
    bool mTargetCanvasDrawn = false;
    // The textures of uploaded images: they live for the whole stage, whichever
    // object shows their ids after swaps.
    std::vector<kTexture> mUploads;
};

#endif // GPURENDERTOOLS_H
