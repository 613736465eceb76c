#ifndef BRUSHSTROKE_H
#define BRUSHSTROKE_H

#include "Segments/qcubicsegment1d.h"
#include "Segments/qcubicsegment2d.h"

#include <QColor>
#include <QRect>
#include <QRectF>

#include <mypaint-brush.h>

// One brush stroke of the painting library along one cubic segment, with curves for
// pressure, tilt, time, width and spacing over the segment's t.
//
// The library aborts on a position at sMaxPosition or beyond, so no position that far is
// ever handed to it: such a press or move paints nothing.
class BrushStroke
{
public:
    QRect executePress(MyPaintBrush* brush, MyPaintSurface* surface) const;
    QRect executeMove(MyPaintBrush* brush, MyPaintSurface* surface, double t,
                      double timeScale) const;
    // Paints the segment in equal arc-length steps no longer than largestStep.
    QRect execute(MyPaintBrush* brush, MyPaintSurface* surface, bool pressFirst,
                  double largestStep) const;
    // The same, for the steps that come within `within` alone: a far part of the segment
    // costs nothing. The kept steps are the segment's own, with their pressure and time, so
    // the brush moves at the same speed; where the segment comes within, the brush presses
    // anew on the last step before. `down` says whether the brush is on the surface at the
    // segment's start (the stroke before ended there) and, on return, at its end.
    QRect executeWithin(MyPaintBrush* brush, MyPaintSurface* surface, bool& down,
                        double largestStep, const QRectF& within) const;

    // The library asserts that both coordinates lie strictly between minus and plus this.
    static constexpr double sMaxPosition = 1e8;
    // What execute keeps: the library's range, with room to spare for the float it takes.
    static QRectF sLibraryRange();

    qCubicSegment2D fStroke;
    qCubicSegment1D fPressure;
    qCubicSegment1D fXTilt;
    qCubicSegment1D fYTilt;
    qCubicSegment1D fTimeCurve;
    qCubicSegment1D fWidthCurve;
    qCubicSegment1D fSpacingCurve;
    bool fUseColor = false;
    QColor fColor = Qt::black;

private:
    QRect pressAt(MyPaintBrush* brush, MyPaintSurface* surface, double t, const QPointF& pos) const;
    QRect moveTo(MyPaintBrush* brush, MyPaintSurface* surface, double t, const QPointF& pos,
                 double timeScale) const;
    void applyColor(MyPaintBrush* brush) const;
};

#endif // BRUSHSTROKE_H
