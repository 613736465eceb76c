/*
 * Keeps the scene's list of selected boxes and applies user actions to it. The list is ordered
 * topmost first, and the search, stacking and grouping code relies on that order. Boxes enter
 * through addBoxToSelection() and leave through removeBoxFromSelection(), forgetSelectedBox() or a
 * clearing of the whole list, which also drop the box's selection owner. Listeners hear of changes
 * through announceBoxSelection() and setCurrentBox(), which hold their signals back while
 * changeBoxSelection() runs a batch. Transforms are opened by a first call with startTransform set
 * and closed by finishing or cancelling.
 */
#include "canvas.h"

#include "Animators/SmartPath/smartpathanimator.h"
#include "Animators/SmartPath/smartpathcollection.h"
#include "Boxes/pathbox.h"
#include "Boxes/smartvectorpath.h"
#include "CanvasTools/canvastools.h"
#include "MovablePoints/pathpivot.h"
#include "exceptions.h"
#include "kevent.h"
#include "skia/skqtconversions.h"

#include <algorithm>

namespace {

// topmost first: a lower index in its own parent draws above
bool zDesc(const BoundingBox* a, const BoundingBox* b)
{
    // Boxes of different parents can tie: with index 2 in two groups, neither sorts before the
    // other. Searches in the list must therefore expect runs of equal entries.
    return a->getContainedId() < b->getContainedId();
}

// The two packs are deduced apart on purpose: a setter that takes a const reference and an
// argument given as a plain value would otherwise deduce conflicting types.
template <class... Params, class... Args>
void forEachSelected(const QList<BoundingBox*>& boxes, void (BoundingBox::*op)(Params...),
                     const Args&... args)
{
    for (const auto box : boxes)
        (box->*op)(args...);
}

} // namespace

// selection

void Canvas::centerPivotForSelected()
{
    pushUndoRedoName("Center pivot");
    forEachSelected(getSelectedBoxes(), &BoundingBox::centerPivotPositionAction);
}

void Canvas::clearBoxesSelection()
{
    // Must come before the list is emptied, because clearBoxesSelectionList() only drops the
    // owners and does not deselect the boxes.
    for (const auto box : qAsConst(mSelectedBoxes))
        box->deselect();
    clearBoxesSelectionList();
    schedulePivotUpdate();
    setCurrentBox(nullptr);
    clearSoundsSelection();
}

void Canvas::clearSoundsSelection()
{
    // a sound is selected among the properties; the other properties stay
    const auto props = mSelectedProps;
    // Walks the copy, so that taking entries out of mSelectedProps cannot upset the loop.
    for (const auto prop : props) {
        if (!prop->tokSound())
            continue;
        removeFromSelectedProps(prop);
        prop->prp_setSelected(false);
    }
}

void Canvas::clearBoxesSelectionList()
{
    mTools->paint.selectionCleared();
    // taken out first: a box told to leave may reach code that reads the list
    const auto boxes = std::move(mSelectedBoxes);
    // The move alone is not relied on to leave an empty list, so it is emptied explicitly before
    // code outside can look at it.
    mSelectedBoxes.clear();
    for (const auto box : boxes)
        box->setSelectionOwner(nullptr);
    announceBoxSelection();
}

void Canvas::deselectAllBoxes()
{
    // Every removal shortens mSelectedBoxes, so the loop needs a copy. Each one also picks a new
    // current box and announces itself; the batch turns that into one round of signals, whether
    // three boxes leave or three hundred.
    changeBoxSelection([this]() {
        const auto boxes = mSelectedBoxes;
        for (const auto box : boxes)
            removeBoxFromSelection(box);
    });
    clearSoundsSelection();
}

void Canvas::announceBoxSelection()
{
    // Inside a batch the change is only noted; the end of the outermost changeBoxSelection() sends
    // the signals.
    if (mBoxSelectionBatch) {
        mBoxSelectionChanged = true;
        return;
    }
    emit selectedPaintSettingsChanged();
    emit objectSelectionChanged();
}

