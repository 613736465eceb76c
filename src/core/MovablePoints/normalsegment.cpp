/*
 * Works on one cubic of a path through pointers to its two end nodes and the controls facing
 * inwards, plus a list of the dissolved nodes between them. The cubic is rebuilt from the points
 * at each request, while the dissolved list and the hover path are snapshots that updateDissolved
 * and generateSkPath renew. Dividing and disconnecting are passed to the handler by node id;
 * bending moves the two controls directly. The geometry getters do not check validity, so callers
 * test isValid first.
 */
#include "normalsegment.h"

#include "Animators/SmartPath/node.h"
#include "Graphics/kcanvas.h"
#include "Segments/pointhelpers.h"
#include "pathpointshandler.h"
#include "simplemath.h"
#include "smartctrlpoint.h"
#include "smartnodepoint.h"

// firstNode is dereferenced before the body runs and must not be null. lastNode may be null; the
// segment is then invalid and its dissolved list stays empty.
NormalSegment::NormalSegment(SmartNodePoint* const firstNode, SmartNodePoint* const lastNode)
    : mHandler(firstNode->getHandler()), mFirstNode(firstNode), mFirstCtrl(firstNode->getC2Pt()),
      mLastCtrl(lastNode ? lastNode->getC0Pt() : nullptr), mLastNode(lastNode)
{
    updateDissolved();
}

bool NormalSegment::isValid() const
{
    return mFirstNode && mFirstCtrl && mLastCtrl && mLastNode && mHandler;
}

bool NormalSegment::isNormal() const
{
    return isValid() && mFirstNode->getNode()->isNormal() && mLastNode->getNode()->isNormal();
}

int NormalSegment::nodesCount() const
{
    return mInnerDissolved.count() + (mFirstNode ? 1 : 0) + (mLastNode ? 1 : 0);
}

SmartNodePoint* NormalSegment::getNodeAt(const int i) const
{
    // With two dissolved nodes, index 0 is the first node, 1 and 2 are the dissolved ones and 3 is
    // the last; -1 and 4 give null.
    const int inner = mInnerDissolved.count();
    if (i < 0 || i > inner + 1)
        return nullptr;
    if (i == 0)
        return mFirstNode;
    if (i == inner + 1)
        return mLastNode;
    return mInnerDissolved.at(i - 1);
}

bool NormalSegment::operator==(const NormalSegment& other) const
{
    return mFirstNode == other.mFirstNode && mLastNode == other.mLastNode;
}

void NormalSegment::clear()
{
    mFirstNode.clear();
    mFirstCtrl.clear();
    mInnerDissolved.clear();
    mLastCtrl.clear();
    mLastNode.clear();
}

void NormalSegment::updateDissolved()
{
    mInnerDissolved.clear();
    if (!mFirstNode || !mLastNode || !mHandler)
        return;
    int id = mHandler->getNextNodeId(mFirstNode->getNodeId());
    while (id >= 0 && id < mHandler->count()) {
        const auto point = mHandler->getPointWithId(id);
        // the second test ends the walk on a closed path that misses the last node
        if (!point || point == mLastNode || point == mFirstNode)
            break;
        mInnerDissolved << point;
        id = mHandler->getNextNodeId(id);
    }
    updateDissolvedPos();
}

void NormalSegment::updateDissolvedPos() const
{
    for (const auto& inner : mInnerDissolved) {
        if (inner)
            inner->updateFromNodeDataPosOnly();
    }
}

void NormalSegment::disconnect() const
{
    if (const auto handler = mHandler.get())
        handler->removeSegment(*this);
}

qCubicSegment2D NormalSegment::getAsAbsSegment() const
{
    return {mFirstNode->getAbsolutePos(), mFirstNode->getC2AbsPos(), mLastNode->getC0AbsPos(),
            mLastNode->getAbsolutePos()};
}

qCubicSegment2D NormalSegment::getAsRelSegment() const
{
    return {mFirstNode->getRelativePos(), mFirstNode->getC2Value(), mLastNode->getC0Value(),
            mLastNode->getRelativePos()};
}

QPointF NormalSegment::getSlopeVector(const qreal t) const
{
    // The direction comes from two samples 0.01 apart, such as t 0.5 and 0.51, scaled to length 1,
    // so it tells nothing about speed.
    return scalePointToNewLen(getRelPosAtT(t + 0.01) - getRelPosAtT(t), 1);
}

NormalSegment::SubSegment NormalSegment::subSegmentAtT(const qreal t) const
{
    SmartNodePoint* first = mFirstNode;
    SmartNodePoint* last = mLastNode;
    qreal lo = 0;
    qreal hi = 1;
    // Narrows the range from 0 to 1 around t, whatever order the list has. With dissolved nodes at
    // 0.25, 0.5 and 0.75, t 0.6 gives the piece from 0.5 to 0.75; t 0.5 skips the node lying
    // exactly there and gives 0.25 to 0.75.
    for (const auto& innerPtr : mInnerDissolved) {
        SmartNodePoint* const inner = innerPtr;
        if (!inner)
            continue;
        const qreal u = inner->getNode()->t();
        if (u < t && u > lo) {
            first = inner;
            lo = u;
        }
        if (u > t && u < hi) {
            last = inner;
            hi = u;
        }
    }
    return {first, last, this};
}

