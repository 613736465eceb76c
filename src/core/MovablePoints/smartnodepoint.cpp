/*
 * Shows one path node on the canvas and turns drags and menu entries into edits of the path value
 * being edited. Position and control changes are written to the path under the node's id, and then
 * a change report is scheduled; structural edits go to the handler, or to the animators when two
 * paths are joined. updateFromNodeData() works the other way and reloads position, links, radius
 * and selectability from the node. Moving a normal node carries its controls along and places the
 * dissolved nodes on the adjoining curves again.
 */
#include "smartnodepoint.h"

#include "Animators/SmartPath/smartpathanimator.h"
#include "Graphics/kcanvas.h"
#include "Graphics/kfont.h"
#include "Segments/pointhelpers.h"
#include "document.h"
#include "pathpointshandler.h"
#include "pathsettings.h"
#include "simplemath.h"
#include "sizesetter.h"
#include "smartctrlpoint.h"
#include "typemenu.h"

#include <QMatrix>

SmartNodePoint::SmartNodePoint(PathPointsHandler* const handler,
                               SmartPathAnimator* const targetAnimator)
    : NonAnimatedMovablePoint(handler->transform(), MovablePointType::smartNode), mHandler(handler),
      mTargetAnimator(targetAnimator)
{
    // The base class is complete by now, which the controls rely on: their constructor reads the
    // transform from this point.
    mC0Pt = StdSelfRef::sCreate<SmartCtrlPoint>(this, SmartCtrlPoint::C0);
    mC2Pt = StdSelfRef::sCreate<SmartCtrlPoint>(this, SmartCtrlPoint::C2);
    // Linked only once both exist. A control uses the link to save and restore its partner during
    // a transform.
    mC0Pt->setOtherCtrlPt(mC2Pt.get());
    mC2Pt->setOtherCtrlPt(mC0Pt.get());
}

SmartNodePoint::~SmartNodePoint() = default;

SmartPathAnimator* SmartNodePoint::getTargetAnimator() const
{
    return mTargetAnimator;
}

SmartPath* SmartNodePoint::currentPath() const
{
    // The animator must still exist; Q_ASSERT checks this only in debug builds.
    Q_ASSERT(mTargetAnimator);
    return mTargetAnimator->getCurrentlyEdited();
}

int SmartNodePoint::getNodeId() const
{
    return mNode ? mNode->getNodeId() : -1;
}

NodePointValues SmartNodePoint::getPointValues() const
{
    // The controls go through the getters, so an unused one is reported at the node's position and
    // not where its handle was left.
    return {getC0Value(), getRelativePos(), getC2Value()};
}

void SmartNodePoint::scheduleUpdate() const
{
    if (mTargetAnimator)
        mTargetAnimator->scheduleCurrentChangeReport();
}

// ---- links

void SmartNodePoint::checkNotSelf(const SmartNodePoint* const point) const
{
    // The setters check before they store, so a refused link leaves the old one in place. Null
    // passes and clears the link.
    if (point == this)
        RuntimeThrow("Node cannot point to itself");
}

void SmartNodePoint::setPrevPoint(SmartNodePoint* const point)
{
    checkNotSelf(point);
    mPrevPoint = point;
}

void SmartNodePoint::setNextPoint(SmartNodePoint* const point)
{
    checkNotSelf(point);
    mNextPoint = point;
}

void SmartNodePoint::setPrevNormalPoint(SmartNodePoint* const point)
{
    checkNotSelf(point);
    mPrevNormalPoint = point;
}

void SmartNodePoint::setNextNormalPoint(SmartNodePoint* const point)
{
    checkNotSelf(point);
    mNextNormalPoint = point;
    // The curve to the next normal node is held by the node at its start, so it changes together
    // with this link. A dissolved node holds none, even when it knows its next normal point.
    if (point && isNormal())
        mNextNormalSegment = NormalSegment(this, point);
    else
        mNextNormalSegment.clear();
}

bool SmartNodePoint::isPrevNormalSelected() const
{
    return isSelected() || (mPrevNormalPoint && mPrevNormalPoint->isSelected());
}

bool SmartNodePoint::isNextNormalSelected() const
{
    return isSelected() || (mNextNormalPoint && mNextNormalPoint->isSelected());
}

