// The keys view's graph mode: the value curves of the animators chosen for the graph, their
// value axis, and the selection and dragging of keys and their controls.
#include "keysview.h"

#include "Animators/graphanimator.h"
#include "Animators/graphkey.h"
#include "Animators/qrealpoint.h"
#include "GUI/boxscrollwidget.h"
#include "GUI/graphvalueaxis.h"
#include "GUI/timelinehighlightwidget.h"
#include "canvas.h"
#include "conncontext.h"
#include "document.h"
#include "modalhooks.h"
#include "sizesetter.h"

#include <QPainter>
#include <QWheelEvent>

#include <cmath>

// Colours repeat after the fifth. The second remainder brings negative numbers into range: 7 gives
// index 2, yellow, and -1 gives index 4, green.
QColor KeysView::sGetAnimatorColor(const int i)
{
    static const QList<QColor> colors = {QColor(255, 0, 0), QColor(0, 255, 255),
                                         QColor(255, 255, 0), QColor(255, 0, 255),
                                         QColor(0, 255, 0)};
    return colors.at(((i % colors.count()) + colors.count()) % colors.count());
}

void KeysView::setGraphViewed(const bool viewed)
{
    mGraphViewed = viewed;
    if (mHighlighter)
        mHighlighter->setVisible(!viewed);
    // A drag among curves can change both frame and value, while a drag among rows changes frames
    // only.
    mValueInput.oneDimensional = !viewed;
    // Each switch to the curves fits the value axis again, so an earlier zoom or scroll of values
    // is not kept.
    if (viewed)
        graphResetValueScaleAndMinShown();
    update();
}

// Asks the scene's list for this tree list's id rather than the shown curves, so an animator
// hidden by the filter still counts as chosen. The scene may have no list for the id yet.
bool KeysView::graphIsSelectedForGraph(GraphAnimator* const animator) const
{
    if (!mCurrentScene)
        return false;
    const auto list = mCurrentScene->getSelectedForGraph(mBoxesListWidget->getId());
    return list && list->contains(animator);
}

// The same index picks the curve's colour in graphPaint, so an animator's colour can change when
// an earlier one leaves.
int KeysView::graphGetAnimatorId(GraphAnimator* const animator) const
{
    return mGraphAnimators.indexOf(animator);
}

bool KeysView::graphPassesFilter(GraphAnimator* const animator) const
{
    return !mGraphOnlySelected || animator->prp_isParentBoxSelected();
}

void KeysView::graphAddViewedAnimator(GraphAnimator* const animator)
{
    // once in the scene's list and once among the curves
    if (!mCurrentScene || graphIsSelectedForGraph(animator))
        return;
    // Stored in the scene before the filter is asked: an animator filtered out now appears once
    // graphUpdateVisible finds that it passes.
    mCurrentScene->addSelectedForGraph(mBoxesListWidget->getId(), animator);
    if (!graphPassesFilter(animator))
        return;
    graphAddToViewedAnimatorList(animator);
    graphResetValueScaleAndMinShown();
    update();
}

void KeysView::graphRemoveViewedAnimator(GraphAnimator* const animator)
{
    if (!mCurrentScene)
        return;
    mCurrentScene->removeSelectedForGraph(mBoxesListWidget->getId(), animator);
    // Does nothing when the filter already keeps the animator out of the curves.
    graphForgetAnimator(animator);
}

void KeysView::graphForgetAnimator(GraphAnimator* const animator)
{
    const int id = mGraphAnimators.indexOf(animator);
    if (id == -1)
        return;
    // Both lists must lose the same index, or the animators after it would be paired with the
    // wrong connections. The animator may be in the middle of its destruction, so its pointer is
    // only compared, and it is gone from the list before the fit below reads the remaining curves.
    mGraphAnimators.removeAt(id);
    // taken out before it disconnects: the connection may be the one running
    const auto context = mGraphAnimatorsConnContexts.takeAt(id);
    context->clear();
    graphResetValueScaleAndMinShown();
    update();
}

