#ifndef GRADIENTPOINTS_H
#define GRADIENTPOINTS_H

#include "staticcomplexanimator.h"

class BoundingBox;
class GradientPoint;
class QPointFAnimator;

// The two animated end points of a fill's or stroke's gradient, in the box's
// coordinates, with their canvas handles. Linear gradients run from start to
// end; radial ones are centred on the start with the distance as radius.
class GradientPoints : public StaticComplexAnimator
{
    Q_OBJECT
public:
    explicit GradientPoints(BoundingBox* parent);

    void prp_drawCanvasControls(kCanvas* canvas, CanvasMode mode, float invScale,
                                bool ctrlPressed) override;

    void enable() { mEnabled = true; }
    void disable() { mEnabled = false; }
    bool enabled() const { return mEnabled; }

    void setPositions(const QPointF& start, const QPointF& end);
    void applyTransform(const QMatrix& transform);

    QPointF getStartPoint(qreal relFrame) const;
    QPointF getEndPoint(qreal relFrame) const;
    QPointF getStartPointAtRelFrame(int relFrame) const { return getStartPoint(relFrame); }
    QPointF getEndPointAtRelFrame(int relFrame) const { return getEndPoint(relFrame); }

    void setColors(const QColor& start, const QColor& end);

    QPointFAnimator* startAnimator() const { return mStartAnimator.get(); }
    QPointFAnimator* endAnimator() const { return mEndAnimator.get(); }
    GradientPoint* startPoint() const { return mStartPoint.get(); }
    GradientPoint* endPoint() const { return mEndPoint.get(); }

private:
    bool mEnabled = false;
    qsptr<QPointFAnimator> mStartAnimator;
    qsptr<QPointFAnimator> mEndAnimator;
    stdsptr<GradientPoint> mStartPoint;
    stdsptr<GradientPoint> mEndPoint;
};

#endif // GRADIENTPOINTS_H
