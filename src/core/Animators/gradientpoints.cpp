/*
 * Joins two animated points with the canvas handles that move them. The animators hold the values
 * and are what the getters and applyTransform use, while setPositions goes through the handles.
 * Both handles are given to one points handler, and the line between them is drawn only while the
 * object is enabled.
 */
#include "gradientpoints.h"

#include "Graphics/kcanvas.h"
#include "MovablePoints/gradientpoint.h"
#include "MovablePoints/pointshandler.h"
#include "qpointfanimator.h"

GradientPoints::GradientPoints(BoundingBox* parent)
    : StaticComplexAnimator(QStringLiteral("gradient points"))
{
    // Each animator is made before its handle, which is built on a pointer to it.
    mStartAnimator = SelfRef::sCreate<QPointFAnimator>(QStringLiteral("point1"));
    mStartPoint = StdSelfRef::sCreate<GradientPoint>(mStartAnimator.get(), parent);
    mEndAnimator = SelfRef::sCreate<QPointFAnimator>(QStringLiteral("point2"));
    mEndPoint = StdSelfRef::sCreate<GradientPoint>(mEndAnimator.get(), parent);
    ca_addChild(mStartAnimator);
    ca_addChild(mEndAnimator);

    const auto handler = StdSelfRef::sCreate<PointsHandler>();
    handler->appendPt(mStartPoint);
    handler->appendPt(mEndPoint);
    setPointsHandler(handler);
}

void GradientPoints::prp_drawCanvasControls(kCanvas* canvas, const CanvasMode mode,
                                            const float invScale, const bool ctrlPressed)
{
    // Returning here skips the base class call too, so a disabled gradient draws nothing through
    // this method.
    if (mode != CanvasMode::pointTransform || !mEnabled)
        return;
    // Drawing uses absolute positions, unlike the getters below, which return values in the box's
    // coordinates.
    const QPointF start = mStartPoint->getAbsolutePos();
    const QPointF end = mEndPoint->getAbsolutePos();
    const float x0 = static_cast<float>(start.x());
    const float y0 = static_cast<float>(start.y());
    const float x1 = static_cast<float>(end.x());
    const float y1 = static_cast<float>(end.y());
    // a white line with a black border
    kPaint paint;
    paint.setAntiAlias(true);
    paint.setStyle(kPaint::Style::stroke);
    paint.setColor(Qt::black);
    // Scaled so the width on screen does not follow the zoom. With invScale 0.5 the black line is
    // 0.75 wide and the white one 0.375, leaving 0.1875 of black on either side.
    paint.setStrokeWidth(1.5f * invScale);
    canvas->drawLine(x0, y0, x1, y1, paint);
    paint.setColor(Qt::white);
    paint.setStrokeWidth(0.75f * invScale);
    canvas->drawLine(x0, y0, x1, y1, paint);
    // Called last, so what the base class draws lies over the line.
    StaticComplexAnimator::prp_drawCanvasControls(canvas, CanvasMode::pointTransform, invScale,
                                                  ctrlPressed);
}

void GradientPoints::setPositions(const QPointF& start, const QPointF& end)
{
    mStartPoint->setRelativePos(start);
    mEndPoint->setRelativePos(end);
}

void GradientPoints::applyTransform(const QMatrix& transform)
{
    mStartAnimator->applyTransform(transform);
    mEndAnimator->applyTransform(transform);
}

QPointF GradientPoints::getStartPoint(const qreal relFrame) const
{
    return mStartAnimator->getEffectiveValue(relFrame);
}

QPointF GradientPoints::getEndPoint(const qreal relFrame) const
{
    return mEndAnimator->getEffectiveValue(relFrame);
}

void GradientPoints::setColors(const QColor& start, const QColor& end)
{
    mStartPoint->setColor(start);
    mEndPoint->setColor(end);
}
