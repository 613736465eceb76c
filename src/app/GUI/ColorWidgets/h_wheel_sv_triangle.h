#ifndef H_WHEEL_SV_TRIANGLE_H
#define H_WHEEL_SV_TRIANGLE_H

#include "colorwidget.h"

#include <QPointF>

// A hue ring around a saturation/value triangle that turns with the hue. It keeps its
// geometry, hit tests and mapping, but draws nothing and tells no one of its changes.
class H_Wheel_SV_Triangle : public ColorWidget
{
public:
    explicit H_Wheel_SV_Triangle(QWidget* parent = nullptr);

    bool isInTriangle(const QPoint& pos) const;
    bool isInWheel(const QPoint& pos) const;
    // set from a point in widget coordinates
    void setHueFromPos(const QPointF& pos);
    void setSVFromPos(const QPointF& pos);

    int dragMode() const { return mDragMode; }

protected:
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    float orientation() const;

    unsigned int mSize = 128;
    unsigned int mWheelThickness = 20;
    float mTriangleSide = 64;
    int mTriangleWidth = 64;
    int mTriangleHeight = 64;
    // 0 on the ring, 1 in the triangle, 2 none
    int mDragMode = 2;
    float mOuterRadius = 0;
    float mInnerRadius = 0;
};

#endif // H_WHEEL_SV_TRIANGLE_H
