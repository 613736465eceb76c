/*
 * Moves a control handle and passes the move on to its node, which writes it into the path and
 * places the opposite control. A transform starts by saving positions, which scaling, rotation and
 * cancelling then work from, and the node's animator opens and closes the edit.
 */
#include "smartctrlpoint.h"

#include "Animators/SmartPath/smartpathanimator.h"
#include "Private/ksettings.h"
#include "pathsettings.h"
#include "smartnodepoint.h"

#include <QMatrix>

SmartCtrlPoint::SmartCtrlPoint(SmartNodePoint* const parentPoint, const Type& type)
    : NonAnimatedMovablePoint(parentPoint->getTransform(), MovablePointType::ctrl), mCtrlType(type),
      mParentPoint(parentPoint)
{
    setSelectionEnabled(false);
    updateRadius();
}

void SmartCtrlPoint::setRelativePos(const QPointF& relPos)
{
    NonAnimatedMovablePoint::setRelativePos(relPos);
    if (mCtrlType == C0)
        mParentPoint->c0Moved(relPos);
    else
        mParentPoint->c2Moved(relPos);
}

template <class F> void SmartCtrlPoint::moveRelativeToParent(const F& fn)
{
    // Works from the saved offset, so repeated steps of one transform do not compound. With a
    // saved offset of (4, 0) and the node now at (20, 0), a scale of 2 puts the control at (28,
    // 0).
    const QPointF v = getSavedRelPos() - mParentPoint->getSavedRelPos();
    setRelativePos(mParentPoint->getRelativePos() + fn(v));
}

void SmartCtrlPoint::scale(const qreal sx, const qreal sy)
{
    moveRelativeToParent([sx, sy](const QPointF& v) { return QPointF(sx * v.x(), sy * v.y()); });
}

void SmartCtrlPoint::rotateRelativeToSavedPivot(const qreal degrees)
{
    // a control turns about its own node, which may itself have moved
    QMatrix rotation;
    rotation.rotate(degrees);
    moveRelativeToParent([&rotation](const QPointF& v) { return rotation.map(v); });
}

bool SmartCtrlPoint::partnerFollows() const
{
    return mParentPoint->getNode()->getCtrlsMode() != CtrlsMode::corner && mOtherCtrlPt;
}

void SmartCtrlPoint::startTransform()
{
    MovablePoint::startTransform();
    // Outside corner mode a move of this control also moves the other, so cancelTransform() needs
    // that position too.
    if (partnerFollows())
        mOtherCtrlPt->saveRelPos();
    mParentPoint->getTargetAnimator()->prp_startTransform();
}

void SmartCtrlPoint::finishTransform()
{
    mParentPoint->getTargetAnimator()->prp_finishTransform();
}

void SmartCtrlPoint::cancelTransform()
{
    setRelativePos(getSavedRelPos());
    // The call above has already shifted the partner through the node, so its own saved position
    // must go back after it.
    if (partnerFollows())
        mOtherCtrlPt->setRelativePos(mOtherCtrlPt->getSavedRelPos());
    mParentPoint->getTargetAnimator()->prp_cancelTransform();
}

void SmartCtrlPoint::drawSk(kCanvas* const canvas, CanvasMode, const float invScale, bool, bool)
{
    const QColor color =
        isSelected() ? PathSettings::controlSelectedColor() : PathSettings::controlColor();
    drawOnAbsPosSk(canvas, getAbsolutePos(), invScale, color.rgba(), false);
}

void SmartCtrlPoint::remove()
{
    if (mCtrlType == C0)
        mParentPoint->setC0Enabled(false);
    else
        mParentPoint->setC2Enabled(false);
}

bool SmartCtrlPoint::isVisible(const CanvasMode mode) const
{
    const Node* const node = mParentPoint->getNode();
    if (!node || node->isDissolved() || !mParentPoint->isVisible(mode))
        return false;
    // The incoming control shapes the curve before the node, so it shows when either end of that
    // curve is selected.
    if (mCtrlType == C0) {
        return mParentPoint->hasPrevNormalPoint() && node->getC0Enabled() &&
               mParentPoint->isPrevNormalSelected();
    }
    return mParentPoint->hasNextNormalPoint() && node->getC2Enabled() &&
           mParentPoint->isNextNormalSelected();
}

void SmartCtrlPoint::updateRadius()
{
    setRadius(5 * PathSettings::controlScaling());
}

bool SmartCtrlPoint::enabled() const
{
    const Node* const node = mParentPoint->getNode();
    if (!node)
        return false;
    // A control with no normal neighbour on its side counts as unused, even if the node's flag is
    // on.
    if (mCtrlType == C0)
        return mParentPoint->hasPrevNormalPoint() && node->getC0Enabled();
    return mParentPoint->hasNextNormalPoint() && node->getC2Enabled();
}
