#ifndef LINKCANVASRENDERDATA_H
#define LINKCANVASRENDERDATA_H

#include "canvasrenderdata.h"

// The render of a linked scene: its boxes, and when clipped, the scene's
// background with nothing outside the scene rectangle.
class LinkCanvasRenderData : public CanvasRenderData
{
public:
    explicit LinkCanvasRenderData(BoundingBox* box);

    void drawSk(kCanvas* canvas) override;
    void updateRelBoundingRect() override;
    void updateGlobalRect() override;
    QRgb eraseColor() const override;

    bool fClipToCanvas = false;
};

#endif // LINKCANVASRENDERDATA_H