bool SmartNodePoint::isNeighbourNormalSelected() const
{
    return isPrevNormalSelected() || isNextNormalSelected();
}

// ---- refresh

void SmartNodePoint::updateFromNodeData()
{
    if (!mNode) {
        // The links are raw pointers, so an unbound point drops them. Clearing the next normal
        // point also clears the segment.
        setPrevPoint(nullptr);
        setNextPoint(nullptr);
        setPrevNormalPoint(nullptr);
        setNextNormalPoint(nullptr);
        return;
    }
    updateFromNodeDataPosOnly();
    const int id = getNodeId();
    const auto handler = getHandler();
    // Neighbours are looked up by id on each refresh, as an edit may have changed them. Setting
    // the next normal point also rebuilds this node's segment.
    setPrevPoint(handler->getPointWithId(currentPath()->prevNodeId(id)));
    setNextPoint(handler->getPointWithId(currentPath()->nextNodeId(id)));
    setPrevNormalPoint(handler->getPrevNormalNode(id));
    setNextNormalPoint(handler->getNextNormalNode(id));
    updateRadius();
    // Only normal nodes can be selected, which is why the menu code treats a pressed dissolved
    // node as a target of its own.
    setSelectionEnabled(isNormal());
}

void SmartNodePoint::updateFromNodeDataPosOnly()
{
    if (!mNode)
        return;
    if (mNode->isNormal()) {
        // These setters only move the handles. The overridden setRelativePos() would write the
        // values back into the path they were just read from.
        mC0Pt->setPositionOnly(mNode->c0Used());
        NonAnimatedMovablePoint::setRelativePos(mNode->p1());
        mC2Pt->setPositionOnly(mNode->c2Used());
    } else if (mNode->isDissolved()) {
        // The place of a dissolved node follows from the curve it lies on, so the path has to work
        // it out before p1() is read.
        currentPath()->updateDissolvedNodePosition(getNodeId());
        NonAnimatedMovablePoint::setRelativePos(mNode->p1());
    }
}

void SmartNodePoint::updateRadius()
{
    if (isNormal())
        setRadius(6.5 * PathSettings::nodeScaling());
    else
        setRadius(5.5 * PathSettings::dissolvedNodeScaling());
}

void SmartNodePoint::updateCtrlsRadius()
{
    // updateRadius() covers the node alone, so a new control scale needs this call as well.
    mC0Pt->updateRadius();
    mC2Pt->updateRadius();
}

void SmartNodePoint::setTransform(BasicTransformAnimator* const transform)
{
    MovablePoint::setTransform(transform);
    // Each control was given the transform when it was built, and would go on mapping through the
    // old one if only the node changed.
    mC0Pt->setTransform(transform);
    mC2Pt->setTransform(transform);
}

// ---- dragging

void SmartNodePoint::updateAdjacentDissolved() const
{
    // Moving the node bends the curves on both sides. The one before it is held by the previous
    // normal point.
    mNextNormalSegment.updateDissolvedPos();
    if (mPrevNormalPoint)
        mPrevNormalPoint->mNextNormalSegment.updateDissolvedPos();
}

void SmartNodePoint::setRelativePos(const QPointF& relPos)
{
    // Without a node there is nothing to edit, and the handle does not move either.
    if (!mNode)
        return;
    if (mNode->isNormal())
        setNormalRelativePos(relPos);
    else if (mNode->isDissolved())
        setDissolvedRelativePos(relPos);
    scheduleUpdate();
}

void SmartNodePoint::setNormalRelativePos(const QPointF& relPos)
{
    NonAnimatedMovablePoint::setRelativePos(relPos);
    currentPath()->actionSetNormalNodeP1(getNodeId(), relPos);
    updateAdjacentDissolved();
    // the controls keep their offsets from the node
    const QPointF d = relPos - getSavedRelPos();
    // The shift is measured from the saved position, not from the last step. A node saved at (10,
    // 10) and dragged by way of (14, 10) to (16, 10) gives (6, 0).
    mC0Pt->moveByRel(d);
    mC2Pt->moveByRel(d);
}

