/*
 * Builds an ellipse from an animated centre and two radii, and turns their values at a frame into
 * one closed path. The constructor ties each animator to a canvas handle and marks the box's paths
 * outdated when the centre or a radius changes. Each radius lives in a two-component animator of
 * which one component is used: x for the horizontal radius, y for the vertical one. The radius
 * setters work through the handles, placed relative to the centre, while the path reads the
 * animators directly. SVG saving bypasses the path and writes the same values as ellipse
 * attributes.
 */
#include "circle.h"

#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "MovablePoints/circleradiuspoint.h"
#include "MovablePoints/pointshandler.h"
#include "Private/Tasks/domeletask.h"

namespace {

// the handle length of a cubic quarter circle, as a fraction of the radius
constexpr double sQuarterHandle = 0.551915024494;

// The curve arithmetic stays in double and is narrowed to float here, once per coordinate.
kPoint toPoint(const double x, const double y)
{
    return kPoint(static_cast<float>(x), static_cast<float>(y));
}

} // namespace

// The order matters: the handler and the transform come first, and the centre handle must exist
// before the radius handles, which receive a raw pointer to it.
Circle::Circle()
    : PathBox(QStringLiteral("Circle"), kBoxType::circle),
      mCenterAnimator(SelfRef::sCreate<QPointFAnimator>("center")),
      mHorizontalRadius(SelfRef::sCreate<QPointFAnimator>("horizontal radius")),
      mVerticalRadius(SelfRef::sCreate<QPointFAnimator>("vertical radius"))
{
    const auto handler = StdSelfRef::sCreate<PointsHandler>();
    setPointsHandler(handler);
    const auto transform = getTransformAnimator();
    // handles are picked one by one, never by select-all or a rectangle
    const auto addHandle = [&handler](const std::shared_ptr<AnimatedPoint>& point,
                                      const QPointF& pos) {
        handler->appendPt(point);
        point->setSelectionEnabled(false);
        point->setRelativePos(pos);
    };

    mCenterPoint = StdSelfRef::sCreate<AnimatedPoint>(mCenterAnimator.get(), transform,
                                                      MovablePointType::plain);
    addHandle(mCenterPoint, QPointF(0, 0));
    insertShapeChild(mCenterAnimator);

    // each radius shows in the tree as the one component it uses
    const auto addRadius = [&](QPointFAnimator* radius, const bool vertical) {
        const auto point = StdSelfRef::sCreate<CircleRadiusPoint>(
            radius, transform, mCenterPoint.get(), MovablePointType::plain, vertical);
        // The centre still sits at the origin, so these positions are also the starting radii: 10
        // on each axis.
        addHandle(point, vertical ? QPointF(0, 10) : QPointF(10, 0));
        const auto component = vertical ? radius->getYAnimator() : radius->getXAnimator();
        insertShapeChild(component->ref<QrealAnimator>());
        // The two-component animator gets no row of its own, so its name moves to the component
        // that has one.
        component->prp_setName(radius->prp_getName());
        return point;
    };
    mHorizontalRadiusPoint = addRadius(mHorizontalRadius.get(), false);
    mVerticalRadiusPoint = addRadius(mVerticalRadius.get(), true);

    // Of each radius just the component that shapes the path is watched; the centre counts with
    // both.
    for (Property* const value : {static_cast<Property*>(mCenterAnimator.get()),
                                  static_cast<Property*>(mVerticalRadius->getYAnimator()),
                                  static_cast<Property*>(mHorizontalRadius->getXAnimator())})
        connect(value, &Property::prp_currentFrameChanged, this, &PathBox::setPathsOutdated);
}

