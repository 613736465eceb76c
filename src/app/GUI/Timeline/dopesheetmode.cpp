/*
 * Handles the mouse, the Delete key and painting for the keys view while it shows rows of keys. A
 * press decides what the drag will do: move keys, move a range or stretch a selection rectangle.
 * drag() then carries it out, and release() or endDrag() settles it. The state of the gesture is
 * split between mGesture and this class's own range fields, which endPress() resets;
 * mGesture.firstMove is read here but not cleared. Keys are remembered by weak reference, since
 * they can be deleted in the middle of a gesture.
 */
#include "dopesheetmode.h"

#include "Animators/animator.h"
#include "Animators/key.h"
#include "GUI/ObjectTree/boxscrollwidget.h"
#include "GUI/ObjectTree/boxsinglewidget.h"
#include "Timeline/durationrectangle.h"
#include "Timeline/timelinemovable.h"
#include "canvas.h"
#include "dialogsinterface.h"
#include "keysgesture.h"
#include "keysview.h"
#include "modalhooks.h"
#include "rangedrag.h"
#include "sizesetter.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

Key* DopesheetMode::lastPressedKey() const
{
    // Can be null even after a press on a key, so the result has to be checked.
    return lockedAs<Key>(mLastPressedKey);
}

Key* DopesheetMode::hoveredKey() const
{
    return lockedAs<Key>(mHoveredKey);
}

void DopesheetMode::setHoveredKey(Key* const key)
{
    // The old key is unmarked before the new one is marked, so passing the same key again leaves
    // it hovered.
    if (Key* const old = hoveredKey())
        old->setHovered(false);
    mHoveredKey = key ? key->weakSelf() : std::weak_ptr<StdSelfRef>();
    if (key)
        key->setHovered(true);
}

void DopesheetMode::setHoveredMovable(TimelineMovable* const movable)
{
    if (mHoveredMovable)
        mHoveredMovable->setHovered(false);
    mHoveredMovable = movable;
    if (movable)
        movable->setHovered(true);
    mView.setCursor(movable ? movable->getHoverCursorShape() : Qt::ArrowCursor);
}

void DopesheetMode::clearHover()
{
    setHoveredKey(nullptr);
    setHoveredMovable(nullptr);
}

void DopesheetMode::hover(const QPoint& pos)
{
    // A key wins over a movable at the same point.
    if (Key* const key = mView.getKeyAtPos(pos.x(), pos.y())) {
        setHoveredKey(key);
        setHoveredMovable(nullptr);
        return;
    }
    setHoveredKey(nullptr);
    TimelineMovable* const movable = mView.getMovableAtPos(pos.x(), pos.y());
    // Leaves the hover mark and the cursor alone while the mouse stays on the same movable.
    if (movable != mHoveredMovable)
        setHoveredMovable(movable);
}

void DopesheetMode::pressKey(Key* const key, const bool shift)
{
    mLastPressedKey = key->weakSelf();
    // Shift on a selected key takes it out of the selection and starts no move.
    if (shift && key->isSelected()) {
        mView.removeKeyFromSelection(key);
        return;
    }
    // Pressing a key that is already selected keeps the others selected, so that they can be
    // dragged together; release() narrows the selection if it was only a click.
    if (!shift && !key->isSelected())
        mView.clearKeySelection();
    setHoveredKey(nullptr);
    mView.addKeyToSelection(key);
    mGesture.movingKeys = true;
    mGesture.valueInput.mode = TransformMode::move;
    mGesture.valueInput.shownX = mGesture.valueInput.shownY = 0;
}

void DopesheetMode::press(const QPoint& pos, const bool shift)
{
    if (Key* const key = mView.getKeyAtPos(pos.x(), pos.y())) {
        pressKey(key, shift);
    } else if (TimelineMovable* const movable = mView.getMovableAtPos(pos.x(), pos.y())) {
        mLastPressedMovable = movable;
        movable->pressed(shift);
        mMovingRange = true;
    } else {
        mGesture.selecting = true;
        // The rectangle is kept in frames across and in scrolled content pixels down, so it stays
        // with the rows when the view scrolls.
        mGesture.selectionRect = QRectF(mView.xToFrame(pos.x()), pos.y() + mView.viewedTop(), 0, 0);
    }
}

