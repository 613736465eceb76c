/*
 * Shared behaviour of canvas handles: moving, picking, selecting and drawing. Moves start from the
 * position and pivot saved at the beginning of a drag and end in the virtual setRelativePos, so
 * subclasses decide where the value is stored. Picking and drawing go the other way, mapping the
 * relative position to the scene through the transform. Selection is kept by an owner outside,
 * which leaves a function here for the point to take itself out.
 */
#include "movablepoint.h"

#include "Animators/basictransformanimator.h"
#include "Graphics/kcanvas.h"
#include "simplemath.h"

#include <QMatrix>

MovablePoint::MovablePoint(const MovablePointType type) : mType(type) {}

MovablePoint::MovablePoint(BasicTransformAnimator* transform, const MovablePointType type)
    : mType(type), mTransform(transform)
{
}

MovablePoint::~MovablePoint()
{
    // a destroyed point never stays in a selection
    deselect();
}

void MovablePoint::setTransform(BasicTransformAnimator* transform)
{
    mTransform = transform;
}

BasicTransformAnimator* MovablePoint::getTransform() const
{
    return mTransform;
}

void MovablePoint::scale(const qreal sx, const qreal sy)
{
    scaleRelativeToSavedPivot(sx, sy);
}

void MovablePoint::scaleRelativeToSavedPivot(const qreal sx, const qreal sy)
{
    // Starts from the saved position, not the current one, so repeated calls in a drag do not add
    // up: saved (4, 2) about pivot (2, 2) with sx 3 and sy 1 gives (8, 2) each time.
    // startTransform and saveTransformPivotAbsPos must come first.
    const QPointF d = mSavedRelPos - mSavedPivot;
    moveToRel(mSavedPivot + QPointF(sx * d.x(), sy * d.y()));
}

void MovablePoint::rotateRelativeToSavedPivot(const qreal degrees)
{
    QMatrix rotation;
    // With y pointing down, positive angles turn clockwise: saved (3, 2) about pivot (2, 2) by 90
    // degrees goes to (2, 3).
    rotation.rotate(degrees);
    moveToRel(mSavedPivot + rotation.map(mSavedRelPos - mSavedPivot));
}

void MovablePoint::rotateBy(const qreal degrees)
{
    rotateRelativeToSavedPivot(degrees);
}

void MovablePoint::saveTransformPivotAbsPos(const QPointF& absPivot)
{
    // Stored in relative coordinates to match mSavedRelPos; a transform that changes afterwards
    // does not update it.
    mSavedPivot = mapAbsoluteToRelative(absPivot);
}

void MovablePoint::startTransform()
{
    saveRelPos();
}

void MovablePoint::drawSk(kCanvas* canvas, CanvasMode, const float invScale, bool, bool)
{
    const unsigned int color = mSelected ? 0xFFFF0000 : 0xFFFFAFAF;
    // The closing false leaves out the key dot, whatever the caller passed for the current frame.
    drawOnAbsPosSk(canvas, getAbsolutePos(), invScale, color, false);
}

bool MovablePoint::isVisible(const CanvasMode mode) const
{
    return mode == CanvasMode::pointTransform;
}

MovablePoint* MovablePoint::getPointAtAbsPos(const QPointF& absPos, const CanvasMode mode,
                                             const qreal invScale)
{
    return isPointAtAbsPos(absPos, mode, invScale) ? this : nullptr;
}

void MovablePoint::rectPointsSelection(const QRectF& absRect, const CanvasMode mode,
                                       const std::function<void(MovablePoint*)>& select)
{
    // The selection switch is checked here and not in getPointAtAbsPos, so a point with it off can
    // still be picked singly.
    if (!mSelectionEnabled || !isVisible(mode) || !isContainedInRect(absRect))
        return;
    select(this);
}

QPointF MovablePoint::getAbsolutePos() const
{
    return mapRelativeToAbsolute(getRelativePos());
}

QPointF MovablePoint::mapRelativeToAbsolute(const QPointF& relPos) const
{
    // Without a transform, relative and scene coordinates are the same.
    return mTransform ? mTransform->mapRelPosToAbs(relPos) : relPos;
}

QPointF MovablePoint::mapAbsoluteToRelative(const QPointF& absPos) const
{
    return mTransform ? mTransform->mapAbsPosToRel(absPos) : absPos;
}

void MovablePoint::setAbsolutePos(const QPointF& absPos)
{
    setRelativePos(mapAbsoluteToRelative(absPos));
}

void MovablePoint::moveByAbs(const QPointF& d)
{
    // The offset is added in scene units and the sum mapped back. Under a transform that doubles,
    // saved (3, 0) moved by (4, 0) goes 6 + 4 = 10 and is stored as (5, 0).
    moveToAbs(mapRelativeToAbsolute(mSavedRelPos) + d);
}

