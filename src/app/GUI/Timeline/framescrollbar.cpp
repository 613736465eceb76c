/*
 * Maps the widget's width to frames and moves a handle over them. Positions and painting share one
 * layout: half a widget size of margin on the left, one and a half on the right. The handle
 * changes only through setFirstViewedFrame and setFramesSpan, which apply the limits. Mouse and
 * wheel steps emit triggeredFrameRangeChange, while setViewedFrameRange and setDisplayedFrameRange
 * emit frameRangeChange, so a listener can tell the two apart.
 */
#include "framescrollbar.h"

#include "CacheHandlers/hddcachablecachehandler.h"
#include "canvas.h"
#include "modalhooks.h"
#include "sizesetter.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

FrameScrollBar::FrameScrollBar(const int minSpan, const int maxSpan, const bool range,
                               const bool clamp, QWidget* const parent)
    : QWidget(parent), mClamp(clamp), mRange(range), mMinSpan(minSpan), mMaxSpan(maxSpan)
{
    setFramesSpan(0);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Maximum);
}

int FrameScrollBar::frameCount() const
{
    // For 0 to 200 a span bar counts the 200 steps between its ends; a one-frame bar counts 201
    // cells, as its last frame needs a cell too.
    const int span = mFrameRange.max - mFrameRange.min;
    return mRange ? span : span + 1;
}

qreal FrameScrollBar::pixelsPerFrame() const
{
    const int n = frameCount();
    const int h = kSizesUI::widget.get();
    return n > 0 ? qreal(width() - 2 * h) / n : 0;
}

bool FrameScrollBar::hasFrameGeometry() const
{
    // A widget narrower than its margins gives a negative scale and fails here, before callers
    // divide by it.
    const qreal ppf = pixelsPerFrame();
    return frameCount() >= 1 && std::isfinite(ppf) && ppf >= 0.01;
}

qreal FrameScrollBar::posToFrame(const int x) const
{
    const int h = kSizesUI::widget.get();
    // An x of h / 2 gives the first frame. Nothing is clamped, so a position in the margins gives
    // a frame outside the range.
    return qreal((x - h / 2) * frameCount()) / (width() - 2 * h) + mFrameRange.min;
}

void FrameScrollBar::clampFirst()
{
    if (!mClamp)
        return;
    // The end of a span must stay in the range too: 0 to 200 with a span of 50 lets the first
    // frame reach 150. If the span is longer than the range, the outer qMax puts the handle at the
    // start.
    const int max = mRange ? mFrameRange.max - mViewedFramesSpan : mFrameRange.max;
    mFirstViewedFrame = qMax(mFrameRange.min, qMin(max, mFirstViewedFrame));
}

bool FrameScrollBar::setFirstViewedFrame(const int firstFrame)
{
    mFirstViewedFrame = firstFrame;
    clampFirst();
    return true;
}

void FrameScrollBar::setFramesSpan(const int span)
{
    // The lower limit wins if the two cross. A longer span can push the handle's end out of the
    // range, hence the clamp after it.
    mViewedFramesSpan = qMax(mMinSpan, qMin(mMaxSpan, span));
    clampFirst();
}

void FrameScrollBar::setViewedFrameRange(const FrameRange& range)
{
    setFirstViewedFrame(range.min);
    setFramesSpan(qMax(0, range.max - range.min + 1) - 1);
    update();
    emit frameRangeChange(getViewedRange());
}

static int labelIncrementFor(const int frames)
{
    if (frames >= 15000)
        return 5000;
    // 2000, 1000, 500, 200, 100, 50, 20, 10, 5, 2, 1
    int inc = 5000;
    for (int step = 0; inc > 1; step++) {
        // The factors 4/10, 1/2, 1/2 repeat. The first increment that fits three times wins: 200
        // frames get 50, as 100 fits only twice. The result is never 0, since paintLabels divides
        // by it.
        inc = step % 3 == 0 ? inc * 4 / 10 : inc / 2;
        if (frames / inc >= 3)
            return inc;
    }
    return 1;
}

void FrameScrollBar::setDisplayedFrameRange(const FrameRange& range)
{
    mFrameRange = range;
    // The new upper limit must be set before the viewed range is applied again, because
    // setFramesSpan cuts the span to it.
    mMaxSpan = qMax(0, range.max - range.min + 1) - 1;
    mDrawFrameInc = labelIncrementFor(frameCount());
    setViewedFrameRange(getViewedRange());
}

void FrameScrollBar::setCanvasFrameRange(const FrameRange& range)
{
    mCanvasRange = range;
    update();
}

void FrameScrollBar::setCurrentCanvas(Canvas* const scene)
{
    mCurrentCanvas = scene;
    update();
}

void FrameScrollBar::paintLabels(QPainter& p, const int a, qreal x0, const qreal ppf) const
{
    const int h = kSizesUI::widget.get();
    const int inc = mDrawFrameInc;
    const int start = mFrameRange.min - a;
    // a remainder with the divisor's sign, so that labels stay on multiples of inc
    const int m = ((start % inc) + inc) % inc;
    // With a range from 0, an a of 3 and an inc of 50, start is -3, m is 47 and the first label is
    // -50, left of the visible part.
    int frame = start - m;
    qreal x = mRange ? -m * ppf + x0 : (-m + 0.5) * ppf + x0;
    if (!mRange) {
        // the current frame's number stands left of 70 px
        const int k = int(std::ceil((70 - x) / (inc * ppf)));
        frame += k * inc;
        x += k * inc * ppf;
    }
    p.setPen(Qt::white);
    while (x < width() + h) {
        if (!mRange)
            p.drawLine(QPointF(x, 0.75 * height() + 2), QPointF(x, height()));
        p.drawText(QRectF(x - inc * ppf, 0, 2 * inc * ppf, height()), Qt::AlignCenter,
                   QString::number(frame));
        frame += inc;
        x += inc * ppf;
    }
}

void FrameScrollBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(25, 25, 25));
    // an empty or reversed range has nothing to place
    if (!hasFrameGeometry())
        return;
    const qreal ppf = pixelsPerFrame();
    const int h = kSizesUI::widget.get();
    // Whole frames that cover the left and right margins, rounded up, so that caches and labels
    // run on to the widget's edges.
    const int a = int(std::ceil(h * 0.5 / ppf));
    const qreal x0 = h * 0.5 - a * ppf;
    const int b = int(std::ceil(h * 1.5 / ppf));
    QColor handle = mHandleColor;
    if (mPressed)
        handle.setHsv(handle.hue(), handle.saturation(), qMin(255, handle.value() + 40), 255);
    const int handleX = qRound((mFirstViewedFrame - (mFrameRange.min - a)) * ppf + x0);
    p.fillRect(QRect(QPoint(handleX, 0),
                     QPoint(handleX + qRound(mViewedFramesSpan * ppf) - 1, height() - 1)),
               handle);
    if (mCurrentCanvas) {
        const QRectF cacheRect(x0, 0, (width() - 1.5 * h + b * ppf) - x0, h - h / 3);
        mCurrentCanvas->getSceneFramesHandler().drawCacheOnTimeline(
            &p, cacheRect, mFrameRange.min - a, mFrameRange.max + b, 1.0, 1073741823);
        // the sound is cached by the second, a scene's frame rate in frames each
        const QRectF soundRect(cacheRect.x(), h - h / 3, cacheRect.width(), h / 3);
        mCurrentCanvas->getSoundCacheHandler()->drawCacheOnTimeline(
            &p, soundRect, mFrameRange.min - a, mFrameRange.max + b, mCurrentCanvas->getFps(),
            1073741823);
    }
    paintLabels(p, a, x0, ppf);
    if (!mRange) {
        p.setPen(QPen(Qt::white, 1));
        p.drawText(QRect(h, 0, 5 * h, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::number(mFirstViewedFrame));
    }
}

void FrameScrollBar::openMenu(const QPoint& globalPos)
{
    QMenu menu(this);
    QAction* const clamp = menu.addAction("Clamp");
    clamp->setCheckable(true);
    clamp->setChecked(mClamp);
    menu.addSeparator();
    QAction* const time = menu.addAction("Display Time");
    time->setCheckable(true);
    time->setChecked(mDisplayTime);
    QAction* const frames = menu.addAction("Display Frames");
    frames->setCheckable(true);
    frames->setChecked(!mDisplayTime);
    QAction* const chosen = ModalHooks::sExecMenu(&menu, globalPos);
    // The choice only sets a flag: a clamp just switched on moves the handle at the next change of
    // frame or span.
    if (chosen == clamp)
        mClamp = !mClamp;
    else if (chosen == time)
        mDisplayTime = true;
    else if (chosen == frames)
        mDisplayTime = false;
}

void FrameScrollBar::mousePressEvent(QMouseEvent* const event)
{
    if (event->button() == Qt::RightButton)
        return openMenu(event->globalPos());
    // without room for the range a press would pick a nonsense frame
    if (!hasFrameGeometry())
        return;
    mPressed = true;
    mPressFrame = posToFrame(qRound(event->localPos().x()));
    // A press on the handle leaves it in place; one outside centres it there. Frame 120 with a
    // span of 50 gives a first frame of 95, before clamping.
    if (mPressFrame < mFirstViewedFrame || mPressFrame > getLastViewedFrame()) {
        setFirstViewedFrame(qRound(mPressFrame - mViewedFramesSpan * 0.5));
        emit triggeredFrameRangeChange(getViewedRange());
    }
    // Saved after the jump, so that a drag goes on from the handle's new place.
    mSavedFirstFrame = mFirstViewedFrame;
    update();
}

void FrameScrollBar::mouseMoveEvent(QMouseEvent* const event)
{
    if (!mPressed || !hasFrameGeometry())
        return;
    // The offset is the whole way from the press, so rounding does not add up over many moves.
    const int d = qRound(posToFrame(qRound(event->localPos().x())) - mPressFrame);
    setFirstViewedFrame(mSavedFirstFrame + d);
    emit triggeredFrameRangeChange(getViewedRange());
    update();
}

void FrameScrollBar::mouseReleaseEvent(QMouseEvent*)
{
    mPressed = false;
    update();
}

void FrameScrollBar::wheelEvent(QWheelEvent* const event)
{
    const int delta = event->angleDelta().y();
    // a sideways or touchpad-only step moves nothing
    if (delta == 0 || !hasFrameGeometry())
        return;
    const bool down = delta < 1;
    if (!mRange) {
        setFirstViewedFrame(mFirstViewedFrame + (down ? 1 : -1));
    } else if (!(event->modifiers() & Qt::ControlModifier)) {
        // Zooming keeps the first frame unless the clamp moves it: a span of 50 becomes 57 or 42.
        setFramesSpan(int(mViewedFramesSpan * (down ? 1.15 : 0.85)));
    } else {
        const int step = mViewedFramesSpan / 20;
        setFirstViewedFrame(mFirstViewedFrame + (down ? step : -step));
    }
    emit triggeredFrameRangeChange(getViewedRange());
    update();
}
