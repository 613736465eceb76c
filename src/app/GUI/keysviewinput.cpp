// The keys view's mouse, wheel, key and drop handling.
#include "keysview.h"

#include "Animators/animator.h"
#include "Animators/graphanimator.h"
#include "Animators/key.h"
#include "Animators/qrealpoint.h"
#include "GUI/boxscrollwidget.h"
#include "ReadWrite/kwritestream.h"
#include "Timeline/durationrectangle.h"
#include "Timeline/timelinemovable.h"
#include "actions.h"
#include "canvas.h"
#include "dialogsinterface.h"
#include "document.h"
#include "keysclipboard.h"
#include "modalhooks.h"
#include "sizesetter.h"

#include <QApplication>
#include <QBuffer>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

#include <cmath>

void KeysView::mousePressEvent(QMouseEvent* const event)
{
    guarded([&]() { press(event); });
}

// Without Shift, pressing an unselected key replaces the selection, while pressing a selected one
// keeps the others so that they can be dragged together. release() narrows the selection to this
// key if no move followed.
void KeysView::pressKey(Key* const key, const bool shift)
{
    // Kept as a weak reference because the key can be deleted before the button is released;
    // release() reads it back through lastPressedKey().
    mLastPressedKey = key->weakSelf();
    // Shift on a selected key only takes it out of the selection. Returning before mMovingKeys is
    // set means this press starts no drag.
    if (shift && key->isSelected()) {
        removeKeyFromSelection(key);
        return;
    }
    if (!shift && !key->isSelected())
        clearKeySelection();
    setHoveredKey(nullptr);
    addKeyToSelection(key);
    mMovingKeys = true;
    mValueInput.mode = TransformMode::move;
    mValueInput.shownX = mValueInput.shownY = 0;
}

void KeysView::showRangeMenu(TimelineMovable* const movable, const QPoint& globalPos)
{
    const auto range = dynamic_cast<DurationRectangle*>(movable);
    if (!range)
        return;
    QMenu menu(this);
    menu.addAction("Settings...");
    // The range can be destroyed while the menu is open. The QPointer then reads null and the
    // dialog is not shown.
    const QPointer<DurationRectangle> guardedRange = range;
    QAction* const chosen = ModalHooks::sExecMenu(&menu, globalPos);
    if (chosen && chosen->text() == "Settings..." && guardedRange && DialogsInterface::instance())
        DialogsInterface::instance()->showDurationSettingsDialog(guardedRange);
}

// The left button tries a key, then a movable, then starts a selection rectangle; in the graph
// view graphMousePress() takes the press instead. The middle button only records where a pan
// starts. Another button cancels a running key move or, when there is none, opens the menu of the
// range under the pointer.
void KeysView::press(QMouseEvent* const event)
{
    // without room for the range a press would place keys at nonsense frames (or values)
    if (!hasFrameGeometry() || (mGraphViewed && !graphHasValueGeometry()))
        return;
    KeyFocusTarget::KFT_sSetCurrentTarget(this);
    KFT_setFocus();
    const QPoint pos = viewPos(event->localPos());
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (event->button() == Qt::MiddleButton) {
        // The pan is worked out from this position and the saved range on each move, so rounding
        // errors do not add up.
        mMiddlePressPos = pos;
        mSavedMinViewedFrame = mMinViewedFrame;
        mSavedMaxViewedFrame = mMaxViewedFrame;
        if (mGraphViewed)
            graphMiddlePress(pos);
    } else if (event->button() == Qt::LeftButton) {
        // A left press during a running action must not overwrite mPressPos or mFirstMove, because
        // the distance moved and the start of the transform depend on them.
        if (mPressed)
            return;
        mFirstMove = true;
        mPressPos = pos;
        if (mGraphViewed) {
            graphMousePress(pos);
        } else if (Key* const key = getKeyAtPos(pos.x(), pos.y())) {
            pressKey(key, shift);
        } else if (TimelineMovable* const movable = getMovableAtPos(pos.x(), pos.y())) {
            mLastPressedMovable = movable;
            movable->pressed(shift);
            mMovingRect = true;
        } else {
            mSelecting = true;
            // In the dopesheet x is in frames and y in pixels from the top of the content,
            // mViewedTop included. The anchored corner therefore stays on the same content when
            // the view scrolls.
            mSelectionRect = QRectF(xToFrame(pos.x()), pos.y() + mViewedTop, 0, 0);
        }
    } else if (mMovingKeys) {
        cancelTransform();
    } else {
        TimelineMovable* const movable = getMovableAtPos(pos.x(), pos.y());
        if (movable && movable->getType() == TimelineMovable::durationRect)
            showRangeMenu(movable, event->globalPos());
    }
    grabInput();
    mValueInput.clearAndDisableInput();
    finishAction();
}

