#ifndef TRANSFORMVALUES_H
#define TRANSFORMVALUES_H

#include <QMatrix>

// The nine numbers of a box transform and the one rule that turns them into a matrix.
struct TransformValues
{
    double fPivotX = 0;
    double fPivotY = 0;
    double fMoveX = 0;
    double fMoveY = 0;
    double fRotation = 0;
    double fXScale = 1;
    double fYScale = 1;
    double fXShear = 0;
    double fYShear = 0;

    QMatrix calculate() const;
};

// Moves a point by -pivot, shears, scales, rotates, then moves it by translation + pivot.
QMatrix valuesToMatrix(const double pivotX, const double pivotY, const double translationX,
                       const double translationY, const double rotation, const double xScale,
                       const double yScale, const double xShear, const double yShear);

#endif // TRANSFORMVALUES_H
