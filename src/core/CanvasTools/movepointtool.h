#ifndef MOVEPOINTTOOL_H
#define MOVEPOINTTOOL_H

#include "transformtool.h"

#include <QtGlobal>

class SmartNodePoint;

// Move point: selects and drags the points of the selected boxes, bends path
// segments through the cursor, slides dissolved nodes and snaps nodes onto others.
class MovePointTool : public TransformTool
{
public:
    using TransformTool::TransformTool;

    void press(const kMouseEvent& e) override;
    bool startsRubberBand() const override;
    void updateTransformation(const kMouseEvent& e) override;
    void release(const kMouseEvent& e) override;
    void doubleClickPoint(MovablePoint* point) override;
    bool modifierChange(const kKeyEvent& e) override;
    ToolCursor cursor() const override;
    void cancel() override;

private:
    bool canScaleOrRotate() const override;
    void finishScaleOrRotate() override;
    // the points of the selected boxes
    void selectAll(bool select) override;
    void slideDissolvedNode(const kMouseEvent& e, SmartNodePoint* node);
    void snapNodeMove(const kMouseEvent& e, SmartNodePoint* node, Qt::KeyboardModifiers mods);
    void click(const kMouseEvent& e);
    // where along the pressed segment it follows the cursor
    qreal mSegmentT = 0;
};

#endif // MOVEPOINTTOOL_H
