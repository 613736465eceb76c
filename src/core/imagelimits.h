#ifndef IMAGELIMITS_H
#define IMAGELIMITS_H

#include <QSize>
#include <QString>
#include <QtGlobal>

class QImageReader;

// Bounds on pictures that come from outside (project assets, layered images, video frames):
// a size past them is refused from the header, before anything is allocated or decoded.
namespace ImageLimits {

constexpr int sMaxSide = 16384;
constexpr qint64 sMaxPixels = qint64(1) << 30;
// The largest side of a picture the program draws of its own: a box with its effects, a
// painted frame (an image loaded into it and painted around).
constexpr int sMaxDrawnSide = 32768;

// True for a non-empty size within both bounds; maxSide for a picture the program makes a
// painted frame of, which may be as large as it draws.
bool fits(const QSize& size, int maxSide = sMaxSide);
// Throws naming what and its size when size is empty or past a bound.
void check(const QSize& size, const QString& what, int maxSide = sMaxSide);
// The size the reader's header declares; throws naming what when the header cannot be
// read or the size is past a bound. Leaves the reader ready to decode.
QSize checkHeader(QImageReader& reader, const QString& what, int maxSide = sMaxSide);

} // namespace ImageLimits

#endif // IMAGELIMITS_H
