// A container's child ordering: objects entering, leaving and moving within its contained
// list, with the box list, ids, names, rows and undo steps that follow them.
#include "containerbox.h"

#include "BlendEffects/blendeffectboxshadow.h"
#include "canvas.h"
#include "listindex.h"

// Keeps a container's children in one ordered list, index 0 at the front, and carries each entry,
// exit or move through what follows from that order. insertContained, removeContainedFromList and
// the three-argument moveContainedInList do the work and record undo steps, except for links; the
// z-order and replace methods find indexes and hand over to them. mContainedConns runs parallel to
// mContained, mContainedBoxes holds just its boxes in the same order, and ids are only marked
// stale until updateStaleContainedIds renumbers them. The contained list has to change before the
// box list, because the box helpers compare the two counts.
void ContainerBox::insertContained(int index, const qsptr<kBoxOrSound>& obj)
{
    // An object already here is moved, so it keeps its name and connections, and undo gets a
    // single move instead of a removal and an insertion.
    if (obj->getParentGroup() == this) {
        const int current = getContainedIndex(obj.get());
        moveContainedInList(obj.get(), current, gIndexBefore(current, index));
        return;
    }
    obj->removeFromParent_k();
    const bool shadow = obj->toBlendEffectBoxShadow();
    if (!shadow) {
        // Names are made unique across the whole scene when there is one; a container outside a
        // scene can only check its own descendants.
        ContainerBox* const nameScope = getParentScene() ? getParentScene() : this;
        const QString name = Property::prp_sFixName(obj->prp_getName());
        obj->prp_setName(nameScope->makeNameUniqueForDescendants(name, nullptr));
    }
    const auto conns = std::make_shared<ConnContext>();
    mContainedConns.insert(index, conns);
    mContained.insert(index, obj);
    obj->setParentGroup(this);
    updateContainedIds(index);
    if (!shadow) {
        const auto group = obj->toContainerBox();
        if (group && getParentScene())
            group->dropNameIndexes();
        addToNameIndexes(obj.get());
        *conns << connect(
            obj.get(), &Property::prp_nameChanged, this,
            [this, o = obj.get()](const QString& name) { afterContainedRenamed(o, name); });
    }
    // Contained rows stand after the container's own animator children: with 3 of those, index 2
    // becomes row 5.
    if (!isLink())
        SWT_addChildAt(obj.get(), ca_getNumberOfChildren() + index);
    if (const auto box = obj->toBoundingBox()) {
        insertContainedBox(index, box);
        connectContainedBox(box, *conns);
        updateLayerBlendList(box, true);
    }
    obj->anim_setAbsFrame(anim_getCurrentAbsFrame());
    obj->prp_setInheritedFrameShift(prp_getTotalFrameShift(), this);
    obj->prp_afterWholeInfluenceRangeChanged();
    emit insertedObject(index, obj.get());
    if (shadow || isLink())
        return;
    prp_pushUndoRedoName("Insert " + obj->prp_getName());
    UndoRedo ur;
    // Both steps hold obj by shared pointer, so an object taken out by undo lives on for redo.
    // Undo finds it by pointer, not by the index it was inserted at.
    ur.fUndo = [this, obj]() { removeContained(obj); };
    ur.fRedo = [this, index, obj]() { insertContained(index, obj); };
    prp_addUndoRedo(ur);
}

void ContainerBox::connectContainedBox(BoundingBox* box, ConnContext& conns)
{
    conns << connect(box, &Property::prp_absFrameRangeChanged, this,
                     &ContainerBox::prp_afterChangedAbsRange);
    conns << connect(box, &BoundingBox::blendEffectChanged, this,
                     &ContainerBox::afterChildBlendEffectChanged);
}

void ContainerBox::updateLayerBlendList(BoundingBox* box, bool entered)
{
    if (const auto layer = enclosingLayer()) {
        if (box->blendEffectsEnabled()) {
            if (entered)
                layer->addBoxWithBlendEffects(box);
            else
                layer->removeBoxWithBlendEffects(box);
        }
        // Blended boxes inside a plain group are listed by the enclosing layer, not by the group,
        // so they must enter and leave that list together with it.
        if (const auto group = box->toContainerBox(); group && group->isGroup()) {
            if (entered)
                group->addAllChildBoxesWithBlendEffects(layer);
            else
                group->removeAllChildBoxesWithBlendEffects(layer);
        }
    }
    // Outside the layer test on purpose of order: the change is reported after the lists are up to
    // date, and also when no layer encloses this container.
    if (box->hasBlendEffects())
        afterChildBlendEffectChanged();
}

