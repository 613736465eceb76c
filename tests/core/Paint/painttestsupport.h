#ifndef PAINTTESTSUPPORT_H
#define PAINTTESTSUPPORT_H

#include "Paint/autotilesdata.h"
#include "Paint/brushstroke.h"
#include "Paint/simplebrushwrapper.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRect>

#include <mypaint-brush.h>
#include <mypaint-surface.h>

#include <cmath>
#include <memory>
#include <vector>

namespace painttest {

// A brush of the installed 1.0 collection, loaded as the brush loader would.
inline std::shared_ptr<SimpleBrushWrapper> loadBrush(const QString& collection, const QString& name)
{
    QFile file(QString(KELO_BRUSHES_DIR) + "/" + collection + "/" + name + ".myb");
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = file.readAll();
    MyPaintBrush* const brush = mypaint_brush_new();
    if (!mypaint_brush_from_string(brush, bytes.constData())) {
        mypaint_brush_unref(brush);
        return nullptr;
    }
    return StdSelfRef::sCreate<SimpleBrushWrapper>(collection, name, brush, bytes);
}

// One stroke through the points, an atomic section per point, 10 ms apart;
// returns the union of the changed rectangles.
inline QRect stroke(MyPaintBrush* brush, MyPaintSurface* surface, const QList<QPointF>& points)
{
    mypaint_brush_reset(brush);
    mypaint_brush_new_stroke(brush);
    QRect changed;
    for (int i = 0; i < points.count(); i++) {
        mypaint_surface_begin_atomic(surface);
        mypaint_brush_stroke_to(brush, surface, float(points.at(i).x()), float(points.at(i).y()), 1,
                                0, 0, i ? 0.01 : 1.0);
        MyPaintRectangle roi{0, 0, 0, 0};
        mypaint_surface_end_atomic(surface, &roi);
        if (roi.width > 0 && roi.height > 0)
            changed = changed.united(QRect(roi.x, roi.y, roi.width, roi.height));
    }
    return changed;
}

// A line of points from a to b, about a pixel apart.
inline QList<QPointF> line(const QPointF& a, const QPointF& b)
{
    const int steps = qMax(1, int(std::ceil(QLineF(a, b).length())));
    QList<QPointF> points;
    for (int i = 0; i <= steps; i++)
        points << a + (b - a) * (double(i) / steps);
    return points;
}

// A picture with varied colour and coverage, premultiplied.
inline QImage pattern(int width, int height, int seed = 0)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            image.setPixel(x, y,
                           qRgba((x * 7 + seed) & 255, (y * 5 + seed) & 255, (x + y) & 255,
                                 55 + ((x * y + seed) % 200)));
        }
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// What a grid shows within frame (surface pixels): grids that show the same
// pixels give the same image, whatever tiles they hold.
inline QImage shown(const AutoTilesData& tiles, const QRect& frame = QRect(-256, -256, 768, 768))
{
    QImage image(frame.size(), QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::transparent);
    const QImage grid = tiles.toBitmap(QMargins());
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(tiles.pixelBoundingRect().topLeft() - frame.topLeft(), grid);
    return image;
}

// A straight segment from a to b, as a path's line becomes one.
inline qCubicSegment2D straight(const QPointF& a, const QPointF& b)
{
    return qCubicSegment2D(a, a + (b - a) / 3, a + (b - a) * 2 / 3, b);
}

// A stroke along the segment taking the given time, of a constant width, a pressure of 1, no
// tilt and 2 dabs a radius.
inline BrushStroke strokeAlong(const qCubicSegment2D& segment, const double width = 3,
                               const double time = 1)
{
    const auto constant = [](const double v) { return qCubicSegment1D(v, v, v, v); };
    BrushStroke stroke;
    stroke.fStroke = segment;
    stroke.fPressure = constant(1);
    stroke.fXTilt = constant(0);
    stroke.fYTilt = constant(0);
    stroke.fTimeCurve = constant(time);
    stroke.fWidthCurve = constant(width);
    stroke.fSpacingCurve = constant(2);
    return stroke;
}

// A surface of the painting library that paints nothing and keeps what it is asked: each
// position handed to the library opens one atomic section, each dab is kept by its centre and
// radius, each colour read by its radius. Colour reads find nothing painted.
class RecordingSurface
{
public:
    struct Dab
    {
        QPointF centre;
        double radius;
    };

    RecordingSurface()
    {
        mSurface.draw_dab = &sDrawDab;
        mSurface.get_color = &sGetColor;
        mSurface.begin_atomic = &sBeginAtomic;
        mSurface.end_atomic = &sEndAtomic;
        mSurface.refcount = 1;
    }
    Q_DISABLE_COPY(RecordingSurface)

    MyPaintSurface* get() { return &mSurface; }
    int positions() const { return mPositions; }
    const std::vector<Dab>& dabs() const { return mDabs; }
    const std::vector<double>& samples() const { return mSamples; }

private:
    static RecordingSurface* sOf(MyPaintSurface* surface)
    {
        return reinterpret_cast<RecordingSurface*>(surface);
    }
    static int sDrawDab(MyPaintSurface* surface, float x, float y, float radius, float, float,
                        float, float, float, float, float, float, float, float)
    {
        sOf(surface)->mDabs.push_back({QPointF(x, y), radius});
        return 1;
    }
    static void sGetColor(MyPaintSurface* surface, float, float, float radius, float* r, float* g,
                          float* b, float* a)
    {
        sOf(surface)->mSamples.push_back(radius);
        *r = *g = *b = *a = 0;
    }
    static void sBeginAtomic(MyPaintSurface* surface) { sOf(surface)->mPositions++; }
    static void sEndAtomic(MyPaintSurface*, MyPaintRectangle* roi)
    {
        if (roi)
            *roi = MyPaintRectangle{0, 0, 0, 0};
    }

    // must stay the first member: the library hands it back to the functions above
    MyPaintSurface mSurface{};
    int mPositions = 0;
    std::vector<Dab> mDabs;
    std::vector<double> mSamples;
};

} // namespace painttest

#endif // PAINTTESTSUPPORT_H
