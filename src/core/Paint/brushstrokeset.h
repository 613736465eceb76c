#ifndef BRUSHSTROKESET_H
#define BRUSHSTROKESET_H

#include "brushstroke.h"

#include <QList>

class CubicList;
class kPath;

// A run of brush strokes painted as one continuous stroke, and the builders that make
// runs from a path: along its contours, along offset copies, shrunk copies or hatching.
// The four curves run over each contour by length, from 0 at its start to 1 at its end.
class BrushStrokeSet
{
public:
    QRect execute(MyPaintBrush* brush, MyPaintSurface* surface, double largestStep) const;
    // Only the steps that come within `within`, as BrushStroke::executeWithin paints them.
    QRect execute(MyPaintBrush* brush, MyPaintSurface* surface, double largestStep,
                  const QRectF& within) const;

    static BrushStrokeSet sFromCubicList(const CubicList& segs, const qCubicSegment1D& time,
                                         const qCubicSegment1D& pressure,
                                         const qCubicSegment1D& width,
                                         const qCubicSegment1D& spacing);
    // One set per contour of non-zero length; a closed contour runs on 10 pixels past its
    // start so that its ends meet under the brush.
    static QList<BrushStrokeSet> sFromSkPath(const kPath& path, const qCubicSegment1D& time,
                                             const qCubicSegment1D& pressure,
                                             const qCubicSegment1D& width,
                                             const qCubicSegment1D& spacing);
    static QList<BrushStrokeSet>
    sOutlineStrokesForSkPath(const kPath& path, const qCubicSegment1D& time,
                             const qCubicSegment1D& pressure, const qCubicSegment1D& width,
                             const qCubicSegment1D& spacing, double lineDistance, double bandWidth);
    static QList<BrushStrokeSet>
    sFillStrokesForSkPath(const kPath& path, const qCubicSegment1D& time,
                          const qCubicSegment1D& pressure, const qCubicSegment1D& width,
                          const qCubicSegment1D& spacing, double lineDistance);
    static QList<BrushStrokeSet>
    sLineFillStrokesForSkPath(const kPath& path, const qCubicSegment1D& time,
                              const qCubicSegment1D& pressure, const qCubicSegment1D& width,
                              const qCubicSegment1D& spacing, double angle, double lineDistance);

    QList<BrushStroke> fStrokes;

    // More offset copies or hatch lines than this are not built.
    static constexpr double sMaxRuns = 100000;
};

#endif // BRUSHSTROKESET_H
