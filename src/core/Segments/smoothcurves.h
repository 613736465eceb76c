#ifndef SMOOTHCURVES_H
#define SMOOTHCURVES_H

#include <QPointF>
#include <QVector>

namespace SmoothCurves {
// Replaces output by the trailing moving average of input. Padding repeats the first
// (last) input point so that the result starts (ends) exactly on it.
void movingAverage(const QVector<QPointF>& input, QVector<QPointF>& output, const bool padStart,
                   const bool padEnd, const int window);
} // namespace SmoothCurves

#endif // SMOOTHCURVES_H