void KeysView::mouseMoveEvent(QMouseEvent* const event)
{
    guarded([&]() { handleMouseMove(event->localPos().toPoint(), event->buttons()); });
}

// Takes a step in frames since the last call, not the total distance. The first call of a drag
// also starts the transform, and release() finishes or cancels it.
void KeysView::moveMovable(const int inc, const bool shift)
{
    TimelineMovable* const movable = mLastPressedMovable;
    if (!movable || !mCurrentScene)
        return;
    const auto type = movable->getType();
    if (mFirstMove) {
        // An unselected movable is offered for selection first, so that the calls for all selected
        // ones below include it. If it is still unselected afterwards, it is started, moved and
        // finished on its own.
        if (!movable->isSelected())
            movable->selectionChangeTriggered(shift);
        if (type == TimelineMovable::minFrame)
            mCurrentScene->startMinFramePosTransformForAllSelected();
        else if (type == TimelineMovable::maxFrame)
            mCurrentScene->startMaxFramePosTransformForAllSelected();
        else
            mCurrentScene->startDurationRectPosTransformForAllSelected();
        if (!movable->isSelected())
            movable->startPosTransform();
    }
    // This check has to follow the start above: applyMove() clears mFirstMove even when the first
    // move is shorter than a frame, so a skipped start would not be made up later.
    if (inc == 0)
        return;
    if (type == TimelineMovable::minFrame)
        mCurrentScene->moveMinFrameForAllSelected(inc);
    else if (type == TimelineMovable::maxFrame)
        mCurrentScene->moveMaxFrameForAllSelected(inc);
    else
        mCurrentScene->moveDurationRectForAllSelected(inc);
    if (!movable->isSelected())
        movable->changeFramePosBy(inc);
}

// Turns the pointer's distance from mPressPos, or a typed value, into a move, a scale or a larger
// selection rectangle. It takes widget coordinates and subtracts half a widget size from x to
// match mPressPos. It can be called again with an unchanged position, as scrollBy() and the number
// input do.
void KeysView::applyMove(const QPoint& pos, const Qt::MouseButtons buttons)
{
    const int h = kSizesUI::widget.get();
    const int x = pos.x() - h / 2;
    qreal frames = (x - mPressPos.x()) / mPixelsPerFrame;
    mValueInput.shownX = mValueInput.shownY = frames;
    // A typed value replaces the mouse distance, but shownX and shownY keep the mouse's figure.
    if (mValueInput.inputEnabled)
        frames = mValueInput.value;
    // a control keeps its fraction of a frame
    const QrealPoint* const point = mGraphViewed ? graphPressedPoint() : nullptr;
    // Without a pressed point, as in the dopesheet, or with a key point, the move snaps to whole
    // frames. At 10 pixels per frame a drag of 37 pixels gives 3.7, which becomes 4.
    if (!point || point->isKeyPoint())
        frames = std::round(frames);
    // The step since the previous call, for the functions that move by increments. If the total
    // was 4 and is now 5, inc is 1; dragging back to 3 then gives -2.
    const int inc = qRound(frames - mMoveDFrame);
    mMoveDFrame = frames;
    // the graph moves the keys of the shown curves, the dopesheet those selected anywhere
    const auto animators = keysTransformAnimators();
    // The graph gets the total distance, not the step. Scaling in the graph goes through the
    // shared branch below.
    if (mMovingKeys && mGraphViewed && !mScalingKeys) {
        graphApplyMove(frames, QPoint(x, pos.y()));
    } else if (mMovingKeys) {
        // The transform starts with the first move and not with the press, so a plain click has
        // nothing to cancel.
        if (mFirstMove) {
            for (Animator* const animator : animators) {
                // The cast is valid because in the graph view keysTransformAnimators() fills its
                // list from mGraphAnimators alone.
                if (mGraphViewed)
                    static_cast<GraphAnimator*>(animator)->graph_startSelectedKeysTransform();
                else
                    animator->anim_startSelectedKeysTransform();
            }
        }
        if (mScalingKeys) {
            // Each 150 pixels to the right add 1 to the factor: 75 pixels give 1.5, and 75 pixels
            // to the left give 0.5. The whole factor is passed each time, not the change since the
            // last move, and the scene's current frame is passed along with it.
            qreal factor = (x - mPressPos.x()) / 150. + 1;
            mValueInput.shownX = mValueInput.shownY = factor;
            if (mValueInput.inputEnabled)
                factor = mValueInput.value;
            if (mCurrentScene) {
                for (Animator* const animator : animators)
                    animator->anim_scaleSelectedKeysFrame(mCurrentScene->getCurrentFrame(), factor);
            }
        } else if (inc != 0) {
            for (Animator* const animator : mSelectedKeysAnimators)
                animator->anim_incSelectedKeysFrame(inc);
        }
    } else if (mMovingRect) {
        moveMovable(inc, ModalHooks::sKeyboardModifiers() & Qt::ShiftModifier);
    } else if (mSelecting && mGraphViewed) {
        qreal value;
        qreal frame;
        graphGetValueAndFrameFromPos(QPoint(x, pos.y()), value, frame);
        // Width and height turn negative when the pointer is left of or above the start, or below
        // it in value; release() normalizes the rectangle before using it.
        mSelectionRect.setWidth(frame - mSelectionRect.x());
        mSelectionRect.setHeight(value - mSelectionRect.y());
    } else if (mSelecting) {
        mSelectionRect.setWidth(xToFrame(x) - mSelectionRect.x());
        mSelectionRect.setHeight(pos.y() + mViewedTop - mSelectionRect.y());
    }
    Q_UNUSED(buttons)
    mFirstMove = false;
}