void DopesheetMode::showRangeMenu(TimelineMovable* const movable, const QPoint& globalPos)
{
    const auto range = dynamic_cast<DurationRectangle*>(movable);
    if (!range)
        return;
    QMenu menu(&mView);
    menu.addAction("Settings...");
    // The range may be destroyed while the menu is open; the guarded pointer then reads null and
    // the dialog is not shown.
    const QPointer<DurationRectangle> guardedRange = range;
    QAction* const chosen = ModalHooks::sExecMenu(&menu, globalPos);
    if (chosen && chosen->text() == "Settings..." && guardedRange && DialogsInterface::instance())
        DialogsInterface::instance()->showDurationSettingsDialog({guardedRange});
}

void DopesheetMode::otherPress(const QPoint& pos, const QPoint& globalPos)
{
    TimelineMovable* const movable = mView.getMovableAtPos(pos.x(), pos.y());
    if (movable && movable->getType() == TimelineMovable::durationRect)
        showRangeMenu(movable, globalPos);
}

void DopesheetMode::moveRange(const int frames, const bool shift)
{
    TimelineMovable* const movable = mLastPressedMovable;
    Canvas* const scene = mView.currentScene();
    if (!movable || !scene)
        return;
    RangeDrag drag(*scene, *movable);
    // The selection is settled before the drag starts, so a range that was not selected is
    // selected first.
    if (mGesture.firstMove) {
        if (!movable->isSelected())
            movable->selectionChangeTriggered(shift);
        drag.start();
    }
    if (frames != 0)
        drag.moveBy(frames);
}

void DopesheetMode::drag(const QPoint& pos, qreal frames)
{
    // Offsets are totals since the drag began, while the animators and ranges take steps. Totals
    // of 2.4 and then 3.6 round to 2 and 4, so both calls move by 2.
    frames = std::round(frames);
    const int inc = qRound(frames - mMoveDFrame);
    mMoveDFrame = frames;
    const QList<Animator*>& animators = mView.selectedKeysAnimators();
    if (mGesture.movingKeys) {
        // Opens the transform once, before the first shift reaches the animators.
        if (mGesture.firstMove) {
            for (Animator* const animator : animators)
                animator->anim_startSelectedKeysTransform();
        }
        // Scaling works from the mouse position, so it runs even when the whole-frame step is 0.
        if (mGesture.scalingKeys) {
            scaleKeys(pos, animators);
        } else if (inc != 0) {
            for (Animator* const animator : animators)
                animator->anim_incSelectedKeysFrame(inc);
        }
    } else if (mMovingRange) {
        moveRange(inc, ModalHooks::sKeyboardModifiers() & Qt::ShiftModifier);
    } else if (mGesture.selecting) {
        QRectF& rect = mGesture.selectionRect;
        // Dragging left or up makes the size negative; selectInRect() normalizes it.
        rect.setWidth(mView.xToFrame(pos.x()) - rect.x());
        rect.setHeight(pos.y() + mView.viewedTop() - rect.y());
    }
}

void DopesheetMode::selectInRect(const bool shift)
{
    QRectF rect = mGesture.selectionRect.normalized();
    if (!shift)
        mView.clearKeySelection();
    QList<Key*> keys;
    // The search runs half a frame to the left: a rectangle over frames 10 to 14 looks from 9.5 to
    // 13.5.
    rect.translate(-0.5, 0);
    mView.getKeysInRect(rect, mView.getPixelsPerFrame(), keys);
    for (Key* const key : keys)
        mView.addKeyToSelection(key);
}

void DopesheetMode::release(const Qt::MouseButton button, const bool shift)
{
    TimelineMovable* const movable = mLastPressedMovable;
    Canvas* const scene = mView.currentScene();
    if (button == Qt::LeftButton) {
        if (mGesture.selecting) {
            selectInRect(shift);
        } else if (mGesture.movingKeys) {
            // read through the weak reference: a Delete during the press may have freed it
            Key* const key = lastPressedKey();
            // a click on a key leaves it alone selected; one that confirms G or S pressed none
            if (mGesture.firstMove && key && !shift && !mGesture.keyboard) {
                mView.clearKeySelection();
                mView.addKeyToSelection(key);
            }
            mView.endKeysTransform(true);
        } else if (mMovingRange && movable) {
            // With no move the press was a click and changes only the selection; otherwise the
            // drag is kept.
            if (mGesture.firstMove)
                movable->selectionChangeTriggered(shift);
            else
                endDrag(true);
        }
    } else if (button == Qt::RightButton && mMovingRange && !mGesture.firstMove && movable &&
               scene) {
        RangeDrag(*scene, *movable).cancel();
        // With the movable forgotten, further moveRange() and endDrag() calls for this press
        // return early.
        mLastPressedMovable = nullptr;
    }
}

