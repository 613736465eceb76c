#include "graphvalueaxis.h"

#include "Animators/graphanimator.h"

#include <cmath>

namespace GraphValueAxis {

Lines lines(const double pixelsPerValue)
{
    if (!std::isfinite(pixelsPerValue) || pixelsPerValue <= 0)
        return {};
    // start one decade above the 50 px spacing and walk down the pattern
    const double spanOf50 = 50 / pixelsPerValue;
    if (!std::isfinite(spanOf50) || spanOf50 <= 0)
        return {};
    int decade = int(std::ceil(std::log10(spanOf50))) + 1;
    static const double pattern[] = {7.5, 5, 2.5, 1};
    for (int steps = 0; steps < 8; steps++, decade--) {
        const double unit = std::pow(10., decade);
        for (const double factor : pattern) {
            const double increment = factor * unit;
            if (increment * pixelsPerValue < 50) {
                if (!std::isfinite(increment) || increment <= 0)
                    return {};
                // 7.5 to 1 show one decimal, 0.75 to 0.1 two, 75 and above none
                return {increment, qMax(0, 1 - decade)};
            }
        }
    }
    return {};
}

Fit fit(const QList<GraphAnimator*>& animators, const int height)
{
    double min = 1000000;
    double max = -1000000;
    bool any = false;
    for (GraphAnimator* const animator : animators) {
        const auto range = animator->graph_getMinAndMaxValues();
        // an expression can give NaN: such a curve has no place on the axis
        if (!std::isfinite(range.first) || !std::isfinite(range.second))
            continue;
        min = qMin(min, range.first);
        max = qMax(max, range.second);
        any = true;
    }
    if (!any)
        min = max = 0;
    if (std::abs(min - max) < 0.1) {
        min -= 0.05;
        max += 0.05;
    }
    const double margin = (max - min) * 0.05;
    max += margin;
    min -= margin;
    return {min, height / (max - min)};
}

} // namespace GraphValueAxis
