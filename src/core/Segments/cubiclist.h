#ifndef CUBICLIST_H
#define CUBICLIST_H

#include "qcubicsegment2d.h"

#include <QLineF>
#include <QList>

class kPath;

// One contour of a path as cubic segments, with a closed flag and a cached length.
class CubicList
{
public:
    CubicList() {}
    CubicList(const QList<qCubicSegment2D>& segs);
    CubicList(const CubicList& src);
    CubicList& operator=(const CubicList& src);

    bool isEmpty() const { return mSegments.isEmpty(); }
    bool isClosed() const { return mClosed; }
    int count() const { return mSegments.count(); }
    const qCubicSegment2D& at(const int i) const { return mSegments.at(i); }
    const qCubicSegment2D& operator[](const int i) const { return mSegments[i]; }
    const QList<qCubicSegment2D>& segments() const { return mSegments; }
    QList<qCubicSegment2D>::const_iterator begin() const { return mSegments.begin(); }
    QList<qCubicSegment2D>::const_iterator end() const { return mSegments.end(); }

    void updateClosed();
    double getTotalLength();
    void updateTotalLength();

    double minDistanceTo(const QPointF& p, double* const tOut = nullptr,
                         QPointF* const posOut = nullptr) const;

    CubicList getFragment(const double minFrac, const double maxFrac);
    // Fractions outside [0, 1] run over the end of the contour, taken as periodic.
    CubicList getFragmentUnbound(const double minFrac, const double maxFrac);

    static QList<CubicList> sMakeFromSkPath(const kPath& src);

    void subdivide(const int n);
    void opSmoothOut(const double smoothness);

    int lineIntersections(const QLineF& line, QList<QPointF>& pts) const;

private:
    bool mClosed = false;
    bool mTotalLengthUpToDate = false;
    double mTotalLength = 0;
    QList<qCubicSegment2D> mSegments;
};

// Real roots of x^3 + a x^2 + b x + c = 0; returns how many were written.
int polySolveCubic(double a, double b, double c, double* x0, double* x1, double* x2);
// Appends the points where the segment meets the line; returns how many.
int cubicBezierLine(const qCubicSegment2D& seg, const QLineF& line, QList<QPointF>& pts);

bool ascendingX(const QPointF& a, const QPointF& b);
bool descendingX(const QPointF& a, const QPointF& b);
bool ascendingY(const QPointF& a, const QPointF& b);
bool descendingY(const QPointF& a, const QPointF& b);

#endif // CUBICLIST_H
