/*
 * Remaps a frame through the Bezier curve between the two keys around it: the x segment gives the
 * curve parameter at that frame, and the y segment gives the resulting frame. The static functions
 * hold the logic, and the members forward to them, so other animators can share it.
 */
#include "interpolationanimator.h"

#include "Segments/pointhelpers.h"
#include "interpolationkey.h"

#include <limits>

InterpolationAnimator::InterpolationAnimator(const QString& name) : GraphAnimator(name) {}

void InterpolationAnimator::sGetValueConstraints(const GraphKey* key, QrealPointType type,
                                                 qreal& minValue, qreal& maxValue)
{
    if (type == QrealPointType::keyPt) {
        // Both limits are the key's own frame, so a key point on frame 12 is held at value 12.
        minValue = key->getRelFrame();
        maxValue = minValue;
    } else {
        minValue = std::numeric_limits<qreal>::lowest();
        maxValue = std::numeric_limits<qreal>::max();
    }
}

qreal InterpolationAnimator::sInterpolatedFrame(const Animator* animator, qreal relFrame)
{
    if (!animator->anim_hasKeys())
        return relFrame;
    const auto ids = animator->anim_getPrevAndNextKeyIdF(relFrame);
    // Ids 1 and 2 mean the frame lies between those keys; 1 and 3 leave room for key 2, which sits
    // on the frame.
    if (ids.second != ids.first + 1 && animator->anim_getKeyAtIndex<Key>(ids.first + 1))
        return relFrame;
    const auto prevKey = animator->anim_getKeyAtIndex<GraphKey>(ids.first);
    const auto nextKey = animator->anim_getKeyAtIndex<GraphKey>(ids.second);
    // With a key on one side only there is no segment to follow, so the frame passes through
    // unchanged.
    if (!prevKey || !nextKey)
        return relFrame;
    const auto xSeg = getGraphXSegment(prevKey, nextKey);
    const auto ySeg = getGraphYSegment(prevKey, nextKey);
    return gCubicValueAtT(ySeg, gTFromX(xSeg, relFrame));
}

void InterpolationAnimator::graph_getValueConstraints(GraphKey* key, QrealPointType type,
                                                      qreal& minValue, qreal& maxValue) const
{
    sGetValueConstraints(key, type, minValue, maxValue);
}

std::shared_ptr<Key> InterpolationAnimator::anim_createKey()
{
    return StdSelfRef::sCreate<InterpolationKey>(this);
}

void InterpolationAnimator::anim_addKeyAtRelFrame(int relFrame)
{
    if (anim_getKeyAtRelFrame(relFrame))
        return;
    anim_appendKeyAction(StdSelfRef::sCreate<InterpolationKey>(relFrame, this));
}

qreal InterpolationAnimator::getInterpolatedFrameAtRelFrame(qreal frame) const
{
    return sInterpolatedFrame(this, frame);
}
