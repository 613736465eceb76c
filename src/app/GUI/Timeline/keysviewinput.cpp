// The keys view's mouse, wheel, key and drop handling.
#include "keysview.h"

#include "Animators/animator.h"
#include "GUI/ObjectTree/boxscrollwidget.h"
#include "ReadWrite/kwritestream.h"
#include "actions.h"
#include "canvas.h"
#include "document.h"
#include "keysclipboard.h"
#include "keysviewduplicate.h"
#include "keysviewmode.h"
#include "sizesetter.h"

#include <QBuffer>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

#include <cmath>

void KeysView::mousePressEvent(QMouseEvent* const event)
{
    guarded([&]() { press(event); });
}

void KeysView::press(QMouseEvent* const event)
{
    // without room for the range a press would place keys at nonsense frames (or values)
    if (!hasFrameGeometry() || !mMode->acceptsPress())
        return;
    KeyFocusTarget::KFT_sSetCurrentTarget(this);
    KFT_setFocus();
    const QPoint pos = viewPos(event->localPos());
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (event->button() == Qt::MiddleButton) {
        mMiddlePressPos = pos;
        mSavedMinViewedFrame = mMinViewedFrame;
        mSavedMaxViewedFrame = mMaxViewedFrame;
        mMode->middlePress(pos);
    } else if (event->button() == Qt::LeftButton) {
        // While a transform is under way a left press leaves its start position and typed value
        // alone; the release that follows ends the transform.
        if (mGesture.pressed)
            return;
        mGesture.firstMove = true;
        mGesture.pressPos = pos;
        mMode->press(pos, shift);
    } else if (mGesture.movingKeys) {
        // Any button other than left or middle calls off a move under way.
        cancelTransform();
    } else {
        mMode->otherPress(pos, event->globalPos());
    }
    // Reached by every press not turned away above, a cancelling one included, so pressed stays
    // set until a release.
    grabInput();
    mGesture.valueInput.clearAndDisableInput();
    finishAction();
}

void KeysView::mouseMoveEvent(QMouseEvent* const event)
{
    guarded([&]() { handleMouseMove(event->localPos().toPoint(), event->buttons()); });
}

// Takes widget coordinates, while pressPos is in view coordinates, hence the half row. With rows
// of 20, 20 px a frame and a press at x 100, widget x 150 becomes 140 and gives 2 frames. A typed
// value replaces the mouse's distance.
void KeysView::applyMove(const QPoint& pos)
{
    const int h = kSizesUI::widget.get();
    const int x = pos.x() - h / 2;
    ValueInput& input = mGesture.valueInput;
    qreal frames = (x - mGesture.pressPos.x()) / mPixelsPerFrame;
    input.shownX = input.shownY = frames;
    if (input.inputEnabled)
        frames = input.value;
    mMode->drag(QPoint(x, pos.y()), frames);
    // Cleared only after the drag, so that the mode can still tell the first step from later ones.
    mGesture.firstMove = false;
}

void KeysView::handleMouseMove(const QPoint& pos, const Qt::MouseButtons buttons)
{
    if (!hasFrameGeometry())
        return;
    const int h = kSizesUI::widget.get();
    const int x = pos.x() - h / 2;
    if (buttons & Qt::MiddleButton) {
        // Measured from the press and applied to the range saved there, so rounding does not add
        // up over many moves. At 20 px a frame, 60 px to the right turns the range 0 to 50 into -3
        // to 47.
        const int d = qRound((x - mMiddlePressPos.x()) / mPixelsPerFrame);
        mMode->middleMove(QPointF(x, pos.y()));
        setFramesRange({mSavedMinViewedFrame - d, mSavedMaxViewedFrame - d});
        emit changedViewedFrames({mMinViewedFrame, mMaxViewedFrame});
    } else if (!mGesture.pressed && !(buttons & Qt::LeftButton)) {
        mMode->hover(QPoint(x, pos.y()));
    } else {
        // Auto-scroll compares with the widget's edges, so it gets the widget's x and not the
        // shifted one.
        updateAutoScroll(pos.x());
        applyMove(pos);
    }
    // A press may change what the scenes show, so they are updated; a hover or a plain middle
    // scroll concerns this view alone.
    if (mGesture.pressed)
        mDocument.updateScenes();
    else
        update();
    // Kept in widget coordinates, as applyMove expects, for the steps that repeat the last move
    // without a mouse event: auto-scrolling and typing a value.
    mLastMovePos = pos;
}