// Runs a change during which selection signals are held back. Calls may nest, as the batch is a
// depth counter and not a flag, and only the outermost call announces.
void Canvas::changeBoxSelection(const std::function<void()>& change)
{
    // one announcement for the whole change: each would reach every view
    mBoxSelectionBatch++;
    const auto end = [this]() {
        // The decrement stands first so that it happens whether or not anything changed. With a
        // nested call the depth falls from 2 to 1 and the inner end returns; the outer one reaches
        // 0 and emits.
        if (--mBoxSelectionBatch > 0 || !mBoxSelectionChanged)
            return;
        // Reset before the signals go out, so that a slot which starts another batch begins with a
        // clear flag.
        mBoxSelectionChanged = false;
        emit currentBoxChanged(mCurrentBox);
        emit selectedPaintSettingsChanged();
        emit objectSelectionChanged();
    };
    try {
        change();
    } catch (...) {
        // A change that throws may already have altered the selection. Without this call the depth
        // would stay above zero and later changes would never be announced.
        end();
        throw;
    }
    end();
}

void Canvas::insertSelectedBox(BoundingBox* const box)
{
    // An ordered insert keeps selecting n boxes at n log n; the whole list is
    // sorted again only when some stack order changed since it last was.
    if (mSelectionSortedAt != ContainerBox::sIdChanges())
        sortSelectedBoxesDesc();
    // Finds the place after any box with an equal index. With indexes 0, 3, 5 in the list, another
    // 3 goes to position 2, while a 7 does not sort before the last entry and is appended at 3.
    const auto& list = mSelectedBoxes;
    // boxes usually come in stack order: the end is the place to try first
    const int at = list.isEmpty() || !zDesc(box, list.last())
                       ? list.count()
                       : int(std::upper_bound(list.begin(), list.end(), box, zDesc) - list.begin());
    mSelectedBoxes.insert(at, box);
}

int Canvas::selectedBoxIndex(BoundingBox* const box) const
{
    const auto& list = mSelectedBoxes;
    // deleting the selection takes it from the end
    if (!list.isEmpty() && list.last() == box)
        return list.count() - 1;
    // When the stack order has changed since the last sort, a binary search could miss the box.
    // This method is const and cannot sort, so it looks through the whole list.
    if (mSelectionSortedAt != ContainerBox::sIdChanges())
        return list.indexOf(box);
    // boxes of other parents may share the index: look through all that do
    auto it = std::lower_bound(list.begin(), list.end(), box, zDesc);
    // Walks the run of equal indexes and compares pointers. For the second 2 in 0, 2, 2, 5 it
    // starts at position 1, matches at 2, and would give up on reaching the 5.
    for (; it != list.end() && !zDesc(box, *it); ++it) {
        if (*it == box)
            return int(it - list.begin());
    }
    return -1;
}

void Canvas::addBoxToSelection(BoundingBox* const box)
{
    // Returning early keeps a box from being listed twice.
    if (box->isSelected())
        return;
    // The box is put in the list and given its owner before select() runs, so code reached from
    // there already finds a complete selection.
    insertSelectedBox(box);
    // Serves as the reference box when aligning relative to the last selected one.
    mLastSelectedBox = box;
    box->setSelectionOwner(this);
    box->select();
    schedulePivotUpdate();
    setCurrentBox(box);
    mTools->paint.boxSelected(box);
    announceBoxSelection();
}

void Canvas::removeBoxFromSelection(BoundingBox* const box)
{
    // a box held by another scene's selection is not selected here
    const Canvas* const owner = box->getSelectionOwner();
    // A selected box without an owner is still accepted here; only one held by a different scene
    // is left alone.
    if (!box->isSelected() || (owner && owner != this))
        return;
    const int id = selectedBoxIndex(box);
    // A box missing from the list is tolerated: it still loses its owner and its selected state.
    if (id != -1)
        mSelectedBoxes.removeAt(id);
    box->setSelectionOwner(nullptr);
    box->deselect();
    afterBoxLeftSelection();
}

// Counterpart of removeBoxFromSelection() for a dying box: it finds the entry by pointer alone,
// without comparing indexes, and does not call deselect().
void Canvas::forgetSelectedBox(BoundingBox* const box)
{
    // the box is being destroyed: its place in its parent can no longer be read
    mSelectedBoxes.removeOne(box);
    box->setSelectionOwner(nullptr);
    afterBoxLeftSelection();
}

