/*
 * Compares and blends key values, with one overload per value type, chosen by the arguments.
 * Strings and flags can only be compared here, not blended.
 */
#include "valueinterpolation.h"

#include "Segments/qcubicsegment1d.h"
#include "SmartPath/smartpath.h"
#include "simplemath.h"

bool gDiffers(const QString& a, const QString& b)
{
    return a != b;
}

bool gDiffers(bool a, bool b)
{
    return a != b;
}

bool gDiffers(const qCubicSegment1D& a, const qCubicSegment1D& b)
{
    return !isZero6Dec(a.p0() - b.p0()) || !isZero6Dec(a.c1() - b.c1()) ||
           !isZero6Dec(a.c2() - b.c2()) || !isZero6Dec(a.p1() - b.p1());
}

void gInterpolate(double a, double b, double w, double& out)
{
    // Weight 0 gives a and weight 1 gives b; 10 and 20 at 0.25 give 12.5.
    out = a * (1 - w) + b * w;
}

void gInterpolate(const qCubicSegment1D& a, const qCubicSegment1D& b, double w,
                  qCubicSegment1D& out)
{
    const double iw = 1 - w;
    // a fresh segment, so no stale length travels with the blend
    out = qCubicSegment1D(a.p0() * iw + b.p0() * w, a.c1() * iw + b.c1() * w,
                          a.c2() * iw + b.c2() * w, a.p1() * iw + b.p1() * w);
}

bool gDiffers(const SmartPath&, const SmartPath&)
{
    // Equal paths count as different too, so true here does not prove that the value changes.
    return true;
}

void gInterpolate(const SmartPath& a, const SmartPath& b, double w, SmartPath& out)
{
    SmartPath::sInterpolate(a, b, w, out);
}
