#ifndef MOVEPATHTOOL_H
#define MOVEPATHTOOL_H

#include "transformtool.h"

class MovePointTool;

// Move path: selects and transforms boxes of the current group. A press on a point
// (a box handle, a gradient point) drags it as the move-point tool would.
class MovePathTool : public TransformTool
{
public:
    MovePathTool(Canvas& scene, CanvasGesture& gesture, MovePointTool& points);

    void press(const kMouseEvent& e) override;
    bool startsRubberBand() const override;
    void updateTransformation(const kMouseEvent& e) override;
    void release(const kMouseEvent& e) override;
    void doubleClickBox(BoundingBox* box, const kMouseEvent& e) override;
    void cancel() override;

    // the steps on boxes alone
    void pressBoxes(const kMouseEvent& e);
    void dragBoxes(const kMouseEvent& e);
    void releaseBoxes(const kMouseEvent& e);

private:
    void finishScaleOrRotate() override;
    // the boxes of the current group
    void selectAll(bool select) override;
    void finishBoxesTransform(const QString& name);
    MovePointTool& mPoints;
};

#endif // MOVEPATHTOOL_H
