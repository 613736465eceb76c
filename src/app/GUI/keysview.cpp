/*
 * Lays the keys and ranges of a tree list's rows over a frame axis, finds what lies under the
 * mouse, tracks hover and key selection, and paints the result. The range and the widget's width
 * feed updatePixelsPerFrame, and its scale drives the hit tests and the painting, so it must be
 * refreshed whenever either changes. Mouse positions lose half a row height in viewPos, matching
 * the shift that paintEvent gives its painter. In graph mode the same axis stays in use, but
 * graphPaint draws curves in place of the rows.
 */
#include "keysview.h"

#include "Animators/animator.h"
#include "Animators/key.h"
#include "GUI/boxscrollwidget.h"
#include "GUI/boxsinglewidget.h"
#include "GUI/reported.h"
#include "GUI/timelinehighlightwidget.h"
#include "ReadWrite/kwritestream.h"
#include "Timeline/durationrectangle.h"
#include "Timeline/timelinemovable.h"
#include "actions.h"
#include "canvas.h"
#include "dialogsinterface.h"
#include "document.h"
#include "exceptions.h"
#include "keysclipboard.h"
#include "modalhooks.h"
#include "sizesetter.h"
#include "swt_abstraction.h"

#include <QBuffer>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>

#include <cmath>

KeysView::KeysView(BoxScrollWidget* const rows, QWidget* const parent)
    : QWidget(parent), mBoxesListWidget(rows)
{
    rows->setKeysView(this);
    setMouseTracking(true);
    setAcceptDrops(true);
    // Members are destroyed before the QWidget base, so the timer has left the child list by the
    // time the base deletes its children.
    mScrollTimer.setParent(this);
    mValueInput.oneDimensional = true;
    // The side margins are derived from this size, so the frame scale must follow when it changes.
    kSizesUI::widget.add(this, [this](int) {
        updatePixelsPerFrame();
        update();
    });
}

// The hovered mark on a curve point and the selected marks on keys are held by those objects,
// which the view does not own, so they are taken back here.
KeysView::~KeysView()
{
    graphSetHoveredPoint(nullptr);
    clearKeySelection();
}

void KeysView::guarded(const std::function<void()>& fn)
{
    // True means fn ran through, and the pressed and moving state is then left as fn set it.
    if (gReported(fn))
        return;
    // no grab or half-done action outlives the failure
    ungrab();
    mPressed = false;
    mMovingKeys = mScalingKeys = mMovingRect = mSelecting = false;
    mGPressedPoint.reset();
    finishAction();
}

void KeysView::finishAction()
{
    if (Document::sInstance)
        Document::sInstance->actionFinished();
}

// A view narrower than its margins gives a negative scale: width 30 with a row height of 20 leaves
// -10 pixels. Hit tests check this before they divide by the scale.
bool KeysView::hasFrameGeometry() const
{
    return std::isfinite(mPixelsPerFrame) && mPixelsPerFrame > 0;
}

// Two row heights of the width are kept as margins. With a row height of 20, a width of 1060 and
// frames 0 to 50, that is 1020 / 51 = 20 pixels per frame.
void KeysView::updatePixelsPerFrame()
{
    const int h = kSizesUI::widget.get();
    const int frames = mMaxViewedFrame - mMinViewedFrame + 1;
    // an empty or reversed range has no geometry: the view then ignores input
    mPixelsPerFrame = frames > 0 ? qreal(width() - 2 * h) / frames : 0;
}

// The half frame puts the result in the middle of the frame's cell: at 20 pixels per frame and a
// range from 0, frame 0 gives 10.
qreal KeysView::frameToX(const qreal frame) const
{
    return (frame - mMinViewedFrame) * mPixelsPerFrame + mPixelsPerFrame / 2;
}

// Not the exact inverse of frameToX: the centre of frame 0 comes back as 0.5, so a whole frame
// number needs rounding down. The scale must not be zero.
qreal KeysView::xToFrame(const qreal x) const
{
    return x / mPixelsPerFrame + mMinViewedFrame;
}

Canvas* KeysView::currentScene() const
{
    return mCurrentScene;
}

