#ifndef MATRIXDECOMPOSITION_H
#define MATRIXDECOMPOSITION_H

#include "Animators/transformvalues.h"

#include <QMatrix>
#include <QPointF>

// Turns an affine matrix back into the separate values of a box transform.
namespace MatrixDecomposition {
TransformValues decompose(const QMatrix& m);
TransformValues setPivotKeepTransform(const TransformValues& values, const QPointF& pivot);
TransformValues decomposePivoted(const QMatrix& m, const QPointF& pivot);
} // namespace MatrixDecomposition

#endif // MATRIXDECOMPOSITION_H
