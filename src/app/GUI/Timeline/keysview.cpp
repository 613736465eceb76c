/*
 * Keeps the frame axis, rows and key selection of a view whose content is drawn and edited by one
 * of two modes. The frame range, the widget's width and the row height give the pixels per frame;
 * while that scale is not positive and finite, hit tests and painting give up early. Both modes
 * share one gesture, so a press has to end before the mode changes. The selection is kept as
 * animators, not keys, and their destroyed signals keep it current. Graph queries and commands go
 * to the graph mode even while the dopesheet is shown.
 */
#include "keysview.h"

#include "Animators/animator.h"
#include "Animators/key.h"
#include "GUI/ObjectTree/boxscrollwidget.h"
#include "GUI/ObjectTree/boxsinglewidget.h"
#include "GUI/ObjectTree/timelinehighlightwidget.h"
#include "GUI/reported.h"
#include "Timeline/timelinemovable.h"
#include "canvas.h"
#include "document.h"
#include "dopesheetmode.h"
#include "exceptions.h"
#include "graphmode.h"
#include "keysviewduplicate.h"
#include "sizesetter.h"
#include "swt_abstraction.h"

#include <QPainter>

#include <cmath>

// The modes hold a reference to mGesture and mMode points into mDopesheet, so the members have to
// stay declared in that order: gesture, modes, current mode.
KeysView::KeysView(Document& document, BoxScrollWidget* const rows, QWidget* const parent)
    : QWidget(parent), mDocument(document), mBoxesListWidget(rows),
      mDopesheet(std::make_unique<DopesheetMode>(*this, mGesture)),
      mGraph(std::make_unique<GraphMode>(*this, mGesture)), mMode(mDopesheet.get())
{
    rows->setKeysView(this);
    setMouseTracking(true);
    setAcceptDrops(true);
    mScrollTimer.setParent(this);
    mGesture.valueInput.oneDimensional = true;
    // The row height is part of the pixels per frame, so a new size needs a new scale before the
    // repaint.
    kSizesUI::widget.add(this, [this](int) {
        updatePixelsPerFrame();
        update();
    });
}

// The order matters: dropping a duplicate selects the original keys again, so the selection is
// cleared only after it. The modes clear their hover while the view they refer to still exists.
KeysView::~KeysView()
{
    // copies still on their way leave with the view
    if (mDuplicate)
        mDuplicate->drop();
    mDopesheet->clearHover();
    mGraph->clearHover();
    clearKeySelection();
}

// A true result from gReported means fn went through and nothing is left to do. After a failure
// the gesture is reset by hand instead of through endPress, and both modes abandon their press,
// whichever of them is current.
void KeysView::guarded(const std::function<void()>& fn)
{
    if (gReported(fn))
        return;
    // no grab or half-done action outlives the failure
    ungrab();
    mGesture.pressed = false;
    mGesture.movingKeys = mGesture.scalingKeys = mGesture.selecting = false;
    mGesture.keyboard = false;
    mDuplicate.reset();
    mDopesheet->abandonPress();
    mGraph->abandonPress();
    finishAction();
}

void KeysView::finishAction()
{
    mDocument.actionFinished();
}

bool KeysView::hasFrameGeometry() const
{
    // A widget narrower than two row heights gives a negative scale, which counts as no geometry
    // just as zero does.
    return std::isfinite(mPixelsPerFrame) && mPixelsPerFrame > 0;
}

// Both ends of the range are shown, hence the + 1: frames 0 to 50 are 51 frames, and a width of
// 1060 with rows of 20 leaves 1020 px, or 20 px a frame.
void KeysView::updatePixelsPerFrame()
{
    const int h = kSizesUI::widget.get();
    const int frames = mMaxViewedFrame - mMinViewedFrame + 1;
    // an empty or reversed range has no geometry: the view then ignores input
    mPixelsPerFrame = frames > 0 ? qreal(width() - 2 * h) / frames : 0;
}