void KeysView::mouseReleaseEvent(QMouseEvent* const event)
{
    guarded([&]() { release(event); });
}

// The timer stops first, so no scroll step follows the release. The mode then needs the gesture's
// flags to know what is ending, which is why endPress clears them only afterwards.
void KeysView::release(QMouseEvent* const event)
{
    stopAutoScroll();
    mMode->release(event->button(), event->modifiers() & Qt::ShiftModifier);
    if (hasFrameGeometry())
        mMode->hover(viewPos(event->localPos()));
    endPress();
    mGesture.valueInput.clearAndDisableInput();
    finishAction();
}

// Clears the state and the grab only; keeping or undoing what the press did is settled before this
// is called.
void KeysView::endPress()
{
    mGesture.movingKeys = mGesture.scalingKeys = mGesture.selecting = mGesture.pressed = false;
    mGesture.keyboard = false;
    mMode->endPress();
    ungrab();
}

void KeysView::endKeysTransform(const bool keep)
{
    // a press that never dragged started no transform
    const bool started = mGesture.movingKeys && !mGesture.firstMove;
    if (keep && started && mMode->keysTransformChanged()) {
        // the copies' adding goes first: undone last, after the moves
        if (mDuplicate)
            mDuplicate->commit();
        mMode->finishKeysTransform();
    } else if (started) {
        mMode->cancelKeysTransform();
    }
    mGesture.movingKeys = mGesture.scalingKeys = false;
    // The pointer is emptied before drop runs. After a commit drop does nothing; otherwise it
    // takes the copies away once the transform on them has been cancelled.
    if (const auto duplicate = std::move(mDuplicate))
        duplicate->drop();
}

// Key moves end through endKeysTransform, which also settles a duplicate; other drags are left to
// the mode's endDrag.
void KeysView::cancelTransform()
{
    if (mGesture.movingKeys)
        endKeysTransform(false);
    else
        mMode->endDrag(false);
    endPress();
}

void KeysView::finishTransform()
{
    if (mGesture.movingKeys)
        endKeysTransform(true);
    else
        mMode->endDrag(true);
    endPress();
}

void KeysView::scrollBy(const int frames)
{
    setFramesRange({mMinViewedFrame + frames, mMaxViewedFrame + frames});
    emit changedViewedFrames({mMinViewedFrame, mMaxViewedFrame});
    // The band is kept in frames, so scrolling by 2 widens it by 2 and its moving edge stays under
    // a cursor that has not moved.
    if (mGesture.selecting)
        mGesture.selectionRect.setWidth(mGesture.selectionRect.width() + frames);
    if (mGesture.movingKeys) {
        // The press position scrolls along with the frames. At 20 px a frame, scrolling by 2 moves
        // it from x 100 to 60, so a cursor resting at 140 now stands for 4 frames instead of 2.
        // Repeating the last move applies that, as no mouse event comes.
        mGesture.pressPos.rx() -= qRound(frames * mPixelsPerFrame);
        applyMove(mLastMovePos);
    }
    update();
}

void KeysView::updateAutoScroll(const int x)
{
    const int h = kSizesUI::widget.get();
    // Scrolling starts within half a row of either edge, or beyond it while the mouse is grabbed.
    const int direction = x < h / 2 ? -1 : x > width() - h / 2 ? 1 : 0;
    if (direction == 0)
        return stopAutoScroll();
    // Without this each move would add another connection and restart the interval. The direction
    // is fixed when the timer starts and can change only after a stop.
    if (mScrollTimer.isActive())
        return;
    connect(&mScrollTimer, &QTimer::timeout, this, [this, direction]() {
        guarded([&]() {
            if (!hasFrameGeometry())
                return;
            const int h = kSizesUI::widget.get();
            // About two row heights of frames a tick, and at least one: with rows of 20, 16 px a
            // frame gives 2.5 and so 2, while 100 px a frame gives 0.4 and so 1.
            const int step = qMax(1, int(std::floor(2 * h / mPixelsPerFrame)));
            scrollBy(direction * step);
        });
    });
    mScrollTimer.start(300);
}