// Shared last step of both ways out of the selection. It must run after the box is off the list,
// or that box could be made current again. The lowest remaining box becomes current: if 4 leaves
// 1, 4, 6, it is the one at 6.
void Canvas::afterBoxLeftSelection()
{
    schedulePivotUpdate();
    mTools->paint.boxDeselected();
    setCurrentBox(mSelectedBoxes.isEmpty() ? nullptr : mSelectedBoxes.last());
    announceBoxSelection();
}

void Canvas::selectedBoxNotice(BoundingBox* const box, const kBoxOrSound::SelectionNotice notice)
{
    switch (notice) {
    case kBoxOrSound::SelectionNotice::pivotInfluenced:
        return schedulePivotUpdate();
    case kBoxOrSound::SelectionNotice::paintSettingsChanged:
        emit selectedPaintSettingsChanged();
        return;
    // A box that was hidden or moved is still intact, so it takes the normal way out; only a
    // destroyed one needs the pointer search.
    case kBoxOrSound::SelectionNotice::hidden:
    case kBoxOrSound::SelectionNotice::moved:
        return removeBoxFromSelection(box);
    case kBoxOrSound::SelectionNotice::destroyed:
        return forgetSelectedBox(box);
    }
}

void Canvas::sortSelectedBoxesDesc()
{
    std::sort(mSelectedBoxes.begin(), mSelectedBoxes.end(), zDesc);
    // Records the order counter this sort is valid for. Insertion and lookup trust the list for
    // binary search only while the counter still has this value.
    mSelectionSortedAt = ContainerBox::sIdChanges();
}

void Canvas::setCurrentBox(BoundingBox* box)
{
    // The member changes at once even within a batch, so code there reads the new box; only the
    // signal waits.
    mCurrentBox = box;
    if (mBoxSelectionBatch)
        mBoxSelectionChanged = true;
    else
        emit currentBoxChanged(box);
}

QPointF Canvas::getSelectedBoxesAbsPivotPos() const
{
    // Guards the division by the count below; an empty selection gives the point (0, 0).
    if (mSelectedBoxes.isEmpty())
        return QPointF();
    QPointF sum;
    for (const auto box : mSelectedBoxes)
        sum += box->getPivotAbsPos();
    // The mean of the pivots: (0, 0) and (10, 20) give (5, 10).
    return sum / mSelectedBoxes.count();
}

void Canvas::removeSelectedBoxesAndClearList()
{
    // Takes the last entry each time, which selectedBoxIndex() finds without a search. The box
    // leaves the selection while it still has its parent, and the pointer is not used after
    // removeFromParent_k().
    while (!mSelectedBoxes.isEmpty()) {
        BoundingBox* const box = mSelectedBoxes.last();
        removeBoxFromSelection(box);
        box->removeFromParent_k();
    }
}

// drawing order

void Canvas::raiseSelectedBoxes()
{
    const auto boxes = getSelectedBoxes();
    // Far from any real index, so the first box is never taken for the neighbour of an earlier
    // one.
    int lastId = -10000;
    bool lastMoved = true;
    for (const auto box : boxes) {
        const int id = box->getContainedId();
        // a box right below one that stayed stays too, so none jumps over it
        const bool tried = lastMoved || id != lastId + 1;
        // With 0, 1 and 3 selected, the box at 0 is already on top and stays. The one at 1 is
        // right below it and is not tried, while the one at 3 has a gap above it and can move up.
        if (tried)
            box->moveUp();
        lastMoved = tried && box->getContainedId() != id;
        lastId = id;
    }
    // The moves changed the indexes the list is ordered by.
    sortSelectedBoxesDesc();
}

void Canvas::lowerSelectedBoxes()
{
    const auto boxes = getSelectedBoxes();
    int lastId = -10000;
    bool lastMoved = true;
    // Mirror of raising, so it starts from the lowest box. With 2 and 3 selected in a parent of
    // four, 3 cannot go down, and 2 stays because it lies right above it.
    for (int i = boxes.count() - 1; i >= 0; i--) {
        BoundingBox* const box = boxes.at(i);
        const int id = box->getContainedId();
        const bool tried = lastMoved || id != lastId - 1;
        if (tried)
            box->moveDown();
        lastMoved = tried && box->getContainedId() != id;
        lastId = id;
    }
    sortSelectedBoxesDesc();
}

void Canvas::raiseSelectedBoxesToTop()
{
    const auto boxes = getSelectedBoxes();
    // Goes from the lowest box up, so that the topmost is brought to the front last and the boxes
    // keep their order among themselves.
    for (int i = boxes.count() - 1; i >= 0; i--)
        boxes.at(i)->bringToFront();
    sortSelectedBoxesDesc();
}

