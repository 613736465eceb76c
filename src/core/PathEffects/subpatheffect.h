#ifndef SUBPATHEFFECT_H
#define SUBPATHEFFECT_H

#include "patheffect.h"

class BoolProperty;
class QrealAnimator;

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

// Keeps the part of the path between two percentages of its length.
class SubPathEffect : public PathEffect
{
    Q_OBJECT
public:
    SubPathEffect();

    // as influence falls to zero the part grows to the whole path
    stdsptr<PathEffectCaller> getEffectCaller(qreal relFrame, qreal influence) const override;

private:
    const qsptr<BoolProperty> mPathWise;
    const qsptr<QrealAnimator> mMin;
    const qsptr<QrealAnimator> mMax;
};

#endif // SUBPATHEFFECT_H
