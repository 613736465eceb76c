#ifndef CUBICPIECES_H
#define CUBICPIECES_H

#include "qcubicsegment2d.h"

#include <QList>

class QRectF;

// A piece of a cubic segment and the t range it spans on it.
struct CubicPiece
{
    qCubicSegment2D fSegment;
    double fMinT;
    double fMaxT;
};

// The pieces of the segment that may come within rect, in order, each run of touching pieces
// in a list of its own. A piece lies wholly inside, or reaches past the rect's edge by at most
// resolution. Found by halving alone, which keeps its precision where the t-based splits round
// a very long segment's ends away; a segment with an infinite or undefined coordinate has no
// pieces.
QList<QList<CubicPiece>> gPiecesWithin(const qCubicSegment2D& segment, const QRectF& rect,
                                       double resolution);

#endif // CUBICPIECES_H