void Canvas::lowerSelectedBoxesToBottom()
{
    const auto boxes = getSelectedBoxes();
    // Here the topmost goes first: each later box ends up below it, which again keeps their order.
    for (const auto box : boxes)
        box->bringToEnd();
    sortSelectedBoxesDesc();
}

// groups

void Canvas::groupSelectedBoxes()
{
    ContainerBox* const target = mCurrentContainer;
    const auto selected = getSelectedBoxes();
    QList<BoundingBox*> moved;
    for (const auto box : selected) {
        // the group goes into the current group: a box holding it cannot go in too
        if (box != target && !target->isAncestor(box))
            moved << box;
    }
    // Checked before the group is created, so that no empty group is left behind.
    if (moved.isEmpty())
        return;
    const auto group = SelfRef::sCreate<ContainerBox>(kBoxType::group);
    target->addContained(group);
    for (int i = moved.count() - 1; i >= 0; i--) {
        // Holds a reference across the move, so that leaving the old parent cannot destroy the box
        // before the group takes it.
        const auto box = moved.at(i)->ref<BoundingBox>();
        box->removeFromParent_k();
        group->addContained(box);
    }
    deselectAllBoxes();
    // deselectAllBoxes() skips boxes that another selection owns. This empties whatever is left
    // and tells the paint tool that the selection is gone.
    clearBoxesSelectionList();
    // Planned only after the boxes are inside, since the centre depends on the group's contents.
    group->planCenterPivotPosition();
    schedulePivotUpdate();
    addBoxToSelection(group.get());
}

void Canvas::ungroupSelectedBoxes()
{
    const auto boxes = getSelectedBoxes();
    for (const auto box : boxes) {
        const auto group = box->toContainerBox();
        // Boxes that are not containers give null here, and links are left as they are.
        if (group && !group->isLink())
            group->ungroupAction_k();
    }
}

// transforms

void Canvas::alignSelectedBoxes(const Qt::Alignment alignment, const AlignPivot pivot,
                                const AlignRelativeTo relativeTo)
{
    if (mSelectedBoxes.isEmpty())
        return;
    QRectF rect;
    BoundingBox* reference = nullptr;
    switch (relativeTo) {
    case AlignRelativeTo::scene:
        rect = QRectF(0, 0, mWidth, mHeight);
        break;
    case AlignRelativeTo::lastSelected:
        // Returns before the undo name is pushed, as nothing will be aligned.
        if (!mLastSelectedBox)
            return;
        reference = mLastSelectedBox;
        rect = reference->getAbsBoundingRect();
        break;
    }
    pushUndoRedoName("align");
    const auto boxes = getSelectedBoxes();
    for (const auto box : boxes) {
        // The reference supplies the target rectangle, so it stays in place.
        if (box == reference)
            continue;
        if (pivot == AlignPivot::geometry)
            box->alignGeometry(alignment, rect);
        else if (pivot == AlignPivot::pivot)
            box->alignPivot(alignment, rect);
    }
}

void Canvas::flipSelectedBoxesHorizontally()
{
    for (const auto box : getSelectedBoxes()) {
        box->startScaleTransform();
        box->scale(-1, 1);
        box->finishTransform();
    }
}

void Canvas::flipSelectedBoxesVertically()
{
    for (const auto box : getSelectedBoxes()) {
        box->startScaleTransform();
        box->scale(1, -1);
        box->finishTransform();
    }
}

void Canvas::rotateSelectedBoxesStartAndFinish(const qreal degrees)
{
    // the pivot the user would see once the selection's last change is drawn
    updatePivotIfNeeded();
    // Passes true to open the transform, which the next line closes, making the rotation one
    // complete step.
    rotateSelectedBy(degrees, mRotPivot->getAbsolutePos(), true);
    finishSelectedBoxesTransform();
}