NormalSegment::SubSegment NormalSegment::getClosestSubSegmentForDummy(const QPointF& relPos,
                                                                      qreal& minDist) const
{
    minDist = 10000000.0;
    SubSegment result{nullptr, nullptr, nullptr};
    const auto consider = [&](const SubSegment& candidate) {
        if (!candidate.isValid())
            return;
        const qreal dist = pointToLen(candidate.getRelPosAtT(0.5) - relPos);
        if (dist < minDist) {
            minDist = dist;
            result = candidate;
        }
    };
    SmartNodePoint* prev = mFirstNode;
    for (const auto& innerPtr : mInnerDissolved) {
        SmartNodePoint* const inner = innerPtr;
        // A dissolved point that has gone makes the pieces on both sides of it invalid, and
        // consider drops them.
        consider({prev, inner, this});
        prev = inner;
    }
    consider({prev, mLastNode, this});
    return result;
}

SmartNodePoint* NormalSegment::divideAtT(const qreal& t)
{
    if (!isValid())
        return nullptr;
    const auto result = mHandler->divideSegment(mFirstNode->getNodeId(), mLastNode->getNodeId(), t);
    // The ids were read above, while the end pointers were still set; the new node now splits this
    // stretch, so the old ends and list are dropped.
    clear();
    return result;
}

SmartNodePoint* NormalSegment::divideAtAbsPos(const QPointF& absPos)
{
    if (!isValid())
        return nullptr;
    return divideAtT(getAsAbsSegment().tValueForPointClosestTo(absPos));
}

void NormalSegment::enableInnerCtrls() const
{
    if (!mLastNode->hasPrevNormalPoint() || !mLastNode->getNode()->getC0Enabled())
        mLastNode->setC0Enabled(true);
    if (!mFirstNode->hasNextNormalPoint() || !mFirstNode->getNode()->getC2Enabled())
        mFirstNode->setC2Enabled(true);
}

void NormalSegment::makePassThroughAbs(const QPointF& absPos, const qreal t)
{
    if (!isValid())
        return;
    // Both controls must be in use before the cubic is read, since the bend is written back
    // through them alone.
    enableInnerCtrls();
    auto seg = getAsAbsSegment();
    seg.makePassThroughRel(absPos, t);
    mFirstCtrl->moveToAbs(seg.c1());
    mLastCtrl->moveToAbs(seg.c2());
}

void NormalSegment::makePassThroughRel(const QPointF& relPos, const qreal t)
{
    if (!isValid())
        return;
    enableInnerCtrls();
    auto seg = getAsRelSegment();
    seg.makePassThroughRel(relPos, t);
    mFirstCtrl->moveToRel(seg.c1());
    mLastCtrl->moveToRel(seg.c2());
}

template <class F> void NormalSegment::forEachInnerCtrl(const F& fn) const
{
    // The validity test covers both controls, so fn never gets null.
    if (!isValid())
        return;
    fn(mFirstCtrl.get());
    fn(mLastCtrl.get());
}

void NormalSegment::startPassThroughTransform()
{
    forEachInnerCtrl([](SmartCtrlPoint* ctrl) { ctrl->startTransform(); });
}

void NormalSegment::finishPassThroughTransform()
{
    forEachInnerCtrl([](SmartCtrlPoint* ctrl) { ctrl->finishTransform(); });
}

void NormalSegment::cancelPassThroughTransform()
{
    forEachInnerCtrl([](SmartCtrlPoint* ctrl) { ctrl->cancelTransform(); });
}

void NormalSegment::generateSkPath()
{
    // Reset comes first so that an invalid segment leaves nothing to draw. The path holds absolute
    // positions and has to be generated again after the points move.
    mHoverPath.reset();
    if (!isValid())
        return;
    const auto seg = getAsAbsSegment();
    mHoverPath.moveTo(kPoint::fromQPointF(seg.p0()));
    mHoverPath.cubicTo(kPoint::fromQPointF(seg.c1()), kPoint::fromQPointF(seg.c2()),
                       kPoint::fromQPointF(seg.p3()));
}

void NormalSegment::drawHoveredSk(kCanvas* const canvas, const float invScale) const
{
    kPaint paint;
    paint.setAntiAlias(true);
    paint.setStyle(kPaint::Style::stroke);
    // The wide black stroke goes first and the red one, half as wide, covers its middle, leaving a
    // black rim. Widths scale with invScale: at 0.5 they are 1.25 and 0.625.
    paint.setStrokeWidth(2.5f * invScale);
    paint.setColor(Qt::black);
    canvas->drawPath(mHoverPath, paint);
    paint.setStrokeWidth(1.25f * invScale);
    paint.setColor(Qt::red);
    canvas->drawPath(mHoverPath, paint);
}

qreal NormalSegment::SubSegment::getMinT() const
{
    // The parent's first node stands at 0 by definition; only a dissolved node's own t is a place
    // on this cubic.
    return fFirstPt == fParentSeg->getFirstNode() ? 0 : fFirstPt->getNode()->t();
}

qreal NormalSegment::SubSegment::getMaxT() const
{
    return fLastPt == fParentSeg->getLastNode() ? 1 : fLastPt->getNode()->t();
}

qreal NormalSegment::SubSegment::getParentTAtThisT(const qreal thisT) const
{
    return gMapTFromFragment(getMinT(), getMaxT(), thisT);
}

QPointF NormalSegment::SubSegment::getRelPosAtT(const qreal thisT) const
{
    return fParentSeg->getRelPosAtT(getParentTAtThisT(thisT));
}