void SmartNodePoint::setDissolvedRelativePos(const QPointF& relPos)
{
    // a dissolved node slides along its curve between its dissolved neighbours;
    // without a segment to slide on it stays where it is
    if (!mPrevNormalPoint)
        return;
    // The curve under a dissolved node is held by the normal node before it.
    const NormalSegment segment = mPrevNormalPoint->getNextNormalSegment();
    if (!segment.isValid())
        return;
    const int id = getNodeId();
    const auto tRange = currentPath()->dissolvedTRange(id);
    // Cutting the curve to the allowed range first keeps the node from sliding past a neighbour.
    const auto fragment = segment.getAsRelSegment().tFragment(tRange.first, tRange.second);
    const auto closest = fragment.closestPosAndT(relPos);
    // The t found counts along the fragment and must be mapped back to the whole segment. In a
    // range of 0.2 to 0.6, a fragment t of 0.5 becomes 0.4.
    const qreal t = gMapTFromFragment(tRange.first, tRange.second, closest.first);
    currentPath()->actionSetDissolvedNodeT(id, t);
    // The handle lands on the nearest point of the curve, not on the position asked for.
    NonAnimatedMovablePoint::setRelativePos(closest.second);
}

template <class F> void SmartNodePoint::forEachFollowingCtrl(const F& fn) const
{
    for (const auto& ctrl : {mC0Pt, mC2Pt}) {
        if (!ctrl->isSelected())
            fn(ctrl.get());
    }
}

void SmartNodePoint::startTransform()
{
    MovablePoint::startTransform();
    forEachFollowingCtrl([](SmartCtrlPoint* ctrl) { ctrl->saveRelPos(); });
    mTargetAnimator->prp_startTransform();
}

void SmartNodePoint::finishTransform()
{
    // Each move has already written its position to the path, so what remains is to close the
    // edit.
    mTargetAnimator->prp_finishTransform();
}

void SmartNodePoint::cancelTransform()
{
    // The node goes back first, because moving it shifts its controls too; their own saved
    // positions are then restored on top.
    setRelativePos(getSavedRelPos());
    forEachFollowingCtrl(
        [](SmartCtrlPoint* ctrl) { ctrl->setRelativePos(ctrl->getSavedRelPos()); });
    mTargetAnimator->prp_cancelTransform();
}

void SmartNodePoint::saveTransformPivotAbsPos(const QPointF& absPivot)
{
    MovablePoint::saveTransformPivotAbsPos(absPivot);
    forEachFollowingCtrl(
        [&absPivot](SmartCtrlPoint* ctrl) { ctrl->saveTransformPivotAbsPos(absPivot); });
}

void SmartNodePoint::rotateRelativeToSavedPivot(const qreal degrees)
{
    // The node turns first, as each control is then placed from the node's new position. With no
    // transform and the pivot at the origin, 90 degrees takes a node at (10, 0) to (0, 10) and its
    // control from (14, 0) to (0, 14).
    MovablePoint::rotateRelativeToSavedPivot(degrees);
    forEachFollowingCtrl(
        [degrees](SmartCtrlPoint* ctrl) { ctrl->rotateRelativeToSavedPivot(degrees); });
}

void SmartNodePoint::scaleRelativeToSavedPivot(const qreal sx, const qreal sy)
{
    // The order matters as in rotation. With the pivot at the origin and factors 2 and 1, a node
    // at (10, 5) goes to (20, 5), and a control offset of (4, 3) becomes (8, 3), which puts the
    // control at (28, 8).
    MovablePoint::scaleRelativeToSavedPivot(sx, sy);
    forEachFollowingCtrl([sx, sy](SmartCtrlPoint* ctrl) { ctrl->scale(sx, sy); });
}

// ---- controls

QPointF SmartNodePoint::getC0Value() const
{
    // enabled() also asks for a previous normal point, so at the start of an open path this gives
    // the node's position.
    return mC0Pt->enabled() ? mC0Pt->getRelativePos() : getRelativePos();
}

QPointF SmartNodePoint::getC2Value() const
{
    return mC2Pt->enabled() ? mC2Pt->getRelativePos() : getRelativePos();
}