void KeysView::setCurrentScene(Canvas* const scene)
{
    // The old scene must stop refreshing this view before the new one is stored. On the first call
    // the connections are still empty, and Qt ignores those.
    disconnect(mSceneSelectionConnection);
    disconnect(mSceneDestroyedConnection);
    // This is a QPointer, already null when the scene emits destroyed, so the refresh made then
    // just empties the curves.
    mCurrentScene = scene;
    if (scene) {
        // a scene going away takes its graph selection along
        mSceneDestroyedConnection =
            connect(scene, &QObject::destroyed, this, [this]() { graphUpdateVisible(); });
        // When only selected boxes are shown, the box selection decides which curves appear.
        mSceneSelectionConnection = connect(scene, &Canvas::objectSelectionChanged, this, [this]() {
            guarded([this]() { graphUpdateVisible(); });
        });
    }
    graphUpdateVisible();
}

void KeysView::setFramesRange(const FrameRange& range)
{
    mMinViewedFrame = range.min;
    mMaxViewedFrame = range.max;
    updatePixelsPerFrame();
    if (mGraphViewed)
        graphUpdateDimensions();
    update();
}

void KeysView::setViewedVerticalRange(const int top, int)
{
    // The rubber band is kept in scrolled list coordinates, and paintKeys subtracts this top to
    // draw it.
    mViewedTop = top;
    update();
}

void KeysView::resizeEvent(QResizeEvent* const event)
{
    updatePixelsPerFrame();
    if (mHighlighter)
        mHighlighter->resize(size());
    // A usable value scale is kept rather than fitted again, so the user's zoom survives a resize.
    if (mGraphViewed) {
        // a fit made before the view had a height has no scale yet
        if (graphHasValueGeometry())
            graphUpdateDimensions();
        else
            graphResetValueScaleAndMinShown();
    }
    QWidget::resizeEvent(event);
}

TimelineHighlightWidget* KeysView::requestHighlighter()
{
    if (!mHighlighter) {
        mHighlighter = new TimelineHighlightWidget(true, this);
        mHighlighter->resize(size());
        mHighlighter->setVisible(!mGraphViewed);
    }
    return mHighlighter;
}

// Both edges count as inside, so a shared edge goes to the row listed first: with rows at 0 and
// 20, each 20 high, y 20 finds the row at 0.
BoxSingleWidget* KeysView::rowAt(const int y) const
{
    for (QWidget* const widget : mBoxesListWidget->rowWidgets()) {
        if (y >= widget->y() && y <= widget->y() + widget->height())
            return static_cast<BoxSingleWidget*>(widget);
    }
    return nullptr;
}

QPoint KeysView::viewPos(const QPointF& pos) const
{
    return QPoint(qRound(pos.x()) - kSizesUI::widget.get() / 2, qRound(pos.y()));
}

// Accepts only a band of KEY_RECT_SIZE around the row's middle, taking rows to start at multiples
// of h. If h were 20 and the key size 10, offsets 5 to 15 would pass. The check on h also keeps
// the remainder from dividing by zero.
Key* KeysView::getKeyAtPos(const int x, const int y) const
{
    const int h = kSizesUI::widget.get();
    if (h <= 0 || !hasFrameGeometry())
        return nullptr;
    const int inRow = y % h;
    if (inRow < (h - KEY_RECT_SIZE) / 2 || inRow > (h + KEY_RECT_SIZE) / 2)
        return nullptr;
    BoxSingleWidget* const row = rowAt(y);
    return row ? row->getKeyAtPos(x, mPixelsPerFrame, mMinViewedFrame) : nullptr;
}

TimelineMovable* KeysView::getMovableAtPos(const int x, const int y) const
{
    if (!hasFrameGeometry())
        return nullptr;
    BoxSingleWidget* const row = rowAt(y);
    return row ? row->getTimelineMovable(x, mPixelsPerFrame, mMinViewedFrame) : nullptr;
}

// The weak reference must have come from a Key for the cast to hold. The result owns nothing and
// is null once the key is gone.
static Key* lockedKey(const std::weak_ptr<StdSelfRef>& weak)
{
    const auto key = weak.lock();
    return key ? static_cast<Key*>(key.get()) : nullptr;
}

Key* KeysView::lastPressedKey() const
{
    return lockedKey(mLastPressedKey);
}