// With 20 px a frame and a range from 10, frame 12 gives 2 * 20 + 10 = 50, the middle of its
// column.
qreal KeysView::frameToX(const qreal frame) const
{
    return (frame - mMinViewedFrame) * mPixelsPerFrame + mPixelsPerFrame / 2;
}

// Counts from a column's left edge, so this is not the exact inverse of frameToX: at 20 px a frame
// from frame 10, x 50 gives 12.5 for the centre of frame 12. The scale must not be zero, so
// callers check hasFrameGeometry first.
qreal KeysView::xToFrame(const qreal x) const
{
    return x / mPixelsPerFrame + mMinViewedFrame;
}

Canvas* KeysView::currentScene() const
{
    // The pointer is a QPointer, so this turns null by itself once the scene is destroyed.
    return mCurrentScene;
}

// The old scene's connections go first; otherwise it would keep refreshing the graph of a view
// that has moved on. A null scene is accepted and still refreshes the graph.
void KeysView::setCurrentScene(Canvas* const scene)
{
    disconnect(mSceneSelectionConnection);
    disconnect(mSceneDestroyedConnection);
    mCurrentScene = scene;
    // QPointers are cleared before destroyed is emitted, so the refresh in that handler already
    // finds mCurrentScene null.
    if (scene) {
        // a scene going away takes its graph selection along
        mSceneDestroyedConnection =
            connect(scene, &QObject::destroyed, this, [this]() { graphUpdateVisible(); });
        mSceneSelectionConnection = connect(scene, &Canvas::objectSelectionChanged, this, [this]() {
            guarded([this]() { graphUpdateVisible(); });
        });
    }
    graphUpdateVisible();
}

// The scale is renewed before the mode hears of the range, since the mode may read it. No signal
// is sent from here: the middle drag and the auto-scroll emit changedViewedFrames themselves, so a
// range set from outside is not echoed back.
void KeysView::setFramesRange(const FrameRange& range)
{
    mMinViewedFrame = range.min;
    mMaxViewedFrame = range.max;
    updatePixelsPerFrame();
    mMode->framesRangeChanged();
    update();
}

// Only the top is kept; the bottom is ignored.
void KeysView::setViewedVerticalRange(const int top, int)
{
    mViewedTop = top;
    update();
}

void KeysView::resizeEvent(QResizeEvent* const event)
{
    updatePixelsPerFrame();
    if (mHighlighter)
        mHighlighter->resize(size());
    mMode->resized();
    QWidget::resizeEvent(event);
}

// The overlay is a child of the view, which deletes it. It starts with the visibility that fits
// the current mode, because setGraphViewed can only switch an overlay that already exists.
TimelineHighlightWidget* KeysView::requestHighlighter()
{
    if (!mHighlighter) {
        mHighlighter = new TimelineHighlightWidget(true, this);
        mHighlighter->resize(size());
        mHighlighter->setVisible(!graphViewed());
    }
    return mHighlighter;
}

// Both edges count as inside, so a y on the border of two rows belongs to whichever the list holds
// first. The cast relies on the list's row widgets being BoxSingleWidgets.
BoxSingleWidget* KeysView::rowAt(const int y) const
{
    for (QWidget* const widget : mBoxesListWidget->rowWidgets()) {
        if (y >= widget->y() && y <= widget->y() + widget->height())
            return static_cast<BoxSingleWidget*>(widget);
    }
    return nullptr;
}

// Painting shifts the painter right by the same half row, so a point here matches what is drawn
// there: with rows of 20, widget x 50 becomes 40.
QPoint KeysView::viewPos(const QPointF& pos) const
{
    return QPoint(qRound(pos.x()) - kSizesUI::widget.get() / 2, qRound(pos.y()));
}

Key* KeysView::getKeyAtPos(const int x, const int y) const
{
    const int h = kSizesUI::widget.get();
    if (h <= 0 || !hasFrameGeometry())
        return nullptr;
    // Assumes rows start at multiples of the row height. A key answers only in a band of
    // KEY_RECT_SIZE around the row's middle: for rows of 20 and a size of 10, that is 5 to 15 px
    // below the row's top. The check above also keeps a zero height out of the modulo.
    const int inRow = y % h;
    if (inRow < (h - KEY_RECT_SIZE) / 2 || inRow > (h + KEY_RECT_SIZE) / 2)
        return nullptr;
    BoxSingleWidget* const row = rowAt(y);
    return row ? row->getKeyAtPos(x, mPixelsPerFrame, mMinViewedFrame) : nullptr;
}

