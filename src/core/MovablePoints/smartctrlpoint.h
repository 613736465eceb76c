#ifndef SMARTCTRLPOINT_H
#define SMARTCTRLPOINT_H

#include "nonanimatedmovablepoint.h"
#include "smartPointers/stdpointer.h"

class SmartNodePoint;

// The handle of one control of a normal path node. Dragging it writes the control
// into the path; the other control follows as the node's control mode says.
class SmartCtrlPoint : public NonAnimatedMovablePoint
{
public:
    enum Type : char
    {
        C0, // incoming
        C2  // outgoing
    };

    SmartCtrlPoint(SmartNodePoint* parentPoint, const Type& type);

    void setRelativePos(const QPointF& relPos) override;
    void scale(qreal sx, qreal sy) override;
    void rotateRelativeToSavedPivot(qreal degrees) override;
    void startTransform() override;
    void finishTransform() override;
    void cancelTransform() override;
    void drawSk(kCanvas* canvas, CanvasMode mode, float invScale, bool keyOnCurrentFrame,
                bool ctrlPressed) override;
    void remove() override;
    bool isVisible(CanvasMode mode) const override;
    void updateRadius() override;

    Type getCtrlType() const { return mCtrlType; }
    SmartNodePoint* getParentPoint() const { return mParentPoint; }
    void setOtherCtrlPt(SmartCtrlPoint* other) { mOtherCtrlPt = other; }
    // whether the curve uses this control
    bool enabled() const;

    // stores the position without writing it into the path
    void setPositionOnly(const QPointF& relPos) { NonAnimatedMovablePoint::setRelativePos(relPos); }

private:
    bool partnerFollows() const;
    // the position at the same offset from the parent, turned or scaled by fn
    template <class F> void moveRelativeToParent(const F& fn);

    const Type mCtrlType;
    SmartNodePoint* const mParentPoint;
    StdPointer<SmartCtrlPoint> mOtherCtrlPt;
};

#endif // SMARTCTRLPOINT_H