// With local pivots each box turns about its own pivot and absOrigin is ignored. Otherwise the
// boxes turn about the shared origin, which also shifts them, so the position transform is opened
// too. The first call of a transform must pass startTransform, because later calls use the pivot
// saved then.
void Canvas::rotateSelectedBy(const qreal degrees, const QPointF& absOrigin,
                              const bool startTransform)
{
    const bool local = getPivotLocal();
    for (const auto box : getSelectedBoxes()) {
        if (local) {
            if (startTransform)
                box->startRotTransform();
            box->rotateBy(degrees);
            continue;
        }
        if (startTransform) {
            box->startRotTransform();
            box->startPosTransform();
            box->saveTransformPivotAbsPos(absOrigin);
        }
        box->rotateRelativeToSavedPivot(degrees);
    }
}

// Follows the same two modes as rotateSelectedBy(): own pivots, or a shared origin with the
// position transform opened as well.
void Canvas::scaleSelectedBy(const qreal sx, const qreal sy, const QPointF& absOrigin,
                             const bool startTransform)
{
    const bool local = getPivotLocal();
    for (const auto box : getSelectedBoxes()) {
        if (local) {
            if (startTransform)
                box->startScaleTransform();
            box->scale(sx, sy);
            continue;
        }
        if (startTransform) {
            box->startScaleTransform();
            box->startPosTransform();
            box->saveTransformPivotAbsPos(absOrigin);
        }
        box->scaleRelativeToSavedPivot(sx, sy);
    }
}

void Canvas::scaleSelectedBy(const qreal s, const QPointF& absOrigin, const bool startTransform)
{
    scaleSelectedBy(s, s, absOrigin, startTransform);
}

void Canvas::moveSelectedBoxesByAbs(const QPointF& by, const bool startTransform)
{
    for (const auto box : getSelectedBoxes()) {
        if (startTransform)
            box->startPosTransform();
        box->moveByAbs(by);
    }
}

void Canvas::finishSelectedBoxesTransform()
{
    forEachSelected(getSelectedBoxes(), &BoundingBox::finishTransform);
}

void Canvas::cancelSelectedBoxesTransform()
{
    forEachSelected(getSelectedBoxes(), &BoundingBox::cancelTransform);
}

// queries

NormalSegment Canvas::getSegment(const kMouseEvent& e) const
{
    // The list runs topmost first, so where several selected boxes have a segment at this point,
    // the upper one wins.
    for (const auto box : mSelectedBoxes) {
        // The distance shrinks as the scale grows: at a scale of 4 it is 0.25.
        const auto segment = box->getNormalSegment(e.pos, 1 / e.scale);
        if (segment.isValid())
            return segment;
    }
    return NormalSegment();
}

BoundingBox* Canvas::getBoxAt(const QPointF& absPos)
{
    // With clipping on, boxes that reach beyond the pick area cannot be hit out there.
    if (mClipToCanvasSize && !pickArea().contains(absPos))
        return nullptr;
    return ContainerBox::getBoxAt(absPos);
}

// Finds the nearest later key among the scene's own and those of the selected boxes. EMAX stands
// for no key found, and nextRelFrame is left untouched in that case.
bool Canvas::anim_nextRelFrameWithKey(const int relFrame, int& nextRelFrame)
{
    int next = iValueRange::EMAX;
    // Set again on failure, since the call may have written to next.
    if (!Animator::anim_nextRelFrameWithKey(relFrame, next))
        next = iValueRange::EMAX;
    for (const auto box : getSelectedBoxes()) {
        int boxNext;
        // Each box counts frames from its own start. If scene frame 30 is frame 20 of a box and
        // its next key is at 25, the candidate is scene frame 35.
        if (box->anim_nextRelFrameWithKey(box->prp_absFrameToRelFrame(relFrame), boxNext))
            next = qMin(next, box->prp_relFrameToAbsFrame(boxNext));
    }
    if (next == iValueRange::EMAX)
        return false;
    nextRelFrame = next;
    return true;
}

// Mirror of the search above: EMIN marks no key, and the largest earlier frame wins.
bool Canvas::anim_prevRelFrameWithKey(const int relFrame, int& prevRelFrame)
{
    int prev = iValueRange::EMIN;
    if (!Animator::anim_prevRelFrameWithKey(relFrame, prev))
        prev = iValueRange::EMIN;
    for (const auto box : getSelectedBoxes()) {
        int boxPrev;
        if (box->anim_prevRelFrameWithKey(box->prp_absFrameToRelFrame(relFrame), boxPrev))
            prev = qMax(prev, box->prp_relFrameToAbsFrame(boxPrev));
    }
    if (prev == iValueRange::EMIN)
        return false;
    prevRelFrame = prev;
    return true;
}

