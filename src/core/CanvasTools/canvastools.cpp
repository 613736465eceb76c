/*
 * Constructs the tools over one shared scene and gesture, and picks the tool for a mode by
 * reference, so a tool keeps its state when the mode changes and comes back.
 */
#include "canvastools.h"

CanvasTools::CanvasTools(Canvas& scene, CanvasGesture& gesture)
    : movePoint(scene, gesture), movePath(scene, gesture, movePoint), addSmartPoint(scene, gesture),
      drawPath(scene, gesture), paint(scene, gesture), circle(scene, gesture),
      rectangle(scene, gesture), text(scene, gesture), nullObject(scene, gesture),
      pickPaint(scene, gesture)
{
}

CanvasTool& CanvasTools::forMode(const CanvasMode mode)
{
    switch (mode) {
    case CanvasMode::boxTransform:
        return movePath;
    case CanvasMode::pointTransform:
        return movePoint;
    case CanvasMode::pathCreate:
        return addSmartPoint;
    case CanvasMode::drawPath:
        return drawPath;
    case CanvasMode::paint:
        return paint;
    case CanvasMode::circleCreate:
        return circle;
    case CanvasMode::rectCreate:
        return rectangle;
    case CanvasMode::textCreate:
        return text;
    case CanvasMode::nullCreate:
        return nullObject;
    case CanvasMode::pickFillStroke:
        return pickPaint;
    }
    // The switch has no default label, so compilers can warn about an unhandled mode. A value
    // outside the enum asserts in debug builds and otherwise gets movePath.
    Q_ASSERT(false);
    return movePath;
}
