/*
 * Shows the chosen animators' values as curves over frames and lets their keys and control points
 * be selected, dragged and deleted. The scene keeps the list of chosen animators; this mode keeps
 * the part of it that passes the filter, with one connection context for each. The view supplies
 * the horizontal scale, while mMinShownVal and mPixelsPerValUnit make the vertical one, which
 * painting, hit tests and drags share. A press records a point or starts a rectangle in the shared
 * gesture, drag steps work from that state, and release selects or ends the transform.
 */
#include "graphmode.h"

#include "Animators/graphanimator.h"
#include "Animators/graphkey.h"
#include "Animators/qrealpoint.h"
#include "GUI/ObjectTree/boxscrollwidget.h"
#include "canvas.h"
#include "conncontext.h"
#include "graphvalueaxis.h"
#include "keysgesture.h"
#include "keysview.h"
#include "modalhooks.h"
#include "sizesetter.h"

#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

GraphMode::GraphMode(KeysView& view, KeysGesture& gesture) : KeysViewMode(view, gesture) {}

GraphMode::~GraphMode()
{
    // The points and the view can outlive this mode, so the hover mark is taken off and the
    // connections, whose handler captures this, are cut.
    setHoveredPoint(nullptr);
    for (const auto& context : mAnimatorsConnContexts)
        context->clear();
}

QColor GraphMode::sGetAnimatorColor(const int i)
{
    static const QList<QColor> colors = {QColor(255, 0, 0), QColor(0, 255, 255),
                                         QColor(255, 255, 0), QColor(255, 0, 255),
                                         QColor(0, 255, 0)};
    // The second remainder keeps negative indices in the list: -1 gives the last colour. After
    // five animators the colours repeat.
    return colors.at(((i % colors.count()) + colors.count()) % colors.count());
}

bool GraphMode::isSelectedForGraph(GraphAnimator* const animator) const
{
    Canvas* const scene = mView.currentScene();
    if (!scene)
        return false;
    const auto list = scene->getSelectedForGraph(mView.rows()->getId());
    return list && list->contains(animator);
}

bool GraphMode::passesFilter(GraphAnimator* const animator) const
{
    return !mOnlySelected || animator->prp_isParentBoxSelected();
}

void GraphMode::addViewedAnimator(GraphAnimator* const animator)
{
    Canvas* const scene = mView.currentScene();
    // once in the scene's list and once among the curves
    if (!scene || isSelectedForGraph(animator))
        return;
    // The animator is chosen for the scene even when the filter hides it; updateVisible then finds
    // it once the filter lets it through.
    scene->addSelectedForGraph(mView.rows()->getId(), animator);
    if (!passesFilter(animator))
        return;
    addToViewedList(animator);
    resetValueScaleAndMinShown();
    mView.update();
}

void GraphMode::removeViewedAnimator(GraphAnimator* const animator)
{
    Canvas* const scene = mView.currentScene();
    if (!scene)
        return;
    scene->removeSelectedForGraph(mView.rows()->getId(), animator);
    // Does nothing for an animator that the filter kept out of the curves, as it has no entry
    // there.
    forgetAnimator(animator);
}

void GraphMode::forgetAnimator(GraphAnimator* const animator)
{
    // mAnimators and mAnimatorsConnContexts run in parallel, so one index must be removed from
    // both.
    const int id = mAnimators.indexOf(animator);
    if (id == -1)
        return;
    mAnimators.removeAt(id);
    // taken out before it disconnects: the connection may be the one running
    const auto context = mAnimatorsConnContexts.takeAt(id);
    context->clear();
    resetValueScaleAndMinShown();
    mView.update();
}

void GraphMode::addToViewedList(GraphAnimator* const animator)
{
    const auto context = std::make_shared<ConnContext>();
    // a destroyed animator leaves the curves; its scene drops it from its own list, and a
    // scene that is itself going away must not be asked
    *context << QObject::connect(animator, &QObject::destroyed, &mView,
                                 [this, animator]() { forgetAnimator(animator); });
    mAnimators << animator;
    mAnimatorsConnContexts << context;
}