// Unlike a key, a movable is looked up over the full height of its row.
TimelineMovable* KeysView::getMovableAtPos(const int x, const int y) const
{
    if (!hasFrameGeometry())
        return nullptr;
    BoxSingleWidget* const row = rowAt(y);
    return row ? row->getTimelineMovable(x, mPixelsPerFrame, mMinViewedFrame) : nullptr;
}

void KeysView::leaveEvent(QEvent*)
{
    mMode->clearHover();
    update();
}

void KeysView::addKeyToSelection(Key* const key)
{
    QList<Animator*> added;
    key->addToSelection(added);
    for (Animator* const animator : added) {
        // The list holds plain pointers, so this connection is what takes an animator out before
        // its entry would dangle.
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
        // Drops every destroyed connection from this animator to the view, so nothing else in the
        // view may rely on one of its own.
        disconnect(animator, &QObject::destroyed, this, nullptr);
        mSelectedKeysAnimators.removeOne(animator);
    }
}

void KeysView::clearKeySelection()
{
    // Works on a copy because the member list is emptied before the animators deselect their keys.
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
    // For rows of 20 and a band from 25 to 70 the limits are 15 and 60, which admit rows with tops
    // at 20, 40 and 60 and middles at 30, 50 and 70.
    const int maxY = qRound(frameRect.bottom() - h / 2);
    int y = 0;
    // Rows whose target is not an animator add no keys.
    const auto collect = [&](SWT_Abstraction* const abstraction, int) {
        if (Animator* const animator = abstraction->getTarget()->toAnimator())
            animator->anim_getKeysInRect(frameRect, pixelsPerFrame, keys, KEY_RECT_SIZE);
    };
    main->setAbstractions(minY, maxY, y, 0, h, collect,
                          mBoxesListWidget->getCurrentRulesCollection(), true, false);
}

void KeysView::deleteSelectedKeys()
{
    // The animators know their own selected keys, so forgetting the list first loses nothing, and
    // the loop runs on a copy.
    const auto animators = mSelectedKeysAnimators;
    clearKeySelectionList();
    for (Animator* const animator : animators)
        animator->anim_deleteSelectedKeys();
}

// The grab keeps moves and releases coming when the cursor leaves the view, which a transform
// started from the keyboard needs as well, having no button held down.
void KeysView::grabInput()
{
    mGesture.pressed = true;
    grabMouse();
}

void KeysView::ungrab()
{
    releaseMouse();
}

void KeysView::KFT_setFocus()
{
    if (mCurrentScene)
        mDocument.setActiveScene(mCurrentScene);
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
    int step = 1;
    // Grows through 1, 5, 25 and so on until lines are at least half a row apart: with rows of 20
    // and 3 px a frame, 1 gives 3 px and 5 gives 15, so every fifth frame is drawn. The scale must
    // be positive or the loop would not end.
    while (step * mPixelsPerFrame < h / 2)
        step *= 5;
    // Lines sit on multiples of the step, so they stay on the same frames while the view scrolls:
    // a range from 12 with a step of 5 starts at 10.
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

void KeysView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(60, 60, 60));
    // without a usable axis there is nothing to place
    if (!hasFrameGeometry() || mPixelsPerFrame < 0.001)
        return;
    const int h = kSizesUI::widget.get();
    // This call gets plain widget coordinates; the grid and the mode's main painting follow in
    // view coordinates, half a row to the right. The transform is reset for the typed value and
    // the focus frame, which are placed on the widget.
    mMode->paintUnderGrid(p);
    p.translate(h / 2, 0);
    paintGrid(p);
    p.setPen(QPen(Qt::black, 1));
    mMode->paint(p);
    p.resetTransform();
    if ((mGesture.movingKeys || mGesture.scalingKeys) && mGesture.valueInput.inputEnabled)
        mGesture.valueInput.draw(&p, height() - h);
    if (hasFocus()) {
        p.setPen(QPen(Qt::red, 4));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect());
    }
}

