#ifndef CIRCLE_H
#define CIRCLE_H

#include "pathbox.h"

class AnimatedPoint;
class CircleRadiusPoint;
class DomEleTask;
class QPointFAnimator;

// The ellipse: an animated centre and two radii, each radius kept to its own
// axis, edited on the canvas through three handles.
class Circle : public PathBox
{
    Q_OBJECT
public:
    Circle();

    using PathBox::getRelativePath;

    kPath getRelativePath(qreal relFrame) const override;
    bool differenceInEditPathBetweenFrames(int relFrame1, int relFrame2) const override;
    void getMotionBlurProperties(QList<Property*>& list) const override;
    // the ellipse itself: the box's path effects do not reach its SVG
    void saveSVG(SvgExporter& exp, DomEleTask* task) const;

    void setCenter(const QPointF& center);
    // the radius whatever the centre is
    void setHorizontalRadius(qreal r);
    void setVerticalRadius(qreal r);
    void setRadius(qreal r);
    qreal getCurrentXRadius() const;
    qreal getCurrentYRadius() const;
    // the circle tool's drag: each radius follows the pointer along its axis
    void moveRadiusesByAbs(const QPointF& by);

    QPointFAnimator* getCenterAnimator() const { return mCenterAnimator.get(); }
    QPointFAnimator* getHorizontalRadiusAnimator() const { return mHorizontalRadius.get(); }
    QPointFAnimator* getVerticalRadiusAnimator() const { return mVerticalRadius.get(); }
    AnimatedPoint* getCenterPoint() const { return mCenterPoint.get(); }
    CircleRadiusPoint* getHorizontalRadiusPoint() const { return mHorizontalRadiusPoint.get(); }
    CircleRadiusPoint* getVerticalRadiusPoint() const { return mVerticalRadiusPoint.get(); }

private:
    const QSharedPointer<QPointFAnimator> mCenterAnimator;
    const QSharedPointer<QPointFAnimator> mHorizontalRadius;
    const QSharedPointer<QPointFAnimator> mVerticalRadius;
    std::shared_ptr<AnimatedPoint> mCenterPoint;
    std::shared_ptr<CircleRadiusPoint> mHorizontalRadiusPoint;
    std::shared_ptr<CircleRadiusPoint> mVerticalRadiusPoint;
};

#endif // CIRCLE_H
