#ifndef PATHPIVOT_H
#define PATHPIVOT_H

#include "nonanimatedmovablepoint.h"

class Canvas;

// The pivot of a scene's rotate and scale tools, shared by the selected boxes or
// points when they do not turn about their own pivots.
class PathPivot : public NonAnimatedMovablePoint
{
public:
    explicit PathPivot(const Canvas* canvas);

    void drawSk(kCanvas* canvas, CanvasMode mode, float invScale, bool keyOnCurrentFrame,
                bool ctrlPressed) override;
    bool isVisible(CanvasMode mode) const override;

    // the point itself with the dashed guide to the cursor, while the scene turns
    // or scales about it
    void drawTransforming(kCanvas* canvas, CanvasMode mode, float invScale, float dashLength);

    const QPointF& getGuidePos() const { return mGuidePos; }
    void setGuidePos(const QPointF& pos) { mGuidePos = pos; }

private:
    const Canvas* const mCanvas;
    QPointF mGuidePos;
};

#endif // PATHPIVOT_H