void MovablePoint::moveByRel(const QPointF& d)
{
    setRelativePos(mSavedRelPos + d);
}

void MovablePoint::moveToRel(const QPointF& relPos)
{
    // The saved position cancels out in moveByRel, so the result is relPos up to rounding,
    // whatever was saved.
    moveByRel(relPos - mSavedRelPos);
}

bool MovablePoint::isPointAtAbsPos(const QPointF& absPos, const CanvasMode mode,
                                   const qreal invScale)
{
    if (!isVisible(mode))
        return false;
    // Strictly less, so a hit exactly on the rim misses. Radius 5 at invScale 0.5 reaches 2.5
    // scene units.
    return pointToLen(getAbsolutePos() - absPos) < mRadius * invScale;
}

bool MovablePoint::isContainedInRect(const QRectF& absRect) const
{
    // Tests the centre only; a handle whose disc merely overlaps the rectangle is not contained.
    return absRect.contains(getAbsolutePos());
}

void MovablePoint::setSelected(const bool selected,
                               const std::function<void()>& removeFromSelection)
{
    // Only records the state. Passing an empty function along with false is what makes a later
    // deselect() do nothing.
    mSelected = selected;
    mRemoveFromSelection = removeFromSelection;
}

void MovablePoint::deselect()
{
    // the selection clears the stored function while it runs, so run a copy
    const auto removeFromSelection = mRemoveFromSelection;
    // Calling an empty std::function throws, and this also runs from the destructor of points that
    // were never selected.
    if (removeFromSelection)
        removeFromSelection();
}

void MovablePoint::drawOnAbsPosSk(kCanvas* canvas, const QPointF& absPos, const float invScale,
                                  const unsigned int argbColor, const bool keyOnCurrentFrame) const
{
    const float r = static_cast<float>(mRadius) * invScale;
    const float x = static_cast<float>(absPos.x());
    const float y = static_cast<float>(absPos.y());
    kPaint paint;
    paint.setAntiAlias(true);
    paint.setStyle(kPaint::Style::fill);
    paint.setColor(QColor::fromRgba(argbColor));
    canvas->drawCircle(x, y, r, paint);
    paint.setStyle(kPaint::Style::stroke);
    paint.setStrokeWidth(invScale);
    paint.setColor(Qt::black);
    canvas->drawCircle(x, y, r, paint);
    // Comes last so that the dot lies over the fill.
    if (keyOnCurrentFrame)
        drawKeyDot(canvas, absPos, invScale, invScale / 2);
}

void MovablePoint::drawKeyDot(kCanvas* canvas, const QPointF& absPos, const float invScale,
                              const float outlineWidth) const
{
    // Half the handle's radius, so the handle's own colour stays visible around the dot.
    const float r = static_cast<float>(mRadius) * invScale / 2;
    const float x = static_cast<float>(absPos.x());
    const float y = static_cast<float>(absPos.y());
    kPaint paint;
    paint.setAntiAlias(true);
    paint.setStyle(kPaint::Style::fill);
    paint.setColor(Qt::red);
    canvas->drawCircle(x, y, r, paint);
    paint.setStyle(kPaint::Style::stroke);
    paint.setStrokeWidth(outlineWidth);
    paint.setColor(Qt::black);
    canvas->drawCircle(x, y, r, paint);
}

void MovablePoint::drawHovered(kCanvas* canvas, const float invScale) const
{
    kPaint paint;
    paint.setAntiAlias(true);
    paint.setStyle(kPaint::Style::stroke);
    paint.setStrokeWidth(1.5f * invScale);
    paint.setColor(Qt::red);
    const QPointF pos = getAbsolutePos();
    canvas->drawCircle(static_cast<float>(pos.x()), static_cast<float>(pos.y()),
                       static_cast<float>(mRadius) * invScale, paint);
}

void MovablePoint::drawCross(kCanvas* canvas, const QPointF& absPos, const float invScale) const
{
    canvas->save();
    // Moves the origin to the point so the arms can be drawn around zero; save and restore keep
    // the shift from later drawing.
    canvas->translate(static_cast<float>(absPos.x()), static_cast<float>(absPos.y()));
    kPaint paint;
    paint.setAntiAlias(false);
    paint.setStyle(kPaint::Style::stroke);
    paint.setStrokeWidth(0);
    paint.setColor(Qt::black);
    // Each arm is half the radius: 3.5 for radius 7 at invScale 1.
    const float h = static_cast<float>(mRadius) * 0.5f * invScale;
    canvas->drawLine(-h, 0, h, 0, paint);
    canvas->drawLine(0, -h, 0, h, paint);
    canvas->restore();
}