void ContainerBox::removeContainedFromList(int index)
{
    if (index < mContainedConns.count())
        mContainedConns.removeAt(index);
    // The local shared pointer keeps the object alive for the rest of the removal, even if the
    // list held the last reference.
    const auto obj = mContained.takeAt(index);
    // Has to happen while the group still has its parent, which is cleared below; otherwise the
    // scene would have no parent to step up to.
    if (const auto group = obj->toContainerBox(); group && group->isCurrentGroup()) {
        if (Canvas* const scene = getParentScene())
            scene->setCurrentGroupParentAsCurrentGroup();
    }
    SWT_removeChild(obj.get());
    removeFromNameIndexes(obj.get());
    obj->setParentGroup(nullptr);
    updateContainedIds(index);
    if (const auto box = obj->toBoundingBox()) {
        removeContainedBox(index, box);
        updateLayerBlendList(box, false);
        prp_afterWholeInfluenceRangeChanged();
    }
    emit removedObject(index, obj.get());
    if (isLink() || obj->toBlendEffectBoxShadow())
        return;
    prp_pushUndoRedoName("Remove " + obj->prp_getName());
    UndoRedo ur;
    ur.fUndo = [this, index, obj]() { insertContained(index, obj); };
    // Redo goes by index alone, which holds because undo has just put obj back at that same place.
    ur.fRedo = [this, index]() { removeContainedFromList(index); };
    prp_addUndoRedo(ur);
}

void ContainerBox::removeContained(const qsptr<kBoxOrSound>& obj)
{
    const int index = getContainedIndex(obj.get());
    if (index != -1)
        removeContainedFromList(index);
}

// Unlike removeContained, this also takes the container out of its own parent once it is empty; a
// container without a parent stays, empty.
void ContainerBox::removeContained_k(const qsptr<kBoxOrSound>& obj)
{
    removeContained(obj);
    if (mContained.isEmpty() && getParentGroup())
        removeFromParent_k();
}

qsptr<kBoxOrSound> ContainerBox::takeContained_k(int index)
{
    const auto obj = mContained.at(index);
    removeContained_k(obj);
    return obj;
}

// Going from the end means no remaining object shifts. The emptied container stays in its parent,
// since removeContained is used and not removeContained_k.
void ContainerBox::removeAllContained()
{
    while (!mContained.isEmpty())
        removeContained(mContained.last());
}

bool ContainerBox::replaceContained(const qsptr<kBoxOrSound>& oldObj,
                                    const qsptr<kBoxOrSound>& newObj)
{
    const int index = getContainedIndex(oldObj.get());
    if (index == -1)
        return false;
    // The index stays valid after the removal: replacing the last of 3 takes out index 2 and
    // inserts at 2, the new end.
    removeContainedFromList(index);
    insertContained(index, newObj);
    return true;
}

int ContainerBox::getContainedIndex(kBoxOrSound* obj) const
{
    for (int i = 0; i < mContained.count(); i++) {
        if (mContained.at(i).get() == obj)
            return i;
    }
    return -1;
}

// Renumbering is put off: only the lowest changed index is kept, so changes at 5 and then 2 leave
// 2, and one later pass covers both.
void ContainerBox::updateContainedIds(int from)
{
    sIdChangeCount++;
    mFirstStaleId = qMin(mFirstStaleId, from);
}

quint64 ContainerBox::sIdChangeCount = 0;

void ContainerBox::updateStaleContainedIds()
{
    for (int i = mFirstStaleId; i < mContained.count(); i++)
        mContained.at(i)->setContainedId(i);
    // The largest int means nothing is stale, and the next qMin in updateContainedIds gives way to
    // whatever index it is passed.
    mFirstStaleId = std::numeric_limits<int>::max();
}

// Keeps the box list in step with one box entering the contained list at index,
// without rebuilding it: only boxes before it are counted, and none when all are boxes.
void ContainerBox::insertContainedBox(int index, BoundingBox* box)
{
    int at = index;
    // The new object is already in mContained, hence the minus one. For box, sound, new box at
    // index 2, the counts are 1 and 2, so the loop counts one box before it and inserts at 1.
    if (mContainedBoxes.count() != mContained.count() - 1) {
        at = 0;
        for (int i = 0; i < index; i++)
            at += mContained.at(i)->toBoundingBox() ? 1 : 0;
    }
    mContainedBoxes.insert(at, box);
}

