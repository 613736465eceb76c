/*
 * Adds to the box's rotation the direction from its pivot to the target's, measured in the scene
 * and weighted by the influence. applyEffect does this for a given frame; after a user's change of
 * target, setRotScaleAfterTargetChange turns the box by the difference between the old and new
 * directions, so that it keeps its angle.
 */
#include "trackeffect.h"

#include "Animators/boxtargetproperty.h"
#include "Animators/qrealanimator.h"
#include "Boxes/boundingbox.h"

#include <QLineF>

double calculateTrackAngle(const QPointF& from, const QPointF& to)
{
    const QLineF line(from, to);
    const QLineF horizontal(from, from + QPointF(100, 0));
    // Qt counts this angle counter-clockwise from 0 to 360, so measuring from the line to the
    // horizontal makes a point below give 90. A point straight above gives 270, which is folded to
    // -90.
    const double angle = line.angleTo(horizontal);
    return angle > 180 ? angle - 360 : angle;
}

TrackEffect::TrackEffect()
    : TargetTransformEffect("track", TransformEffectType::track),
      mInfluence(SelfRef::sCreate<QrealAnimator>(1, -1, 1, 0.01, "influence"))
{
    ca_prependChild(targetProperty(), mInfluence);
}

void TrackEffect::applyEffect(const qreal relFrame, qreal& pivotX, qreal& pivotY, qreal& posX,
                              qreal& posY, qreal& rot, qreal&, qreal&, qreal&, qreal&,
                              QMatrix& postTransform, BoundingBox* const box)
{
    const auto target = activeTarget(box);
    if (!target)
        return;
    // both pivots where they are at that frame, so a frame rendered ahead turns as it
    // will when shown; the box's own pivot sits at its position plus pivot in its parent
    const qreal targetFrame = targetRelFrame(target, relFrame);
    const QPointF targetPivot =
        target->getTotalTransformAtFrame(targetFrame).map(target->getPivotRelPos(targetFrame));
    // Position and pivot come from the arguments, not from the box, because effects earlier in the
    // list may have changed them.
    const QPointF boxPivot = box->getInheritedTransformAtFrame(relFrame).map(
        postTransform.map(QPointF(posX + pivotX, posY + pivotY)));
    rot += calculateTrackAngle(boxPivot, targetPivot) * mInfluence->getEffectiveValue(relFrame);
}

void TrackEffect::setRotScaleAfterTargetChange(BoundingBox* const oldTarget,
                                               BoundingBox* const newTarget)
{
    const auto box = owningBox();
    if (!box)
        return;
    const qreal influence = mInfluence->getEffectiveValue();
    const QPointF boxPivot = box->getPivotAbsPos();
    qreal change = 0;
    if (oldTarget)
        change = influence * calculateTrackAngle(boxPivot, oldTarget->getPivotAbsPos());
    // With influence 1, an old direction of 30 and a new one of 90 give 30 - 90 = -60, which
    // cancels the 60 degrees the effect now adds. A missing target counts as 0.
    if (newTarget)
        change -= influence * calculateTrackAngle(boxPivot, newTarget->getPivotAbsPos());
    box->startRotTransform();
    box->rotateBy(change);
}