void GraphMode::updateVisible()
{
    // The old connections are cut before the list is built again; otherwise an animator that stays
    // would be connected twice. The scene's order is kept, and with it each curve's colour and its
    // place in the stack.
    const auto contexts = std::move(mAnimatorsConnContexts);
    mAnimatorsConnContexts.clear();
    for (const auto& context : contexts)
        context->clear();
    mAnimators.clear();
    if (Canvas* const scene = mView.currentScene()) {
        if (const auto list = scene->getSelectedForGraph(mView.rows()->getId())) {
            for (GraphAnimator* const animator : *list) {
                if (passesFilter(animator))
                    addToViewedList(animator);
            }
        }
    }
    resetValueScaleAndMinShown();
    mView.update();
}

void GraphMode::setOnlySelectedVisible(const bool onlySelected)
{
    // Rebuilding also fits the value scale again, so a call that changes nothing must not lose the
    // user's zoom.
    if (mOnlySelected == onlySelected)
        return;
    mOnlySelected = onlySelected;
    updateVisible();
}

void GraphMode::setValueLinesDisabled(const bool disabled)
{
    mValueLinesVisible = !disabled;
    mView.update();
}

void GraphMode::resetValueScaleAndMinShown()
{
    const auto fit = GraphValueAxis::fit(mAnimators, mView.height());
    mMinShownVal = fit.minShown;
    mPixelsPerValUnit = fit.pixelsPerValue;
    updateDimensions();
}

void GraphMode::updateDimensions()
{
    // The line spacing and the label precision follow from the scale, so this has to run after a
    // change of mPixelsPerValUnit.
    const auto lines = GraphValueAxis::lines(mPixelsPerValUnit);
    mValueInc = lines.increment;
    mValuePrec = lines.precision;
}

void GraphMode::resized()
{
    // a fit made before the view had a height has no scale yet
    if (hasValueGeometry())
        updateDimensions();
    else
        resetValueScaleAndMinShown();
}

void GraphMode::framesRangeChanged()
{
    updateDimensions();
}

void GraphMode::valueAndFrameFromPos(const QPointF& pos, qreal& value, qreal& frame) const
{
    // The bottom edge shows mMinShownVal and values grow upwards, against the widget's y. The half
    // frame puts a frame's value in the middle of its cell: with 20 pixels per frame and a first
    // frame of 10, x = 10 gives frame 10.
    value = (mView.height() - pos.y()) / mPixelsPerValUnit + mMinShownVal;
    frame = pos.x() / mView.getPixelsPerFrame() + mView.getMinViewedFrame() - 0.5;
}

QPointF GraphMode::posFromValueAndFrame(const qreal value, const qreal frame) const
{
    // The exact inverse of valueAndFrameFromPos; a change to one needs the same change in the
    // other, and in paint's transform.
    return {(frame - mView.getMinViewedFrame() + 0.5) * mView.getPixelsPerFrame(),
            mView.height() - (value - mMinShownVal) * mPixelsPerValUnit};
}

QrealPoint* GraphMode::pointAtPos(const QPointF& pos) const
{
    qreal value;
    qreal frame;
    valueAndFrameFromPos(pos, value, frame);
    // The first animator with a hit wins, which is also the one that paint draws on top.
    for (GraphAnimator* const animator : mAnimators) {
        if (QrealPoint* const point = animator->graph_getPointAt(
                value, frame, mView.getPixelsPerFrame(), mPixelsPerValUnit))
            return point;
    }
    return nullptr;
}

QrealPoint* GraphMode::pressedPoint() const
{
    // The point is held weakly because its key may go away between events, so callers check for
    // null.
    return lockedAs<QrealPoint>(mPressedPoint);
}

QrealPoint* GraphMode::hoveredPoint() const
{
    return lockedAs<QrealPoint>(mHoveredPoint);
}

bool GraphMode::hasValueGeometry() const
{
    // Guards the divisions by the scale: zero, negative, infinite and NaN scales all fail.
    return std::isfinite(mPixelsPerValUnit) && mPixelsPerValUnit > 0 && std::isfinite(mMinShownVal);
}

