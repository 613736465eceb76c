#ifndef IVALUERANGE_H
#define IVALUERANGE_H

#include <QList>

#include <algorithm>

// An inclusive integer range of frames (or other units); empty when fMax < fMin.
struct iValueRange
{
    static constexpr int EMIN = -10000000;
    static constexpr int EMAX = 10000000;
    static const iValueRange EMINMAX;
    static const iValueRange INVALID;

    int fMin;
    int fMax;

    bool isValid() const { return fMin <= fMax; }
    bool isEmpty() const { return fMax < fMin; }
    bool isUnary() const { return fMin == fMax; }
    bool inRange(const int value) const { return value >= fMin && value <= fMax; }
    // Number of units; 0 for an empty range.
    qint64 span() const { return isValid() ? qint64(fMax) - fMin + 1 : 0; }

    bool overlaps(const iValueRange& other) const
    {
        return isValid() && other.isValid() &&
               std::max(fMin, other.fMin) <= std::min(fMax, other.fMax);
    }
    bool contains(const iValueRange& other) const
    {
        return fMin <= other.fMin && other.fMax <= fMax;
    }

    iValueRange operator*(const iValueRange& other) const
    {
        return {std::max(fMin, other.fMin), std::min(fMax, other.fMax)};
    }
    bool operator==(const iValueRange& other) const
    {
        return fMin == other.fMin && fMax == other.fMax;
    }
    bool operator!=(const iValueRange& other) const { return !(*this == other); }

    // The parts of a outside b; may hold empty pieces, which callers skip.
    static QList<iValueRange> sDiff(const iValueRange& a, const iValueRange& b);
};

// Constant-initialized, so other libraries' static objects may use them.
inline const iValueRange iValueRange::EMINMAX{iValueRange::EMIN, iValueRange::EMAX};
inline const iValueRange iValueRange::INVALID{1, 0};

// Key order of range maps: disjoint ranges by their minimum, overlapping ones equivalent.
struct iValueRangeLess
{
    bool operator()(const iValueRange& a, const iValueRange& b) const
    {
        return !a.overlaps(b) && a.fMin < b.fMin;
    }
};

#endif // IVALUERANGE_H
