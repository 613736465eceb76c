#ifndef PATHTESTHELPERS_H
#define PATHTESTHELPERS_H

#include "Animators/SmartPath/smartpath.h"
#include "Segments/qcubicsegment2d.h"

#include <QVector>

#include <initializer_list>

namespace pathtest {

// A normal node; controls given as nullopt-like (p1) stay disabled.
inline Node normal(QPointF p1, QPointF c0, QPointF c2, CtrlsMode mode = CtrlsMode::corner)
{
    Node node(p1);
    node.setC0(c0);
    node.setC2(c2);
    node.setC0Enabled(c0 != p1);
    node.setC2Enabled(c2 != p1);
    node.setCtrlsModeValue(mode);
    return node;
}

inline Node corner(QPointF p1)
{
    return Node(p1);
}

inline NodeList list(std::initializer_list<Node> nodes, bool closed)
{
    ListOfNodes result;
    for (const auto& node : nodes)
        result.append(node);
    NodeList nodeList(std::move(result));
    nodeList.setClosed(closed);
    return nodeList;
}

// An open curve with dissolved nodes on two of its segments.
inline NodeList openFixture()
{
    return list({normal({0, 0}, {0, 0}, {10, -30}), Node(0.3), Node(0.7),
                 normal({50, 0}, {40, -20}, {60, 20}, CtrlsMode::smooth), Node(0.5),
                 normal({100, 10}, {90, 30}, {100, 10})},
                false);
}

// A closed curve whose closing segment holds dissolved nodes past the last normal.
inline NodeList closedFixture()
{
    return list({normal({0, 0}, {-10, 20}, {10, -20}), normal({60, -10}, {50, -30}, {70, 10}),
                 Node(0.5), normal({80, 60}, {90, 40}, {70, 80}), Node(0.25), Node(0.75)},
                true);
}

// Points along every curve of the path.
inline QVector<QPointF> samples(const kPath& path, int perCurve = 24)
{
    QVector<QPointF> result;
    kPath::Iter iter(path);
    kPoint pts[4];
    while (true) {
        const auto verb = iter.next(pts);
        if (verb == kPath::Verb::done)
            break;
        if (verb == kPath::Verb::move) {
            result << pts[0].toQPointF();
        } else if (verb == kPath::Verb::line) {
            for (int i = 1; i <= perCurve; i++)
                result << pts[0].toQPointF() +
                              (pts[1].toQPointF() - pts[0].toQPointF()) * i / perCurve;
        } else if (verb == kPath::Verb::cubic) {
            const qCubicSegment2D seg(pts[0].toQPointF(), pts[1].toQPointF(), pts[2].toQPointF(),
                                      pts[3].toQPointF());
            for (int i = 1; i <= perCurve; i++)
                result << seg.posAtT(double(i) / perCurve);
        }
    }
    return result;
}

inline double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    const double t = len2 > 0 ? qBound(0.0, QPointF::dotProduct(p - a, ab) / len2, 1.0) : 0;
    return QLineF(p, a + t * ab).length();
}

// the worst distance from a point of a to the polyline through b
inline double oneWay(const QVector<QPointF>& a, const QVector<QPointF>& b)
{
    double worst = 0;
    for (const auto& p : a) {
        double best = b.isEmpty() ? 1e9 : QLineF(p, b.first()).length();
        for (int i = 1; i < b.count(); i++)
            best = qMin(best, distanceToSegment(p, b.at(i - 1), b.at(i)));
        worst = qMax(worst, best);
    }
    return worst;
}

// How far the two drawn curves lie apart at worst, whatever their direction.
inline double shapeDistance(const kPath& a, const kPath& b)
{
    const auto sa = samples(a, 48);
    const auto sb = samples(b, 48);
    return qMax(oneWay(sa, sb), oneWay(sb, sa));
}

inline bool idsAreIndices(const NodeList& list)
{
    for (int i = 0; i < list.count(); i++) {
        if (list.at(i)->getNodeId() != i)
            return false;
    }
    return true;
}

inline QString kinds(const NodeList& list)
{
    QString result;
    for (int i = 0; i < list.count(); i++)
        result += list.at(i)->isNormal() ? 'N' : list.at(i)->isDissolved() ? 'D' : '?';
    return result;
}

} // namespace pathtest

#endif // PATHTESTHELPERS_H
