/*
 * Ties one path node to its two control handles, its neighbouring points and the animator that
 * owns the edit. A new point is empty until setNode() binds a node and updateFromNodeData() loads
 * its position and links. From then on, moves and actions change the path, while the refresh
 * methods only bring the handles into line with it.
 */
#ifndef SMARTNODEPOINT_H
#define SMARTNODEPOINT_H

#include "Animators/SmartPath/node.h"
#include "nonanimatedmovablepoint.h"
#include "normalsegment.h"

#include <QPointer>

class PathPointsHandler;
class SmartCtrlPoint;
class SmartPath;
class SmartPathAnimator;

// The canvas handle of one node of an animated path. It edits the node with its id
// in the path's current value; its handler binds it to that node after every change.
class SmartNodePoint : public NonAnimatedMovablePoint
{
public:
    SmartNodePoint(PathPointsHandler* handler, SmartPathAnimator* targetAnimator);
    ~SmartNodePoint() override;

    // Moves the handle and writes to the path. Use updateFromNodeDataPosOnly() to follow the path
    // without making an edit.
    void setRelativePos(const QPointF& relPos) override;
    void scaleRelativeToSavedPivot(qreal sx, qreal sy) override;
    void rotateRelativeToSavedPivot(qreal degrees) override;
    void saveTransformPivotAbsPos(const QPointF& absPivot) override;
    void startTransform() override;
    void finishTransform() override;
    void cancelTransform() override;
    void drawSk(kCanvas* canvas, CanvasMode mode, float invScale, bool keyOnCurrentFrame,
                bool ctrlPressed) override;
    void remove() override;
    bool isVisible(CanvasMode mode) const override;
    void canvasContextMenu(TypeMenu<MovablePoint>* menu) override;
    // May return one of the two controls instead of this point, or null when nothing is hit.
    MovablePoint* getPointAtAbsPos(const QPointF& absPos, CanvasMode mode, qreal invScale) override;
    void setTransform(BasicTransformAnimator* transform) override;
    void updateRadius() override;

    // the model
    SmartPathAnimator* getTargetAnimator() const;
    PathPointsHandler* getHandler() const { return mHandler; }
    SmartPath* currentPath() const;
    Node* getNode() const { return mNode; }
    // Stores the pointer and nothing else, so updateFromNodeData() must follow for position, links
    // and selectability to match. Null unbinds the point.
    void setNode(Node* node) { mNode = node; }
    int getNodeId() const;
    NodePointValues getPointValues() const;
    bool isNormal() const { return mNode && mNode->isNormal(); }
    bool isDissolved() const { return mNode && mNode->isDissolved(); }

    // links to the neighbouring points; a point never links to itself
    SmartNodePoint* getPreviousPoint() const { return mPrevPoint; }
    SmartNodePoint* getNextPoint() const { return mNextPoint; }
    SmartNodePoint* getPrevNormalPoint() const { return mPrevNormalPoint; }
    SmartNodePoint* getNextNormalPoint() const { return mNextNormalPoint; }
    bool hasPrevPoint() const { return mPrevPoint; }
    bool hasNextPoint() const { return mNextPoint; }
    bool hasPrevNormalPoint() const { return mPrevNormalPoint; }
    bool hasNextNormalPoint() const { return mNextNormalPoint; }
    // These setters throw if given this point itself; null clears the link.
    void setPrevPoint(SmartNodePoint* point);
    void setNextPoint(SmartNodePoint* point);
    void setPrevNormalPoint(SmartNodePoint* point);
    void setNextNormalPoint(SmartNodePoint* point);
    const NormalSegment& getNextNormalSegment() const { return mNextNormalSegment; }
    // One missing side is enough, so a single node is an end too.
    bool isEndPoint() const { return !mPrevNormalPoint || !mNextNormalPoint; }
    bool isPrevNormalSelected() const;
    bool isNextNormalSelected() const;
    bool isNeighbourNormalSelected() const;

