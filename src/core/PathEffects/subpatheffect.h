#ifndef SUBPATHEFFECT_H
#define SUBPATHEFFECT_H

#include "patheffectcaller.h"

#include <QList>

class CubicList;

// Sub-path frozen at a frame: only the part of the path between two fractions of its
// length, per contour (path-wise) or over the contours laid end to end, lap after lap.
class SubPathEffectCaller : public PathEffectCaller
{
public:
    SubPathEffectCaller(bool pathWise, double start, double end);

    // A path of no length, or fractions that are not finite, give an empty path.
    void apply(kPath& path) override;

private:
    void applyAcross(QList<CubicList>& lists, kPath& path) const;

    const bool mPathWise;
    const double mStart;
    const double mEnd;
};

#endif // SUBPATHEFFECT_H
