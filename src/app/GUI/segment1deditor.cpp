/*
 * Draws a cubic segment with four draggable values at fixed x positions 0, 1/3, 2/3 and 1. Two
 * inverse mappings convert between curve coordinates and pixels; margins, zoom and shift enter
 * through them, so mPath must be rebuilt whenever one of these changes. A press records the point
 * and its start value, moves derive the new value from that record, and the result goes to the
 * target and out as signals. A mPressedPoint of 4 means that no point is held.
 */
#include "segment1deditor.h"

#include "Animators/qcubicsegment1danimator.h"
#include "GUI/reported.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QtMath>

// The initial values are evenly spaced, which gives a straight line: a range of 0 to 9 starts as
// 0, 3, 6, 9.
Segment1DEditor::Segment1DEditor(const qreal minValue, const qreal maxValue, QWidget* const parent)
    : QWidget(parent), mCurrentSegment(minValue, minValue + (maxValue - minValue) / 3,
                                       minValue + (maxValue - minValue) * 2 / 3, maxValue),
      mMinValue(minValue), mMaxValue(maxValue)
{
    setMinimumHeight(100);
    updatePath();
}

void Segment1DEditor::setTarget(qCubicSegment1DAnimator* const target)
{
    mTarget = target;
    mTargetConn.clear();
    if (target) {
        mTargetConn << connect(target, &qCubicSegment1DAnimator::currentValueChanged, this,
                               &Segment1DEditor::updateFromTarget);
    }
    updateFromTarget();
}

// Without a target the last curve stays; the repaint is still needed because the points may have
// to turn from red to black.
void Segment1DEditor::updateFromTarget()
{
    if (mTarget)
        setCurrentSegment(mTarget->getCurrentValue());
    else
        update();
}

void Segment1DEditor::setCurrentSegment(const qCubicSegment1D& segment)
{
    mCurrentSegment = segment;
    updatePath();
    // segmentChanged tells of any new curve; segmentEdited comes only from a drag.
    emit segmentChanged(segment);
}

// The curve's values are neither rescaled nor clamped to the new range; only a drag clamps the
// value it sets.
void Segment1DEditor::setMinMax(const qreal min, const qreal max)
{
    mMinValue = min;
    mMaxValue = max;
    // the path is drawn in pixels of the old range otherwise
    updatePath();
}

void Segment1DEditor::setMargin(const qreal margin)
{
    mMargin = margin;
    // The margin and the radius set the limits for zoom and shift, so these are clamped again
    // along with the path.
    updateDimensions();
}

void Segment1DEditor::setPointRadius(const qreal radius)
{
    mPointRadius = radius;
    updateDimensions();
}

// The pixels between the lowest and the highest value. With height 100, radius 5, margin 5 and a
// vertical margin of 0 it is 80; a vertical margin of -40 makes it 160, taller than the widget,
// which is how zooming in works.
qreal Segment1DEditor::valueSpan() const
{
    return height() - 2 * mPointRadius - 2 * mMargin - 2 * mVerticalMargin;
}

// Widget y grows downwards, hence the subtraction from the height. With a span of 80, edges of 10,
// no shift and a range of 0 to 1, the value 0 lies at y 90, 0.5 at 50 and 1 at 10. The range must
// not be empty.
QPointF Segment1DEditor::relPosToGlobal(const QPointF& relPos) const
{
    const qreal r = mPointRadius;
    const qreal m = mMargin;
    const qreal x = r + m + relPos.x() * (width() - 2 * r - 2 * m);
    const qreal y = height() - ((relPos.y() - mMinValue) * valueSpan() / (mMaxValue - mMinValue) +
                                r + m + mVerticalMargin + mVerticalShift);
    return {x, y};
}

// The exact inverse of relPosToGlobal(); a change to one formula has to be made in the other. In
// the example there, y 50 gives (100 - 50 - 10) / 80 = 0.5.
QPointF Segment1DEditor::globalPosToRelPos(const QPointF& pos) const
{
    const qreal r = mPointRadius;
    const qreal m = mMargin;
    const qreal t = (pos.x() - (r + m)) / (width() - 2 * r - 2 * m);
    const qreal value = (height() - pos.y() - (mVerticalMargin + r + m + mVerticalShift)) *
                            (mMaxValue - mMinValue) / valueSpan() +
                        mMinValue;
    return {t, value};
}

// The index must be 0 to 3, in the order start, first control, second control, end.
QPointF Segment1DEditor::pointRelPos(const int index) const
{
    const qreal values[] = {mCurrentSegment.p0(), mCurrentSegment.c1(), mCurrentSegment.c2(),
                            mCurrentSegment.p1()};
    return {index / 3., values[index]};
}

void Segment1DEditor::setPointValue(const int index, const qreal value)
{
    switch (index) {
    case 0:
        mCurrentSegment.setP0(value);
        break;
    case 1:
        mCurrentSegment.setC1(value);
        break;
    case 2:
        mCurrentSegment.setC2(value);
        break;
    case 3:
        mCurrentSegment.setP1(value);
        break;
    default:
        break;
    }
}

void Segment1DEditor::updatePath()
{
    mPath = QPainterPath();
    mPath.moveTo(relPosToGlobal(pointRelPos(0)));
    mPath.cubicTo(relPosToGlobal(pointRelPos(1)), relPosToGlobal(pointRelPos(2)),
                  relPosToGlobal(pointRelPos(3)));
    update();
}