// The middle button pans, a pointer with nothing pressed updates the hovered key, and the rest
// goes to applyMove(). mPressed alone is enough for that last case, so a transform started from
// the keyboard can follow the pointer with no button held.
void KeysView::handleMouseMove(const QPoint& pos, const Qt::MouseButtons buttons)
{
    if (!hasFrameGeometry())
        return;
    const int h = kSizesUI::widget.get();
    const int x = pos.x() - h / 2;
    if (buttons & Qt::MiddleButton) {
        // Dragging right shows earlier frames, so the content follows the pointer. At 10 pixels
        // per frame, 40 pixels to the right give d = 4, and a saved range of 100 to 200 becomes 96
        // to 196.
        const int d = qRound((x - mMiddlePressPos.x()) / mPixelsPerFrame);
        if (mGraphViewed)
            graphMiddleMove(QPointF(x, pos.y()));
        setFramesRange({mSavedMinViewedFrame - d, mSavedMaxViewedFrame - d});
        emit changedViewedFrames({mMinViewedFrame, mMaxViewedFrame});
    } else if (!mPressed && !(buttons & Qt::LeftButton)) {
        if (mGraphViewed)
            graphUpdateHovered(QPoint(x, pos.y()));
        else
            updateHovered(QPoint(x, pos.y()));
    } else {
        // Both calls take the position in widget coordinates and allow for the half widget margin
        // themselves, so the shifted x must not be passed here.
        updateAutoScroll(pos.x());
        applyMove(pos, buttons);
    }
    if (mPressed && Document::sInstance)
        Document::sInstance->updateScenes();
    else
        update();
    // Remembered so that auto-scroll and typed numbers can repeat the move without a new mouse
    // event.
    mLastMovePos = pos;
}

void KeysView::mouseReleaseEvent(QMouseEvent* const event)
{
    guarded([&]() { release(event); });
}

