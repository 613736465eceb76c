/*
 * Picks which positions of a longer sequence pair with a shorter one, and measures how far a
 * stroke lies from an arc. For the measure, the arc's nodes become cubics, both curves are walked
 * by length, and nearest-sample distances are averaged over both directions. The two calculations
 * share no state.
 */
#include "pathsegmentreplacement.h"

#include "Segments/cubiclist.h"
#include "simplemath.h"

#include <cmath>

// Fractional values round away from the middle so that the picks stay spread: counts 2 and 5 give
// v = 1.33 and 2.67, hence 1 and 3. A zero count gives an empty result.
QVector<int> replaceNodeIds(int a, int b)
{
    const int k = qMin(a, b);
    const int big = qMax(a, b);
    QVector<int> result;
    for (int i = 1; i <= k; i++) {
        const double f = double(i) / (k + 1);
        const double v = f * (big - 1);
        if (isInteger4Dec(v) || isZero4Dec(f - 0.5))
            result << qRound(v);
        else if (f < 0.5)
            result << int(std::floor(v));
        else
            result << int(std::ceil(v));
    }
    return result;
}

// The segment from the last node back to the first is not included, even for a closed list.
static QList<qCubicSegment2D> segmentsOfArc(const NodeList& arc)
{
    QList<qCubicSegment2D> result;
    for (int i = 1; i < arc.count(); i++) {
        const Node* a = arc.at(i - 1);
        const Node* b = arc.at(i);
        result << qCubicSegment2D(a->p1(), a->c2Used(), b->c0Used(), b->p1());
    }
    return result;
}

// Lengths beyond either end clamp to that end point; no segments give the origin.
static QPointF pointAtLength(const QList<qCubicSegment2D>& segs, double length)
{
    if (segs.isEmpty())
        return QPointF();
    if (length < 0)
        return segs.first().p0();
    double before = 0;
    for (const auto& seg : segs) {
        const double segLength = seg.length();
        if (before + segLength > length)
            return seg.posAtLength(length - before);
        before += segLength;
    }
    return segs.last().p3();
}

// the sum of the smallest distances from 9 points of a to 21 points of b
static double sumOfClosest(const QList<qCubicSegment2D>& a, double lengthA,
                           const QList<qCubicSegment2D>& b, double lengthB)
{
    double sum = 0;
    double f = 0.1;
    for (int i = 1; i <= 9; i++, f += 0.1) {
        const QPointF p = pointAtLength(a, f * lengthA);
        double smallest = 100000;
        double g = 0;
        for (int j = 0; j <= 20; j++, g += 0.05)
            smallest = qMin(smallest, pointToLen(p - pointAtLength(b, g * lengthB)));
        sum += smallest;
    }
    return sum;
}

// Each direction adds 9 samples, hence 18. Measuring both ways also counts parts of one curve that
// the other never comes near.
double gMeanDistance(const QList<qCubicSegment2D>& stroke, const NodeList& arc)
{
    const auto arcSegs = segmentsOfArc(arc);
    const double strokeLength = CubicList(stroke).getTotalLength();
    const double arcLength = CubicList(arcSegs).getTotalLength();
    return (sumOfClosest(stroke, strokeLength, arcSegs, arcLength) +
            sumOfClosest(arcSegs, arcLength, stroke, strokeLength)) /
           18;
}