// Brings zoom and shift back into their limits after a change of size, margin, radius or wheel
// position, then rebuilds the path.
void Segment1DEditor::updateDimensions()
{
    const qreal edge = mMargin + mPointRadius;
    if (mVerticalMargin > edge)
        mVerticalMargin = edge;
    else
        mVerticalMargin = qMax(mVerticalMargin, static_cast<qreal>(-(height() / 2)));
    // The shift may go as far as the zoom pushes the curve out. With an edge of 10 and a vertical
    // margin of -40 it ranges over -50 to 50, enough to bring either end of the range into view;
    // at the largest vertical margin, equal to the edge, it is forced to 0.
    const qreal overflow = qMax(0., edge - mVerticalMargin);
    mVerticalShift = qBound(-overflow, mVerticalShift, overflow);
    updatePath();
}

void Segment1DEditor::resizeEvent(QResizeEvent*)
{
    updateDimensions();
}

void Segment1DEditor::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    p.setBrush(Qt::NoBrush);
    QPen gridPen = p.pen();
    gridPen.setStyle(Qt::DotLine);
    gridPen.setColor(Qt::lightGray);
    p.setPen(gridPen);
    for (int i = 0; i <= 10; i++) {
        // Eleven lines at tenths of the range, so 0 to 50 gets one every 5; they go through the
        // same mapping as the curve and follow zoom and shift.
        const qreal value = mMinValue + (mMaxValue - mMinValue) * i / 10;
        const qreal y = relPosToGlobal({0, value}).y();
        p.drawLine(QPointF(mMargin, y), QPointF(width() - mMargin, y));
    }
    p.setPen(QPen(Qt::black));
    p.drawPath(mPath);
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.drawLine(relPosToGlobal(pointRelPos(0)), relPosToGlobal(pointRelPos(1)));
    p.drawLine(relPosToGlobal(pointRelPos(3)), relPosToGlobal(pointRelPos(2)));
    p.setPen(Qt::NoPen);
    const bool keyed = mTarget && mTarget->anim_getKeyOnCurrentFrame();
    p.setBrush(keyed ? Qt::red : Qt::black);
    for (int i = 0; i < 4; i++)
        p.drawEllipse(relPosToGlobal(pointRelPos(i)), mPointRadius, mPointRadius);
}

void Segment1DEditor::mousePressEvent(QMouseEvent* const e)
{
    if (e->button() == Qt::RightButton) {
        // Letting go of the point makes further moves do nothing until the next left press.
        mPressedPoint = 4;
        gReported([&] { emit editingCanceled(); });
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;
    // Rounded like the y in mouseMoveEvent(), so a mouse that has not moved yields no change.
    mPressPos = QPointF(qRound(e->localPos().x()), qRound(e->localPos().y()));
    mPressRelPos = globalPosToRelPos(mPressPos);
    int nearest = 0;
    qreal nearestDist = -1;
    for (int i = 0; i < 4; i++) {
        const QPointF diff = relPosToGlobal(pointRelPos(i)) - mPressPos;
        const qreal dist = qSqrt(QPointF::dotProduct(diff, diff));
        // the earlier point wins a tie
        if (nearestDist < 0 || dist < nearestDist) {
            nearest = i;
            nearestDist = dist;
        }
    }
    mPressedPointRelPos = pointRelPos(nearest);
    // The point is grabbed only within twice its radius: with a radius of 5, a press 9 pixels away
    // takes it and one 10 away does not. editingStarted is emitted in both cases.
    mPressedPoint = nearestDist < 2 * mPointRadius ? nearest : 4;
    gReported([&] { emit editingStarted(); });
}

void Segment1DEditor::mouseMoveEvent(QMouseEvent* const e)
{
    if (mPressedPoint == 4)
        return;
    const int y = qRound(e->localPos().y());
    // The value is the start value plus the whole way since the press, so rounding does not add up
    // over many moves. With a span of 80 and a range of 0 to 1, dragging from y 50 to 34 adds 16 /
    // 80 = 0.2. The x position is ignored.
    const qreal value =
        (mPressPos.y() - y) * (mMaxValue - mMinValue) / valueSpan() + mPressedPointRelPos.y();
    setPointValue(mPressedPoint, qBound(mMinValue, value, mMaxValue));
    const bool done = gReported([&] {
        // The target gets the whole segment, not just the moved value. If it answers with
        // currentValueChanged, updateFromTarget() takes its value back before the signals below go
        // out.
        if (mTarget)
            mTarget->setCurrentValue(mCurrentSegment);
        updatePath();
        emit segmentEdited(mCurrentSegment);
        emit segmentChanged(mCurrentSegment);
    });
    if (!done) {
        // a failed edit ends the drag as a right click would
        mPressedPoint = 4;
        gReported([&] { emit editingCanceled(); });
    }
}

void Segment1DEditor::mouseReleaseEvent(QMouseEvent* const e)
{
    if (e->button() != Qt::LeftButton)
        return;
    gReported([&] { emit editingFinished(); });
}

void Segment1DEditor::wheelEvent(QWheelEvent* const e)
{
    const int delta = e->angleDelta().y();
    // With Ctrl a step up shrinks the vertical margin by 5 and so zooms in; without it a step up
    // raises the curve by 3 pixels.
    if (e->modifiers() & Qt::ControlModifier)
        mVerticalMargin += delta < 0 ? 5 : -5;
    else
        mVerticalShift += delta > 0 ? 3 : -3;
    updateDimensions();
    // The press is moved to where its curve position now lies, so a drag in progress continues
    // from there without a jump in value.
    mPressPos = relPosToGlobal(mPressRelPos);
}
