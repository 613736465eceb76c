#ifndef PATHSEGMENTREPLACEMENT_H
#define PATHSEGMENTREPLACEMENT_H

#include "Segments/qcubicsegment2d.h"
#include "nodelist.h"

#include <QVector>

// Of two counts a and b, min(a, b) positions spread evenly over 0 .. max(a, b) - 1,
// ascending: which of the longer side's positions the shorter side keeps.
QVector<int> replaceNodeIds(int a, int b);

// The mean distance between a drawn stroke and an arc of nodes, sampled at fixed
// fractions of both lengths in both directions.
double gMeanDistance(const QList<qCubicSegment2D>& stroke, const NodeList& arc);

#endif // PATHSEGMENTREPLACEMENT_H
