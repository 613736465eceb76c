#ifndef PATHEFFECTGEOMETRY_H
#define PATHEFFECTGEOMETRY_H

#include "Graphics/kpath.h"

#include <QLineF>
#include <QList>

class CubicList;

// Appends a segment list to dst as its own contours: a start more than 0.1 from the last
// end begins a new contour, closing the previous one when it came back within 0.01 of its
// start; the last contour is closed when the list counts as closed.
void gAppendCubicList(const CubicList& list, kPath* dst);

// Hatching over a path's bounds: parallel lines a distance apart, turned by an angle in
// degrees about the bounds' centre.
struct HatchLines
{
    // Lays the lines over bounds; refuses (returns false) bounds or steps that are not
    // finite and more than sMaxLines lines.
    bool lay(const QRectF& bounds, double angle, double distance);
    QList<QLineF> lines;

    static constexpr double sMaxLines = 1000000;
};

// Splits the path into contours, lays the hatching over its bounds and empties the path,
// keeping its fill type; false when the hatching was refused.
bool gStartHatching(kPath& path, double angle, double distance, HatchLines& hatch,
                    QList<CubicList>& contours);

// The pieces of the line inside the contours, as consecutive pairs from the line's start
// towards its end; an odd last point is dropped.
QList<QLineF> gHatchPieces(const QLineF& line, const QList<CubicList>& contours);

#endif // PATHEFFECTGEOMETRY_H
