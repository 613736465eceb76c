#ifndef PAINTTARGET_H
#define PAINTTARGET_H

#include <QPointF>

#include "Graphics/kfilterquality.h"

class BoundingBox;
class QMatrix;
class QRect;
class kCanvas;
class PaintBox;
class SimpleBrushWrapper;
template <class T> class QSharedPointer;

// Where a scene's paint tool sends its strokes. This base does nothing; the
// painting subsystem installs the target that paints onto a paint box's surface.
class PaintTarget
{
public:
    virtual ~PaintTarget() = default;

    virtual void setPaintBox(PaintBox* box) { Q_UNUSED(box) }
    virtual bool hasPaintBox() const { return false; }
    // a surface of the paint box that can take strokes at the current frame
    virtual bool hasLiveSurface() const { return false; }
    virtual void newEmptyFrame() {}
    // a new paint box for the scene to place, or null when painting is unavailable
    virtual QSharedPointer<BoundingBox> createPaintBox();

    virtual void paintPress(const QPointF& pos, unsigned long timestamp, qreal pressure,
                            qreal xTilt, qreal yTilt, SimpleBrushWrapper* brush);
    virtual void paintMove(const QPointF& pos, unsigned long timestamp, qreal pressure, qreal xTilt,
                           qreal yTilt, SimpleBrushWrapper* brush);
    virtual void paintRelease() {}
    virtual void movePress(const QPointF& pos) { Q_UNUSED(pos) }
    virtual void moveMove(const QPointF& pos) { Q_UNUSED(pos) }
    virtual void moveRelease(const QPointF& pos) { Q_UNUSED(pos) }
    virtual void cropPress(const QPointF& pos) { Q_UNUSED(pos) }
    virtual void cropMove(const QPointF& pos) { Q_UNUSED(pos) }
    virtual void cropRelease(const QPointF& pos) { Q_UNUSED(pos) }

    // Draws the live surface (and its onion skins) over the scene; the scene
    // calls it only while hasLiveSurface() holds.
    virtual void draw(kCanvas* canvas, const QMatrix& viewTransform, float invScale,
                      const QRect& drawRect, kFilterQuality quality, bool onionVisible);
    // the pixels the current surface's tiles cover, empty without a surface
    virtual QRect tilePixelRect() const;
};

#endif // PAINTTARGET_H