bool GraphMode::acceptsPress() const
{
    return hasValueGeometry();
}

QList<Animator*> GraphMode::animatorList() const
{
    QList<Animator*> animators;
    for (GraphAnimator* const animator : mAnimators)
        animators << animator;
    return animators;
}

void GraphMode::paintValueLines(QPainter& p) const
{
    const qreal incPix = mValueInc * mPixelsPerValUnit;
    // lines closer than a pixel would be labels by the million
    if (!(incPix >= 1) || !std::isfinite(incPix))
        return;
    const int h = kSizesUI::widget.get();
    const qreal rest = std::fmod(mMinShownVal, mValueInc);
    // Starts one line below the bottom edge, so that a label cut by the edge still shows its upper
    // part. With a minimum of 13 and an increment of 5, rest is 3 and the first value is 5, drawn
    // 8 units below the edge.
    qreal y = rest * mPixelsPerValUnit + mView.height() + incPix;
    qreal value = mMinShownVal - rest - mValueInc;
    QVector<QLineF> lines;
    p.setPen(Qt::white);
    while (y > 0) {
        p.drawText(QRectF(-(h / 4), y - incPix, 2 * h, 2 * incPix), Qt::AlignCenter,
                   QString::number(value, 'f', mValuePrec));
        // Half a pixel centres the line on a pixel row. The lines start right of the labels.
        const qreal lineY = int(y) + 0.5;
        lines << QLineF(2 * h, lineY, mView.width(), lineY);
        value += mValueInc;
        y -= incPix;
    }
    p.setPen(QColor(200, 200, 200));
    p.drawLines(lines);
}