// Four quarter curves run from the top through right, bottom and left back to the top. With the
// centre at (0, 0) and radii 10 and 20, kx is about 5.52 and ky about 11.04, so the first curve
// leaves (0, -20) with handles (5.52, -20) and (10, -11.04) and ends at (10, 0).
kPath Circle::getRelativePath(const qreal relFrame) const
{
    const QPointF center = mCenterAnimator->getEffectiveValue(relFrame);
    const double cx = center.x();
    const double cy = center.y();
    const double rx = mHorizontalRadius->getEffectiveXValue(relFrame);
    const double ry = mVerticalRadius->getEffectiveYValue(relFrame);
    const double kx = sQuarterHandle * rx;
    const double ky = sQuarterHandle * ry;

    kPath path;
    // One move, four cubics and a close make 6 verbs; the start plus three points per cubic make
    // 13 points.
    path.reserve(6, 13);
    path.moveTo(toPoint(cx, cy - ry));
    path.cubicTo(toPoint(cx + kx, cy - ry), toPoint(cx + rx, cy - ky), toPoint(cx + rx, cy));
    path.cubicTo(toPoint(cx + rx, cy + ky), toPoint(cx + kx, cy + ry), toPoint(cx, cy + ry));
    path.cubicTo(toPoint(cx - kx, cy + ry), toPoint(cx - rx, cy + ky), toPoint(cx - rx, cy));
    path.cubicTo(toPoint(cx - rx, cy - ky), toPoint(cx - kx, cy - ry), toPoint(cx, cy - ry));
    path.close();
    return path;
}

// Compares the animators instead of building two paths; one that differs is enough.
bool Circle::differenceInEditPathBetweenFrames(const int relFrame1, const int relFrame2) const
{
    return mCenterAnimator->prp_differencesBetweenRelFrames(relFrame1, relFrame2) ||
           mHorizontalRadius->prp_differencesBetweenRelFrames(relFrame1, relFrame2) ||
           mVerticalRadius->prp_differencesBetweenRelFrames(relFrame1, relFrame2);
}

void Circle::getMotionBlurProperties(QList<Property*>& list) const
{
    PathBox::getMotionBlurProperties(list);
    list << mHorizontalRadius.get();
    list << mVerticalRadius.get();
}

void Circle::setCenter(const QPointF& center)
{
    mCenterAnimator->setBaseValue(center);
}

// The handle takes a position, not a length, hence the added centre: with the centre at (5, 5), a
// radius of 10 puts it at (15, 5).
void Circle::setHorizontalRadius(const qreal r)
{
    mHorizontalRadiusPoint->setRelativePos(mCenterPoint->getRelativePos() + QPointF(r, 0));
}

void Circle::setVerticalRadius(const qreal r)
{
    mVerticalRadiusPoint->setRelativePos(mCenterPoint->getRelativePos() + QPointF(0, r));
}

void Circle::setRadius(const qreal r)
{
    setHorizontalRadius(r);
    setVerticalRadius(r);
}

qreal Circle::getCurrentXRadius() const
{
    return mHorizontalRadius->getEffectiveXValue();
}

qreal Circle::getCurrentYRadius() const
{
    return mVerticalRadius->getEffectiveYValue();
}

// Both handles get the same movement, and each keeps the part along its own axis.
void Circle::moveRadiusesByAbs(const QPointF& by)
{
    mVerticalRadiusPoint->moveByAbs(by);
    mHorizontalRadiusPoint->moveByAbs(by);
}

void Circle::saveSVG(SvgExporter& exp, DomEleTask* const task) const
{
    auto& ele = task->initialize("ellipse");
    const auto& range = task->range();
    // Each component is saved as an attribute of its own over the task's frame range, since SVG
    // animates cx, cy, rx and ry separately.
    mCenterAnimator->getXAnimator()->saveQrealSVG(exp, ele, range, "cx");
    mCenterAnimator->getYAnimator()->saveQrealSVG(exp, ele, range, "cy");
    mHorizontalRadius->getXAnimator()->saveQrealSVG(exp, ele, range, "rx");
    mVerticalRadius->getYAnimator()->saveQrealSVG(exp, ele, range, "ry");
    savePathBoxSVG(exp, ele, range);
}
