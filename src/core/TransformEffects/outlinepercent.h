#ifndef OUTLINEPERCENT_H
#define OUTLINEPERCENT_H

#include <QPainterPath>
#include <QPointF>
#include <QVector>

// A path measured by percent exactly as QPainterPath's pointAtPercent, percentAtLength and
// length() measure it, with each element's length taken once: QPainterPath measures the
// whole path again at every call, which many boxes following one outline cannot afford.
// Curve lengths and the arc length search inside a curve follow Qt's own approximations
// step by step, so that the results agree, not only within Qt's tolerance.
class OutlinePercent
{
public:
    explicit OutlinePercent(const QPainterPath& path);

    qreal length() const { return mLength; }
    // t outside 0 to 1 gives (0, 0), as Qt does
    QPointF pointAtPercent(qreal t) const;
    qreal percentAtLength(qreal len) const;

private:
    struct Element
    {
        QPointF p0, c1, c2, p3;
        bool curve;
        qreal length;
        // the length of the path up to the element's end
        qreal endLength;
        // whether the element ends the path
        bool last;
    };
    static QPointF sPointAt(const Element& e, qreal t);
    static qreal sLength(const Element& e);
    static qreal sTAtLength(const Element& e, qreal len);

    QVector<Element> mElements;
    int mPathElements = 0;
    QPointF mFirstPoint;
    qreal mLength = 0;
};

#endif // OUTLINEPERCENT_H
