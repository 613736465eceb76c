#ifndef GRAPHDRAWING_H
#define GRAPHDRAWING_H

#include <QPolygonF>

class GraphKey;
class QColor;
class QrealPoint;
class QPainter;
class QPainterPath;
class QPointF;
class QTransform;

// The graph view draws thousands of segments and points a repaint: each curve is flattened
// once in device space and stroked as one line list per pen, and points are stamped from small
// pictures made once per colour and state, instead of paths and ellipses under the painter's
// scale.
namespace GraphDrawing {

// How far the flattened curve may stray from the cubic, in device pixels: little enough
// that its anti-aliased edges look as those of the cubic.
constexpr double sTolerance = 0.2;

// Appends the path, mapped to device space, to the polylines: a cubic as lines within the
// tolerance, a line clipped to the device columns minX to maxX. A piece that does not start
// where the last polyline ends starts a new one.
void appendFlattened(const QPainterPath& path, const QTransform& toDevice, double minX, double maxX,
                     QList<QPolygonF>& polylines);

// All polylines as one line list under a black pen 4 px wide, then in the colour 2 px wide, in
// device space, whatever the painter's world transform.
void strokeCurves(QPainter* p, const QList<QPolygonF>& polylines, const QColor& color);

// A graph point centred at a device position: a disc in the colour (paler when not selected)
// with a black rim of one pixel, two when hovered. The painter's world transform is the
// identity.
void stampPoint(QPainter* p, const QPointF& deviceCenter, const QColor& color, bool selected,
                bool hovered, double radius);

// A graph point of a key, and a key with its handles (the handles and their points only
// when the key is selected), in device space: the painter's world transform is the
// identity, toDevice maps (absolute frame, value) to it.
void drawPoint(QPainter* p, const QrealPoint& point, const QColor& color,
               const QTransform& toDevice);
void drawKey(QPainter* p, const GraphKey& key, const QColor& color, const QTransform& toDevice);

} // namespace GraphDrawing

#endif // GRAPHDRAWING_H
