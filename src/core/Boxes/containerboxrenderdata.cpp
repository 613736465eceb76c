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

static void applyClip(kCanvas& canvas, const PathClipOp& op)
{
    if (op.fOp == PathClipOp::Op::intersect) {
        canvas.clipPath(op.fPath);
        return;
    }
    const QRectF device(0, 0, canvas.width(), canvas.height());
    kPath all;
    all.addRect(toSkRect(canvas.totalMatrix().inverted().mapRect(device)));
    kPath outside;
    if (gPathOp(all, op.fPath, kPathOp::difference, &outside))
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
                applyClip(*canvas, op);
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