Key* KeysView::hoveredKey() const
{
    return lockedKey(mHoveredKey);
}

void KeysView::setHoveredKey(Key* const key)
{
    // The old key is unmarked first, so that passing the same key again leaves it marked.
    if (Key* const old = hoveredKey())
        old->setHovered(false);
    mHoveredKey = key ? key->weakSelf() : std::weak_ptr<StdSelfRef>();
    if (key)
        key->setHovered(true);
}

void KeysView::clearHovered()
{
    setHoveredKey(nullptr);
    if (mHoveredMovable)
        mHoveredMovable->setHovered(false);
    mHoveredMovable = nullptr;
    setCursor(Qt::ArrowCursor);
}

void KeysView::updateHovered(const QPoint& pos)
{
    // A key wins over a range lying beneath it.
    if (Key* const key = getKeyAtPos(pos.x(), pos.y())) {
        setHoveredKey(key);
        if (mHoveredMovable)
            mHoveredMovable->setHovered(false);
        mHoveredMovable = nullptr;
        setCursor(Qt::ArrowCursor);
        return;
    }
    setHoveredKey(nullptr);
    TimelineMovable* const movable = getMovableAtPos(pos.x(), pos.y());
    // The same range as before, or none both times, needs no change of mark.
    if (movable == mHoveredMovable)
        return;
    if (mHoveredMovable)
        mHoveredMovable->setHovered(false);
    mHoveredMovable = movable;
    if (movable) {
        movable->setHovered(true);
        setCursor(movable->getHoverCursorShape());
    } else {
        setCursor(Qt::ArrowCursor);
    }
}

void KeysView::leaveEvent(QEvent*)
{
    clearHovered();
    graphSetHoveredPoint(nullptr);
    update();
}

void KeysView::addKeyToSelection(Key* const key)
{
    QList<Animator*> added;
    key->addToSelection(added);
    for (Animator* const animator : added) {
        // The list holds plain pointers, so a dying animator must leave it. The handler only
        // compares the address, because the Animator part is already destroyed by then.
        connect(animator, &QObject::destroyed, this,
                [this, animator]() { mSelectedKeysAnimators.removeAll(animator); });
        mSelectedKeysAnimators << animator;
    }
}

void KeysView::removeKeyFromSelection(Key* const key)
{
    QList<Animator*> removed;
    key->removeFromSelection(removed);
    for (Animator* const animator : removed) {
        disconnect(animator, &QObject::destroyed, this, nullptr);
        mSelectedKeysAnimators.removeOne(animator);
    }
}

void KeysView::clearKeySelection()
{
    // The list is emptied before the animators deselect, so the loop walks a copy that nothing
    // done meanwhile can alter.
    const auto animators = mSelectedKeysAnimators;
    clearKeySelectionList();
    for (Animator* const animator : animators)
        animator->anim_deselectAllKeys();
}

void KeysView::clearKeySelectionList()
{
    for (Animator* const animator : mSelectedKeysAnimators)
        disconnect(animator, &QObject::destroyed, this, nullptr);
    mSelectedKeysAnimators.clear();
}

void KeysView::getKeysInRect(QRectF frameRect, const qreal pixelsPerFrame, QList<Key*>& keys) const
{
    SWT_Abstraction* const main = mBoxesListWidget->getMainAbstraction();
    if (!main)
        return;
    const int h = kSizesUI::widget.get();
    frameRect.translate(0.5, 0);
    // rows whose middle lies within the band
    const int minY = qRound(frameRect.top() - h / 2);
    // With h 20, a band from 15 to 55 gives 5 and 45; rows starting at 20 and 40 fit, with their
    // middles at 30 and 50.
    const int maxY = qRound(frameRect.bottom() - h / 2);
    int y = 0;
    const auto collect = [&](SWT_Abstraction* const abstraction, int) {
        if (Animator* const animator = abstraction->getTarget()->toAnimator())
            animator->anim_getKeysInRect(frameRect, pixelsPerFrame, keys, KEY_RECT_SIZE);
    };
    main->setAbstractions(minY, maxY, y, 0, h, collect,
                          mBoxesListWidget->getCurrentRulesCollection(), true, false);
}

