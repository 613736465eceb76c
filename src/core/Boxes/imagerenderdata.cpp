/*
 * Draws a ready-made image, or passes it on as the finished result. setupRenderData fetches the
 * image if none is set, then either leaves the data to be rasterized through drawSk or finishes it
 * at once in setupDirectDraw. Both routes apply fImageScale, so a coarser image covers the same
 * area as its source.
 */
#include "imagerenderdata.h"

#include "Graphics/kcanvas.h"
#include "Graphics/kpaint.h"

ImageRenderData::ImageRenderData(BoundingBox* box) : BoxRenderData(box)
{
    // the bounds come from the image, which may not be known when queued
    fDelayDataSet = true;
}

void ImageRenderData::drawSk(kCanvas* canvas)
{
    float left = float(fRelBoundingRect.left());
    float top = float(fRelBoundingRect.top());
    canvas->save();
    if (fImageScale != 1) {
        canvas->translate(left, top);
        canvas->scale(fImageScale, fImageScale);
        // The translation already holds the offset; kept here it would be scaled as well, and a
        // left of 10 at scale 4 would land at 50.
        left = 0;
        top = 0;
    }
    if (fFilterQuality == kFilterQuality::none) {
        if (!fImage.isNull())
            canvas->drawImage(fImage, left, top);
    } else {
        kPaint paint;
        paint.setAntiAlias(true);
        paint.setFilterQuality(fFilterQuality);
        canvas->drawImage(fImage, left, top, &paint);
    }
    canvas->restore();
}

void ImageRenderData::updateRelBoundingRect()
{
    // A 100 by 50 image at scale 2 gets a 200 by 100 rectangle.
    fRelBoundingRect =
        fImage.isNull() ? QRectF(0, 0, 0, 0) : QRectF(QPointF(0, 0), fImage.size() * fImageScale);
}

void ImageRenderData::setupRenderData()
{
    if (fImage.isNull())
        loadImageFromHandler();
    if (fForceRasterize || effectsRenderer().hasEffects())
        return;
    setupDirectDraw();
}

void ImageRenderData::setupDirectDraw()
{
    fBaseMargin = QMargins();
    dataSet();
    updateGlobalRect();
    fRenderTransform.reset();
    // Image pixels are scaled first and then moved: at scale 2 and left 10, pixel 3 lands at 16.
    fRenderTransform.translate(fRelBoundingRect.left(), fRelBoundingRect.top());
    fRenderTransform.scale(fImageScale, fImageScale);
    // the scaled transform placed the global rectangle; at full resolution it
    // is the total transform
    fRenderTransform *= fScaledTransform;
    fRenderTransform.translate(-fGlobalRect.x(), -fGlobalRect.y());
    fUseRenderTransform = true;
    fRenderedImage = fImage;
    fAntialias = true;
    finishedProcessing();
}
