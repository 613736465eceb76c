#ifndef KPATHMEASURE_H
#define KPATHMEASURE_H

#include "kpath.h"
#include "kpoint.h"

#include <vector>

// Measures the contours of a path: length, closed flag, and the position and unit
// tangent at an arc length. Curves are split into nearly straight pieces whose lengths
// are integrated; positions and tangents are taken from the curves themselves. Contours of zero or non-finite length
// are skipped. The measure copies what it needs; the path may change afterwards.
class kPathMeasure
{
public:
    kPathMeasure() = default;
    // With forceClosed, open contours are measured as if closed.
    explicit kPathMeasure(const kPath& path, bool forceClosed = false, float resScale = 1.f);

    void setPath(const kPath& path, bool forceClosed = false, float resScale = 1.f);

    // The current contour's length; 0 without a contour.
    float getLength() const;
    bool isClosed() const;
    // The arc length is clamped to the contour; false without a contour or for NaN.
    bool getPosTan(float distance, kPoint* pos, kPoint* tan) const;
    // Moves to the next contour; false when there is none.
    bool nextContour();

    int contourCount() const { return static_cast<int>(mContours.size()); }

private:
    // A cubic in double; lines keep their straight parametrisation.
    struct Segment
    {
        double x[4];
        double y[4];
        bool line;
    };
    struct Piece
    {
        double distEnd;
        double t0;
        double t1;
        int segment;
    };
    struct Contour
    {
        std::vector<Segment> segments;
        std::vector<Piece> pieces;
        double length = 0;
        bool closed = false;
    };

    void buildContour(std::vector<Segment>& segs, bool closed);
    void flatten(Contour& c, int seg, const double x[4], const double y[4], double t0, double t1,
                 int depth);

    std::vector<Contour> mContours;
    int mCurrent = 0;
    double mTolerance = 0.5;
};

#endif // KPATHMEASURE_H