void SmartNodePoint::c0Moved(const QPointF& c0)
{
    const int id = getNodeId();
    currentPath()->actionSetNormalNodeC0(id, c0);
    // The partner is placed with setPositionOnly() and written to the path from here. If c0Moved()
    // and c2Moved() both went through setRelativePos() on the partner, they would call each other
    // without end.
    if (mNode->getCtrlsMode() != CtrlsMode::corner) {
        updateCtrlPtPos(mC2Pt.get());
        currentPath()->actionSetNormalNodeC2(id, mC2Pt->getRelativePos());
    }
    if (mPrevNormalPoint)
        mPrevNormalPoint->mNextNormalSegment.updateDissolvedPos();
    scheduleUpdate();
}

void SmartNodePoint::c2Moved(const QPointF& c2)
{
    const int id = getNodeId();
    currentPath()->actionSetNormalNodeC2(id, c2);
    if (mNode->getCtrlsMode() != CtrlsMode::corner) {
        updateCtrlPtPos(mC0Pt.get());
        currentPath()->actionSetNormalNodeC0(id, mC0Pt->getRelativePos());
    }
    mNextNormalSegment.updateDissolvedPos();
    scheduleUpdate();
}

void SmartNodePoint::updateCtrlPtPos(SmartCtrlPoint* const ctrl)
{
    // The other control is the one that has just moved, so it must hold its new position before
    // this runs.
    const SmartCtrlPoint* const other = ctrl == mC0Pt.get() ? mC2Pt.get() : mC0Pt.get();
    const QPointF o = other->getRelativePos();
    const QPointF n = getRelativePos();
    // Symmetric mode mirrors the other control through the node: with the node at (10, 10) and the
    // other at (14, 10), this one goes to (6, 10). In corner mode neither branch applies and
    // nothing moves.
    if (mNode->getCtrlsMode() == CtrlsMode::symmetric) {
        ctrl->setPositionOnly(symmetricToPos(o, n));
    } else if (mNode->getCtrlsMode() == CtrlsMode::smooth) {
        // Smooth mode takes just the direction from the other control and keeps this one's length.
        // With the same points and a length of 2, it goes to (8, 10).
        const qreal len = pointToLen(ctrl->getRelativePos() - n);
        ctrl->setPositionOnly(symmetricToPosNewLen(o, n, len));
    }
}

void SmartNodePoint::setC0Enabled(const bool enabled)
{
    // Without a previous normal point the control counts as off whatever the flag says, so false
    // does nothing and true still reaches the path.
    const bool current = mPrevNormalPoint && mNode->getC0Enabled();
    if (enabled == current)
        return;
    // Smooth and symmetric modes tie the two controls together, so the node becomes a corner
    // before the flag is written.
    if (mNode->getC0Enabled())
        setCtrlsMode(CtrlsMode::corner);
    currentPath()->actionSetNormalNodeC0Enabled(getNodeId(), enabled);
    scheduleUpdate();
}

void SmartNodePoint::setC2Enabled(const bool enabled)
{
    // With a next normal point, a value equal to the flag does nothing. Without one, false does
    // nothing and true goes straight to the path with the control mode unchanged.
    if (mNextNormalPoint) {
        if (enabled == mNode->getC2Enabled())
            return;
        if (mNode->getC2Enabled())
            setCtrlsMode(CtrlsMode::corner);
    } else if (!enabled) {
        return;
    }
    currentPath()->actionSetNormalNodeC2Enabled(getNodeId(), enabled);
    scheduleUpdate();
}

void SmartNodePoint::moveC0ToRelPos(const QPointF& relPos)
{
    // A missing neighbour also leads here, so a control can be set before the segment it will
    // shape exists.
    if (!mPrevNormalPoint || !mNode->getC0Enabled())
        setC0Enabled(true);
    // This reports through c0Moved(), so in smooth and symmetric modes the outgoing control moves
    // along.
    mC0Pt->setRelativePos(relPos);
}

void SmartNodePoint::moveC2ToRelPos(const QPointF& relPos)
{
    if (!mNextNormalPoint || !mNode->getC2Enabled())
        setC2Enabled(true);
    mC2Pt->setRelativePos(relPos);
}

void SmartNodePoint::resetC0()
{
    // The control is put on the node but stays enabled. In symmetric mode the partner lands there
    // too, since the node's position mirrored through itself is unchanged.
    mC0Pt->setRelativePos(getRelativePos());
}

