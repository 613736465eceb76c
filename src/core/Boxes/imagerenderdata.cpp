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
    const float left = float(fRelBoundingRect.left());
    const float top = float(fRelBoundingRect.top());
    if (fFilterQuality == kFilterQuality::none) {
        if (!fImage.isNull())
            canvas->drawImage(fImage, left, top);
        return;
    }
    kPaint paint;
    paint.setAntiAlias(true);
    paint.setFilterQuality(fFilterQuality);
    canvas->drawImage(fImage, left, top, &paint);
}

void ImageRenderData::updateRelBoundingRect()
{
    fRelBoundingRect = fImage.isNull() ? QRectF(0, 0, 0, 0) : QRectF(QPointF(0, 0), fImage.size());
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
    fRenderTransform.translate(fRelBoundingRect.left(), fRelBoundingRect.top());
    // the scaled transform placed the global rectangle; at full resolution it
    // is the total transform
    fRenderTransform *= fScaledTransform;
    fRenderTransform.translate(-fGlobalRect.x(), -fGlobalRect.y());
    fUseRenderTransform = true;
    fRenderedImage = fImage;
    fAntialias = true;
    finishedProcessing();
}
