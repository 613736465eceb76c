/*
 * Maps mouse positions to hue on the ring and to saturation and value in the triangle. resizeGL
 * derives the radii and triangle measures that the hit tests and mappings share, so it has to run
 * before they give useful results. The press picks a drag mode by hit test, and moves follow that
 * mode wherever the pointer goes until the release resets it. Triangle points are first rotated by
 * the hue's angle, so the geometry itself can stay in one upright position.
 */
#include "h_wheel_sv_triangle.h"

#include "simplemath.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QtMath>

namespace {

// Cross product whose sign tells on which side of the line through a and b the point p lies; zero
// means on the line.
float sideSign(const QPointF& p, const QPointF& a, const QPointF& b)
{
    return static_cast<float>((p.x() - b.x()) * (a.y() - b.y()) -
                              (a.x() - b.x()) * (p.y() - b.y()));
}

QPointF rotated(const QPointF& p, const float angle)
{
    const qreal c = qCos(angle);
    const qreal s = qSin(angle);
    return {p.x() * c - p.y() * s, p.x() * s + p.y() * c};
}

} // namespace

H_Wheel_SV_Triangle::H_Wheel_SV_Triangle(QWidget* const parent) : ColorWidget(parent)
{
    setFixedSize(200, 200);
}

// Radians, a twelfth of a turn ahead of the hue: hue 0 gives 30 degrees, hue 0.25 gives 120.
float H_Wheel_SV_Triangle::orientation() const
{
    return static_cast<float>((mHue + 1. / 12) * 2 * M_PI);
}

void H_Wheel_SV_Triangle::resizeGL(const int w, const int h)
{
    mSize = static_cast<unsigned int>(qMin(w, h));
    mOuterRadius = mSize * 0.5f;
    mInnerRadius = mOuterRadius - mWheelThickness;
    // Side of an equilateral triangle inscribed in the inner circle, the square root of 3 times
    // its radius. For the 200 pixel widget the radii are 100 and 80, the side about 138.6 and the
    // height 120; mTriangleWidth is the circle's diameter, 160, not the side.
    mTriangleSide = 1.7320508f * mInnerRadius;
    mTriangleWidth = qCeil(2 * mInnerRadius);
    mTriangleHeight = qCeil(1.5f * mInnerRadius);
    ColorWidget::resizeGL(w, h);
}

void H_Wheel_SV_Triangle::paintGL() {}

bool H_Wheel_SV_Triangle::isInWheel(const QPoint& pos) const
{
    const int r = static_cast<int>(mOuterRadius);
    const int ri = static_cast<int>(mInnerRadius);
    const int dx = pos.x() - r;
    const int dy = pos.y() - r;
    const int d2 = dx * dx + dy * dy;
    // The inner edge belongs to the ring and the outer edge does not: with radii 100 and 80,
    // squared distances from 6400 to 9999 count.
    return d2 < r * r && !(d2 < ri * ri);
}

bool H_Wheel_SV_Triangle::isInTriangle(const QPoint& pos) const
{
    const float ro = mOuterRadius;
    const float t = mWheelThickness;
    const float s = mTriangleSide;
    const float w = mTriangleWidth;
    const float h = mTriangleHeight;
    const QPointF p = rotated(QPointF(pos.x() - ro, pos.y() - ro), orientation());
    // Corners relative to the ring's centre, apex up: at size 200 they are (0, -80), (-69.3, 40)
    // and (69.3, 40).
    const QPointF v1(w / 2 + t - ro, t - ro);
    const QPointF v2((w - s) / 2 + t - ro, h + t - ro);
    const QPointF v3((w - s) / 2 + t + s - ro, h + t - ro);
    const bool b1 = sideSign(p, v1, v2) < 0;
    const bool b2 = sideSign(p, v2, v3) < 0;
    const bool b3 = sideSign(p, v3, v1) < 0;
    // Inside means the same side of all three edges, whichever way round the corners run.
    return b1 == b2 && b2 == b3;
}

void H_Wheel_SV_Triangle::setHueFromPos(const QPointF& pos)
{
    const qreal c = mSize * 0.5;
    // Hue grows counter-clockwise on screen: straight up gives 0.25, left 0.5, down 0.75.
    mHue = static_cast<float>(qAtan2(pos.y() - c, c - pos.x()) / (2 * M_PI) + 0.5);
    update();
}

void H_Wheel_SV_Triangle::setSVFromPos(const QPointF& pos)
{
    const float r = mInnerRadius;
    const float t = mWheelThickness;
    QPointF p = rotated(QPointF(pos.x() - 1 - t - r, pos.y() - 1 - t - r), orientation());
    p += QPointF(r, r);
    // Width of the triangle at this depth below the apex. Saturation is the position across that
    // width and value the depth over the full height: with r = 80, p = (80, 60) gives e of about
    // 69.3, hence saturation 0.5 and value 0.5.
    const qreal e = 2 * p.y() / qSqrt(3.);
    mSaturation = static_cast<float>(qBound(0., (p.x() - (r - e / 2)) / e, 1.));
    mValue = static_cast<float>(qBound(0., p.y() / (1.5 * r), 1.));
    update();
}

void H_Wheel_SV_Triangle::mousePressEvent(QMouseEvent* const e)
{
    if (e->button() == Qt::RightButton)
        return;
    grabMouse();
    const QPoint pos = e->localPos().toPoint();
    if (isInTriangle(pos)) {
        mDragMode = 1;
        setSVFromPos(e->localPos());
    } else if (isInWheel(pos)) {
        mDragMode = 0;
        setHueFromPos(e->localPos());
    } else {
        mDragMode = 2;
        return;
    }
    const QPixmap cursor("pixmaps/cursor_crosshair_open.png");
    QApplication::setOverrideCursor(QCursor(cursor));
}

void H_Wheel_SV_Triangle::mouseMoveEvent(QMouseEvent* const e)
{
    if (mDragMode == 0)
        setHueFromPos(e->localPos());
    else if (mDragMode == 1)
        setSVFromPos(e->localPos());
}

void H_Wheel_SV_Triangle::mouseReleaseEvent(QMouseEvent*)
{
    releaseMouse();
    // Only modes 0 and 1 pushed an override cursor; restoring in mode 2 could pop one set
    // elsewhere in the application.
    if (mDragMode != 2)
        QApplication::restoreOverrideCursor();
    mDragMode = 2;
}

void H_Wheel_SV_Triangle::wheelEvent(QWheelEvent* const e)
{
    if (e->angleDelta().y() > 0) {
        mHue += 0.01f;
        // Wraps round the hue circle: 0.995 steps up to 0.005.
        if (mHue > 1)
            mHue -= 1;
    } else {
        mHue -= 0.01f;
        if (mHue < 0)
            mHue += 1;
    }
    update();
}