// Commits what the press began, according to the flags set by press(). mFirstMove still being true
// means the pointer never moved, so the press counts as a click.
void KeysView::release(QMouseEvent* const event)
{
    stopAutoScroll();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (mGraphViewed && graphMouseRelease(shift)) {
        // a pressed graph point's release is all there is to it
    } else if (event->button() == Qt::LeftButton) {
        if (mSelecting) {
            QRectF rect = mSelectionRect.normalized();
            // With Shift the keys in the rectangle are added to the selection instead of replacing
            // it.
            if (!shift)
                clearKeySelection();
            if (mGraphViewed) {
                QList<GraphKey*> keys;
                for (GraphAnimator* const animator : mGraphAnimators)
                    animator->gAddKeysInRectToList(rect, keys);
                for (GraphKey* const key : keys)
                    addKeyToSelection(key);
            } else {
                QList<Key*> keys;
                // Moving the rectangle half a frame left tests each key as if it sat in the middle
                // of its frame: a rectangle from 10 to 20 is tested as 9.5 to 19.5, which takes in
                // frames 10 to 19.
                rect.translate(-0.5, 0);
                getKeysInRect(rect, mPixelsPerFrame, keys);
                for (Key* const key : keys)
                    addKeyToSelection(key);
            }
        } else if (mMovingKeys && mGraphViewed) {
            if (!mFirstMove)
                graphFinishTransform();
        } else if (mMovingKeys) {
            // read through the weak reference: a Delete during the press may have freed it
            Key* const key = lastPressedKey();
            // A click on one of several selected keys leaves only that key selected. This waits
            // for the release because at the press it was not yet known whether a drag of them all
            // would follow.
            if (mFirstMove && key && !shift) {
                clearKeySelection();
                addKeyToSelection(key);
            }
            for (Animator* const animator : mSelectedKeysAnimators)
                animator->anim_finishSelectedKeysTransform();
        } else if (mMovingRect && mLastPressedMovable) {
            TimelineMovable* const movable = mLastPressedMovable;
            // A click changes the selection here; a drag of an unselected movable has already done
            // so in moveMovable().
            if (mFirstMove) {
                movable->selectionChangeTriggered(shift);
            } else if (mCurrentScene) {
                const auto type = movable->getType();
                if (type == TimelineMovable::minFrame)
                    mCurrentScene->finishMinFramePosTransformForAllSelected();
                else if (type == TimelineMovable::maxFrame)
                    mCurrentScene->finishMaxFramePosTransformForAllSelected();
                else
                    mCurrentScene->finishDurationRectPosTransformForAllSelected();
                if (!movable->isSelected())
                    movable->finishPosTransform();
            }
        }
    } else if (event->button() == Qt::RightButton && mMovingRect && !mFirstMove &&
               mLastPressedMovable && mCurrentScene) {
        // Releasing the right button during a drag of a movable cancels the drag, using the same
        // split by type as the start and the finish.
        TimelineMovable* const movable = mLastPressedMovable;
        const auto type = movable->getType();
        if (type == TimelineMovable::minFrame)
            mCurrentScene->cancelMinFramePosTransformForAllSelected();
        else if (type == TimelineMovable::maxFrame)
            mCurrentScene->cancelMaxFramePosTransformForAllSelected();
        else
            mCurrentScene->cancelDurationRectPosTransformForAllSelected();
        if (!movable->isSelected())
            movable->cancelPosTransform();
        // Forgotten so that the left button's later release does not finish a transform that was
        // just cancelled.
        mLastPressedMovable = nullptr;
    }
    if (hasFrameGeometry() && mGraphViewed)
        graphUpdateHovered(viewPos(event->localPos()));
    else if (hasFrameGeometry())
        updateHovered(viewPos(event->localPos()));
    // This must come after the branches above, since it clears the flags they choose by.
    endPress();
    mValueInput.clearAndDisableInput();
    finishAction();
}

// Shared end of released, cancelled and finished actions. Resetting mMoveDFrame makes the next
// drag count its steps from zero. mFirstMove is left alone, and whatever starts an action sets it.
void KeysView::endPress()
{
    mMoveDFrame = 0;
    mMovingKeys = mScalingKeys = mMovingRect = mSelecting = mPressed = false;
    ungrab();
}

// When no move was applied there is no started transform to undo, and only the press is ended.
void KeysView::cancelTransform()
{
    if (!mFirstMove && mGraphViewed) {
        graphCancelTransform();
    } else if (!mFirstMove) {
        for (Animator* const animator : mSelectedKeysAnimators)
            animator->anim_cancelSelectedKeysTransform();
    }
    endPress();
}

// Commits a key transform from Return or Enter. Unlike a left release it leaves the selection as
// it is.
void KeysView::finishTransform()
{
    if (!mFirstMove && mGraphViewed) {
        graphFinishTransform();
    } else if (!mFirstMove) {
        for (Animator* const animator : mSelectedKeysAnimators)
            animator->anim_finishSelectedKeysTransform();
    }
    endPress();
}

// Shifts the viewed range while keeping a running drag or selection in step with the pointer,
// which may be at rest.
void KeysView::scrollBy(const int frames)
{
    setFramesRange({mMinViewedFrame + frames, mMaxViewedFrame + frames});
    emit changedViewedFrames({mMinViewedFrame, mMaxViewedFrame});
    // The frame under a resting pointer changes by the scrolled amount, so the rectangle's moving
    // edge has to change by the same number of frames.
    if (mSelecting)
        mSelectionRect.setWidth(mSelectionRect.width() + frames);
    if (mMovingKeys) {
        // The press point moves with the content. At 10 pixels per frame, scrolling 4 frames
        // forward puts it 40 pixels further left, so the repeated move below carries the keys 4
        // frames further.
        mPressPos.rx() -= qRound(frames * mPixelsPerFrame);
        applyMove(mLastMovePos, Qt::LeftButton);
    }
    update();
}