void GraphMode::paint(QPainter& p)
{
    p.setBrush(Qt::NoBrush);
    if (mValueLinesVisible)
        paintValueLines(p);
    if (!hasValueGeometry())
        return;
    const qreal pixelsPerFrame = mView.getPixelsPerFrame();
    const int minFrame = mView.getMinViewedFrame();
    p.setRenderHint(QPainter::Antialiasing);
    // The same mapping as posFromValueAndFrame, set on the painter: from here on, coordinates are
    // frames and values, with y pointing up.
    p.translate((minFrame - 0.5) * -pixelsPerFrame,
                mPixelsPerValUnit * mMinShownVal + mView.height());
    p.scale(pixelsPerFrame, -mPixelsPerValUnit);
    const int h = kSizesUI::widget.get();
    // The frame range is widened by half a widget size on the left and one and a half on the
    // right, rounded outwards, so that curves do not stop short of the edges.
    const iValueRange range{
        int(std::floor(minFrame - h / (2 * pixelsPerFrame))),
        int(std::ceil(mView.getMaxViewedFrame() + 3 * h / (2 * pixelsPerFrame)))};
    // the first animator ends on top
    for (int i = mAnimators.count() - 1; i >= 0; i--) {
        p.save();
        mAnimators.at(i)->graph_drawKeysPath(&p, sGetAnimatorColor(i), range);
        p.restore();
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    if (!mGesture.selecting)
        return;
    QPen pen(Qt::blue, 2, Qt::DotLine);
    // A cosmetic pen stays 2 pixels wide; otherwise the painter's scale would stretch it. The
    // rectangle is kept in frames and values, so it needs no conversion.
    pen.setCosmetic(true);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(mGesture.selectionRect);
}

void GraphMode::press(const QPoint& pos, bool)
{
    QrealPoint* const point = pointAtPos(pos);
    if (!point) {
        qreal value;
        qreal frame;
        valueAndFrameFromPos(pos, value, frame);
        mGesture.selecting = true;
        // The press is the rectangle's fixed corner; drag sets the width and height from it.
        mGesture.selectionRect = QRectF(frame, value, 0, 0);
        mPressedPoint.reset();
        return;
    }
    GraphKey* const key = point->getParentKey();
    if (point->isKeyPoint()) {
        const bool shift = ModalHooks::sKeyboardModifiers() & Qt::ShiftModifier;
        // Without Shift, a key that is already selected leaves the selection alone, so that the
        // whole group can be dragged; if no move follows, releasePoint narrows the selection to
        // that key. Shift toggles the key.
        if (!shift) {
            if (!key->isSelected()) {
                mView.clearKeySelection();
                mView.addKeyToSelection(key);
            }
        } else if (key->isSelected()) {
            mView.removeKeyFromSelection(key);
        } else {
            mView.addKeyToSelection(key);
        }
    } else {
        const auto animator = key->getParentAnimator<GraphAnimator>();
        // The limits for this control are read once at the press and hold for the whole drag,
        // where moveKeysOrPoint bounds each step by them.
        animator->graph_getFrameValueConstraints(key, point->getType(), mMinMoveFrame,
                                                 mMaxMoveFrame, mMinMoveVal, mMaxMoveVal);
        point->setSelected(true);
    }
    mPressedPoint = point->weakSelf();
    mGesture.movingKeys = true;
    mGesture.valueInput.mode = TransformMode::move;
    mGesture.valueInput.shownX = mGesture.valueInput.shownY = 0;
}

void GraphMode::moveKeysOrPoint(qreal frames, const QPoint& pos)
{
    if (!hasValueGeometry())
        return;
    // Axis 0 moves frames only and axis 1 values only; with other settings both change.
    const int axis = mGesture.valueInput.axis;
    qreal dv = 0;
    if (axis != 0)
        dv = (mGesture.pressPos.y() - pos.y()) / mPixelsPerValUnit;
    // With 10 pixels per value, a pointer 50 pixels above the press gives a dv of 5.
    if (axis == 1)
        frames = 0;
    // every step counts from the press: one that comes back there leaves all as it was
    mTransformChanged = frames != 0 || dv != 0;
    QrealPoint* const point = pressedPoint();
    if (point && !point->isKeyPoint()) {
        // The start values are saved once, on the first move. Later steps add the whole offset to
        // them, so bounding a step does not shift the ones after it.
        if (mGesture.firstMove)
            point->startTransform();
        const QPointF saved = point->getSavedFrameAndValue();
        // A control saved at frame 12 with a limit of 15 stops at 15 when dragged by 5, and
        // follows again as soon as the pointer comes back.
        const qreal frame = qBound(mMinMoveFrame, saved.x() + frames, mMaxMoveFrame);
        const qreal value = qBound(mMinMoveVal, saved.y() + dv, mMaxMoveVal);
        point->setFrameAndValue(frame, value, mView.getPixelsPerFrame(), mPixelsPerValUnit);
        return;
    }
    if (mGesture.firstMove) {
        for (GraphAnimator* const animator : mAnimators)
            animator->graph_startSelectedKeysTransform();
    }
    for (GraphAnimator* const animator : mAnimators)
        animator->graph_changeSelectedKeysFrameAndValue(QPointF(frames, dv));
}

void GraphMode::drag(const QPoint& pos, qreal frames)
{
    // a control keeps its fraction of a frame
    const QrealPoint* const point = pressedPoint();
    // Keys stay on whole frames: an offset of 2.6 moves them by 3.
    if (!point || point->isKeyPoint())
        frames = std::round(frames);
    if (mGesture.movingKeys && !mGesture.scalingKeys) {
        moveKeysOrPoint(frames, pos);
    } else if (mGesture.movingKeys) {
        if (mGesture.firstMove) {
            for (GraphAnimator* const animator : mAnimators)
                animator->graph_startSelectedKeysTransform();
        }
        scaleKeys(pos, animatorList());
        // A scale has no single offset to compare with zero, so the animators are asked whether
        // their keys moved.
        mTransformChanged =
            std::any_of(mAnimators.begin(), mAnimators.end(),
                        [](const GraphAnimator* const a) { return a->anim_selectedKeysMoved(); });
    } else if (mGesture.selecting) {
        qreal value;
        qreal frame;
        valueAndFrameFromPos(pos, value, frame);
        QRectF& rect = mGesture.selectionRect;
        // Width and height turn negative when the pointer goes left of or below the press;
        // selectInRect normalises them.
        rect.setWidth(frame - rect.x());
        rect.setHeight(value - rect.y());
    }
}

bool GraphMode::releasePoint(const bool shift)
{
    QrealPoint* const point = pressedPoint();
    if (!point)
        return false;
    // A plain click on a key without a move selects just that key. A Shift click has already
    // toggled its key in press, and a control has no selection to narrow, so both go on to end the
    // transform.
    if (point->isKeyPoint() && !shift && mGesture.firstMove) {
        GraphKey* const key = point->getParentKey();
        mView.clearKeySelection();
        mView.addKeyToSelection(key);
    } else {
        mView.endKeysTransform(true);
    }
    point->setSelected(false);
    // Reset only after the transform has ended: finishKeysTransform and cancelKeysTransform tell a
    // dragged control from dragged keys by this point.
    mPressedPoint.reset();
    for (GraphAnimator* const animator : mAnimators)
        animator->graph_constrainCtrlsFrameValues();
    updateDimensions();
    return true;
}

void GraphMode::selectInRect(const bool shift)
{
    // The drag may have gone in any direction, so the corners are put in order before the keys are
    // tested.
    const QRectF rect = mGesture.selectionRect.normalized();
    if (!shift)
        mView.clearKeySelection();
    QList<GraphKey*> keys;
    for (GraphAnimator* const animator : mAnimators)
        animator->gAddKeysInRectToList(rect, keys);
    for (GraphKey* const key : keys)
        mView.addKeyToSelection(key);
}

void GraphMode::release(const Qt::MouseButton button, const bool shift)
{
    // a pressed point's release is all there is to it
    if (releasePoint(shift) || button != Qt::LeftButton)
        return;
    if (mGesture.selecting)
        selectInRect(shift);
    else if (mGesture.movingKeys)
        mView.endKeysTransform(true);
}

bool GraphMode::keysTransformChanged() const
{
    return mTransformChanged;
}

void GraphMode::finishKeysTransform()
{
    QrealPoint* const point = pressedPoint();
    // A control transforms by itself, so no key selection is finished or merged for it.
    if (point && !point->isKeyPoint()) {
        point->finishTransform();
        return;
    }
    for (GraphAnimator* const animator : mAnimators) {
        animator->graph_finishSelectedKeysTransform();
        // a key moved onto another's frame takes its place
        animator->anim_mergeKeysIfNeeded();
    }
}

void GraphMode::cancelKeysTransform()
{
    QrealPoint* const point = pressedPoint();
    // only the dragged control's key started a transform: the other selected keys hold the
    // values saved by some earlier drag
    if (point && !point->isKeyPoint()) {
        point->getParentKey()->cancelFrameAndValueTransform();
        return;
    }
    for (GraphAnimator* const animator : mAnimators)
        animator->graph_cancelSelectedKeysTransform();
}

void GraphMode::abandonPress()
{
    mPressedPoint.reset();
}

void GraphMode::setHoveredPoint(QrealPoint* const point)
{
    // The old point is unmarked before the new one is marked; in the other order, hovering the
    // same point twice would leave it unmarked.
    if (QrealPoint* const old = hoveredPoint())
        old->setHovered(false);
    mHoveredPoint = point ? point->weakSelf() : std::weak_ptr<StdSelfRef>();
    if (point)
        point->setHovered(true);
}

void GraphMode::hover(const QPoint& pos)
{
    mView.setCursor(Qt::ArrowCursor);
    setHoveredPoint(pointAtPos(pos));
}

void GraphMode::clearHover()
{
    setHoveredPoint(nullptr);
}

void GraphMode::wheel(QWheelEvent* const event)
{
    const int delta = event->angleDelta().y();
    // a sideways or touchpad-only step is no step of this axis
    if (delta == 0 || !hasValueGeometry())
        return;
    if (event->modifiers() & Qt::ControlModifier) {
        qreal value;
        qreal frame;
        valueAndFrameFromPos(mView.viewPos(event->position()), value, frame);
        const qreal k = delta >= 1 ? 0.1 : -0.1;
        // Keeps the value under the pointer nearly in place. With a minimum of 0, 10 pixels per
        // value and the pointer at value 10, a step in gives a minimum of 1 and 11 pixels, so that
        // value moves from 100 to 99 pixels above the bottom.
        mMinShownVal += (value - mMinShownVal) * k;
        mPixelsPerValUnit *= 1 + k;
        updateDimensions();
    } else {
        const int h = kSizesUI::widget.get();
        const int s = delta < 1 ? -1 : 1;
        // Dividing by the scale makes the step half a widget size in pixels at each zoom; wheel up
        // shows higher values.
        mMinShownVal += s * (h / 2) / mPixelsPerValUnit;
    }
    mView.update();
}

void GraphMode::middlePress(const QPointF& pos)
{
    mMiddlePressY = pos.y();
    // middleMove works from this saved value, so its steps do not accumulate.
    mSavedMinShownValue = mMinShownVal;
}

void GraphMode::middleMove(const QPointF& pos)
{
    if (!hasValueGeometry())
        return;
    // Dragging down raises the minimum, so the curves follow the pointer: 50 pixels at 10 per
    // value add 5.
    mMinShownVal = (pos.y() - mMiddlePressY) / mPixelsPerValUnit + mSavedMinShownValue;
}

void GraphMode::deletePressed()
{
    QrealPoint* const point = pressedPoint();
    // Cleared first, so that the release after the deletion finds no point and does not touch it
    // again.
    mPressedPoint.reset();
    if (point && !point->isKeyPoint()) {
        // Deleting a control switches off its side of the key and keeps the key. Its selected mark
        // is taken off here, as releasePoint will no longer do it.
        GraphKey* const key = point->getParentKey();
        if (point->isC1Pt())
            key->setC1EnabledAction(false);
        else
            key->setC0EnabledAction(false);
        point->setSelected(false);
        key->afterKeyChanged();
        return;
    }
    mView.deleteSelectedKeys();
}

bool GraphMode::keyPress(QKeyEvent* const event)
{
    if (event->key() != Qt::Key_Delete)
        return false;
    deletePressed();
    mView.update();
    return true;
}

bool GraphMode::hasSelectedKeys() const
{
    for (GraphAnimator* const animator : mAnimators) {
        if (animator->anim_hasSelectedKeys())
            return true;
    }
    return false;
}

void GraphMode::constrainAndFinish()
{
    for (GraphAnimator* const animator : mAnimators)
        animator->graph_constrainCtrlsFrameValues();
    mView.finishAction();
    mView.update();
}

void GraphMode::makeSegmentsSmooth(const bool smooth)
{
    // With nothing selected no action is finished, so an idle call leaves early.
    if (!hasSelectedKeys())
        return;
    QList<QList<GraphKey*>> segments;
    for (GraphAnimator* const animator : mAnimators)
        animator->graph_getSelectedSegments(segments);
    for (const auto& segment : segments) {
        for (int i = 0; i < segment.count(); i++) {
            GraphKey* const key = segment.at(i);
            // The first key's C0 and the last key's C1 face out of the selected segment and keep
            // their state. In a segment of three keys, the first gets C1, the middle one both and
            // the last C0.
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
        segment.last()->afterKeyChanged();
    }
    constrainAndFinish();
}

void GraphMode::setCtrlsMode(const CtrlsMode mode)
{
    if (!hasSelectedKeys())
        return;
    // Each animator with selected keys gets a transform of its own, opened before the controls are
    // enabled and the mode is set, so that both changes fall between its start and its finish.
    for (GraphAnimator* const animator : mAnimators) {
        if (!animator->anim_hasSelectedKeys())
            continue;
        animator->graph_startSelectedKeysTransform();
        animator->graph_enableCtrlPtsForSelected();
        animator->graph_setCtrlsModeForSelectedKeys(mode);
        animator->graph_finishSelectedKeysTransform();
    }
    constrainAndFinish();
}
