/*
 * Puts a box at a point of another box's outline and can turn it along that outline. follow maps
 * the outline into the space of the box's position, gets its measure from FollowedOutlines and
 * leaves point and direction to sFollowRotPosChange. applyEffect adds the result to the caller's
 * values, while setRotScaleAfterTargetChange uses only the rotation, to offset an exchange of
 * targets. calculateFollowRotPosChange does the same computation for a path handed in, measuring
 * it on each call.
 */
#include "followpatheffect.h"

#include "Animators/boolproperty.h"
#include "Animators/boxtargetproperty.h"
#include "Animators/qrealanimator.h"
#include "Boxes/pathbox.h"
#include "followedoutlines.h"
#include "outlinepercent.h"
#include "skia/skqtconversions.h"
#include "trackeffect.h"

// how far ahead along the outline its direction is taken
static constexpr double sDirectionStep = 0.0001;

static void sFollowRotPosChange(const OutlinePercent& outline, const bool lengthBased,
                                const bool rotate, const double influence, const double complete,
                                double& rotChange, double& x, double& y)
{
    // In the length-based mode complete is a share of the length: 0.25 of an outline 200 long asks
    // for the percent at length 50.
    const double t = lengthBased ? outline.percentAtLength(outline.length() * complete) : complete;
    const QPointF point = outline.pointAtPercent(t);
    x = point.x();
    y = point.y();
    rotChange = 0;
    if (!rotate)
        return;
    // near the end the direction is taken from a little before, still pointing forward
    const bool pastEnd = t + sDirectionStep > 1;
    // At t = 1 the other point lies at 0.9999 and the angle runs from it to the point; at t = 0.5
    // it lies at 0.5001 and the angle runs from the point to it.
    const QPointF other = outline.pointAtPercent(pastEnd ? 1 - sDirectionStep : t + sDirectionStep);
    const double angle =
        pastEnd ? calculateTrackAngle(other, point) : calculateTrackAngle(point, other);
    // Influence weights the turn only; the point is passed on in full.
    rotChange = angle * influence;
}

void calculateFollowRotPosChange(kPath outline, const QMatrix matrix, const bool lengthBased,
                                 const bool rotate, const double influence, const double complete,
                                 double& rotChange, double& x, double& y)
{
    outline.transform(toSkMatrix(matrix));
    const OutlinePercent measured(toQPainterPath(outline));
    sFollowRotPosChange(measured, lengthBased, rotate, influence, complete, rotChange, x, y);
}

FollowPathEffect::FollowPathEffect()
    : TargetTransformEffect("follow path", TransformEffectType::followPath),
      mRotate(SelfRef::sCreate<BoolProperty>("rotate")),
      mLengthBased(SelfRef::sCreate<BoolProperty>("length based")),
      mComplete(SelfRef::sCreate<QrealAnimator>(0, 0, 1, 0.01, "complete")),
      mInfluence(SelfRef::sCreate<QrealAnimator>(1, -1, 1, 0.01, "influence"))
{
    ca_addChild(mRotate);
    ca_addChild(mLengthBased);
    ca_addChild(mComplete);
    ca_addChild(mInfluence);
}

bool FollowPathEffect::acceptsTargetKind(BoundingBox* const target) const
{
    return target->toPathBox();
}

// the outline counts as much as the transform
const Property* FollowPathEffect::followedPart(BoundingBox* const target) const
{
    return target;
}

void FollowPathEffect::beforeFollowing(BoundingBox* const target)
{
    // Qt calls directly connected slots in the order of their connection, which is why watching
    // has to come first.
    if (const auto pathBox = target->toPathBox())
        FollowedOutlines::sWatch(pathBox);
}

void FollowPathEffect::follow(PathBox* const target, BoundingBox* const box, const qreal relFrame,
                              const bool rotate, qreal& rotChange, qreal& x, qreal& y) const
{
    const qreal targetFrame = targetRelFrame(target, relFrame);
    // the target's own coordinates into those of the box's position
    const QMatrix matrix = target->getTotalTransformAtFrame(targetFrame) *
                           box->getInheritedTransformAtFrame(relFrame).inverted();
    // Target frame and matrix together select the measure, so followers under the same inherited
    // transform can share one.
    const auto outline = FollowedOutlines::sMeasure(target, targetFrame, matrix);
    sFollowRotPosChange(*outline, mLengthBased->getValue(), rotate,
                        mInfluence->getEffectiveValue(relFrame),
                        mComplete->getEffectiveValue(relFrame), rotChange, x, y);
}

void FollowPathEffect::applyEffect(const qreal relFrame, qreal&, qreal&, qreal& posX, qreal& posY,
                                   qreal& rot, qreal&, qreal&, qreal&, qreal&, QMatrix&,
                                   BoundingBox* const box)
{
    const auto target = activeTarget(box);
    // a file can restore a target of another kind: the effect then does nothing
    const auto pathBox = target ? target->toPathBox() : nullptr;
    if (!pathBox)
        return;
    const bool rotate = mRotate->getValue();
    qreal rotChange;
    qreal x;
    qreal y;
    follow(pathBox, box, relFrame, rotate, rotChange, x, y);
    if (rotate)
        rot += rotChange;
    posX += x;
    posY += y;
}

void FollowPathEffect::setRotScaleAfterTargetChange(BoundingBox* const oldTarget,
                                                    BoundingBox* const newTarget)
{
    const auto box = owningBox();
    if (!mRotate->getValue() || !box)
        return;
    const qreal relFrame = box->anim_getCurrentRelFrame();
    // Gives the rotation a target contributes, 0 for none or for one that is not a path box.
    // rotate can be passed as true because the early return has ruled out the other case.
    const auto turn = [&](BoundingBox* const target) {
        const auto pathBox = target ? target->toPathBox() : nullptr;
        if (!pathBox)
            return qreal(0);
        qreal rotChange;
        qreal x;
        qreal y;
        follow(pathBox, box, relFrame, true, rotChange, x, y);
        return rotChange;
    };
    box->startRotTransform();
    // Where the old outline turned the box by 90 and the new one turns it by 30, the box itself
    // gets 60 and keeps its direction.
    box->rotateBy(turn(oldTarget) - turn(newTarget));
}
