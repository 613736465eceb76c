#include "containerboxrenderdata.h"

#include "Graphics/kcanvas.h"
#include "Graphics/kpathops.h"
#include "skia/skqtconversions.h"

ContainerBoxRenderData::ContainerBoxRenderData(BoundingBox* box) : BoxRenderData(box)
{
    fDelayDataSet = true;
}

void ContainerBoxRenderData::transformRenderCanvas(kCanvas& canvas) const
{
    // the children's images are already in scene pixels at the resolution
    canvas.translate(-fGlobalRect.left(), -fGlobalRect.top());
}

void PathClipOp::applyTo(kCanvas& canvas) const
{
    if (fOp == Op::intersect) {
        canvas.clipPath(fPath);
        return;
    }
    // everything the canvas can still draw on, less the path
    const QRectF device(0, 0, canvas.width(), canvas.height());
    kPath all;
    all.addRect(toSkRect(canvas.totalMatrix().inverted().mapRect(device)));
    kPath outside;
    if (gPathOp(all, fPath, kPathOp::difference, &outside))
        canvas.clipPath(outside);
}

void ContainerBoxRenderData::drawSk(kCanvas* canvas)
{
    for (const auto& child : fChildrenRenderData) {
        canvas->save();
        if (!child.fClips.isEmpty()) {
            const QTransform saved = canvas->totalMatrix();
            canvas->concat(toSkMatrix(fResolutionScale));
            for (const auto& op : child.fClips)
                op.applyTo(*canvas);
            canvas->setMatrix(saved);
        }
        child.fData->drawOnParentLayer(canvas);
        canvas->restore();
    }
}

void ContainerBoxRenderData::updateRelBoundingRect()
{
    fRelBoundingRect = QRectF();
    fOtherGlobalRects.clear();
    const QMatrix inv = fTotalTransform.inverted();
    for (const auto& child : fChildrenRenderData) {
        const BoxRenderData& data = *child.fData;
        const QRectF& rect = data.fRelBoundingRect;
        if (rect.width() <= 0 || rect.height() <= 0)
            continue;
        const QRectF mapped = (data.fTotalTransform * inv).mapRect(rect);
        fRelBoundingRect = fRelBoundingRect.isNull() ? mapped : fRelBoundingRect.united(mapped);
        const QRect& global = data.fGlobalRect;
        fOtherGlobalRects << QRectF(global.left(), global.top(), global.right() - global.left() + 1,
                                    global.bottom() - global.top() + 1);
    }
}
