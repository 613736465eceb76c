#ifndef PAINTBOXRENDERDATA_H
#define PAINTBOXRENDERDATA_H

#include "imagerenderdata.h"

#include <QPointer>

class AnimatedSurface;
class kTask;
class DrawableAutoTiledSurface;
class PaintBox;

// One frame of a paint box: the image of the surface shown at the frame, drawn
// over the pixels the surface's tiles cover.
class PaintBoxRenderData : public ImageRenderData
{
public:
    explicit PaintBoxRenderData(PaintBox* box);

    void updateRelBoundingRect() override;
    void loadImageFromHandler() override;

    // The image from the frame's picture as this render shows it; the load to wait for, when
    // the frame is on disk.
    kTask* takePicture();

    QPointer<AnimatedSurface> fSurface;
    // the surface pixel of the image's first
    QPoint fPictureAt;
    // keeps the frame's surface, and so its size, for as long as the render lasts
    std::shared_ptr<DrawableAutoTiledSurface> fFrameSurface;
};

#endif // PAINTBOXRENDERDATA_H
