#include "smoothcurves.h"

#include "movingaverage.h"

void SmoothCurves::movingAverage(const QVector<QPointF>& input, QVector<QPointF>& output,
                                 const bool padStart, const bool padEnd, int window)
{
    output.clear();
    const int n = input.count();
    if (n == 0)
        return;
    if (window < 1) {
        // Nothing to average over.
        output = input;
        return;
    }
    MovingAverage average(window);
    int start;
    if (padStart) {
        for (int i = 0; i < window; i++)
            average.add(input.first());
        start = 0;
    } else {
        // Without padding the first window of points only primes the ring; a shorter
        // input primes it with what there is and produces nothing.
        if (n <= window)
            return;
        for (int i = 0; i < window; i++)
            average.add(input.at(i));
        start = window;
    }
    if (n - start <= 0)
        return;
    for (int i = start; i < n; i++) {
        average.add(input.at(i));
        output.append(average.average());
    }
    if (padEnd) {
        for (int i = 0; i < window; i++) {
            average.add(input.last());
            output.append(average.average());
        }
    }
}
