#ifndef FRAMERANGE_H
#define FRAMERANGE_H

#include <QtGlobal>

// Inclusive integer frame range, minimum then maximum. A range whose maximum is below
// its minimum is empty.
struct iValueRange
{
    int fMin;
    int fMax;

    // unbounded ends; they pass every frame conversion unchanged
    static constexpr int EMIN = -10000000;
    static constexpr int EMAX = 10000000;
    static const iValueRange EMINMAX;
    static const iValueRange INVALID;

    bool isValid() const { return fMax >= fMin; }
    bool isSingle() const { return fMin == fMax; }
    bool inRange(int value) const { return value >= fMin && value <= fMax; }
    bool inRange(const iValueRange& r) const { return r.fMin >= fMin && r.fMax <= fMax; }
    int span() const { return fMax - fMin + 1; }
    bool overlaps(const iValueRange& r) const
    { return isValid() && r.isValid() && qMax(fMin, r.fMin) <= qMin(fMax, r.fMax); }

    // intersection: from the larger minimum to the smaller maximum
    iValueRange operator*(const iValueRange& r) const
    { return {qMax(fMin, r.fMin), qMin(fMax, r.fMax)}; }

    bool operator==(const iValueRange& r) const { return fMin == r.fMin && fMax == r.fMax; }
    bool operator!=(const iValueRange& r) const { return !(*this == r); }
    // map order: ranges that overlap are equivalent
    bool operator<(const iValueRange& r) const { return !overlaps(r) && fMin < r.fMin; }
};

#endif // FRAMERANGE_H