    // the controls
    SmartCtrlPoint* getC0Pt() const { return mC0Pt.get(); }
    SmartCtrlPoint* getC2Pt() const { return mC2Pt.get(); }
    // Gives the node's own position while the control is not in use.
    QPointF getC0Value() const;
    QPointF getC2Value() const;
    QPointF getC0AbsPos() const { return mapRelativeToAbsolute(getC0Value()); }
    QPointF getC2AbsPos() const { return mapRelativeToAbsolute(getC2Value()); }
    void setC0Enabled(bool enabled);
    void setC2Enabled(bool enabled);
    // Switches the control on if it is off, then moves it, which may move the other control as
    // well.
    void moveC0ToRelPos(const QPointF& relPos);
    void moveC2ToRelPos(const QPointF& relPos);
    void moveC0ToAbsPos(const QPointF& absPos) { moveC0ToRelPos(mapAbsoluteToRelative(absPos)); }
    void moveC2ToAbsPos(const QPointF& absPos) { moveC2ToRelPos(mapAbsoluteToRelative(absPos)); }
    void resetC0();
    void resetC2();
    // Does nothing if the mode is already set; otherwise it also reloads the handles from the
    // node.
    void setCtrlsMode(CtrlsMode mode);
    // Called by a control handle after it has moved. To move a control from elsewhere, use
    // moveC0ToRelPos() or moveC2ToRelPos().
    void c0Moved(const QPointF& c0);
    void c2Moved(const QPointF& c2);
    // places the control opposite the other one, as the control mode says
    void updateCtrlPtPos(SmartCtrlPoint* ctrl);

    // refreshes from the node
    void updateFromNodeData();
    void updateFromNodeDataPosOnly();
    void updateCtrlsRadius();

    // undoable edits of the path
    bool actionConnectToNormalPoint(SmartNodePoint* other);
    // Does nothing unless other is a direct normal neighbour.
    void actionDisconnectFromNormalPoint(SmartNodePoint* other);
    void actionMergeWithNormalPoint(SmartNodePoint* other);
    void actionPromoteToNormal();
    void actionDemoteToDissolved(bool approx);
    void actionRemove(bool approx);
    SmartNodePoint* actionAddPointRelPos(const QPointF& relPos);
    SmartNodePoint* actionAddPointAbsPos(const QPointF& absPos);
    int moveToClosestSegment(const QPointF& absPos);

private:
    void setNormalRelativePos(const QPointF& relPos);
    // Treats the position as a wish: the node goes to the nearest allowed point of its curve.
    void setDissolvedRelativePos(const QPointF& relPos);
    void scheduleUpdate() const;
    // the controls that follow this node in a transform: those not selected
    // themselves, since the scene transforms a selected control on its own
    template <class F> void forEachFollowingCtrl(const F& fn) const;
    void updateAdjacentDissolved() const;
    void checkNotSelf(const SmartNodePoint* point) const;
    void drawCtrlHandle(kCanvas* canvas, SmartCtrlPoint* ctrl, CanvasMode mode, float invScale,
                        bool keyOnCurrentFrame, bool ctrlPressed) const;
    void drawNodeId(kCanvas* canvas, float invScale) const;

    // Borrowed, not owned, and null while the point is unbound. Methods that change the controls
    // or their mode need it set.
    Node* mNode = nullptr;
    StdPointer<PathPointsHandler> mHandler;
    // Becomes null by itself when the animator is destroyed, so scheduleUpdate() tests it first.
    QPointer<SmartPathAnimator> mTargetAnimator;
    // The curve from this node to the next normal one, empty for a dissolved node or where no such
    // node follows.
    NormalSegment mNextNormalSegment;
    // Both controls are made in the constructor and not replaced afterwards. Each keeps a raw
    // pointer back to this node, so it must not be used after the node is gone.
    std::shared_ptr<SmartCtrlPoint> mC0Pt;
    std::shared_ptr<SmartCtrlPoint> mC2Pt;
    // Raw links, renewed on each full refresh. The normal pair decides end points, control use and
    // segments; of the plain pair, mNextPoint decides at which end a path grows.
    SmartNodePoint* mPrevNormalPoint = nullptr;
    SmartNodePoint* mNextNormalPoint = nullptr;
    SmartNodePoint* mPrevPoint = nullptr;
    SmartNodePoint* mNextPoint = nullptr;
};

#endif // SMARTNODEPOINT_H
