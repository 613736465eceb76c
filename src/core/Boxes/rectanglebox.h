/*
 * A path box whose shape comes from three animators, two for opposite corners and one for the
 * corner radii, with a point object for each corner. Outside code changes the shape through the
 * setters or reaches the animators and points through the getters.
 */
#ifndef RECTANGLEBOX_H
#define RECTANGLEBOX_H

#include "pathbox.h"

class AnimatedPoint;
class QPointFAnimator;

// The rounded rectangle between two animated corners, with animated corner radii.
class RectangleBox : public PathBox
{
    Q_OBJECT
public:
    RectangleBox();

    using PathBox::getRelativePath;
    kPath getRelativePath(qreal relFrame) const override;
    bool differenceInEditPathBetweenFrames(int frame1, int frame2) const override;
    void getMotionBlurProperties(QList<Property*>& list) const override;
    // a "rect" of the smaller corner and positive sides, with the radii
    void saveSVG(SvgExporter& exp, DomEleTask* task) const override;

    void setTopLeftPos(const QPointF& pos);
    void setBottomRightPos(const QPointF& pos);
    void setXRadius(qreal radius);
    void setYRadius(qreal radius);
    // the rectangle tool's drag
    void moveSizePointByAbs(const QPointF& absBy);

    // The getters lend plain pointers to objects the box holds, so a caller must not delete them.
    AnimatedPoint* getBottomRightPoint() const { return mBottomRightPoint.get(); }
    AnimatedPoint* getTopLeftPoint() const { return mTopLeftPoint.get(); }
    QPointFAnimator* getTopLeftAnimator() const { return mTopLeftAnimator.get(); }
    QPointFAnimator* getBottomRightAnimator() const { return mBottomRightAnimator.get(); }
    QPointFAnimator* getRadiusAnimator() const { return mRadiusAnimator.get(); }

private:
    // The pointers are const: each animator is set at construction and stays the same object for
    // the box's life, while its values change.
    const qsptr<QPointFAnimator> mTopLeftAnimator;
    const qsptr<QPointFAnimator> mBottomRightAnimator;
    const qsptr<QPointFAnimator> mRadiusAnimator;
    std::shared_ptr<AnimatedPoint> mTopLeftPoint;
    std::shared_ptr<AnimatedPoint> mBottomRightPoint;
};

#endif // RECTANGLEBOX_H
