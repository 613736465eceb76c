#include "subdividepatheffect.h"

#include "Segments/cubiclist.h"
#include "patheffectgeometry.h"

SubdivideEffectCaller::SubdivideEffectCaller(int count) : mCount(count) {}

void SubdivideEffectCaller::apply(kPath& path)
{
    kPath src;
    std::swap(src, path);
    path.setFillType(src.fillType());
    for (auto& list : CubicList::sMakeFromSkPath(src)) {
        list.subdivide(mCount);
        gAppendCubicList(list, &path);
    }
}
