/*
 * Draws a linked scene in one of two ways, chosen by fClipToCanvas. When it is set, bounds come
 * from the scene render and the ground is fBgColor; otherwise bounds come from the container and
 * box renders, and the ground is transparent.
 */
#include "linkcanvasrenderdata.h"

#include "Graphics/kcanvas.h"
#include "skia/skqtconversions.h"

LinkCanvasRenderData::LinkCanvasRenderData(BoundingBox* const box) : CanvasRenderData(box) {}

void LinkCanvasRenderData::drawSk(kCanvas* const canvas)
{
    ContainerBoxRenderData::drawSk(canvas);
    if (!fClipToCanvas)
        return;
    // the children may reach past the scene: what lies outside goes, with soft edges
    canvas->save();
    canvas->concat(toSkMatrix(fTotalTransform * fResolutionScale));
    kPath scene;
    scene.addRect(toSkRect(QRectF(0, 0, fSceneWidth, fSceneHeight)));
    // The difference keeps the outside as the clip: in a 1920 by 1080 scene, clear spares that
    // rectangle and wipes what surrounds it.
    canvas->clipPath(scene, kClipOp::difference, true);
    canvas->clear(Qt::transparent);
    canvas->restore();
}

void LinkCanvasRenderData::updateRelBoundingRect()
{
    if (fClipToCanvas)
        CanvasRenderData::updateRelBoundingRect();
    else
        ContainerBoxRenderData::updateRelBoundingRect();
}

void LinkCanvasRenderData::updateGlobalRect()
{
    if (fClipToCanvas)
        CanvasRenderData::updateGlobalRect();
    else
        BoxRenderData::updateGlobalRect();
}

QRgb LinkCanvasRenderData::eraseColor() const
{
    return fClipToCanvas ? fBgColor : 0;
}