void KeysView::graphAddToViewedAnimatorList(GraphAnimator* const animator)
{
    const auto context = std::make_shared<ConnContext>();
    // a destroyed animator leaves the curves; its scene drops it from its own list, and a
    // scene that is itself going away must not be asked
    *context << connect(animator, &QObject::destroyed, this,
                        [this, animator]() { graphForgetAnimator(animator); });
    // Both lists grow together to keep their indices equal. Duplicates are not checked here:
    // graphAddViewedAnimator refuses them, and graphUpdateVisible starts from empty lists.
    mGraphAnimators << animator;
    mGraphAnimatorsConnContexts << context;
}

void KeysView::graphUpdateVisible()
{
    // The connections are all cut before the list is rebuilt, because an animator that stays would
    // otherwise be connected twice.
    const auto contexts = std::move(mGraphAnimatorsConnContexts);
    mGraphAnimatorsConnContexts.clear();
    for (const auto& context : contexts)
        context->clear();
    mGraphAnimators.clear();
    // Without a scene, or without a list for this id, the curves stay empty and the fit below runs
    // on an empty list.
    if (mCurrentScene) {
        if (const auto list = mCurrentScene->getSelectedForGraph(mBoxesListWidget->getId())) {
            for (GraphAnimator* const animator : *list) {
                if (graphPassesFilter(animator))
                    graphAddToViewedAnimatorList(animator);
            }
        }
    }
    graphResetValueScaleAndMinShown();
    update();
}

void KeysView::graphSetOnlySelectedVisible(const bool onlySelected)
{
    // Rebuilding would also fit the value axis again, so setting the same state twice must not
    // disturb the user's zoom.
    if (mGraphOnlySelected == onlySelected)
        return;
    mGraphOnlySelected = onlySelected;
    graphUpdateVisible();
}

void KeysView::graphSetValueLinesDisabled(const bool disabled)
{
    mValueLinesVisible = !disabled;
    update();
}

// Fits the value axis to the shown curves and the current height, replacing any zoom or scroll. It
// does not ask for a repaint; callers do that where they need one.
void KeysView::graphResetValueScaleAndMinShown()
{
    const auto fit = GraphValueAxis::fit(mGraphAnimators, height());
    mMinShownVal = fit.minShown;
    mPixelsPerValUnit = fit.pixelsPerValue;
    graphUpdateDimensions();
}

void KeysView::graphResetValueScaleAndMinShownAction()
{
    graphResetValueScaleAndMinShown();
    update();
}

// The line spacing and label precision are derived from the value scale, so this must follow each
// change of mPixelsPerValUnit.
void KeysView::graphUpdateDimensions()
{
    const auto lines = GraphValueAxis::lines(mPixelsPerValUnit);
    mValueInc = lines.increment;
    mValuePrec = lines.precision;
    updatePixelsPerFrame();
}

// Values grow upwards from the bottom edge. With a height of 200, 2 pixels per value and 10 as the
// lowest value, y 100 gives 100 / 2 + 10 = 60. Half a frame is taken off so that a cell's centre
// gives the whole frame number. With a zero scale the results are not finite.
void KeysView::graphGetValueAndFrameFromPos(const QPointF& pos, qreal& value, qreal& frame) const
{
    value = (height() - pos.y()) / mPixelsPerValUnit + mMinShownVal;
    frame = pos.x() / mPixelsPerFrame + mMinViewedFrame - 0.5;
}

// Value 60 in the same setting goes back to 200 - 50 * 2 = 100.
QPointF KeysView::graphPosFromValueAndFrame(const qreal value, const qreal frame) const
{
    return {(frame - mMinViewedFrame + 0.5) * mPixelsPerFrame,
            height() - (value - mMinShownVal) * mPixelsPerValUnit};
}