// settings passed to every selected box

void Canvas::setSelectedTextAlignment(const Qt::Alignment alignment)
{
    pushUndoRedoName("Change Text Alignment");
    forEachSelected(getSelectedBoxes(), &BoundingBox::setTextHAlignment, alignment);
}

void Canvas::setSelectedTextVAlignment(const Qt::Alignment alignment)
{
    pushUndoRedoName("Change Text Alignment");
    forEachSelected(getSelectedBoxes(), &BoundingBox::setTextVAlignment, alignment);
}

void Canvas::setSelectedFontFamilyAndStyle(const QString& family, const kFontStyle& style)
{
    pushUndoRedoName("Change Font");
    forEachSelected(getSelectedBoxes(), &BoundingBox::setFontFamilyAndStyle, family, style);
}

void Canvas::setSelectedFontSize(const qreal size)
{
    pushUndoRedoName("Change Font Size");
    forEachSelected(getSelectedBoxes(), &BoundingBox::setFontSize, size);
}

void Canvas::setSelectedCapStyle(const kStrokeStyle::Cap cap)
{
    pushUndoRedoName("Set Cap Style");
    forEachSelected(getSelectedBoxes(), &BoundingBox::setStrokeCapStyle, cap);
}

void Canvas::setSelectedJoinStyle(const kStrokeStyle::Join join)
{
    pushUndoRedoName("Set Join Style");
    forEachSelected(getSelectedBoxes(), &BoundingBox::setStrokeJoinStyle, join);
}

void Canvas::setSelectedStrokeBrush(SimpleBrushWrapper* const brush)
{
    pushUndoRedoName("Set Stroke Brush");
    forEachSelected(getSelectedBoxes(), &BoundingBox::setStrokeBrush, brush);
}

void Canvas::resetSelectedTranslation()
{
    pushUndoRedoName("Reset Translation");
    forEachSelected(getSelectedBoxes(), &BoundingBox::resetTranslation);
}

void Canvas::resetSelectedScale()
{
    pushUndoRedoName("Reset Scale");
    forEachSelected(getSelectedBoxes(), &BoundingBox::resetScale);
}

void Canvas::resetSelectedRotation()
{
    pushUndoRedoName("Reset Rotation");
    forEachSelected(getSelectedBoxes(), &BoundingBox::resetRotation);
}

// Unlike the setters above, this and the actions below push no undo name.
void Canvas::applyPaintSettingToSelected(const PaintSettingsApplier& setting)
{
    forEachSelected(getSelectedBoxes(), &BoundingBox::applyPaintSetting, setting);
}

void Canvas::applyStrokeBrushWidthActionToSelected(const SegAction& action)
{
    forEachSelected(getSelectedBoxes(), &BoundingBox::applyStrokeBrushWidthAction, action);
}

void Canvas::applyStrokeBrushPressureActionToSelected(const SegAction& action)
{
    forEachSelected(getSelectedBoxes(), &BoundingBox::applyStrokeBrushPressureAction, action);
}

void Canvas::applyStrokeBrushSpacingActionToSelected(const SegAction& action)
{
    forEachSelected(getSelectedBoxes(), &BoundingBox::applyStrokeBrushSpacingAction, action);
}

void Canvas::applyStrokeBrushTimeActionToSelected(const SegAction& action)
{
    forEachSelected(getSelectedBoxes(), &BoundingBox::applyStrokeBrushTimeAction, action);
}

void Canvas::strokeWidthAction(const QrealAction& action)
{
    forEachSelected(getSelectedBoxes(), &BoundingBox::strokeWidthAction, action);
}

void Canvas::startSelectedStrokeColorTransform()
{
    forEachSelected(getSelectedBoxes(), &BoundingBox::startSelectedStrokeColorTransform);
}

void Canvas::startSelectedFillColorTransform()
{
    forEachSelected(getSelectedBoxes(), &BoundingBox::startSelectedFillColorTransform);
}

void Canvas::convertSelectedBoxesToPath()
{
    for (const auto box : getSelectedBoxes())
        box->objectToVectorPathBox();
}

void Canvas::convertSelectedPathStrokesToPath()
{
    for (const auto box : getSelectedBoxes())
        box->strokeToVectorPathBox();
}
