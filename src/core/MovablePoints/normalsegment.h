#ifndef NORMALSEGMENT_H
#define NORMALSEGMENT_H

#include "Graphics/kpath.h"
#include "Segments/qcubicsegment2d.h"
#include "smartPointers/stdpointer.h"

#include <QList>

class kCanvas;
class PathPointsHandler;
class SmartCtrlPoint;
class SmartNodePoint;

// The stretch of a path between two consecutive normal nodes, with the dissolved
// nodes on it. A value of guarded references to the handler's points: it reads as
// invalid once any of its ends is gone.
class NormalSegment
{
public:
    // The piece of the parent's cubic between two consecutive nodes of it; only
    // meaningful while the parent lives.
    struct SubSegment
    {
        SmartNodePoint* fFirstPt;
        SmartNodePoint* fLastPt;
        const NormalSegment* fParentSeg;

        bool isValid() const { return fFirstPt && fLastPt && fParentSeg; }
        qreal getMinT() const;
        qreal getMaxT() const;
        qreal getParentTAtThisT(qreal thisT) const;
        QPointF getRelPosAtT(qreal thisT) const;
    };

    NormalSegment() = default;
    NormalSegment(SmartNodePoint* firstNode, SmartNodePoint* lastNode);

    bool isValid() const;
    bool isNormal() const;
    SmartNodePoint* getFirstNode() const { return mFirstNode; }
    SmartNodePoint* getLastNode() const { return mLastNode; }
    PathPointsHandler* getHandler() const { return mHandler; }
    int nodesCount() const;
    // the nodes in path order: the first node, the dissolved ones, the last node
    SmartNodePoint* getNodeAt(int i) const;
    // the same two end nodes
    bool operator==(const NormalSegment& other) const;

    void clear();
    void updateDissolved();
    void updateDissolvedPos() const;
    void disconnect() const;

    qCubicSegment2D getAsAbsSegment() const;
    qCubicSegment2D getAsRelSegment() const;
    QPointF getAbsPosAtT(qreal t) const { return getAsAbsSegment().posAtT(t); }
    QPointF getRelPosAtT(qreal t) const { return getAsRelSegment().posAtT(t); }
    QPointF getSlopeVector(qreal t) const;

    SubSegment subSegmentAtT(qreal t) const;
    // the piece whose middle lies closest to relPos; minDist gets its distance
    SubSegment getClosestSubSegmentForDummy(const QPointF& relPos, qreal& minDist) const;

    // inserts a node at t of the whole cubic and returns its point; clears this
    SmartNodePoint* divideAtT(const qreal& t);
    SmartNodePoint* divideAtAbsPos(const QPointF& absPos);

    // bends the cubic so that its point at t passes through the position; the end
    // nodes stay
    void makePassThroughAbs(const QPointF& absPos, qreal t);
    void makePassThroughRel(const QPointF& relPos, qreal t);
    void startPassThroughTransform();
    void finishPassThroughTransform();
    void cancelPassThroughTransform();

    void generateSkPath();
    void drawHoveredSk(kCanvas* canvas, float invScale) const;

private:
    // enables the inner controls the cubic does not use yet
    void enableInnerCtrls() const;
    template <class F> void forEachInnerCtrl(const F& fn) const;

    kPath mHoverPath;
    StdPointer<PathPointsHandler> mHandler;
    StdPointer<SmartNodePoint> mFirstNode;
    StdPointer<SmartCtrlPoint> mFirstCtrl;
    QList<StdPointer<SmartNodePoint>> mInnerDissolved;
    StdPointer<SmartCtrlPoint> mLastCtrl;
    StdPointer<SmartNodePoint> mLastNode;
};

#endif // NORMALSEGMENT_H
