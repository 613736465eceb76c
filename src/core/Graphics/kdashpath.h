#ifndef KDASHPATH_H
#define KDASHPATH_H

#include "kpath.h"

#include <QVector>

// A dash pattern taken along the centre line of a path: the dashes themselves as open
// pieces of the contours, not their stroked outlines.
struct kDashPattern
{
    // Alternating on and off lengths; an even count of positive, finite values.
    QVector<float> intervals;
    float phase = 0.f;

    // More pieces than this are refused rather than built.
    static constexpr double sMaxDashCount = 1000000;
};

// Appends to dst the "on" pieces of every contour of src, the pattern starting anew at
// the start of each contour. Returns false, leaving dst alone, for a pattern that is
// empty, odd, not positive and finite, or that would make more than sMaxDashCount
// pieces, and for a path that is not finite.
bool gDashPath(const kPath& src, const kDashPattern& pattern, kPath* dst);

#endif // KDASHPATH_H
