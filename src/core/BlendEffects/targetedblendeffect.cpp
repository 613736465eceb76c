/*
 * Draws a box right next to a chosen target box instead of at its own place. Without a target
 * every setup method returns at once and the box stays put. With one, blendSetup hands on a copy
 * of the render data marked with the target and the side, while the two detached methods queue
 * functions that wait for the gap gapTest recognises. drawBlendSetup clips the box's own place
 * under the same condition, so the methods must go on agreeing on when a box is moved.
 */
#include "targetedblendeffect.h"

#include "Animators/boxtargetproperty.h"
#include "Animators/comboboxproperty.h"
#include "Boxes/boundingbox.h"
#include "Boxes/containerboxrenderdata.h"

TargetedBlendEffect::TargetedBlendEffect()
    : BlendEffect("targeted", BlendEffectType::targeted),
      mPosition(SelfRef::sCreate<ComboBoxProperty>("position", QStringList{"above", "below"})),
      mTarget(SelfRef::sCreate<BoxTargetProperty>("target"))
{
    ca_addChild(mPosition);
    ca_addChild(mTarget);
}

BoundingBox* TargetedBlendEffect::target() const
{
    return mTarget->getTarget();
}

bool TargetedBlendEffect::above() const
{
    // Index 0 is "above" in the list given to the constructor; swapping the two names would turn
    // the sides round.
    return mPosition->getCurrentValue() == 0;
}

std::function<bool(BoundingBox*, BoundingBox*)> TargetedBlendEffect::gapTest() const
{
    // Target and side are read now and held by value, so a queued test keeps its answer even if
    // the properties change before it runs.
    BoundingBox* const targetBox = target();
    if (above())
        return [targetBox](BoundingBox* below, BoundingBox*) { return below == targetBox; };
    return [targetBox](BoundingBox*, BoundingBox* aboveBox) { return aboveBox == targetBox; };
}

void TargetedBlendEffect::blendSetup(ChildRenderData& data, const int index, const qreal relFrame,
                                     QList<ChildRenderData>& delayed) const
{
    Q_UNUSED(index)
    if (!target())
        return;
    ChildRenderData copy = moveElsewhere(data, relFrame);
    copy.fTargetBox = target();
    copy.fAbove = above();
    delayed << copy;
}

void TargetedBlendEffect::detachedBlendUISetup(const qreal relFrame, const int index,
                                               QList<DelayedPlacementFunc>& delayed)
{
    Q_UNUSED(relFrame)
    Q_UNUSED(index)
    if (!target())
        return;
    const auto test = gapTest();
    delayed << [this, test](int, BoundingBox* below, BoundingBox* aboveBox) -> BlendEffect* {
        return test(below, aboveBox) ? this : nullptr;
    };
}

void TargetedBlendEffect::detachedBlendSetup(const BoundingBox* const box, const qreal relFrame,
                                             kCanvas* const canvas, const kFilterQuality quality,
                                             const int index, QList<DelayedDrawFunc>& delayed) const
{
    Q_UNUSED(index)
    if (!target())
        return;
    const auto test = gapTest();
    const auto clip = movedPart(relFrame);
    delayed << [box, test, canvas, quality, clip](int, BoundingBox* below, BoundingBox* aboveBox) {
        if (!test(below, aboveBox))
            return false;
        drawMoved(box, canvas, quality, clip);
        return true;
    };
}

void TargetedBlendEffect::drawBlendSetup(const qreal relFrame, kCanvas* const canvas) const
{
    if (target())
        clipOwnPlace(relFrame, canvas);
}
