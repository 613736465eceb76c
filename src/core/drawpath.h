#ifndef DRAWPATH_H
#define DRAWPATH_H

#include "Segments/qcubicsegment2d.h"
#include "smartPointers/selfref.h"

#include <QList>
#include <QPointF>
#include <QVector>

class SmartNodePoint;
class SmartVectorPath;

// A freehand stroke in scene coordinates: its raw samples, their moving average,
// the indices where the fit must split, and the cubics of the last fit.
class DrawPath
{
public:
    DrawPath() = default;

    // adds samples so that no gap exceeds the sample spacing
    void lineTo(const QPointF& pos);
    void smooth(int window);
    // without split, exactly one cubic per stretch between forced splits
    void fit(double maxError, bool split);
    void addForceSplit(int index);
    void removeForceSplit(int index);
    // -1 and the largest double when there is nothing to be near
    int nearestSmoothPt(const QPointF& pos, double* dist) const;
    int nearestForceSplit(const QPointF& pos, double* dist) const;
    // keeps the vectors' capacity for the next stroke
    void clear();

    static constexpr qreal sSampleSpacing = 3;

    QList<int> forceSplits;
    QList<qCubicSegment2D> fitted;
    QVector<QPointF> smoothPts;
    QVector<QPointF> pts;
};

// component-wise quotient
QPointF operator/(const QPointF& a, const QPointF& b);

// A new path box of the segments; a stroke ending near its start closes.
qsptr<SmartVectorPath> drawPathNew(QList<qCubicSegment2D>& segments);
// Moves one control of the node to a scene position as one undoable change.
void moveCtrlUndoably(SmartNodePoint* node, bool c0, const QPointF& absPos);
// Adds a node per segment after node, shaping the controls; returns the last node.
SmartNodePoint* drawPathAppend(const QList<qCubicSegment2D>& segments, SmartNodePoint* node);

#endif // DRAWPATH_H
