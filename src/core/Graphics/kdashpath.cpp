/*
 * Cuts a path into the "on" pieces of a repeating pattern. gDashPath checks the pattern, the path
 * and the expected number of pieces before it appends anything; dashContour then walks each
 * contour and copies the even-numbered intervals.
 */
#include "kdashpath.h"

#include "kpathmeasure.h"

#include <cmath>
#include <numeric>

namespace {

bool validIntervals(const QVector<float>& intervals, double* period)
{
    if (intervals.isEmpty() || intervals.count() % 2 != 0)
        return false;
    double sum = 0;
    for (const float len : intervals) {
        if (!std::isfinite(len) || len < 0)
            return false;
        sum += len;
    }
    *period = sum;
    return sum > 0 && std::isfinite(sum);
}

// The whole length of every contour, so that a pattern too fine for it is refused before
// anything is built.
double totalLength(const kPath& src)
{
    double total = 0;
    kPathMeasure measure(src);
    do {
        total += measure.getLength();
    } while (measure.nextContour());
    return total;
}

void dashContour(const kPathMeasure& measure, const kDashPattern& pattern, double period,
                 kPath* dst)
{
    const double length = measure.getLength();
    const auto& intervals = pattern.intervals;
    // Finds where the phase puts us inside the pattern.
    double offset = std::fmod(double(pattern.phase), period);
    // fmod keeps the sign, so a negative phase is wrapped: for 10 on, 5 off and phase -3, the
    // offset becomes 12, which lies 2 into the gap, and the contour starts with 3 units of gap.
    if (offset < 0)
        offset += period;
    int index = 0;
    while (offset >= intervals.at(index)) {
        offset -= intervals.at(index);
        index = (index + 1) % intervals.count();
    }
    double distance = 0;
    double remaining = intervals.at(index) - offset;
    while (distance < length) {
        const double end = std::min(length, distance + remaining);
        // Intervals of length zero are stepped over without adding a piece.
        if (index % 2 == 0 && end > distance)
            measure.getSegment(float(distance), float(end), dst, true);
        distance = end;
        index = (index + 1) % intervals.count();
        remaining = intervals.at(index);
    }
}

} // namespace

bool gDashPath(const kPath& src, const kDashPattern& pattern, kPath* dst)
{
    double period = 0;
    if (!dst || !validIntervals(pattern.intervals, &period) || !std::isfinite(pattern.phase))
        return false;
    if (!src.isFinite())
        return false;
    // Each on/off pair makes one piece: length 300 with intervals 10 and 5 gives 300 / 15 * 2 / 2
    // = 20.
    const double pieces = totalLength(src) / period * pattern.intervals.count() / 2;
    // The negated test also refuses NaN, which would pass a plain "greater than".
    if (!(pieces <= kDashPattern::sMaxDashCount))
        return false;
    kPathMeasure measure(src);
    do {
        if (measure.getLength() > 0)
            dashContour(measure, pattern, period, dst);
    } while (measure.nextContour());
    return true;
}
