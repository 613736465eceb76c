/*
 * Lets a box be drawn a whole number of places away from its own among its siblings. calcDIndex
 * turns the animated z-index into a count of places; at 0 every hook leaves the box where it is.
 * Otherwise blendSetup puts a copy of the render data in the delayed list, the detached hooks
 * queue functions that are offered the gaps one by one, and drawBlendSetup clips the box at its
 * own place.
 */
#include "moveblendeffect.h"

#include "Animators/intanimator.h"
#include "Boxes/containerboxrenderdata.h"

MoveBlendEffect::MoveBlendEffect()
    : BlendEffect("move", BlendEffectType::move), mZIndex(SelfRef::sCreate<IntAnimator>("z-index"))
{
    mZIndex->setPrefferedValueStep(0.2);
    ca_addChild(mZIndex);
    ca_setShownProperty(mZIndex.get());
}

int MoveBlendEffect::zIndex(const qreal relFrame) const
{
    return mZIndex->getEffectiveIntValue(relFrame);
}

int MoveBlendEffect::calcDIndex(const qreal relFrame) const
{
    const int z = zIndex(relFrame);
    // With two boxes drawn below it (index 2), z-index 1 gives 2 and the target count 4, past the
    // next sibling; z-index -1 gives -1 and the count 1.
    return z > 0 ? z + 1 : z;
}

void MoveBlendEffect::blendSetup(ChildRenderData& data, const int index, const qreal relFrame,
                                 QList<ChildRenderData>& delayed) const
{
    const int d = calcDIndex(relFrame);
    if (d == 0)
        return;
    ChildRenderData copy = moveElsewhere(data, relFrame);
    copy.fZIndex = index + d;
    delayed << copy;
}

void MoveBlendEffect::detachedBlendUISetup(const qreal relFrame, const int index,
                                           QList<DelayedPlacementFunc>& delayed)
{
    const int d = calcDIndex(relFrame);
    if (d == 0)
        return;
    const int target = index + d;
    delayed << [this, target](int i, BoundingBox*, BoundingBox*) -> BlendEffect* {
        // A target below 0 is met by the first gap.
        return i >= target ? this : nullptr;
    };
}

void MoveBlendEffect::detachedBlendSetup(const BoundingBox* const box, const qreal relFrame,
                                         kCanvas* const canvas, const kFilterQuality quality,
                                         const int index, QList<DelayedDrawFunc>& delayed) const
{
    const int d = calcDIndex(relFrame);
    if (d == 0)
        return;
    const int target = index + d;
    const auto clip = movedPart(relFrame);
    delayed << [box, target, canvas, quality, clip](int i, BoundingBox*, BoundingBox*) {
        if (i < target)
            return false;
        drawMoved(box, canvas, quality, clip);
        return true;
    };
}

void MoveBlendEffect::drawBlendSetup(const qreal relFrame, kCanvas* const canvas) const
{
    if (calcDIndex(relFrame) != 0)
        clipOwnPlace(relFrame, canvas);
}
