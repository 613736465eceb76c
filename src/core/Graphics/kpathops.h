#ifndef KPATHOPS_H
#define KPATHOPS_H

#include "kpath.h"

// The codes are those callers store and pass around: keep them.
enum class kPathOp
{
    difference = 0, // a minus b
    intersect = 1,
    unite = 2,
    exclusiveOr = 3,
    reverseDifference = 4 // b minus a
};

// Combines the filled areas of a and b; curves stay curves. Inverse fill types take
// part as the outside of their shape. Returns false, leaving result unchanged, when
// the operation cannot be computed (non-finite input or a defective intersection graph).
bool gPathOp(const kPath& a, const kPath& b, kPathOp op, kPath* result);
// The same, failing with its cause where gPathOp answers false, for callers that
// report the failure.
kPath gPathOpOrThrow(const kPath& a, const kPath& b, kPathOp op);

// Orients every contour so that the nesting gives the same area under winding and
// even-odd fill: outer contours clockwise, holes counter-clockwise, and so on.
kPath gNormalizeContourOrientation(const kPath& path);

// Signed area of a closed contour sequence (positive for clockwise in y-down space).
double gContourArea(const kPath& contour);

#endif // KPATHOPS_H