// The graph's names, kept on the view for the dock and the timeline pane.

void KeysView::setGraphViewed(const bool viewed)
{
    KeysViewMode* const mode = viewed ? static_cast<KeysViewMode*>(mGraph.get()) : mDopesheet.get();
    // Cancelling and clearing the hover both act on mMode, so they come before the switch.
    if (mode != mMode) {
        // a transform one mode started cannot end in the other
        if (mGesture.pressed)
            cancelTransform();
        mMode->clearHover();
        mMode = mode;
    }
    if (mHighlighter)
        mHighlighter->setVisible(!viewed);
    mGesture.valueInput.oneDimensional = !viewed;
    // Runs on each call with true, even when the graph is already shown, so a repeated call fits
    // the value axis again.
    if (viewed)
        mGraph->resetValueScaleAndMinShown();
    update();
}

bool KeysView::graphViewed() const
{
    return mMode == mGraph.get();
}

QColor KeysView::sGetAnimatorColor(const int i)
{
    return GraphMode::sGetAnimatorColor(i);
}

bool KeysView::graphIsSelectedForGraph(GraphAnimator* const animator) const
{
    return mGraph->isSelectedForGraph(animator);
}

int KeysView::graphGetAnimatorId(GraphAnimator* const animator) const
{
    return mGraph->animatorId(animator);
}

void KeysView::graphAddViewedAnimator(GraphAnimator* const animator)
{
    mGraph->addViewedAnimator(animator);
}

void KeysView::graphRemoveViewedAnimator(GraphAnimator* const animator)
{
    mGraph->removeViewedAnimator(animator);
}

void KeysView::graphUpdateVisible()
{
    mGraph->updateVisible();
}

void KeysView::graphSetOnlySelectedVisible(const bool onlySelected)
{
    mGraph->setOnlySelectedVisible(onlySelected);
}

void KeysView::graphSetValueLinesDisabled(const bool disabled)
{
    mGraph->setValueLinesDisabled(disabled);
}

// Also reached by 0 on the keypad, whichever mode is shown.
void KeysView::graphResetValueScaleAndMinShownAction()
{
    mGraph->resetValueScaleAndMinShown();
    update();
}

void KeysView::graphMakeSegmentsLinearAction()
{
    mGraph->makeSegmentsSmooth(false);
}

void KeysView::graphMakeSegmentsSmoothAction()
{
    mGraph->makeSegmentsSmooth(true);
}

void KeysView::graphSetSmoothCtrlAction()
{
    mGraph->setCtrlsMode(CtrlsMode::smooth);
}

void KeysView::graphSetSymmetricCtrlAction()
{
    mGraph->setCtrlsMode(CtrlsMode::symmetric);
}

void KeysView::graphSetCornerCtrlAction()
{
    mGraph->setCtrlsMode(CtrlsMode::corner);
}

// Refers to the mode's own list, which changes as animators are added and removed; copy it before
// a loop that does either.
const QList<GraphAnimator*>& KeysView::graphAnimators() const
{
    return mGraph->animators();
}

qreal KeysView::graphPixelsPerValue() const
{
    return mGraph->pixelsPerValue();
}

qreal KeysView::graphMinShownValue() const
{
    return mGraph->minShownValue();
}

qreal KeysView::graphValueIncrement() const
{
    return mGraph->valueIncrement();
}

bool KeysView::graphValueLinesVisible() const
{
    return mGraph->valueLinesVisible();
}

bool KeysView::graphOnlySelectedVisible() const
{
    return mGraph->onlySelectedVisible();
}

QPointF KeysView::graphPosFromValueAndFrame(const qreal value, const qreal frame) const
{
    return mGraph->posFromValueAndFrame(value, frame);
}

QrealPoint* KeysView::graphGetPointAtPos(const QPointF& pos) const
{
    return mGraph->pointAtPos(pos);
}
