#ifndef CUBICSEGMENTOPS_H
#define CUBICSEGMENTOPS_H

#include "exceptions.h"
#include "simplemath.h"

#include <cmath>

// Arc-length searches and fragments shared by the one- and two-dimensional cubic
// segments. A segment type offers length(), dividedAtT(t) and a constructor from
// four values of its kind.
namespace CubicSegmentOps {

// Past this many halvings a bisection range no longer changes; a length that is
// never met (not a number, damaged segment) ends here.
constexpr int kMaxBisectionSteps = 64;

inline double clamp01(const double t)
{
    if (t > 1)
        return 1;
    if (t < 0)
        return 0;
    return t;
}

template <class Seg> double lengthAtT(const Seg& seg, double t)
{
    t = clamp01(t);
    if (isZero6Dec(t))
        return 0;
    if (isZero6Dec(t - 1))
        return seg.length();
    return seg.dividedAtT(t).first.length();
}

template <class Seg> double lengthFracAtT(const Seg& seg, double t)
{
    t = clamp01(t);
    if (isZero6Dec(t))
        return 0;
    if (isZero6Dec(t - 1))
        return 1;
    const double len = seg.length();
    if (isZero6Dec(len))
        return 1;
    return lengthAtT(seg, t) / len;
}

template <class Seg>
double tAtLength(const Seg& seg, const double length, const double accuracy, double minT,
                 double maxT)
{
    double t = (minT + maxT) * 0.5;
    for (int i = 0; i < kMaxBisectionSteps; i++) {
        t = (minT + maxT) * 0.5;
        const double l = lengthAtT(seg, t);
        if (std::abs(l - length) < accuracy)
            return t;
        if (l > length)
            maxT = t;
        else
            minT = t;
    }
    return t;
}

template <class Seg> double tAtLength(const Seg& seg, const double length)
{
    if (std::isnan(length))
        return 0;
    if (isZero6Dec(length) || length < 0)
        return 0;
    const double len = seg.length();
    if (isZero6Dec(length - len) || length > len)
        return 1;
    return tAtLength(seg, length, 0.01, 0, 1);
}

// valueAt gives the segment's value at a t, end its value at t = 1.
template <class Seg, class Value, class ValueAt>
Seg tFragment(const Seg& seg, double minT, double maxT, const ValueAt& valueAt, const Value& end)
{
    minT = clamp01(minT);
    maxT = clamp01(maxT);
    if (isZero6Dec(minT - maxT)) {
        const Value value = valueAt(minT);
        return Seg(value, value, value, value);
    }
    if (maxT < minT)
        RuntimeThrow("Wrong t range. Min value larger than max.");
    if (isZero6Dec(minT - 1))
        return Seg(end, end, end, end);
    const auto second = seg.dividedAtT(minT).second;
    if (isZero6Dec(maxT - 1))
        return second;
    return second.dividedAtT((maxT - minT) / (1 - minT)).first;
}

} // namespace CubicSegmentOps

#endif // CUBICSEGMENTOPS_H
