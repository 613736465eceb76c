#ifndef CANVASRENDERDATA_H
#define CANVASRENDERDATA_H

#include "Boxes/containerboxrenderdata.h"

// The render of a whole scene at one frame: an image of exactly the scene
// rectangle, cleared with the scene's background before its boxes are drawn.
class CanvasRenderData : public ContainerBoxRenderData
{
public:
    // The scene passes itself as the box.
    explicit CanvasRenderData(BoundingBox* box);

    void updateRelBoundingRect() override;
    // The scene rectangle in whole pixels, whatever the boxes cover.
    void updateGlobalRect() override;
    QRgb eraseColor() const override { return fBgColor; }

    int fSceneWidth = 0;
    int fSceneHeight = 0;
    QRgb fBgColor = 0;
};

#endif // CANVASRENDERDATA_H