// The same for a box that left the contained list from index.
void ContainerBox::removeContainedBox(int index, BoundingBox* box)
{
    // Here the object has already left mContained, hence the plus one: equal counts mean the two
    // lists matched index for index. Otherwise the box is searched for.
    if (mContainedBoxes.count() == mContained.count() + 1 && mContainedBoxes.at(index) == box)
        mContainedBoxes.removeAt(index);
    else
        mContainedBoxes.removeOne(box);
}

void ContainerBox::updateContainedBoxes()
{
    mContainedBoxes.clear();
    for (const auto& obj : mContained) {
        if (const auto box = obj->toBoundingBox())
            mContainedBoxes << box;
    }
}

void ContainerBox::moveContainedInList(kBoxOrSound* obj, int from, int to)
{
    // Only the target is clamped, so with 4 objects a target of 9 becomes 3; from must already be
    // a valid index.
    to = qBound(0, to, mContained.count() - 1);
    mContainedConns.move(from, to);
    mContained.move(from, to);
    // Objects between the two places shift as well, so ids go stale from the lower one: a move
    // from 4 to 1 marks 1 onwards.
    updateContainedIds(qMin(from, to));
    SWT_moveChildTo(obj, ca_getNumberOfChildren() + to);
    if (obj->toBoundingBox()) {
        updateContainedBoxes();
        // the rows stand where the boxes are drawn, which the move changed
        if (ContainerBox* const layer = enclosingLayer())
            layer->updateUIElementsForBlendEffects();
        planUpdate(UpdateReason::userChange);
        prp_afterWholeInfluenceRangeChanged();
    }
    emit movedObject(from, to, obj);
    if (isLink())
        return;
    prp_pushUndoRedoName("Change Z-Index");
    // A QPointer turns null when its object is destroyed, so this step does not keep the object
    // alive and does nothing once it is gone.
    const QPointer<kBoxOrSound> guarded(obj);
    UndoRedo ur;
    // looked up again: rebuilt rows may have shifted the object since
    ur.fUndo = [this, guarded, from]() {
        if (guarded)
            moveContainedInList(guarded.data(), from);
    };
    ur.fRedo = [this, guarded, to]() {
        if (guarded)
            moveContainedInList(guarded.data(), to);
    };
    prp_addUndoRedo(ur);
}

void ContainerBox::moveContainedInList(kBoxOrSound* obj, int to)
{
    const int from = getContainedIndex(obj);
    if (from != -1)
        moveContainedInList(obj, from, to);
}

void ContainerBox::moveContainedInList(int from, int to)
{
    moveContainedInList(mContained.at(from).get(), from, to);
}

void ContainerBox::increaseContainedZInList(kBoxOrSound* obj)
{
    const int index = getContainedIndex(obj);
    if (index < mContained.count() - 1)
        moveContainedInList(obj, index, index + 1);
}

void ContainerBox::decreaseContainedZInList(kBoxOrSound* obj)
{
    const int index = getContainedIndex(obj);
    if (index > 0)
        moveContainedInList(obj, index, index - 1);
}

void ContainerBox::bringContainedToFrontList(kBoxOrSound* obj)
{
    const int index = getContainedIndex(obj);
    // Returning before the name is pushed keeps a move that changes nothing out of the undo
    // history.
    if (index == 0)
        return;
    prp_pushUndoRedoName("Raise " + obj->prp_getName() + " to Top");
    moveContainedInList(obj, index, 0);
}

void ContainerBox::bringContainedToEndList(kBoxOrSound* obj)
{
    const int index = getContainedIndex(obj);
    const int last = mContained.count() - 1;
    if (index == last)
        return;
    prp_pushUndoRedoName("Lower " + obj->prp_getName() + " to Bottom");
    moveContainedInList(obj, index, last);
}

void ContainerBox::moveContainedBelow(kBoxOrSound* obj, kBoxOrSound* ref)
{
    const int i = getContainedIndex(obj);
    const int j = getContainedIndex(ref);
    // The target depends on both indexes, because taking obj out shifts what follows it: to land
    // just after a ref at 3, obj coming from 0 ends at 3, but coming from 5 it ends at 4.
    moveContainedInList(obj, i, gIndexAfter(i, j));
}

void ContainerBox::moveContainedAbove(kBoxOrSound* obj, kBoxOrSound* ref)
{
    const int i = getContainedIndex(obj);
    const int j = getContainedIndex(ref);
    moveContainedInList(obj, i, gIndexBefore(i, j));
}