QrealPoint* KeysView::graphGetPointAtPos(const QPointF& pos) const
{
    qreal value;
    qreal frame;
    graphGetValueAndFrameFromPos(pos, value, frame);
    // The first animator wins where points overlap, which agrees with graphPaint drawing it on
    // top. Both scales are passed because the position is in frames and values, not in pixels.
    for (GraphAnimator* const animator : mGraphAnimators) {
        if (QrealPoint* const point =
                animator->graph_getPointAt(value, frame, mPixelsPerFrame, mPixelsPerValUnit))
            return point;
    }
    return nullptr;
}

// The reference must have come from a QrealPoint. A point deleted meanwhile reads as null, so
// callers then act as if none were pressed or hovered.
static QrealPoint* lockedPoint(const std::weak_ptr<StdSelfRef>& weak)
{
    const auto point = weak.lock();
    return point ? static_cast<QrealPoint*>(point.get()) : nullptr;
}

QrealPoint* KeysView::graphPressedPoint() const
{
    return lockedPoint(mGPressedPoint);
}

QrealPoint* KeysView::graphHoveredPoint() const
{
    return lockedPoint(mHoveredPoint);
}

bool KeysView::graphHasValueGeometry() const
{
    return std::isfinite(mPixelsPerValUnit) && mPixelsPerValUnit > 0 && std::isfinite(mMinShownVal);
}

void KeysView::graphPaintValueLines(QPainter& p) const
{
    const qreal incPix = mValueInc * mPixelsPerValUnit;
    // lines closer than a pixel would be labels by the million
    if (!(incPix >= 1) || !std::isfinite(incPix))
        return;
    const int h = kSizesUI::widget.get();
    // Starts one line below the bottom edge. With a lowest value of 23, an increment of 10, 2
    // pixels per value and a height of 200, the rest is 3, so value 10 lands at y 226, then 20 at
    // 206 and 30 at 186. The remainder takes the sign of the lowest value, so -23 starts correctly
    // at -30.
    const qreal rest = std::fmod(mMinShownVal, mValueInc);
    qreal y = rest * mPixelsPerValUnit + height() + incPix;
    qreal value = mMinShownVal - rest - mValueInc;
    QVector<QLineF> lines;
    p.setPen(Qt::white);
    while (y > 0) {
        p.drawText(QRectF(-(h / 4), y - incPix, 2 * h, 2 * incPix), Qt::AlignCenter,
                   QString::number(value, 'f', mValuePrec));
        const qreal lineY = int(y) + 0.5;
        // The label boxes end at about one and three quarter row heights, so the lines begin clear
        // of them.
        lines << QLineF(2 * h, lineY, width(), lineY);
        value += mValueInc;
        y -= incPix;
    }
    p.setPen(QColor(200, 200, 200));
    p.drawLines(lines);
}

