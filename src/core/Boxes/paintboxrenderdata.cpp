/*
 * Fetches the picture for one frame of a paint box and places it in surface pixels. A first
 * attempt that finds the frame on disk leaves the image null, and loadImageFromHandler asks again
 * after the load.
 */
#include "paintboxrenderdata.h"

#include "Paint/animatedsurface.h"
#include "Paint/drawableautotiledsurface.h"
#include "paintbox.h"

#include <cmath>

PaintBoxRenderData::PaintBoxRenderData(PaintBox* const box) : ImageRenderData(box) {}

void PaintBoxRenderData::updateRelBoundingRect()
{
    if (!fFrameSurface || fImage.isNull()) {
        fRelBoundingRect = QRectF(0, 0, 0, 0);
        return;
    }
    // At fImageScale 4, a 100 by 50 image covers 400 by 200 surface pixels.
    fRelBoundingRect = QRectF(fPictureAt, fImage.size() * fImageScale);
}

void PaintBoxRenderData::loadImageFromHandler()
{
    if (!fImage.isNull() || !fSurface)
        return;
    takePicture();
}

kTask* PaintBoxRenderData::takePicture()
{
    AnimatedSurface::FramePicture picture;
    kTask* const load = fSurface->getFramePicture(
        int(std::floor(fRelFrame)), fTotalTransform * fResolutionScale, fMaxBoundsRect, picture);
    fImage = picture.image;
    fPictureAt = picture.at;
    fImageScale = picture.level;
    return load;
}
