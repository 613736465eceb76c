#include "outlinepercent.h"

#include <QLineF>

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
            element = {prev, prev + delta / 3, prev + 2 * delta / 3, e, {}, 0, 0, i == lastIndex};
            element.length = QLineF(prev, e).length();
        } else if (e.isCurveTo()) {
            element = {prev, e, path.elementAt(i + 1), path.elementAt(i + 2), {},
                       0,    0, i + 2 == lastIndex};
            element.curve.moveTo(element.p0);
            element.curve.cubicTo(element.c1, element.c2, element.p3);
            element.length = element.curve.length();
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
            if (e.curve.isEmpty())
                return len / mLength;
            // Qt's search of the curve parameter for the length into the curve
            const qreal t = e.curve.percentAtLength(len - startLength);
            return (t * e.length + startLength) / mLength;
        }
        startLength = e.endLength;
    }
    return 0;
}
