/*
 * Cuts a path down to the part between two fractions of its length. The effect turns its
 * percentages and the influence into a start and an end, and the caller applies them either to
 * each contour by itself or to all contours as one repeating run. Fractions may lie outside 0 to
 * 1, as the animators reach from -999 to 999 percent.
 */
#include "subpatheffect.h"

#include "Animators/boolproperty.h"
#include "Animators/qrealanimator.h"

#include "Segments/cubiclist.h"
#include "patheffectgeometry.h"

#include <cmath>

SubPathEffectCaller::SubPathEffectCaller(bool pathWise, double start, double end)
    : mPathWise(pathWise), mStart(start), mEnd(end)
{
}

void SubPathEffectCaller::apply(kPath& path)
{
    // The whole path is asked for, so it stays as it is and is not rebuilt from cubics.
    if (std::abs(mEnd - 1) < 1e-6 && std::abs(mStart) < 1e-6)
        return;
    const auto fillType = path.fillType();
    if (std::abs(mEnd - mStart) < 1e-6 || !std::isfinite(mStart) || !std::isfinite(mEnd)) {
        path.reset();
        path.setFillType(fillType);
        return;
    }
    auto lists = CubicList::sMakeFromSkPath(path);
    path.reset();
    path.setFillType(fillType);
    if (mPathWise) {
        for (auto& list : lists) {
            if (list.getTotalLength() > 0)
                gAppendCubicList(list.getFragmentUnbound(mStart, mEnd), &path);
        }
    } else {
        applyAcross(lists, path);
    }
}

void SubPathEffectCaller::applyAcross(QList<CubicList>& lists, kPath& path) const
{
    // Contours of no length take no part: nothing is divided by them.
    QList<CubicList*> walk;
    double total = 0;
    for (auto& list : lists) {
        const double len = list.getTotalLength();
        if (len > 0) {
            walk << &list;
            total += len;
        }
    }
    // The lap computation divides by total, so with no measurable contour the path stays empty.
    if (!(total > 0) || !std::isfinite(total))
        return;
    const double startLength = mStart * total;
    const double endLength = mEnd * total;
    // Starts at the beginning of the lap that holds the start. With contours of 150 and 50, start
    // -0.25 and end 0.5, the lengths are -50 and 100 and position is -200. The first contour ends
    // at -50 and is skipped, the second is added whole, and the next lap adds two thirds of the
    // first.
    double position = std::floor(startLength / total) * total;
    bool first = true;
    while (position < endLength) {
        for (auto* list : walk) {
            const double len = list->getTotalLength();
            const double segStart = position;
            position = segStart + len;
            if (first) {
                if (position <= startLength)
                    continue;
                // The end can fall in the same contour as the start, which then gives a single
                // fragment.
                const bool last = position > endLength;
                const double e = last ? (endLength - segStart) / len : 1;
                gAppendCubicList(list->getFragment((startLength - segStart) / len, e), &path);
                if (last)
                    return;
                first = false;
            } else if (position > endLength) {
                gAppendCubicList(list->getFragment(0, (endLength - segStart) / len), &path);
                return;
            } else {
                gAppendCubicList(*list, &path);
            }
        }
    }
}

SubPathEffect::SubPathEffect()
    : PathEffect("sub-path effect", PathEffectType::SUB),
      mPathWise(SelfRef::sCreate<BoolProperty>("path-wise")),
      mMin(SelfRef::sCreate<QrealAnimator>(0, -999, 999, 1, "min length")),
      mMax(SelfRef::sCreate<QrealAnimator>(100, -999, 999, 1, "max length"))
{
    ca_addChild(mPathWise);
    ca_addChild(mMin);
    ca_addChild(mMax);
}

stdsptr<PathEffectCaller> SubPathEffect::getEffectCaller(const qreal relFrame,
                                                         const qreal influence) const
{
    const double start = mMin->getEffectiveValue(relFrame) * 0.01 * influence;
    // With 20 and 60 percent at influence 0.5 the part runs from 0.1 to 0.8; at influence 0 it is
    // 0 to 1, which apply leaves untouched.
    const double end = mMax->getEffectiveValue(relFrame) * 0.01 * influence + 1 - influence;
    return StdSelfRef::sCreate<SubPathEffectCaller>(mPathWise->getValue(), start, end);
}
