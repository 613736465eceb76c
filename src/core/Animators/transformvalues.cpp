/*
 * Turns pivot, move, rotation, scale and shear into one matrix; calculate() only hands its fields
 * to the free function.
 */
#include "transformvalues.h"

QMatrix TransformValues::calculate() const
{
    return valuesToMatrix(fPivotX, fPivotY, fMoveX, fMoveY, fRotation, fXScale, fYScale, fXShear,
                          fYShear);
}

QMatrix valuesToMatrix(const double pivotX, const double pivotY, const double translationX,
                       const double translationY, const double rotation, const double xScale,
                       const double yScale, const double xShear, const double yShear)
{
    QMatrix matrix;
    // QMatrix applies the last call to a point first. With pivot (10, 0), scale 2 and no other
    // change, (15, 0) goes to (5, 0), (10, 0), then (20, 0).
    matrix.translate(translationX + pivotX, translationY + pivotY);
    matrix.rotate(rotation);
    matrix.scale(xScale, yScale);
    matrix.shear(xShear, yShear);
    matrix.translate(-pivotX, -pivotY);
    return matrix;
}