void KeysView::grabInput()
{
    mPressed = true;
    grabMouse();
}

// Leaves mPressed as it is; guarded resets it separately.
void KeysView::ungrab()
{
    releaseMouse();
}

// The view's scene becomes the active one along with the keys. The repaint is needed for the red
// border, which follows Qt's focus.
void KeysView::KFT_setFocus()
{
    if (mCurrentScene && Document::sInstance)
        Document::sInstance->setActiveScene(mCurrentScene);
    setFocus(Qt::OtherFocusReason);
    update();
}

void KeysView::KFT_clearFocus()
{
    clearFocus();
    update();
}

void KeysView::paintGrid(QPainter& p) const
{
    const int h = kSizesUI::widget.get();
    p.setPen(QPen(QColor(75, 75, 75), 1));
    // Steps grow as 1, 5, 25 until lines stand at least half a row apart: with h 20 and 3 pixels
    // per frame, 5 is taken, giving 15 pixels. The scale must be positive or this would not end.
    int step = 1;
    while (step * mPixelsPerFrame < h / 2)
        step *= 5;
    // Lines stay on multiples of the step while the view scrolls: from frame 12 with step 5 they
    // start at 10.
    const int first = mMinViewedFrame - mMinViewedFrame % step;
    const int last = mMaxViewedFrame + step;
    for (int f = first; f <= last; f += step) {
        const qreal x = frameToX(f);
        p.drawLine(QPointF(x, 0), QPointF(x, height()));
    }
    if (!mCurrentScene)
        return;
    const int frame = mCurrentScene->getCurrentFrame();
    if (frame < first || frame > last)
        return;
    p.setPen(QPen(Qt::darkGray, 2));
    const qreal x = frameToX(frame);
    p.drawLine(QPointF(x, 0), QPointF(x, height()));
}

void KeysView::paintKeys(QPainter& p)
{
    const int h = kSizesUI::widget.get();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Half a row height in frames. The painter starts half a row in and the axis is two rows
    // narrower than the widget, so one margin is free on the left and three on the right; keys
    // there are drawn too.
    const qreal margin = h * 0.5 / mPixelsPerFrame;
    const int first = int(std::floor(mMinViewedFrame - margin));
    const int last = int(std::ceil(mMaxViewedFrame + 3 * margin));
    // The rows get a range that begins at first, so the origin moves to that frame's left edge.
    p.translate((first - mMinViewedFrame) * mPixelsPerFrame, 0);
    p.setPen(Qt::NoPen);
    for (QWidget* const widget : mBoxesListWidget->rowWidgets()) {
        if (widget->isHidden())
            continue;
        p.save();
        p.translate(0, widget->y());
        static_cast<BoxSingleWidget*>(widget)->drawKeys(&p, mPixelsPerFrame, {first, last});
        p.restore();
    }
    p.restore();
    if (!mSelecting)
        return;
    p.setPen(QPen(Qt::white, 1.5, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF((mSelectionRect.x() - mMinViewedFrame) * mPixelsPerFrame,
                      mSelectionRect.y() - mViewedTop, mSelectionRect.width() * mPixelsPerFrame,
                      mSelectionRect.height()));
}

void KeysView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(60, 60, 60));
    // without a usable axis there is nothing to place
    if (!hasFrameGeometry() || mPixelsPerFrame < 0.001)
        return;
    const int h = kSizesUI::widget.get();
    if (!mGraphViewed) {
        p.setPen(QPen(QColor(40, 40, 40), 1));
        // Testing h in the condition prevents an endless loop when the row height is zero.
        for (int y = h; h > 0 && y <= height() - 1; y += h)
            p.drawLine(0, y, width(), y);
    }
    p.translate(h / 2, 0);
    paintGrid(p);
    p.setPen(QPen(Qt::black, 1));
    if (mGraphViewed)
        graphPaint(p);
    else
        paintKeys(p);
    // The value input and the border use widget coordinates, while graphPaint leaves its scaling
    // on the painter.
    p.resetTransform();
    if ((mMovingKeys || mScalingKeys) && mValueInput.inputEnabled)
        mValueInput.draw(&p, height() - h);
    if (hasFocus()) {
        p.setPen(QPen(Qt::red, 4));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect());
    }
}
