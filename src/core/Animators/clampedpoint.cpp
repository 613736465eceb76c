/*
 * Pulls a point back into its range along the line to an anchor, so that its direction from the
 * anchor is kept.
 */
#include "clampedpoint.h"

#include "simplemath.h"

QPointF ClampedPoint::sClampTowards(const QPointF& raw, const QPointF& clamped,
                                    const QPointF& anchor)
{
    const qreal dx = raw.x() - anchor.x();
    const qreal dy = raw.y() - anchor.y();
    const bool zeroX = isZero6Dec(dx);
    const bool zeroY = isZero6Dec(dy);
    qreal t;
    // An axis with no offset from the anchor gives no ratio to divide by. Otherwise the smaller
    // ratio wins: anchor (0, 0), raw (10, 4) and clamped (5, 4) give t = min(0.5, 1), so the
    // result is (5, 2).
    if (zeroX && zeroY)
        t = 1;
    else if (zeroX)
        t = qMin(1., (clamped.y() - anchor.y()) / dy);
    else if (zeroY)
        t = qMin((clamped.x() - anchor.x()) / dx, 1.);
    else
        t = qMin((clamped.x() - anchor.x()) / dx, (clamped.y() - anchor.y()) / dy);
    return anchor + (raw - anchor) * t;
}

QPointF ClampedPoint::getClampedValue(const QPointF& anchor) const
{
    return sClampTowards(getRawValue(), {mX.getClampedValue(), mY.getClampedValue()}, anchor);
}

QPointF ClampedPoint::getClampedSavedValue(const QPointF& anchor) const
{
    return sClampTowards(getRawSavedValue(), {mX.getClampedSavedValue(), mY.getClampedSavedValue()},
                         anchor);
}
