/*
 * Splits an affine matrix into rotation, scale, shear and translation, and re-expresses such
 * values around another pivot. decomposePivoted chains both steps, the move values absorbing what
 * the pivot change would shift.
 */
#include "matrixdecomposition.h"

#include "simplemath.h"

#include <cmath>

TransformValues MatrixDecomposition::decompose(const QMatrix& m)
{
    const double a = m.m11();
    const double b = m.m12();
    const double c = m.m21();
    const double d = m.m22();

    TransformValues result;
    const double det = a * d - c * b;
    const double e = a * c + d * b;
    // The x axis image (a, b) sets the rotation unless it is nearly zero; then (c, d) does, which
    // avoids dividing by a tiny length.
    if (!isZero4Dec(a) || !isZero4Dec(b)) {
        const double r = std::sqrt(a * a + b * b);
        const double angle = std::acos(a / r) * 180 / M_PI;
        // acos yields only 0 to 180 degrees, so b supplies the sign: (0, 1) gives 90, (0, -1)
        // gives -90.
        result.fRotation = b > 0 ? angle : -angle;
        result.fXScale = r;
        result.fYScale = det / r;
        result.fXShear = e / (r * r);
    } else if (isZero4Dec(c) && isZero4Dec(d)) {
        result.fXScale = 0;
        result.fYScale = 0;
    } else {
        const double s = std::sqrt(c * c + d * d);
        const double angle = std::acos(-c / s) * 180 / M_PI;
        result.fRotation = 90 - (d > 0 ? angle : -angle);
        result.fXScale = det / s;
        result.fYScale = s;
        result.fYShear = e / (s * s);
    }
    result.fMoveX = m.dx();
    result.fMoveY = m.dy();
    return result;
}

TransformValues MatrixDecomposition::setPivotKeepTransform(const TransformValues& values,
                                                           const QPointF& pivot)
{
    TransformValues result = values;
    result.fPivotX = pivot.x();
    result.fPivotY = pivot.y();
    const QMatrix moved = result.calculate();
    const QMatrix kept = values.calculate();
    // If dx was 10 and the new pivot makes it 4, fMoveX grows by 6.
    result.fMoveX += kept.dx() - moved.dx();
    result.fMoveY += kept.dy() - moved.dy();
    return result;
}

TransformValues MatrixDecomposition::decomposePivoted(const QMatrix& m, const QPointF& pivot)
{
    return setPivotKeepTransform(decompose(m), pivot);
}