void DopesheetMode::endDrag(const bool keep)
{
    TimelineMovable* const movable = mLastPressedMovable;
    Canvas* const scene = mView.currentScene();
    // Does nothing unless a range has really been dragged, so it can be called when no drag is
    // under way.
    if (!mMovingRange || mGesture.firstMove || !movable || !scene)
        return;
    // Cleared before the drag is settled, so that a further call returns early.
    mMovingRange = false;
    RangeDrag drag(*scene, *movable);
    if (keep)
        drag.finish();
    else
        drag.cancel();
}

bool DopesheetMode::keysTransformChanged() const
{
    const auto& animators = mView.selectedKeysAnimators();
    // One animator with moved keys is enough; with no animators the answer is false.
    return std::any_of(animators.begin(), animators.end(), [](const Animator* const animator) {
        return animator->anim_selectedKeysMoved();
    });
}

// Either this or cancelKeysTransform() closes what drag() opened on the animators.
void DopesheetMode::finishKeysTransform()
{
    for (Animator* const animator : mView.selectedKeysAnimators())
        animator->anim_finishSelectedKeysTransform();
}

void DopesheetMode::cancelKeysTransform()
{
    for (Animator* const animator : mView.selectedKeysAnimators())
        animator->anim_cancelSelectedKeysTransform();
}

void DopesheetMode::endPress()
{
    // The next drag measures its first step from this value: left at 5, a first offset of 1 would
    // move by -4.
    mMoveDFrame = 0;
    mMovingRange = false;
}

void DopesheetMode::wheel(QWheelEvent* const event)
{
    // Emitted first, so that viewedTop() below already includes scrolling done by a directly
    // connected receiver.
    emit mView.wheelEventSignal(event);
    if (!mGesture.selecting)
        return;
    QRectF& rect = mGesture.selectionRect;
    // The mouse has not moved but the rows under it may have, so the edge that follows the mouse
    // is worked out again.
    rect.setHeight(qRound(event->position().y()) + mView.viewedTop() - rect.y());
}

void DopesheetMode::deleteSelectedKeys()
{
    Key* const hovered = hoveredKey();
    // The hover is dropped while the key still exists to be unmarked.
    if (hovered && hovered->isSelected())
        setHoveredKey(nullptr);
    mView.deleteSelectedKeys();
}

bool DopesheetMode::keyPress(QKeyEvent* const event)
{
    // False tells the caller that the key press was not used here.
    if (event->key() != Qt::Key_Delete)
        return false;
    deleteSelectedKeys();
    mView.update();
    return true;
}

void DopesheetMode::paintUnderGrid(QPainter& p) const
{
    const int h = kSizesUI::widget.get();
    p.setPen(QPen(QColor(40, 40, 40), 1));
    // A row height of 0 would never advance y, hence the test on h. With h = 20 and a height of
    // 100, lines fall at 20, 40, 60 and 80.
    for (int y = h; h > 0 && y <= mView.height() - 1; y += h)
        p.drawLine(0, y, mView.width(), y);
}

void DopesheetMode::paint(QPainter& p)
{
    const int h = kSizesUI::widget.get();
    const qreal pixelsPerFrame = mView.getPixelsPerFrame();
    const int minFrame = mView.getMinViewedFrame();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Half a row height in frames, so that keys partly beyond the edges are drawn too. With h = 20
    // and 5 pixels per frame it is 2, and a view of frames 100 to 200 is drawn from 98 to 206.
    const qreal margin = h * 0.5 / pixelsPerFrame;
    const int first = int(std::floor(minFrame - margin));
    const int last = int(std::ceil(mView.getMaxViewedFrame() + 3 * margin));
    // Puts the origin at the first drawn frame, here (98 - 100) * 5 = -10 pixels.
    p.translate((first - minFrame) * pixelsPerFrame, 0);
    p.setPen(Qt::NoPen);
    for (QWidget* const widget : mView.rows()->rowWidgets()) {
        if (widget->isHidden())
            continue;
        p.save();
        p.translate(0, widget->y());
        // The cast is unchecked, so rowWidgets() must hold nothing but BoxSingleWidget objects.
        static_cast<BoxSingleWidget*>(widget)->drawKeys(&p, pixelsPerFrame, {first, last});
        p.restore();
    }
    p.restore();
    if (!mGesture.selecting)
        return;
    const QRectF& rect = mGesture.selectionRect;
    p.setPen(QPen(Qt::white, 1.5, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    // Turns frames and content pixels back into view pixels: frame 103 in a view starting at 100,
    // at 5 pixels per frame, is drawn at x = 15.
    p.drawRect(QRectF((rect.x() - minFrame) * pixelsPerFrame, rect.y() - mView.viewedTop(),
                      rect.width() * pixelsPerFrame, rect.height()));
}
