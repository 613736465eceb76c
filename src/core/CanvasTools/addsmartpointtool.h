#ifndef ADDSMARTPOINTTOOL_H
#define ADDSMARTPOINTTOOL_H

#include "canvastool.h"
#include "smartPointers/stdpointer.h"

class QPointF;
class SmartNodePoint;

// Add smart point: draws paths node by node, extending the current end node;
// a drag right after a click pulls out the new node's controls.
class AddSmartPointTool : public CanvasTool
{
public:
    using CanvasTool::CanvasTool;

    void press(const kMouseEvent& e) override;
    bool drag(const kMouseEvent& e) override;
    void updateTransformation(const kMouseEvent& e) override;
    void release(const kMouseEvent& e) override;
    ToolCursor cursor() const override;

    // the node the next click extends; selected while it is current
    SmartNodePoint* currentEndPoint() const { return mCurrentEndPoint; }
    void setCurrentEndPoint(SmartNodePoint* point);

private:
    void newPathAt(const QPointF& pos);
    StdPointer<SmartNodePoint> mCurrentEndPoint;
};

#endif // ADDSMARTPOINTTOOL_H