void SmartNodePoint::resetC2()
{
    mC2Pt->setRelativePos(getRelativePos());
}

void SmartNodePoint::setCtrlsMode(const CtrlsMode mode)
{
    if (mode == mNode->getCtrlsMode())
        return;
    currentPath()->actionSetNormalNodeCtrlsMode(getNodeId(), mode);
    // The handles are read back from the node, as the change of mode in the path may have moved
    // its controls.
    updateFromNodeData();
    scheduleUpdate();
    if (mode != CtrlsMode::corner)
        updateAdjacentDissolved();
}

// ---- visibility, hits and drawing

bool SmartNodePoint::isVisible(const CanvasMode mode) const
{
    switch (mode) {
    case CanvasMode::pointTransform: {
        const auto document = Document::sInstance;
        // With no document, both kinds of node show.
        const int visibility = document ? document->nodeVisibility : dissolvedAndNormal;
        if (isNormal())
            return visibility != dissolvedOnly;
        if (isDissolved())
            return visibility != normalOnly;
        return true;
    }
    case CanvasMode::pathCreate:
        // New points are added from an end node; a selected node shows as well, along with its
        // handles.
        return isEndPoint() || isSelected();
    case CanvasMode::drawPath:
        return isNormal();
    default:
        return false;
    }
}

MovablePoint* SmartNodePoint::getPointAtAbsPos(const QPointF& absPos, const CanvasMode mode,
                                               const qreal invScale)
{
    if (mode == CanvasMode::pointTransform) {
        // controls win over their node
        if (mC0Pt->isPointAtAbsPos(absPos, mode, invScale))
            return mC0Pt.get();
        if (mC2Pt->isPointAtAbsPos(absPos, mode, invScale))
            return mC2Pt.get();
        return isPointAtAbsPos(absPos, mode, invScale) ? this : nullptr;
    }
    // Controls cannot be picked in these modes. Being visible is not enough either: a selected
    // inner node shows in the add-point mode but is not picked.
    const bool pickable = (mode == CanvasMode::pathCreate && isEndPoint()) ||
                          (mode == CanvasMode::drawPath && isNormal());
    return pickable && isPointAtAbsPos(absPos, mode, invScale) ? this : nullptr;
}

void SmartNodePoint::drawCtrlHandle(kCanvas* const canvas, SmartCtrlPoint* const ctrl,
                                    const CanvasMode mode, const float invScale,
                                    const bool keyOnCurrentFrame, const bool ctrlPressed) const
{
    const QPointF ctrlAbs = ctrl->getAbsolutePos();
    const QPointF nodeAbs = getAbsolutePos();
    // A control lying on its node gets no line. The distance is in canvas units, so zoom does not
    // change the test.
    if (pointToLen(ctrlAbs - nodeAbs) > 1) {
        kPaint paint;
        paint.setAntiAlias(true);
        paint.setStyle(kPaint::Style::stroke);
        paint.setStrokeWidth(1.5f * invScale);
        // The black line lies under a white one of half its width, which leaves a rim of 0.375 *
        // invScale on each side and keeps the line readable on light and dark content.
        paint.setColor(Qt::black);
        const auto from = kPoint::fromQPointF(nodeAbs);
        const auto to = kPoint::fromQPointF(ctrlAbs);
        canvas->drawLine(from.x, from.y, to.x, to.y, paint);
        paint.setStrokeWidth(0.75f * invScale);
        paint.setColor(Qt::white);
        canvas->drawLine(from.x, from.y, to.x, to.y, paint);
    }
    // In the transform mode the caller has already checked visibility. In the add-point mode a
    // hidden control keeps its line but gets no mark.
    if (mode == CanvasMode::pointTransform || ctrl->isVisible(mode))
        ctrl->drawSk(canvas, mode, invScale, keyOnCurrentFrame, ctrlPressed);
}

