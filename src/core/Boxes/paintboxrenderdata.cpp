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
    // the frame image is the whole tile grid without margins
    const QRect pixels = fFrameSurface->pixelBoundingRect();
    fRelBoundingRect = QRectF(pixels.left(), pixels.top(), fImage.width(), fImage.height());
}

void PaintBoxRenderData::loadImageFromHandler()
{
    if (!fImage.isNull() || !fSurface)
        return;
    fSurface->getFrameImage(int(std::floor(fRelFrame)), fImage);
}
