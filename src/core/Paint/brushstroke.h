#ifndef BRUSHSTROKE_H
#define BRUSHSTROKE_H

#include "Segments/qcubicsegment1d.h"
#include "Segments/qcubicsegment2d.h"

#include <QColor>
#include <QRect>

#include <mypaint-brush.h>

// One brush stroke of the painting library along one cubic segment, with curves for
// pressure, tilt, time, width and spacing over the segment's t.
class BrushStroke
{
public:
    QRect executePress(MyPaintBrush* brush, MyPaintSurface* surface) const;
    QRect executeMove(MyPaintBrush* brush, MyPaintSurface* surface, double t,
                      double timeScale) const;
    // Paints the segment in equal arc-length steps no longer than largestStep.
    QRect execute(MyPaintBrush* brush, MyPaintSurface* surface, bool pressFirst,
                  double largestStep) const;

    qCubicSegment2D fStroke;
    qCubicSegment1D fPressure;
    qCubicSegment1D fXTilt;
    qCubicSegment1D fYTilt;
    qCubicSegment1D fTimeCurve;
    qCubicSegment1D fWidthCurve;
    qCubicSegment1D fSpacingCurve;
    bool fUseColor = false;
    QColor fColor = Qt::black;
};

#endif // BRUSHSTROKE_H
