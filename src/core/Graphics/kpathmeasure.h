#ifndef KPATHMEASURE_H
#define KPATHMEASURE_H

#include "kpath.h"

#include <memory>
#include <vector>

class qCubicSegment2D;

// Arc lengths along the contours of a path, one contour at a time: starts on the first
// contour of non-zero length, nextContour() moves on. Lines and quadratics are measured
// as the cubics they equal. Each contour keeps a table of cumulative lengths built once,
// so that a lookup is a binary search plus a local refinement.
class kPathMeasure
{
public:
    kPathMeasure();
    // With forceClosed, open contours are measured as if closed.
    explicit kPathMeasure(const kPath& path, bool forceClosed = false);
    ~kPathMeasure();
    kPathMeasure(kPathMeasure&&) noexcept;
    kPathMeasure& operator=(kPathMeasure&&) noexcept;

    void setPath(const kPath& path, bool forceClosed = false);
    // Moves to the next contour; false when there is none.
    bool nextContour();

    // Length of the current contour; 0 without one.
    float getLength() const;
    bool isClosed() const;
    // Position and unit tangent at an arc length clamped to the contour; false without a
    // contour or for a distance that is not a number.
    bool getPosTan(float distance, kPoint* position, kPoint* tangent) const;
    // Appends the part of the contour between two arc lengths (clamped) to dst, starting
    // with a move unless startWithMoveTo is false; false when start is past stop.
    bool getSegment(float startD, float stopD, kPath* dst, bool startWithMoveTo) const;

private:
    struct Contour;
    std::vector<std::unique_ptr<Contour>> mContours;
    int mCurrent = 0;
};

#endif // KPATHMEASURE_H