void SmartNodePoint::drawSk(kCanvas* const canvas, const CanvasMode mode, const float invScale,
                            const bool keyOnCurrentFrame, const bool ctrlPressed)
{
    if (isNormal()) {
        const QColor color =
            isSelected() ? PathSettings::nodeSelectedColor() : PathSettings::nodeColor();
        drawOnAbsPosSk(canvas, getAbsolutePos(), invScale, color.rgba(), keyOnCurrentFrame);
        const bool handles =
            mode == CanvasMode::pointTransform || (mode == CanvasMode::pathCreate && isSelected());
        if (handles) {
            // C0 is drawn last and so lies on top, matching getPointAtAbsPos(), which tries it
            // first.
            for (const auto& ctrl : {mC2Pt, mC0Pt}) {
                // in the add-point mode the line shows even where the control does not
                if (mode == CanvasMode::pathCreate || ctrl->isVisible(mode))
                    drawCtrlHandle(canvas, ctrl.get(), mode, invScale, keyOnCurrentFrame,
                                   ctrlPressed);
            }
        }
    } else if (isDissolved()) {
        const QColor color = isSelected() ? PathSettings::dissolvedNodeSelectedColor()
                                          : PathSettings::dissolvedNodeColor();
        drawOnAbsPosSk(canvas, getAbsolutePos(), invScale, color.rgba(), keyOnCurrentFrame);
    }
    // Drawn last, so that the id covers the node's mark.
    if (ctrlPressed)
        drawNodeId(canvas, invScale);
}

void SmartNodePoint::drawNodeId(kCanvas* const canvas, const float invScale) const
{
    const QString text = QString::number(getNodeId());
    const kFont font(QString(), kSizesUI::font.get() * invScale);
    // Measured with the text at the origin, so that the bounds can be shifted by x and y for the
    // backing box.
    const kRect bounds = font.textToPath(text, 0, 0).computeTightBounds();
    const QPointF absPos = getAbsolutePos();
    // Centres the text on the node, less one unit. For text 8 wide and 10 high on a node at (50,
    // 50), x is 50 - 4 - 1 = 45 and y is 50 + 5 = 55.
    const float x = static_cast<float>(absPos.x()) - bounds.width() / 2 - 1;
    const float y = static_cast<float>(absPos.y()) + bounds.height() / 2;
    // the margin stays in scene units whatever the zoom
    const float u = static_cast<float>(kSizesUI::font.get() / 4);
    kPaint paint;
    paint.setAntiAlias(true);
    paint.setStyle(kPaint::Style::fill);
    paint.setColor(Qt::white);
    canvas->drawRect(
        kRect(bounds.left + x - u, bounds.top + y - u, bounds.right + x + u, bounds.bottom + y + u),
        paint);
    paint.setColor(Qt::black);
    canvas->drawPath(font.textToPath(text, x, y), paint);
}

// ---- edits

void SmartNodePoint::remove()
{
    if (const auto handler = getHandler())
        handler->scheduleRemoveNode(getNodeId(), false);
}

void SmartNodePoint::actionRemove(const bool approx)
{
    getHandler()->removeNode(getNodeId(), approx);
}

void SmartNodePoint::actionPromoteToNormal()
{
    getHandler()->promoteToNormal(getNodeId());
}

void SmartNodePoint::actionDemoteToDissolved(const bool approx)
{
    getHandler()->demoteToDissolved(getNodeId(), approx);
}

void SmartNodePoint::actionMergeWithNormalPoint(SmartNodePoint* const other)
{
    // Only a direct normal neighbour can be merged, and other must be given.
    if (other != mNextNormalPoint && other != mPrevNormalPoint)
        return;
    getHandler()->mergeNodes(getNodeId(), other->getNodeId());
}

void SmartNodePoint::actionDisconnectFromNormalPoint(SmartNodePoint* const other)
{
    if (!other)
        return;
    // A segment is held by the node at its start, so towards the previous point it is that point's
    // segment that goes. If other is on both sides, as in a closed path of two normal nodes, the
    // outgoing segment is removed.
    if (other == mNextNormalPoint)
        getHandler()->removeSegment(mNextNormalSegment);
    else if (other == mPrevNormalPoint)
        getHandler()->removeSegment(other->getNextNormalSegment());
}

SmartNodePoint* SmartNodePoint::actionAddPointRelPos(const QPointF& relPos)
{
    // a point that starts its path grows it at the start
    if (mNextPoint)
        return getHandler()->addNewAtStart(relPos);
    // Without a next point the path grows at its end, which includes a path of a single node.
    return getHandler()->addNewAtEnd(relPos);
}

