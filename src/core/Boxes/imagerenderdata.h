#ifndef IMAGERENDERDATA_H
#define IMAGERENDERDATA_H

#include "boxrenderdata.h"

// Render data that draws one ready-made image. The subclass supplies the image
// late, so a box can queue its data before its source is decoded; without raster
// effects the image goes to the parent layer through a transform, undrawn.
class ImageRenderData : public BoxRenderData
{
public:
    explicit ImageRenderData(BoundingBox* box);

    void drawSk(kCanvas* canvas) override;
    void updateRelBoundingRect() override;
    void setupRenderData() override;

    // Finishes the data on the GUI thread with the image itself as its result.
    void setupDirectDraw();

    // Puts the image in place from the subclass's source; may leave it null.
    virtual void loadImageFromHandler() = 0;

    QImage fImage;
    // surface pixels a pixel of the image stands for across and down, for a picture taken
    // at a coarser level of detail than its source
    int fImageScale = 1;
};

#endif // IMAGERENDERDATA_H