void KeysView::stopAutoScroll()
{
    if (!mScrollTimer.isActive())
        return;
    // The timer is used again, so its handler has to go, or the next start would scroll once for
    // each earlier one as well.
    disconnect(&mScrollTimer, nullptr, this, nullptr);
    mScrollTimer.stop();
}

void KeysView::wheelEvent(QWheelEvent* const event)
{
    if (!hasFrameGeometry())
        return;
    guarded([&]() { mMode->wheel(event); });
}

void KeysView::dragEnterEvent(QDragEnterEvent* const event)
{
    if (!event->mimeData()->hasUrls())
        return;
    event->acceptProposedAction();
    KeyFocusTarget::KFT_sSetCurrentTarget(this);
    KFT_setFocus();
}

void KeysView::dragMoveEvent(QDragMoveEvent* const event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void KeysView::dropEvent(QDropEvent* const event)
{
    if (!hasFrameGeometry() || !Actions::sInstance)
        return;
    const int frame = qRound(event->posF().x() / mPixelsPerFrame + mMinViewedFrame);
    guarded([&]() { Actions::sInstance->handleDropEvent(event, QPointF(0, 0), frame); });
}

// Each animator writes its selected keys into bytes of their own, so later changes to the keys do
// not reach the copy.
std::shared_ptr<KeysClipboard> KeysView::copySelectedKeys() const
{
    const auto clipboard = std::make_shared<KeysClipboard>();
    for (Animator* const animator : mSelectedKeysAnimators) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        kWriteStream stream(&buffer);
        animator->anim_writeSelectedKeys(stream);
        buffer.close();
        clipboard->addTargetAnimator(animator, bytes);
    }
    return clipboard;
}

// The old selection is cleared first, so just the pasted keys end up selected. A caller that
// copies the selection has to do so before calling this.
void KeysView::pasteSelecting(const KeysClipboard& clipboard, const int frame, const bool merge)
{
    clearKeySelection();
    clipboard.paste(frame, merge, [this](Key* const key) { addKeyToSelection(key); });
}

// The caller ensures a scene and a selection. The copy is taken first because the duplicate clears
// the selection. Pasting at the lowest selected frame lays the copies over their originals: keys
// at 12 and 20 are pasted at 12.
void KeysView::startDuplicate()
{
    const auto copy = copySelectedKeys();
    int lowest = INT_MAX;
    for (Animator* const animator : mSelectedKeysAnimators)
        lowest = qMin(lowest, animator->anim_getLowestAbsFrameForSelectedKey());
    mDuplicate = std::make_unique<KeysViewDuplicate>(*this, *mCurrentScene, *copy, lowest);
    startKeyboardTransform(TransformMode::move);
}

void KeysView::nudgeSelectedKeys(const int frames)
{
    // a drag of one step: recorded, and merged with a key it lands on
    for (Animator* const animator : mSelectedKeysAnimators)
        animator->anim_startSelectedKeysTransform();
    for (Animator* const animator : mSelectedKeysAnimators)
        animator->anim_incSelectedKeysFrame(frames);
    for (Animator* const animator : mSelectedKeysAnimators)
        animator->anim_finishSelectedKeysTransform();
}

void KeysView::startKeyboardTransform(const TransformMode mode)
{
    mGesture.keyboard = true;
    mGesture.valueInput.mode = mode;
    // The neutral value of each transform: a factor of 1 for scaling, a distance of 0 for moving.
    mGesture.valueInput.shownX = mGesture.valueInput.shownY = mode == TransformMode::scale ? 1 : 0;
    mGesture.movingKeys = true;
    mGesture.scalingKeys = mode == TransformMode::scale;
    mGesture.firstMove = true;
    const int h = kSizesUI::widget.get();
    // Taking the cursor's place as the press makes the first mouse move start from zero. Until
    // then firstMove stays set, so ending early finds no transform to keep or undo.
    mGesture.pressPos = mapFromGlobal(QCursor::pos()) - QPoint(h / 2, 0);
    grabInput();
}

// When the command fails, used keeps its false and the key counts as not handled.
bool KeysView::KFT_keyPressEvent(QKeyEvent* const event)
{
    bool used = false;
    guarded([&]() { used = handleKeyCommand(event); });
    return used;
}

