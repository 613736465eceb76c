#ifndef FRAMERANGE_H
#define FRAMERANGE_H

#include <QList>

// An inclusive range of integer frames. A range whose maximum is below its
// minimum is empty. EMIN and EMAX stand for unbounded ends.
struct iValueRange
{
    static constexpr int EMIN = -10000000;
    static constexpr int EMAX = 10000000;
    // The whole range and the empty one; constant-initialised, so usable from
    // any other static.
    static const iValueRange EMINMAX;
    static const iValueRange INVALID;

    int min;
    int max;

    constexpr bool isValid() const { return min <= max; }
    constexpr bool inRange(const int frame) const { return frame >= min && frame <= max; }
    constexpr bool isUnary() const { return min == max; }
    // Number of frames in the range, 0 when empty.
    constexpr int span() const { return isValid() ? max - min + 1 : 0; }

    // Intersection: from the larger minimum to the smaller maximum; INVALID
    // when either side is empty.
    constexpr iValueRange operator*(const iValueRange& other) const
    {
        if (!isValid() || !other.isValid())
            return {1, 0};
        return {min > other.min ? min : other.min, max < other.max ? max : other.max};
    }

    constexpr bool isEmpty() const { return max < min; }
    // Both valid and sharing at least one frame.
    constexpr bool overlaps(const iValueRange& other) const
    {
        return isValid() && other.isValid() &&
               (min > other.min ? min : other.min) <= (max < other.max ? max : other.max);
    }
    constexpr bool contains(const iValueRange& other) const
    {
        return min <= other.min && other.max <= max;
    }

    // The parts of a outside b; may hold empty pieces, which callers skip.
    static QList<iValueRange> sDiff(const iValueRange& a, const iValueRange& b);

    constexpr bool operator==(const iValueRange& other) const
    {
        return min == other.min && max == other.max;
    }
    constexpr bool operator!=(const iValueRange& other) const { return !(*this == other); }
};

inline constexpr iValueRange iValueRange::EMINMAX{iValueRange::EMIN, iValueRange::EMAX};
inline constexpr iValueRange iValueRange::INVALID{1, 0};

// the frame-range argument of the views' signals
using FrameRange = iValueRange;

// Key order of range maps: disjoint ranges by their minimum, overlapping ones equivalent.
struct iValueRangeLess
{
    constexpr bool operator()(const iValueRange& a, const iValueRange& b) const
    {
        return !a.overlaps(b) && a.min < b.min;
    }
};

#endif // FRAMERANGE_H
