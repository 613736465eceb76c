/*
 * Sets up a scene's render so that its image covers the scene rectangle, first in scene units and
 * then in scaled whole pixels.
 */
#include "canvasrenderdata.h"

#include <cmath>

CanvasRenderData::CanvasRenderData(BoundingBox* box) : ContainerBoxRenderData(box)
{
    // Set up only once the boxes' renders it waits for are done.
    fDelayDataSet = true;
}

void CanvasRenderData::updateRelBoundingRect()
{
    fRelBoundingRect = QRectF(0, 0, fSceneWidth, fSceneHeight);
}

void CanvasRenderData::updateGlobalRect()
{
    fScaledTransform = fTotalTransform * fResolutionScale;
    const QRectF rect = fScaledTransform.mapRect(fRelBoundingRect);
    const int left = int(std::floor(rect.x()));
    const int top = int(std::floor(rect.y()));
    const int width = int(std::ceil(rect.width()));
    const int height = int(std::ceil(rect.height()));
    // QRect's second corner is inclusive: 960 pixels from 0 end at 959, hence the - 1.
    fGlobalRect = QRect(QPoint(left, top), QPoint(left + width - 1, top + height - 1));
}
