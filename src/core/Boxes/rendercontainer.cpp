#include "rendercontainer.h"

#include "Graphics/kcanvas.h"
#include "boxrenderdata.h"
#include "skia/skqtconversions.h"

#include <utility>

std::shared_ptr<BoxRenderData> RenderContainer::setSrcRenderData(BoxRenderData* data)
{
    mRenderTransform = data->fTotalTransform;
    mResolution = data->fResolution;
    mImage = data->fRenderedImage;
    mAntialias = data->fAntialias;
    mGlobalRect = data->fGlobalRect;
    const qreal invRes = 1 / mResolution;
    mPaintTransform = QTransform::fromScale(invRes, invRes);
    return std::exchange(mSrcRenderData, data->ref<BoxRenderData>());
}

void RenderContainer::updatePaintTransformGivenNewTotalTransform(const QMatrix& newTotal)
{
    // Back from the render's scene place to the box's own space, then out through
    // the new transform; the image's pixels are first brought to scene units.
    QMatrix matrix = mRenderTransform.inverted() * newTotal;
    const qreal invRes = 1 / mResolution;
    matrix = QMatrix().scale(invRes, invRes) * matrix;
    mPaintTransform = toSkMatrix(matrix);
}

void RenderContainer::drawSk(kCanvas* canvas, kFilterQuality quality) const
{
    if (!mSrcRenderData)
        return;
    canvas->save();
    canvas->concat(mPaintTransform);
    kPaint paint;
    paint.setFilterQuality(quality);
    mSrcRenderData->drawOnParentLayer(canvas, paint);
    canvas->restore();
}

void RenderContainer::clear()
{
    mImage = QImage();
    mSrcRenderData.reset();
}