// Returns whether the key was used, and the order of the checks matters: commands for a transform
// under way come first, then those that work without a selection, then those that need one.
bool KeysView::handleKeyCommand(QKeyEvent* const event)
{
    const int key = event->key();
    const auto mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool geometry = hasFrameGeometry();
    ValueInput& input = mGesture.valueInput;
    if (mGesture.movingKeys && input.handleTransormationInputKeyEvent(key)) {
        if (geometry)
            applyMove(mLastMovePos);
        return true;
    }
    if (key == Qt::Key_Escape) {
        // With nothing pressed Escape is passed on, so that others can use it.
        if (!mGesture.pressed)
            return false;
        cancelTransform();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        finishTransform();
        return true;
    }
    if (key == Qt::Key_0 && (mods & Qt::KeypadModifier)) {
        graphResetValueScaleAndMinShownAction();
        return true;
    }
    if ((key == Qt::Key_X || key == Qt::Key_Y) && mGesture.movingKeys && !ctrl) {
        const int only = key == Qt::Key_X ? 0 : 1;
        // Axis 2 stands for both: X sets 0, a second X returns to 2, and Y after X goes straight
        // to 1.
        input.axis = input.axis == only ? 2 : only;
        if (geometry)
            applyMove(mapFromGlobal(QCursor::pos()));
        return true;
    }
    // keys are not pasted, duplicated or nudged under keys being moved: the move would end
    // on keys it never started with
    const bool edit = (ctrl && (key == Qt::Key_V || key == Qt::Key_D || key == Qt::Key_Right ||
                                key == Qt::Key_Left)) ||
                      (key == Qt::Key_D && (mods & Qt::ShiftModifier));
    // The key is reported as used although nothing happens, so no other handler acts on it during
    // the move.
    if (edit && mGesture.movingKeys)
        return true;
    if (key == Qt::Key_Delete && mGesture.movingKeys && (mDuplicate || !mGesture.firstMove)) {
        // the keys go from where they were; copies not yet placed just go
        const bool duplicate = bool(mDuplicate);
        // Without a duplicate the code runs on, and the mode's keyPress gets the Delete with the
        // keys back in place.
        cancelTransform();
        if (duplicate)
            return true;
    }
    if (key == Qt::Key_V && ctrl) {
        const auto clipboard = mDocument.getKeysClipboard();
        // pasting needs the scene's frame
        if (event->isAutoRepeat() || !clipboard || !mCurrentScene)
            return false;
        pasteSelecting(*clipboard, mCurrentScene->getCurrentFrame(), true);
        return true;
    }
    // Everything below needs selected keys, the mode's own key handling included; pasting comes
    // before this because it needs none.
    if (mSelectedKeysAnimators.isEmpty())
        return false;
    if (key == Qt::Key_C && ctrl) {
        if (event->isAutoRepeat())
            return false;
        mDocument.replaceClipboard(copySelectedKeys());
        return true;
    }
    if ((key == Qt::Key_S || key == Qt::Key_G) && !ctrl && !(mods & Qt::ShiftModifier)) {
        if (mGesture.movingKeys)
            return true;
        // scaling pivots on the scene's frame; moves ignore a missing geometry
        if (!geometry || (key == Qt::Key_S && !mCurrentScene))
            return true;
        startKeyboardTransform(key == Qt::Key_S ? TransformMode::scale : TransformMode::move);
        return true;
    }
    if (key == Qt::Key_D && (mods & Qt::ShiftModifier) && !ctrl) {
        // the copies are recorded on the scene's undo stack
        if (geometry && mCurrentScene)
            startDuplicate();
        return true;
    }
    // Unlike Shift+D, this places the copies at the scene's current frame at once, merging them
    // there, and starts no move. The copy has to come first, as pasting clears the selection it is
    // made from.
    if (key == Qt::Key_D && ctrl) {
        if (!mCurrentScene)
            return true;
        const auto copy = copySelectedKeys();
        pasteSelecting(*copy, mCurrentScene->getCurrentFrame(), true);
        return true;
    }
    if ((key == Qt::Key_Right || key == Qt::Key_Left) && ctrl) {
        if (geometry)
            nudgeSelectedKeys(key == Qt::Key_Right ? 1 : -1);
        return true;
    }
    return mMode->keyPress(event);
}
