#ifndef GRAPHVALUEAXIS_H
#define GRAPHVALUEAXIS_H

#include <QList>

class GraphAnimator;

// The value axis of the graph view: where its lines go and how it fits the curves.
namespace GraphValueAxis {

struct Lines
{
    // 0 when no line is drawn
    double increment = 0;
    int precision = 0;
};

// The largest increment of the 7.5, 5, 2.5, 1 pattern (times a power of ten) whose lines lie
// less than 50 px apart, so they stay 20 to 50 px apart at any scale. Without a positive,
// finite scale there are no lines.
Lines lines(double pixelsPerValue);

struct Fit
{
    double minShown = 0;
    double pixelsPerValue = 0;
};

// The value range of the animators widened by 5 % on each side, at least 0.1 wide, over
// height pixels. Animators whose range is not finite are left out.
Fit fit(const QList<GraphAnimator*>& animators, int height);

} // namespace GraphValueAxis

#endif // GRAPHVALUEAXIS_H