void KeysView::graphPaint(QPainter& p)
{
    p.setBrush(Qt::NoBrush);
    // Drawn before the painter is transformed, because the value lines and labels are placed in
    // pixels.
    if (mValueLinesVisible)
        graphPaintValueLines(p);
    if (!graphHasValueGeometry())
        return;
    p.setRenderHint(QPainter::Antialiasing);
    // From here on the painter works in frames and values, placed just as
    // graphPosFromValueAndFrame places them; the negative scale makes values grow upwards. Curves
    // and rubber band can then be drawn without converting each point.
    p.translate((mMinViewedFrame - 0.5) * -mPixelsPerFrame,
                mPixelsPerValUnit * mMinShownVal + height());
    p.scale(mPixelsPerFrame, -mPixelsPerValUnit);
    const int h = kSizesUI::widget.get();
    // Reaches half a row height left of the range and one and a half to its right, covering the
    // margins as paintKeys does.
    const iValueRange range{int(std::floor(mMinViewedFrame - h / (2 * mPixelsPerFrame))),
                            int(std::ceil(mMaxViewedFrame + 3 * h / (2 * mPixelsPerFrame)))};
    // the first animator ends on top
    for (int i = mGraphAnimators.count() - 1; i >= 0; i--) {
        p.save();
        mGraphAnimators.at(i)->graph_drawKeysPath(&p, sGetAnimatorColor(i), range);
        p.restore();
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    if (!mSelecting)
        return;
    QPen pen(Qt::blue, 2, Qt::DotLine);
    // Without this the width of 2 would be stretched by the frame and value scales instead of
    // staying in pixels.
    pen.setCosmetic(true);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(mSelectionRect);
}

void KeysView::graphMousePress(const QPoint& pos)
{
    QrealPoint* const point = graphGetPointAtPos(pos);
    if (!point) {
        qreal value;
        qreal frame;
        graphGetValueAndFrameFromPos(pos, value, frame);
        // The band is kept in frames and values here, unlike the one over rows. With no pressed
        // point, graphMouseRelease returns false and leaves the release to its caller.
        mSelecting = true;
        mSelectionRect = QRectF(frame, value, 0, 0);
        mGPressedPoint.reset();
        return;
    }
    GraphKey* const key = point->getParentKey();
    if (point->isKeyPoint()) {
        const bool shift = ModalHooks::sKeyboardModifiers() & Qt::ShiftModifier;
        // Pressing a key that is already selected keeps the whole selection, so that it can be
        // dragged together; graphMouseRelease narrows it to this key if no move followed. With
        // shift the press toggles the key.
        if (!shift) {
            if (!key->isSelected()) {
                clearKeySelection();
                addKeyToSelection(key);
            }
        } else if (key->isSelected()) {
            removeKeyFromSelection(key);
        } else {
            addKeyToSelection(key);
        }
    } else {
        const auto animator = key->getParentAnimator<GraphAnimator>();
        // The limits are taken once at the press, and graphApplyMove holds the control within them
        // for the whole drag.
        animator->graph_getFrameValueConstraints(key, point->getType(), mMinMoveFrame,
                                                 mMaxMoveFrame, mMinMoveVal, mMaxMoveVal);
        point->setSelected(true);
    }
    mGPressedPoint = point->weakSelf();
    mMovingKeys = true;
    mValueInput.mode = TransformMode::move;
    mValueInput.shownX = mValueInput.shownY = 0;
}

// Both amounts are totals since the press, not steps since the last move, so rounding does not add
// up and moving back to the start restores the saved values.
void KeysView::graphApplyMove(qreal frames, const QPoint& pos)
{
    if (!graphHasValueGeometry())
        return;
    qreal dv = 0;
    // Axis 0 keeps the values fixed and axis 1 the frames. Screen y runs downwards, so a move from
    // 120 to 100 at 2 pixels per value raises the value by 10.
    if (mValueInput.axis != 0)
        dv = (mPressPos.y() - pos.y()) / mPixelsPerValUnit;
    if (mValueInput.axis == 1)
        frames = 0;
    QrealPoint* const point = graphPressedPoint();
    if (point && !point->isKeyPoint()) {
        // The first move saves the position that this and later moves are measured from, so it
        // must come before the saved position is read.
        if (mFirstMove)
            point->startTransform();
        const QPointF saved = point->getSavedFrameAndValue();
        // A control saved at frame 10 and moved by 8 stops at 15 if that is the upper limit.
        const qreal frame = qBound(mMinMoveFrame, saved.x() + frames, mMaxMoveFrame);
        const qreal value = qBound(mMinMoveVal, saved.y() + dv, mMaxMoveVal);
        point->setFrameAndValue(frame, value, mPixelsPerFrame, mPixelsPerValUnit);
        return;
    }
    // The transform starts on all shown animators, since the selected keys may be spread over
    // several curves.
    if (mFirstMove) {
        for (GraphAnimator* const animator : mGraphAnimators)
            animator->graph_startSelectedKeysTransform();
    }
    for (GraphAnimator* const animator : mGraphAnimators)
        animator->graph_changeSelectedKeysFrameAndValue(QPointF(frames, dv));
}

bool KeysView::graphMouseRelease(const bool shift)
{
    QrealPoint* const point = graphPressedPoint();
    if (!point)
        return false;
    // A plain click without a move reduces the selection to the clicked key. A shift click without
    // a move takes neither branch, as the press has already toggled the key.
    if (point->isKeyPoint() && !shift && mFirstMove) {
        GraphKey* const key = point->getParentKey();
        clearKeySelection();
        addKeyToSelection(key);
    } else if (!mFirstMove) {
        graphFinishTransform();
    }
    point->setSelected(false);
    // Only now may the pressed point be forgotten: graphFinishTransform reads it to tell a control
    // drag from a key drag.
    mGPressedPoint.reset();
    for (GraphAnimator* const animator : mGraphAnimators)
        animator->graph_constrainCtrlsFrameValues();
    graphUpdateDimensions();
    return true;
}

void KeysView::graphFinishTransform()
{
    // A control drag started a transform on that point alone, so only that one is finished; a key
    // drag started one on each shown animator.
    QrealPoint* const point = graphPressedPoint();
    if (point && !point->isKeyPoint()) {
        point->finishTransform();
        return;
    }
    for (GraphAnimator* const animator : mGraphAnimators)
        animator->graph_finishSelectedKeysTransform();
}

void KeysView::graphCancelTransform()
{
    QrealPoint* const point = graphPressedPoint();
    // only the dragged control's key started a transform: the other selected keys hold the
    // values saved by some earlier drag
    if (point && !point->isKeyPoint()) {
        point->getParentKey()->cancelFrameAndValueTransform();
        return;
    }
    for (GraphAnimator* const animator : mGraphAnimators)
        animator->graph_cancelSelectedKeysTransform();
}

void KeysView::graphSetHoveredPoint(QrealPoint* const point)
{
    // Unmarking comes first, so hovering the same point again leaves it marked. Passing null just
    // clears the mark.
    if (QrealPoint* const old = graphHoveredPoint())
        old->setHovered(false);
    mHoveredPoint = point ? point->weakSelf() : std::weak_ptr<StdSelfRef>();
    if (point)
        point->setHovered(true);
}

void KeysView::graphUpdateHovered(const QPoint& pos)
{
    // Hover left over from the rows, and its cursor, must not linger once curves are shown.
    clearHovered();
    graphSetHoveredPoint(graphGetPointAtPos(pos));
}

void KeysView::graphWheelEvent(QWheelEvent* const event)
{
    const int delta = event->angleDelta().y();
    // a sideways or touchpad-only step is no step of this axis
    if (delta == 0 || !graphHasValueGeometry())
        return;
    if (event->modifiers() & Qt::ControlModifier) {
        qreal value;
        qreal frame;
        graphGetValueAndFrameFromPos(viewPos(event->position()), value, frame);
        // Each step changes the scale by a tenth and moves the lowest value towards or away from
        // the one under the mouse. With 60 under the mouse, 10 lowest and 2 pixels per value,
        // zooming in gives 15 and 2.2: the point goes from 100 to 99 pixels above the bottom, so
        // it nearly stays in place.
        const qreal k = delta >= 1 ? 0.1 : -0.1;
        mMinShownVal += (value - mMinShownVal) * k;
        mPixelsPerValUnit *= 1 + k;
        graphUpdateDimensions();
    } else {
        const int h = kSizesUI::widget.get();
        const int s = delta < 1 ? -1 : 1;
        // One step scrolls by half a row height whatever the zoom: with h 20 and 2 pixels per
        // value that is 5. The line spacing stays valid because the scale does not change.
        mMinShownVal += s * (h / 2) / mPixelsPerValUnit;
    }
    update();
}

void KeysView::graphMiddlePress(const QPointF&)
{
    mSavedMinShownValue = mMinShownVal;
}

void KeysView::graphMiddleMove(const QPointF& pos)
{
    if (!graphHasValueGeometry())
        return;
    // Measured from the press, so the curves follow the mouse: 20 pixels down at 2 pixels per
    // value raises the lowest value by 10, which shifts the curves 20 pixels down.
    mMinShownVal = (pos.y() - mMiddlePressPos.y()) / mPixelsPerValUnit + mSavedMinShownValue;
}

void KeysView::graphDeletePressed()
{
    QrealPoint* const point = graphPressedPoint();
    // Forgotten before anything is deleted, so no later step takes the point for pressed. The
    // reference is weak, so resetting it does not destroy the point used below.
    mGPressedPoint.reset();
    if (point && !point->isKeyPoint()) {
        // Deleting a pressed control only switches that control off; its key and the selected keys
        // remain.
        GraphKey* const key = point->getParentKey();
        if (point->isC1Pt())
            key->setC1EnabledAction(false);
        else
            key->setC0EnabledAction(false);
        point->setSelected(false);
        key->afterKeyChanged();
        return;
    }
    deleteSelectedKeys();
}

bool KeysView::graphHasSelectedKeys() const
{
    for (GraphAnimator* const animator : mGraphAnimators) {
        if (animator->anim_hasSelectedKeys())
            return true;
    }
    return false;
}

void KeysView::graphConstrainAndFinish()
{
    // The controls are constrained before the action is closed, so the adjustment still falls
    // within it.
    for (GraphAnimator* const animator : mGraphAnimators)
        animator->graph_constrainCtrlsFrameValues();
    finishAction();
    update();
}

void KeysView::graphMakeSegmentsSmooth(const bool smooth)
{
    // With nothing selected no action is closed and nothing is repainted.
    if (!graphHasSelectedKeys())
        return;
    QList<QList<GraphKey*>> segments;
    for (GraphAnimator* const animator : mGraphAnimators)
        animator->graph_getSelectedSegments(segments);
    for (const auto& segment : segments) {
        for (int i = 0; i < segment.count(); i++) {
            GraphKey* const key = segment.at(i);
            // Only controls inside the segment change. Of three keys the first gets its C1 set,
            // the middle one both and the last its C0, so the curve outside the selection keeps
            // its shape.
            if (i > 0)
                key->setC0EnabledAction(smooth);
            if (i < segment.count() - 1)
                key->setC1EnabledAction(smooth);
            if (smooth) {
                // recorded, so that the step's undo puts the old handles back too
                key->startCtrlPointsValueTransform();
                key->makeC0C1Smooth();
                key->finishCtrlPointsValueTransform();
            }
        }
        // Told once per segment, after its keys are all set. Segments must not be empty, as last()
        // needs an element.
        segment.last()->afterKeyChanged();
    }
    graphConstrainAndFinish();
}

void KeysView::graphMakeSegmentsLinearAction()
{
    graphMakeSegmentsSmooth(false);
}

void KeysView::graphMakeSegmentsSmoothAction()
{
    graphMakeSegmentsSmooth(true);
}

void KeysView::graphSetCtrlsModeAction(const CtrlsMode mode)
{
    if (!graphHasSelectedKeys())
        return;
    for (GraphAnimator* const animator : mGraphAnimators) {
        // Animators without selected keys are passed over, so no transform is started on them.
        if (!animator->anim_hasSelectedKeys())
            continue;
        animator->graph_startSelectedKeysTransform();
        // The controls are enabled before the mode is applied to them, and both steps lie between
        // the start and finish calls that a key drag also uses.
        animator->graph_enableCtrlPtsForSelected();
        animator->graph_setCtrlsModeForSelectedKeys(mode);
        animator->graph_finishSelectedKeysTransform();
    }
    graphConstrainAndFinish();
}

void KeysView::graphSetSmoothCtrlAction()
{
    graphSetCtrlsModeAction(CtrlsMode::smooth);
}

void KeysView::graphSetSymmetricCtrlAction()
{
    graphSetCtrlsModeAction(CtrlsMode::symmetric);
}

void KeysView::graphSetCornerCtrlAction()
{
    graphSetCtrlsModeAction(CtrlsMode::corner);
}
