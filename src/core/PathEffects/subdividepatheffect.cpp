/*
 * Rebuilds a path from its contours after splitting their segments, with the number of splits read
 * from an animator at the frame.
 */
#include "subdividepatheffect.h"

#include "Animators/intanimator.h"

#include "Segments/cubiclist.h"
#include "patheffectgeometry.h"

SubdivideEffectCaller::SubdivideEffectCaller(int count) : mCount(count) {}

void SubdivideEffectCaller::apply(kPath& path)
{
    kPath src;
    std::swap(src, path);
    // The swap left path with the fill type of a new path, so the input's is set again.
    path.setFillType(src.fillType());
    for (auto& list : CubicList::sMakeFromSkPath(src)) {
        list.subdivide(mCount);
        gAppendCubicList(list, &path);
    }
}

SubdividePathEffect::SubdividePathEffect()
    : PathEffect("subdivide effect", PathEffectType::SUBDIVIDE),
      mCount(SelfRef::sCreate<IntAnimator>(1, 0, 9, 1, "count"))
{
    ca_addChild(mCount);
}

stdsptr<PathEffectCaller> SubdividePathEffect::getEffectCaller(const qreal relFrame,
                                                               const qreal) const
{
    // Influence is ignored: the count applies in full.
    return StdSelfRef::sCreate<SubdivideEffectCaller>(mCount->getEffectiveIntValue(relFrame));
}
