#ifndef PAINTTOOL_H
#define PAINTTOOL_H

#include "Graphics/kfilterquality.h"
#include "canvastool.h"

#include <memory>

class PaintTarget;
class QMatrix;
class QRect;

// Paint: hands mouse and stylus strokes, moves and crops to the scene's paint
// target, which paints the paint box last selected in this mode. The painting
// subsystem installs the real target; until then an inert one takes the calls.
class PaintTool : public CanvasTool
{
public:
    PaintTool(Canvas& scene, CanvasGesture& gesture);
    ~PaintTool() override;

    bool pointerPress(const kMouseEvent& e) override;
    bool pointerDrag(const kMouseEvent& e) override;
    bool pointerRelease(const kMouseEvent& e) override;
    void tabletEvent(const QTabletEvent* event, const QPointF& pos) override;
    bool rightRelease(const kMouseEvent& e) override;
    // N a new empty frame of the live surface; W and Q the brush's size, E and B erasing
    // and painting
    bool keyPress(const kKeyEvent& e) override;
    // the precise crosshair once there is a box to paint on
    ToolCursor cursor() const override;
    void reset() override;

    PaintTarget& target() const { return *mTarget; }
    // null restores the inert target
    void setTarget(std::unique_ptr<PaintTarget> target);
    // a stylus stroke is down: the mouse is ignored meanwhile
    bool isStylusDrawing() const { return mStylusDrawing; }

    // The paint box follows the box selection while this tool is the scene's.
    void updatePaintBox();
    void boxSelected(BoundingBox* box);
    void boxDeselected();
    void selectionCleared();

    // the live surface with its tiles outlined, drawn in place of the selection's controls
    bool hasLiveSurface() const;
    void drawSurface(kCanvas* canvas, const QMatrix& viewTransform, float invScale,
                     const QRect& drawRect, kFilterQuality quality, float dash);
    void newEmptyFrame();

private:
    bool isCurrent() const;
    std::unique_ptr<PaintTarget> mTarget;
    bool mStylusDrawing = false;
};

#endif // PAINTTOOL_H