SmartNodePoint* SmartNodePoint::actionAddPointAbsPos(const QPointF& absPos)
{
    return actionAddPointRelPos(mapAbsoluteToRelative(absPos));
}

int SmartNodePoint::moveToClosestSegment(const QPointF& absPos)
{
    return getHandler()->moveToClosestSegment(getNodeId(), mapAbsoluteToRelative(absPos));
}

bool SmartNodePoint::actionConnectToNormalPoint(SmartNodePoint* const other)
{
    // A new segment needs a free side on both nodes.
    if ((mPrevNormalPoint && mNextNormalPoint) ||
        (other->hasPrevNormalPoint() && other->hasNextNormalPoint()))
        return false;
    const auto thisAnim = getTargetAnimator();
    const auto otherAnim = other->getTargetAnimator();
    if (!thisAnim || !otherAnim)
        return false;
    // Within one path this node comes first if its next side is free. Otherwise its previous side
    // is the free one, by the check above, and it comes second.
    if (thisAnim == otherAnim) {
        if (!mNextNormalPoint)
            getHandler()->createSegment(getNodeId(), other->getNodeId());
        else
            getHandler()->createSegment(other->getNodeId(), getNodeId());
        return true;
    }
    // Paths under different parents are refused before anything is changed.
    if (thisAnim->getParent() != otherAnim->getParent())
        return false;
    // Take this path as A-B and the other as C-D. Joining A to D gives C-D-A-B and B to C gives
    // A-B-C-D, both without reversal; B to D gives C-D-B-A and A to C gives B-A-C-D. A single node
    // has neither neighbour and never causes a reversal.
    const bool endsPath = mPrevNormalPoint;
    const bool startsPath = mNextNormalPoint;
    const bool otherEndsPath = other->hasPrevNormalPoint();
    const bool otherStartsPath = other->hasNextNormalPoint();
    // this whole path moves into the other one, reversed where the two chosen
    // nodes would not otherwise meet
    if (startsPath || otherEndsPath) {
        if (!endsPath && !otherStartsPath) {
            otherAnim->actionAppendMoveAllFrom(thisAnim);
        } else {
            // Two ends or two starts have been chosen, so this path is turned round to bring its
            // chosen node to the joint.
            thisAnim->actionReverseAll();
            if (endsPath)
                otherAnim->actionAppendMoveAllFrom(thisAnim);
            else
                otherAnim->actionPrependMoveAllFrom(thisAnim);
        }
    } else {
        otherAnim->actionPrependMoveAllFrom(thisAnim);
    }
    return true;
}

void SmartNodePoint::canvasContextMenu(TypeMenu<MovablePoint>* const menu)
{
    // Several nodes may be asked to fill the same menu. The first one marks the type and the rest
    // add nothing, so the kind of that first node decides which entries appear.
    if (menu->hasActionsForType<SmartNodePoint>())
        return;
    menu->addedActionsForType<SmartNodePoint>();
    if (!isNormal()) {
        menu->addNodeAction("Promote to normal",
                            [](SmartNodePoint* point) { point->actionPromoteToNormal(); });
        // A dissolved node is the sole target of its entry, so it can be removed at once without
        // regard to other ids.
        menu->addNodeAction("Remove", [](SmartNodePoint* point) { point->actionRemove(false); });
        return;
    }
    // An end node has no curve on one of its sides, so it cannot become a point on a curve between
    // two normal nodes.
    if (!isEndPoint()) {
        menu->addNodeAction("Demote to dissolved",
                            [](SmartNodePoint* point) { point->actionDemoteToDissolved(false); });
        menu->addNodeAction("Demote to dissolved approx.",
                            [](SmartNodePoint* point) { point->actionDemoteToDissolved(true); });
        menu->addSeparator();
    }
    menu->addNodesAction("Remove", [](const QList<SmartNodePoint*>& points) {
        for (const auto point : points) {
            // remove() only queues the node, so the loop can go on and deselect the point
            // afterwards.
            point->remove();
            point->deselect();
        }
    });
    // through the deferred batch, so that every removal hits the node selected
    menu->addNodeAction("Remove approx.", [](SmartNodePoint* point) {
        if (const auto handler = point->getHandler())
            handler->scheduleRemoveNode(point->getNodeId(), true);
    });
}
