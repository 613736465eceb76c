/*
 * Cuts a painter path into line and curve elements, each stored with its own length and the
 * running total, and answers percent and length queries from that list. The constructor does the
 * measuring, with sLength for curves. After that pointAtPercent walks the running totals to pick
 * an element and evaluates it with sPointAt, while percentAtLength goes the other way and searches
 * inside a curve with sTAtLength. Nothing changes the list after construction.
 */
#include "outlinepercent.h"

#include <QLineF>

#include <cmath>

// A move gets no element and adds no length but still counts in mPathElements and in the indices,
// so a path that ends in a move has no element marked last.
OutlinePercent::OutlinePercent(const QPainterPath& path) : mPathElements(path.elementCount())
{
    if (mPathElements == 0)
        return;
    mFirstPoint = path.elementAt(0);
    const int lastIndex = mPathElements - 1;
    for (int i = 1; i < mPathElements; i++) {
        const QPainterPath::Element& e = path.elementAt(i);
        const QPointF prev = path.elementAt(i - 1);
        Element element;
        if (e.isLineTo()) {
            // Qt measures a line as the cubic with handles at its thirds
            const QPointF delta = QPointF(e) - prev;
            element = {prev, prev + delta / 3, prev + 2 * delta / 3, e, false, 0,
                       0,    i == lastIndex};
            element.length = QLineF(prev, e).length();
        } else if (e.isCurveTo()) {
            element = {prev, e, path.elementAt(i + 1), path.elementAt(i + 2), true,
                       0,    0, i + 2 == lastIndex};
            element.length = sLength(element);
            // A curve takes three entries of the path; skipping two makes its end point the prev
            // of the next round. In a path of four entries, a curve starting at index 1 has i + 2
            // == 3 and so is the last.
            i += 2;
        } else {
            continue;
        }
        mLength += element.length;
        element.endLength = mLength;
        mElements << element;
    }
}

// de Casteljau, as Qt evaluates its curves
QPointF OutlinePercent::sPointAt(const Element& e, const qreal t)
{
    const qreal m = 1 - t;
    const QPointF a = e.p0 * m + e.c1 * t;
    const QPointF b = e.c1 * m + e.c2 * t;
    const QPointF c = e.c2 * m + e.p3 * t;
    return (a * m + b * t) * m + (b * m + c * t) * t;
}

namespace {

// the flattening tolerance and the length search's tolerance Qt uses
constexpr qreal sQtError = 0.01;

struct Cubic
{
    QPointF p1, p2, p3, p4;

    static qreal sDistance(const QPointF& a, const QPointF& b)
    {
        const QPointF d = b - a;
        return std::sqrt(d.x() * d.x() + d.y() * d.y());
    }

    // Halves the curve at its middle, with one shared point so that no gap opens. For x values 0,
    // 0, 4, 4 the parts are 0, 0, 1, 2 and 2, 3, 4, 4.
    void split(Cubic& first, Cubic& second) const
    {
        const QPointF c = (p2 + p3) * .5;
        first.p1 = p1;
        first.p2 = (p1 + p2) * .5;
        second.p3 = (p3 + p4) * .5;
        second.p4 = p4;
        first.p3 = (first.p2 + c) * .5;
        second.p2 = (second.p3 + c) * .5;
        first.p4 = second.p1 = (first.p3 + second.p2) * .5;
    }

    // halves until the control polygon is within the tolerance of the chord
    void addIfClose(qreal& length) const
    {
        const qreal chord = sDistance(p1, p4);
        const qreal polygon = sDistance(p1, p2) + sDistance(p2, p3) + sDistance(p3, p4);
        if (polygon - chord > sQtError) {
            Cubic first;
            Cubic second;
            split(first, second);
            first.addIfClose(length);
            second.addIfClose(length);
            return;
        }
        // The polygon is never shorter than the curve it encloses, so the sum errs on the long
        // side, by no more than the tolerance for each piece.
        length += polygon;
    }

    qreal length() const
    {
        qreal length = 0;
        addIfClose(length);
        return length;
    }

    // the part from 0 to t, computed in the order Qt computes it
    Cubic leftOf(const qreal t) const
    {
        Cubic left;
        left.p1 = p1;
        left.p2 = p1 + t * (p2 - p1);
        const QPointF held = p2 + t * (p3 - p2);
        const QPointF right3 = p3 + t * (p4 - p3);
        const QPointF right2 = held + t * (right3 - held);
        left.p3 = left.p2 + t * (held - left.p2);
        left.p4 = left.p3 + t * (right2 - left.p3);
        return left;
    }
};

Cubic sCubic(const QPointF& p0, const QPointF& c1, const QPointF& c2, const QPointF& p3)
{
    return {p0, c1, c2, p3};
}

} // namespace

qreal OutlinePercent::sLength(const Element& e)
{
    return sCubic(e.p0, e.c1, e.c2, e.p3).length();
}

// bisects the parameter until the part before it is within the tolerance of the length
qreal OutlinePercent::sTAtLength(const Element& e, const qreal len)
{
    const Cubic cubic = sCubic(e.p0, e.c1, e.c2, e.p3);
    const qreal total = cubic.length();
    // The search below could not end for a length past the total by more than the tolerance, as t
    // would only creep towards 1.
    if (len > total || qFuzzyCompare(len, total))
        return 1;
    qreal t = 0.5;
    // The smallest parameter last found too long, which bounds the steps up. Steps down halve t
    // itself: if 0.5 is too short and 0.75 too long, 0.375 comes next, and if that is too short,
    // 0.5625.
    qreal lastBigger = 1;
    while (true) {
        const qreal leftLength = cubic.leftOf(t).length();
        if (qAbs(leftLength - len) < sQtError)
            return t;
        if (leftLength < len) {
            t += (lastBigger - t) * 0.5;
        } else {
            lastBigger = t;
            t -= t * 0.5;
        }
    }
}

QPointF OutlinePercent::pointAtPercent(const qreal t) const
{
    if (t < 0 || t > 1 || mPathElements == 0)
        return QPointF();
    if (mPathElements == 1)
        return mFirstPoint;
    qreal startLength = 0;
    for (const auto& e : mElements) {
        // the same sums and division as Qt, so the same element is picked
        if (e.last || e.endLength / mLength >= t) {
            // For elements of length 3 and 1, t = 0.875 passes the first, which ends at 0.75, and
            // gives (4 * 0.875 - 3) / 1 = 0.5 on the second. Rounding can push the result slightly
            // outside 0 to 1, hence the bound.
            const qreal realT = (mLength * t - startLength) / e.length;
            return sPointAt(e, qBound(qreal(0), realT, qreal(1)));
        }
        startLength = e.endLength;
    }
    // a path ending in a move has no element that ends it
    return QPointF();
}

qreal OutlinePercent::percentAtLength(const qreal len) const
{
    if (mPathElements <= 1 || len <= 0)
        return 0;
    if (len > mLength)
        return 1;
    qreal startLength = 0;
    for (const auto& e : mElements) {
        if (e.endLength >= len) {
            if (!e.curve)
                return len / mLength;
            // The curve's parameter is scaled by its length, not the arc length itself, because
            // pointAtPercent turns the fraction back into a parameter. With a line of 10 before a
            // curve of 10, t = 0.4 gives 14 / 20 = 0.7, and pointAtPercent(0.7) evaluates the
            // curve at 0.4 again.
            const qreal t = sTAtLength(e, len - startLength);
            return (t * e.length + startLength) / mLength;
        }
        startLength = e.endLength;
    }
    return 0;
}