// Scrolls while the pointer is within half a widget size of either side. With a size of 20 and a
// width of 800, that is x below 10 or above 790.
void KeysView::updateAutoScroll(const int x)
{
    const int h = kSizesUI::widget.get();
    const int direction = x < h / 2 ? -1 : x > width() - h / 2 ? 1 : 0;
    if (direction == 0)
        return stopAutoScroll();
    // Mouse moves keep arriving while the pointer stays at the edge. Without this return each one
    // would add another connection and restart the wait.
    if (mScrollTimer.isActive())
        return;
    connect(&mScrollTimer, &QTimer::timeout, this, [this, direction]() {
        guarded([&]() {
            // Checked again on each tick, because the view can change size after the timer was
            // started.
            if (!hasFrameGeometry())
                return;
            const int h = kSizesUI::widget.get();
            // About two widget sizes per tick, but at least one frame so that a strongly zoomed
            // view still scrolls. With a size of 20, 15 pixels per frame give a step of 2, while
            // 100 pixels per frame would give 0 and are raised to 1.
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
    // The lambda is connected anew at each start, so it has to be removed here; otherwise the next
    // auto-scroll would run it twice per tick.
    disconnect(&mScrollTimer, nullptr, this, nullptr);
    mScrollTimer.stop();
}

void KeysView::wheelEvent(QWheelEvent* const event)
{
    if (!hasFrameGeometry())
        return;
    if (mGraphViewed) {
        guarded([&]() { graphWheelEvent(event); });
        return;
    }
    emit wheelEventSignal(event);
    // Worked out after the signal, so that if a receiver scrolls the view and changes mViewedTop,
    // the rectangle's edge still ends under the pointer.
    if (mSelecting)
        mSelectionRect.setHeight(qRound(event->position().y()) + mViewedTop - mSelectionRect.y());
}

void KeysView::dragEnterEvent(QDragEnterEvent* const event)
{
    if (!event->mimeData()->hasUrls())
        return;
    event->acceptProposedAction();
    // Takes the key focus as a mouse press does, so keys reach this view once something is dragged
    // onto it.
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

// Each animator writes its selected keys into a byte array of its own, stored together with that
// animator. The copy holds data and not Key pointers, so it does not depend on the copied keys
// staying alive.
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

// Leaves exactly the keys reported by the paste selected, so a following transform acts on the
// copies. Anything to be copied from the old selection must be copied before this call.
void KeysView::pasteSelecting(const KeysClipboard& clipboard, const int frame, const bool merge)
{
    clearKeySelection();
    clipboard.paste(frame, merge, [this](Key* const key) { addKeyToSelection(key); });
}

// Starts a move or scale without a mouse press, measured from where the pointer is now. The first
// distance is therefore 0, which means no move, or a factor of 1. Setting mFirstMove lets
// applyMove() start the animators' transform.
void KeysView::startKeyboardTransform(const TransformMode mode)
{
    mValueInput.mode = mode;
    mValueInput.shownX = mValueInput.shownY = mode == TransformMode::scale ? 1 : 0;
    mMovingKeys = true;
    mScalingKeys = mode == TransformMode::scale;
    mFirstMove = true;
    const int h = kSizesUI::widget.get();
    mPressPos = mapFromGlobal(QCursor::pos()) - QPoint(h / 2, 0);
    grabInput();
}

bool KeysView::KFT_keyPressEvent(QKeyEvent* const event)
{
    bool used = false;
    guarded([&]() { used = handleKeyCommand(event); });
    return used;
}

// Returns true when the key is used up, which includes commands that are recognized but cannot run
// now. The order matters: number input comes first during a transform, and the commands after the
// empty selection check need selected keys, while paste does not.
bool KeysView::handleKeyCommand(QKeyEvent* const event)
{
    const int key = event->key();
    const auto mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool geometry = hasFrameGeometry();
    if (mMovingKeys && mValueInput.handleTransormationInputKeyEvent(key)) {
        // Repeats the last move so that the typed value shows at once, without waiting for the
        // mouse.
        if (geometry)
            applyMove(mLastMovePos, QApplication::mouseButtons());
        return true;
    }
    if (key == Qt::Key_Escape) {
        if (!mPressed)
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
    if ((key == Qt::Key_X || key == Qt::Key_Y) && mMovingKeys && !ctrl) {
        const int only = key == Qt::Key_X ? 0 : 1;
        // Pressing the same axis key again lifts the restriction. X gives 0 and a second X gives
        // 2, while X followed by Y goes from 0 to 1.
        mValueInput.axis = mValueInput.axis == only ? 2 : only;
        if (geometry)
            applyMove(mapFromGlobal(QCursor::pos()), Qt::LeftButton);
        return true;
    }
    if (key == Qt::Key_V && ctrl) {
        const auto clipboard =
            Document::sInstance ? Document::sInstance->getKeysClipboard() : nullptr;
        // pasting needs the scene's frame
        if (event->isAutoRepeat() || !clipboard || !mCurrentScene)
            return false;
        pasteSelecting(*clipboard, mCurrentScene->getCurrentFrame(), true);
        return true;
    }
    if (mSelectedKeysAnimators.isEmpty())
        return false;
    if (key == Qt::Key_C && ctrl) {
        if (event->isAutoRepeat())
            return false;
        Document::sInstance->replaceClipboard(copySelectedKeys());
        return true;
    }
    if ((key == Qt::Key_S || key == Qt::Key_G) && !ctrl && !(mods & Qt::ShiftModifier)) {
        // A transform already running is not restarted, which would lose its start point; the key
        // is still used up.
        if (mMovingKeys)
            return true;
        // scaling pivots on the scene's frame; moves ignore a missing geometry
        if (!geometry || (key == Qt::Key_S && !mCurrentScene))
            return true;
        startKeyboardTransform(key == Qt::Key_S ? TransformMode::scale : TransformMode::move);
        return true;
    }
    if (key == Qt::Key_D && (mods & Qt::ShiftModifier) && !ctrl) {
        if (!geometry || mMovingKeys)
            return true;
        const auto copy = copySelectedKeys();
        // The paste frame is the earliest selected frame over all animators: with lowest frames of
        // 12 and 20 it is 12. The list is not empty here, so INT_MAX gets replaced.
        int lowest = INT_MAX;
        for (Animator* const animator : mSelectedKeysAnimators)
            lowest = qMin(lowest, animator->anim_getLowestAbsFrameForSelectedKey());
        pasteSelecting(*copy, lowest, false);
        startKeyboardTransform(TransformMode::move);
        return true;
    }
    if (key == Qt::Key_D && ctrl) {
        if (!mCurrentScene)
            return true;
        // Duplicates through a temporary clipboard, so what the user copied earlier stays in the
        // document's clipboard.
        const auto copy = copySelectedKeys();
        pasteSelecting(*copy, mCurrentScene->getCurrentFrame(), true);
        return true;
    }
    if (key == Qt::Key_Delete) {
        if (mGraphViewed)
            graphDeletePressed();
        else
            deleteSelectedKeys();
        update();
        return true;
    }
    if ((key == Qt::Key_Right || key == Qt::Key_Left) && ctrl) {
        if (!geometry)
            return true;
        const int inc = key == Qt::Key_Right ? 1 : -1;
        // Moves one frame for each key event, auto-repeats included, with no start or finish of a
        // transform around it.
        for (Animator* const animator : mSelectedKeysAnimators)
            animator->anim_incSelectedKeysFrame(inc);
        return true;
    }
    return false;
}

void KeysView::deleteSelectedKeys()
{
    // The hovered key is dropped first if it is about to be deleted, so the view does not keep
    // pointing at it.
    Key* const hovered = hoveredKey();
    if (hovered && hovered->isSelected())
        setHoveredKey(nullptr);
    // A copy is needed because the next line empties the member list, and the loop still has to
    // reach each animator.
    const auto animators = mSelectedKeysAnimators;
    clearKeySelectionList();
    for (Animator* const animator : animators)
        animator->anim_deleteSelectedKeys();
}

// The list is rebuilt for the graph because a QList of GraphAnimator pointers does not convert to
// one of Animator pointers.
QList<Animator*> KeysView::keysTransformAnimators() const
{
    if (!mGraphViewed)
        return mSelectedKeysAnimators;
    QList<Animator*> animators;
    for (GraphAnimator* const animator : mGraphAnimators)
        animators << animator;
    return animators;
}
