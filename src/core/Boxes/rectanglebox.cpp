/*
 * Supplies the path box with a rectangle shape, built on demand from two animated corners and an
 * animated pair of corner radii. The constructor wires these values up: the corners get draggable
 * points on the canvas, and a change to a corner or the radii marks the shown paths outdated, so
 * the base asks for a new path. Drawing and SVG export both read the animators at a given frame
 * and put the corners in order, so a rectangle dragged inside out gives the same result in both.
 */
#include "rectanglebox.h"

#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "MovablePoints/animatedpoint.h"
#include "MovablePoints/pointshandler.h"
#include "Private/Tasks/domeletask.h"
#include "RasterEffects/rastereffectcollection.h"

RectangleBox::RectangleBox()
    : PathBox(QStringLiteral("RectangleBox"), kBoxType::rectangle),
      mTopLeftAnimator(SelfRef::sCreate<QPointFAnimator>(QStringLiteral("top left"))),
      mBottomRightAnimator(SelfRef::sCreate<QPointFAnimator>(QStringLiteral("bottom right"))),
      mRadiusAnimator(SelfRef::sCreate<QPointFAnimator>(QPointF(0, 0), QPointF(0, 0),
                                                        QPointF(9999, 9999), QPointF(1, 1),
                                                        QStringLiteral("round radius")))
{
    // the file layout keeps the raster effects between the corners and the radius
    const auto rasterEffects = getRasterEffectCollection();
    ca_prependChild(rasterEffects, mTopLeftAnimator);
    ca_prependChild(rasterEffects, mBottomRightAnimator);
    ca_addChild(mRadiusAnimator);

    // The points write into the corner animators, so the animators must exist first, and the
    // points must exist before the two setters below, which go through them.
    const auto handler = StdSelfRef::sCreate<PointsHandler>();
    setPointsHandler(handler);
    const auto transform = getTransformAnimator();
    mTopLeftPoint = StdSelfRef::sCreate<AnimatedPoint>(mTopLeftAnimator.get(), transform,
                                                       MovablePointType::plain);
    handler->appendPt(mTopLeftPoint);
    mBottomRightPoint = StdSelfRef::sCreate<AnimatedPoint>(mBottomRightAnimator.get(), transform,
                                                           MovablePointType::plain);
    handler->appendPt(mBottomRightPoint);
    setTopLeftPos(QPointF(0, 0));
    setBottomRightPos(QPointF(10, 10));

    // These are the values getRelativePath reads; one added there must be connected here too.
    // Connecting after the starting corners are set loses nothing, since a path box begins with
    // its paths marked outdated.
    for (const auto value :
         {mTopLeftAnimator.get(), mBottomRightAnimator.get(), mRadiusAnimator.get()})
        connect(value, &Property::prp_currentFrameChanged, this, &PathBox::setPathsOutdated);
}

kPath RectangleBox::getRelativePath(const qreal relFrame) const
{
    const QPointF tl = mTopLeftAnimator->getEffectiveValue(relFrame);
    const QPointF br = mBottomRightAnimator->getEffectiveValue(relFrame);
    const QPointF radius = mRadiusAnimator->getEffectiveValue(relFrame);
    // corners in any order make the same rectangle
    const QRectF rect = QRectF(tl, br).normalized();
    kPath path;
    path.addRoundRect(
        kRect(float(rect.left()), float(rect.top()), float(rect.right()), float(rect.bottom())),
        float(radius.x()), float(radius.y()));
    return path;
}

// Must cover every value getRelativePath reads, or two frames with different shapes would count as
// equal.
bool RectangleBox::differenceInEditPathBetweenFrames(const int frame1, const int frame2) const
{
    return mTopLeftAnimator->prp_differencesBetweenRelFrames(frame1, frame2) ||
           mBottomRightAnimator->prp_differencesBetweenRelFrames(frame1, frame2) ||
           mRadiusAnimator->prp_differencesBetweenRelFrames(frame1, frame2);
}

void RectangleBox::getMotionBlurProperties(QList<Property*>& list) const
{
    PathBox::getMotionBlurProperties(list);
    list << mTopLeftAnimator.get();
    list << mBottomRightAnimator.get();
    list << mRadiusAnimator.get();
}

void RectangleBox::setTopLeftPos(const QPointF& pos)
{
    mTopLeftPoint->setRelativePos(pos);
}

void RectangleBox::setBottomRightPos(const QPointF& pos)
{
    mBottomRightPoint->setRelativePos(pos);
}

void RectangleBox::setXRadius(const qreal radius)
{
    mRadiusAnimator->getXAnimator()->setCurrentBaseValue(radius);
}

void RectangleBox::setYRadius(const qreal radius)
{
    mRadiusAnimator->getYAnimator()->setCurrentBaseValue(radius);
}

// The top left corner stays put. Moving past it is allowed, because the corners are put in order
// whenever the rectangle is read.
void RectangleBox::moveSizePointByAbs(const QPointF& absBy)
{
    mBottomRightPoint->moveByAbs(absBy);
}

void RectangleBox::saveSVG(SvgExporter& exp, DomEleTask* const task) const
{
    // Written straight from the corners at each frame: no temporary copy enters the
    // scene, so an export leaves the undo history as it was.
    auto& ele = task->initialize("rect");
    const auto& range = task->range();
    const auto tl = mTopLeftAnimator.get();
    const auto br = mBottomRightAnimator.get();
    // The same ordering as in getRelativePath, so the exported geometry follows the drawn one.
    const auto rectAt = [tl, br](const int relFrame) {
        return QRectF(tl->getEffectiveValue(relFrame), br->getEffectiveValue(relFrame))
            .normalized();
    };
    const auto number = [](const qreal value) { return QString::number(value, 'g', 6); };
    // Each attribute depends on both corners, so the second is handed along with the first. With
    // the right corner still at x 10 and the left one moving from 0 to 20, x goes from 0 to 10 and
    // then stays, while the width shrinks from 10 to 0 and grows back to 10.
    const QList<Animator*> corners{br};
    tl->saveSVG(
        exp, ele, range, "x", [&](const int f) { return number(rectAt(f).left()); }, "linear",
        corners);
    tl->saveSVG(
        exp, ele, range, "y", [&](const int f) { return number(rectAt(f).top()); }, "linear",
        corners);
    tl->saveSVG(
        exp, ele, range, "width", [&](const int f) { return number(rectAt(f).width()); }, "linear",
        corners);
    tl->saveSVG(
        exp, ele, range, "height", [&](const int f) { return number(rectAt(f).height()); },
        "linear", corners);
    mRadiusAnimator->getXAnimator()->saveQrealSVG(exp, ele, range, "rx");
    mRadiusAnimator->getYAnimator()->saveQrealSVG(exp, ele, range, "ry");
    savePathBoxSVG(exp, ele, range);
}
