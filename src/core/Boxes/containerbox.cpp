#include "containerbox.h"

#include "Animators/boxtransformanimator.h"
#include "Animators/intanimator.h"
#include "BlendEffects/blendeffectboxshadow.h"
#include "BlendEffects/blendeffectcollection.h"
#include "Graphics/kcanvas.h"
#include "Graphics/kpath.h"
#include "Private/Tasks/domeletask.h"
#include "Private/Tasks/simpletask.h"
#include "Private/Tasks/taskscheduler.h"
#include "RasterEffects/rastereffectcollection.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "XML/xklzipfilesaver.h"
#include "XML/xmlexporthelpers.h"
#include "boxfactory.h"
#include "canvas.h"
#include "containerboxrenderdata.h"
#include "descendantnames.h"
#include "flipbookproperty.h"
#include "groupsaversvg.h"
#include "kcustombox.h"
#include "kmimedata.h"
#include "listindex.h"
#include "namefixer.h"
#include "skia/skqtconversions.h"
#include "swt_abstraction.h"
#include "swt_rulescollection.h"
#include "typemenu.h"
#include "zipfileloader.h"

#include <QDomDocument>
#include <QXmlStreamWriter>

#include <QScopeGuard>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

ContainerBox::ContainerBox(kBoxType type)
    : BoxWithPathEffects(type == kBoxType::group ? "Group" : "Layer", type),
      mFlipBook(SelfRef::sCreate<FlipBookProperty>())
{
    connect(getRasterEffectCollection(), &RasterEffectCollection::forcedMarginChanged, this,
            &ContainerBox::forcedMarginMeaningfulChange);
    iniPathEffects();
    // a group has no image of its own, so its effect lists take no effect
    setEffectListsEnabled(false);
    if (type == kBoxType::layer || type == kBoxType::canvas)
        promoteToLayer();
    ca_addChild(mFlipBook);
    mFlipBook->SWT_setVisible(false);
}

ContainerBox::ContainerBox(const QString& name, kBoxType type) : ContainerBox(type)
{
    prp_setName(name);
}

ContainerBox::~ContainerBox() = default;

void ContainerBox::setType(kBoxType type)
{
    if (!isLink())
        setBoxType(type);
}

void ContainerBox::insertContained(int index, const qsptr<kBoxOrSound>& obj)
{
    if (obj->getParentGroup() == this) {
        const int current = getContainedIndex(obj.get());
        moveContainedInList(obj.get(), current, gIndexBefore(current, index));
        return;
    }
    obj->removeFromParent_k();
    const bool shadow = obj->toBlendEffectBoxShadow();
    if (!shadow) {
        ContainerBox* const nameScope = getParentScene() ? getParentScene() : this;
        // without an index a free name needs one look for itself, not a list of
        // its numbered variants: reading a scene inserts every box under a free name
        const QString name = Property::prp_sFixName(obj->prp_getName());
        const bool indexed = !nameScope->getParentGroup();
        obj->prp_setName(indexed || nameScope->hasDescendantNamed(name)
                             ? nameScope->makeNameUniqueForDescendants(name, nullptr)
                             : name);
    }
    const auto conns = std::make_shared<ConnContext>();
    mContainedConns.insert(index, conns);
    mContained.insert(index, obj);
    obj->setParentGroup(this);
    updateContainedIds(index);
    if (!shadow) {
        const auto group = obj->toContainerBox();
        // no longer a root: its names count in the index of the root above
        if (group)
            group->mDescendantNames.reset();
        if (DescendantNames* const names = rootDescendantNames())
            forEachNamed(obj.get(), [names](kBoxOrSound* o) { names->add(o, o->prp_getName()); });
        *conns << connect(
            obj.get(), &Property::prp_nameChanged, this,
            [this, o = obj.get()](const QString& name) { afterContainedRenamed(o, name); });
    }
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
        if (const auto group = box->toContainerBox(); group && group->isGroup()) {
            if (entered)
                group->addAllChildBoxesWithBlendEffects(layer);
            else
                group->removeAllChildBoxesWithBlendEffects(layer);
        }
    }
    if (box->hasBlendEffects())
        afterChildBlendEffectChanged();
}

void ContainerBox::removeContainedFromList(int index)
{
    if (index < mContainedConns.count())
        mContainedConns.removeAt(index);
    const auto obj = mContained.takeAt(index);
    if (const auto group = obj->toContainerBox(); group && group->isCurrentGroup()) {
        if (Canvas* const scene = getParentScene())
            scene->setCurrentGroupParentAsCurrentGroup();
    }
    SWT_removeChild(obj.get());
    if (DescendantNames* const names = rootDescendantNames())
        forEachNamed(obj.get(), [names](kBoxOrSound* o) { names->remove(o); });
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
    ur.fRedo = [this, index]() { removeContainedFromList(index); };
    prp_addUndoRedo(ur);
}

void ContainerBox::removeContained(const qsptr<kBoxOrSound>& obj)
{
    const int index = getContainedIndex(obj.get());
    if (index != -1)
        removeContainedFromList(index);
}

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

void ContainerBox::updateContainedIds(int from)
{
    updateContainedIds(from, mContained.count() - 1);
}

quint64 ContainerBox::sIdChangeCount = 0;

void ContainerBox::updateContainedIds(int from, int to)
{
    sIdChangeCount++;
    for (int i = from; i <= to; i++)
        mContained.at(i)->setContainedId(i);
}

// Keeps the box list in step with one box entering the contained list at index,
// without rebuilding it: only boxes before it are counted, and none when all are boxes.
void ContainerBox::insertContainedBox(int index, BoundingBox* box)
{
    int at = index;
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
    to = qBound(0, to, mContained.count() - 1);
    mContainedConns.move(from, to);
    mContained.move(from, to);
    updateContainedIds(qMin(from, to), qMax(from, to));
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
    moveContainedInList(obj, i, gIndexAfter(i, j));
}

void ContainerBox::moveContainedAbove(kBoxOrSound* obj, kBoxOrSound* ref)
{
    const int i = getContainedIndex(obj);
    const int j = getContainedIndex(ref);
    moveContainedInList(obj, i, gIndexBefore(i, j));
}

ContainerBox* ContainerBox::enclosingLayer()
{
    return isLayer() ? this : getFirstParentLayer();
}

void ContainerBox::promoteToLayer()
{
    if (mIsLayer)
        return;
    // named before the rename below, so the step is not called a rename
    prp_pushUndoRedoName("Promote to Layer");
    setType(kBoxType::layer);
    mIsLayer = true;
    if (prp_getName().contains("Group"))
        rename(QString(prp_getName()).replace("Group", "Layer"));
    setEffectListsEnabled(true);
    prp_afterWholeInfluenceRangeChanged();
    if (const auto parentLayer = getFirstParentLayer()) {
        removeAllChildBoxesWithBlendEffects(parentLayer);
        parentLayer->afterChildBlendEffectChanged();
    }
    addAllChildBoxesWithBlendEffects(this);
    afterChildBlendEffectChanged();
    UndoRedo ur;
    ur.fUndo = [this]() { demoteToGroup(); };
    ur.fRedo = [this]() { promoteToLayer(); };
    prp_addUndoRedo(ur);
    emit switchedGroupLayer(kBoxType::layer);
}

void ContainerBox::setEffectListsEnabled(bool enabled)
{
    getRasterEffectCollection()->SWT_setDisabled(!enabled);
    getBlendEffectCollection()->SWT_setDisabled(!enabled);
}

void ContainerBox::demoteToGroup()
{
    if (!mIsLayer)
        return;
    prp_pushUndoRedoName("Demote to Group");
    setType(kBoxType::group);
    mIsLayer = false;
    if (prp_getName().contains("Layer"))
        rename(QString(prp_getName()).replace("Layer", "Group"));
    setEffectListsEnabled(false);
    prp_afterWholeInfluenceRangeChanged();
    mBoxesWithBlendEffects.clear();
    clearBlendEffectUI();
    if (const auto parentLayer = getFirstParentLayer()) {
        addAllChildBoxesWithBlendEffects(parentLayer);
        parentLayer->afterChildBlendEffectChanged();
    }
    UndoRedo ur;
    ur.fUndo = [this]() { promoteToLayer(); };
    ur.fRedo = [this]() { demoteToGroup(); };
    prp_addUndoRedo(ur);
    emit switchedGroupLayer(kBoxType::group);
}

void ContainerBox::ungroupAbandomTransform_k()
{
    ContainerBox* const parent = getParentGroup();
    if (!parent)
        return;
    // keeps this container alive until it has left its parent
    const auto self = ref<ContainerBox>();
    for (int i = mContained.count() - 1; i >= 0; i--) {
        const auto obj = mContained.at(i);
        if (obj->toBlendEffectBoxShadow())
            continue;
        removeContained(obj);
        parent->addContained(obj);
    }
    removeFromParent_k();
}

void ContainerBox::ungroupKeepTransform_k()
{
    for (const auto box : mContainedBoxes)
        box->applyParentTransform();
    ungroupAbandomTransform_k();
}

void ContainerBox::ungroupAction_k()
{
    if (areAllChildrenStatic())
        ungroupKeepTransform_k();
    else
        ungroupAbandomTransform_k();
}

bool ContainerBox::areAllChildrenStatic() const
{
    for (const auto box : mContainedBoxes) {
        if (!box->isTransformationStatic())
            return false;
    }
    return true;
}

void ContainerBox::setIsCurrentGroup_k(bool isCurrent)
{
    mIsCurrentGroup = isCurrent;
    setDescendantCurrentGroup(isCurrent);
    if (!isCurrent && mContained.isEmpty() && getParentGroup())
        removeFromParent_k();
}

void ContainerBox::setDescendantCurrentGroup(bool isCurrent)
{
    mIsDescendantCurrentGroup = isCurrent;
    if (!isCurrent)
        planUpdate(UpdateReason::userChange);
    if (ContainerBox* const parent = getParentGroup())
        parent->setDescendantCurrentGroup(isCurrent);
}

template <class F> void ContainerBox::forEachNamed(kBoxOrSound* obj, const F& f)
{
    if (obj->toBlendEffectBoxShadow())
        return;
    f(obj);
    if (const auto group = obj->toContainerBox()) {
        for (const auto& contained : qAsConst(group->mContained))
            forEachNamed(contained.get(), f);
    }
}

DescendantNames* ContainerBox::descendantNames()
{
    if (getParentGroup())
        return nullptr;
    if (!mDescendantNames) {
        mDescendantNames = std::make_unique<DescendantNames>();
        DescendantNames* const names = mDescendantNames.get();
        for (const auto& obj : qAsConst(mContained))
            forEachNamed(obj.get(), [names](kBoxOrSound* o) { names->add(o, o->prp_getName()); });
    }
    return mDescendantNames.get();
}

DescendantNames* ContainerBox::rootDescendantNames()
{
    ContainerBox* root = this;
    while (ContainerBox* const parent = root->getParentGroup())
        root = parent;
    return root->mDescendantNames.get();
}

void ContainerBox::afterContainedRenamed(kBoxOrSound* obj, const QString& name)
{
    if (DescendantNames* const names = rootDescendantNames())
        names->rename(obj, name);
}

QString ContainerBox::makeNameUniqueForDescendants(const QString& name, kBoxOrSound* skip)
{
    if (DescendantNames* const names = descendantNames()) {
        return NameFixer::makeNameUnique(
            name, [names, skip](const QString& n) { return names->inUse(n, skip); },
            [names, skip](const QString& base) { return names->firstFreeNumber(base, skip); });
    }
    return NameFixer::makeNameUnique(name, [this, skip](const QString& prefix) {
        return allDescendantsNamesStartingWith(prefix, skip);
    });
}

QString ContainerBox::makeNameUniqueForContained(const QString& name, kBoxOrSound* skip)
{
    return NameFixer::makeNameUnique(name, [this, skip](const QString& prefix) {
        return allContainedNamesStartingWith(prefix, skip);
    });
}

void ContainerBox::allDescendantsStartingWith(const QString& prefix, QList<kBoxOrSound*>& out)
{
    for (const auto& obj : mContained) {
        if (obj->toBlendEffectBoxShadow())
            continue;
        if (obj->prp_getName().startsWith(prefix))
            out << obj.get();
        if (const auto group = obj->toContainerBox())
            group->allDescendantsStartingWith(prefix, out);
    }
}

bool ContainerBox::hasDescendantNamed(const QString& name) const
{
    for (const auto& obj : mContained) {
        if (obj->toBlendEffectBoxShadow())
            continue;
        if (obj->prp_getName() == name)
            return true;
        const auto group = obj->toContainerBox();
        if (group && group->hasDescendantNamed(name))
            return true;
    }
    return false;
}

static QStringList namesExcept(const QList<kBoxOrSound*>& objs, kBoxOrSound* skip)
{
    QStringList names;
    for (const auto obj : objs) {
        if (obj != skip)
            names << obj->prp_getName();
    }
    return names;
}

QStringList ContainerBox::allDescendantsNamesStartingWith(const QString& prefix, kBoxOrSound* skip)
{
    QList<kBoxOrSound*> objs;
    allDescendantsStartingWith(prefix, objs);
    return namesExcept(objs, skip);
}

void ContainerBox::allContainedStartingWith(const QString& prefix, QList<kBoxOrSound*>& out)
{
    for (const auto& obj : mContained) {
        if (!obj->toBlendEffectBoxShadow() && obj->prp_getName().startsWith(prefix))
            out << obj.get();
    }
}

QStringList ContainerBox::allContainedNamesStartingWith(const QString& prefix, kBoxOrSound* skip)
{
    QList<kBoxOrSound*> objs;
    allContainedStartingWith(prefix, objs);
    return namesExcept(objs, skip);
}

bool ContainerBox::isFlipBook() const
{
    return mFlipBook->getValue();
}

std::pair<int, int> ContainerBox::getContainedMinMax() const
{
    const int count = mContainedBoxes.count();
    if (!isFlipBook() || count == 0)
        return {0, count - 1};
    const int shown = std::abs(mFlipBook->getIndex()->getEffectiveIntValue() % count);
    return {shown, shown};
}

BoundingBox* ContainerBox::getBoxAt(const QPointF& absPos)
{
    const auto shown = getContainedMinMax();
    for (int i = shown.first; i <= shown.second; i++) {
        BoundingBox* const box = mContainedBoxes.at(i);
        if (box->isVisibleAndUnlocked() && box->isVisibleAndInVisibleDurationRect() &&
            box->absPointInsidePath(absPos))
            return box;
    }
    return nullptr;
}

BoundingBox* ContainerBox::getBoxAtFromAllDescendents(const QPointF& absPos)
{
    if (isLink())
        return nullptr;
    const auto shown = getContainedMinMax();
    for (int i = shown.first; i <= shown.second; i++) {
        BoundingBox* const box = mContainedBoxes.at(i);
        if (!box->isVisibleAndUnlocked() || !box->isVisibleAndInVisibleDurationRect())
            continue;
        if (BoundingBox* const hit = box->getBoxAtFromAllDescendents(absPos))
            return hit;
    }
    return nullptr;
}

bool ContainerBox::relPointInsidePath(const QPointF& relPos) const
{
    if (!getRelBoundingRect().contains(relPos))
        return false;
    const QPointF absPos = mapRelPosToAbs(relPos);
    const auto shown = getContainedMinMax();
    for (int i = shown.first; i <= shown.second; i++) {
        if (mContainedBoxes.at(i)->absPointInsidePath(absPos))
            return true;
    }
    return false;
}

void ContainerBox::addContainedBoxesToSelection(const QRectF& absRect)
{
    Canvas* const scene = getParentScene();
    if (!scene)
        return;
    scene->changeBoxSelection([&]() {
        const auto shown = getContainedMinMax();
        for (int i = shown.first; i <= shown.second; i++) {
            BoundingBox* const box = mContainedBoxes.at(i);
            if (box->isVisibleAndUnlocked() && box->isVisibleAndInVisibleDurationRect() &&
                box->isContainedIn(absRect))
                scene->addBoxToSelection(box);
        }
    });
}

void ContainerBox::selectAllBoxesFromBoxesGroup()
{
    Canvas* const scene = getParentScene();
    if (!scene)
        return;
    scene->changeBoxSelection([&]() {
        for (const auto box : mContainedBoxes) {
            if (!box->isSelected())
                scene->addBoxToSelection(box);
        }
    });
}

void ContainerBox::deselectAllBoxesFromBoxesGroup()
{
    Canvas* const scene = getParentScene();
    if (!scene)
        return;
    scene->changeBoxSelection([&]() {
        for (const auto box : mContainedBoxes) {
            if (box->isSelected())
                scene->removeBoxFromSelection(box);
        }
    });
}

void ContainerBox::SWT_setupAbstraction(SWT_Abstraction* abstraction,
                                        const UpdateFuncs& updateFuncs, int widgetId)
{
    BoxWithPathEffects::SWT_setupAbstraction(abstraction, updateFuncs, widgetId);
    if (isLink())
        return;
    for (const auto& obj : mContained) {
        const auto childAbs = obj->SWT_abstractionForWidget(updateFuncs, widgetId);
        abstraction->addChildAbstraction(childAbs->ref<SWT_Abstraction>());
    }
}

bool ContainerBox::SWT_shouldBeVisible(const SWT_RulesCollection& rules, bool parentSatisfies,
                                       bool parentMainTarget) const
{
    const bool shown =
        BoxWithPathEffects::SWT_shouldBeVisible(rules, parentSatisfies, parentMainTarget);
    // the entered group is where the selection lives, not part of it
    if (shown && rules.fRule == SWT_BoxRule::selected)
        return !isCurrentGroup();
    return shown;
}

// Files cannot be dropped until this build imports them.
bool ContainerBox::SWT_dropSupport(const QMimeData* data)
{
    return BoxWithPathEffects::SWT_dropSupport(data) || kMimeData::sHasType<kBoxOrSound>(data);
}

bool ContainerBox::SWT_dropIntoSupport(int index, const QMimeData* data)
{
    return kMimeData::sHasType<kBoxOrSound>(data) && index >= ca_getNumberOfChildren();
}

bool ContainerBox::SWT_drop(const QMimeData* data)
{
    // asked by name: the box's own drop asks the virtual support, which takes objects too
    if (BoxWithPathEffects::SWT_dropSupport(data))
        return BoxWithPathEffects::SWT_drop(data);
    if (!kMimeData::sHasType<kBoxOrSound>(data))
        return false;
    return SWT_dropInto(ca_getNumberOfChildren(), data);
}

bool ContainerBox::SWT_dropInto(int index, const QMimeData* data)
{
    if (!SWT_dropIntoSupport(index, data))
        return false;
    const int firstRow = ca_getNumberOfChildren();
    for (const auto obj : kMimeData::sObjects<kBoxOrSound>(data)) {
        // a container never goes into itself or its own content
        const auto box = obj->toBoundingBox();
        if (box && box->toContainerBox() && (box == this || isAncestor(box)))
            continue;
        // a row below the last one puts the object at the bottom
        insertContained(qMin(index - firstRow, mContained.count()), obj->ref<kBoxOrSound>());
        index++;
    }
    return true;
}

void ContainerBox::prp_setupTreeViewMenu(TypeMenu<Property>* menu)
{
    if (!menu->hasActionsForType<ContainerBox>()) {
        const auto flipBook = menu->addCheckableAction<ContainerBox>(
            "Flip Book", mFlipBook->SWT_isVisible(), [](ContainerBox* container, bool show) {
                container->getFlipBookProperty()->SWT_setVisible(show);
            });
        // a flip book that is on keeps its row
        flipBook->setEnabled(!isFlipBook());
        menu->addSeparator();
    }
    BoxWithPathEffects::prp_setupTreeViewMenu(menu);
}

void ContainerBox::setupCanvasMenu(TypeMenu<Property>* menu)
{
    if (menu->hasActionsForType<ContainerBox>())
        return;
    menu->addedActionsForType<ContainerBox>();
    menu->getQMenu()->addSection("Layer & Group");
    const auto promote = menu->addAction("Promote to Layer");
    promote->setEnabled(isGroup());
    menu->connectAction<ContainerBox>(this, promote,
                                      [](ContainerBox* container) { container->promoteToLayer(); });
    const auto demote = menu->addAction("Demote to Group");
    demote->setEnabled(isLayer());
    menu->connectAction<ContainerBox>(this, demote,
                                      [](ContainerBox* container) { container->demoteToGroup(); });
    if (!isLink()) {
        menu->addSeparator();
        const auto ungroup = menu->addAction("Ungroup");
        menu->connectAction<ContainerBox>(this, ungroup, [](ContainerBox* container) {
            if (!container->isLink())
                container->ungroupAbandomTransform_k();
        });
        const auto keep = menu->addAction("Ungroup (Keep Transform)");
        menu->connectAction<ContainerBox>(this, keep, [](ContainerBox* container) {
            if (!container->isLink())
                container->ungroupKeepTransform_k();
        });
        // the same choice as ungroupAction_k
        (areAllChildrenStatic() ? keep : ungroup)->setShortcut(QKeySequence("Ctrl+Shift+G"));
    }
    BoxWithPathEffects::setupCanvasMenu(menu);
}

PaintSettingsAnimator* ContainerBox::getFillSettings() const
{
    return mContainedBoxes.isEmpty() ? nullptr : mContainedBoxes.last()->getFillSettings();
}

OutlineSettingsAnimator* ContainerBox::getStrokeSettings() const
{
    return mContainedBoxes.isEmpty() ? nullptr : mContainedBoxes.last()->getStrokeSettings();
}

template <class... Args, class... Params>
void ContainerBox::forEachBox(void (BoundingBox::*setting)(Params...), Args&&... args)
{
    for (const auto box : mContainedBoxes)
        (box->*setting)(args...);
}

void ContainerBox::applyPaintSetting(const PaintSettingsApplier& setting)
{
    forEachBox(&BoundingBox::applyPaintSetting, setting);
}

void ContainerBox::strokeWidthAction(const QrealAction& action)
{
    forEachBox(&BoundingBox::strokeWidthAction, action);
}

void ContainerBox::startSelectedStrokeColorTransform()
{
    forEachBox(&BoundingBox::startSelectedStrokeColorTransform);
}

void ContainerBox::startSelectedFillColorTransform()
{
    forEachBox(&BoundingBox::startSelectedFillColorTransform);
}

void ContainerBox::setStrokeBrush(SimpleBrushWrapper* brush)
{
    forEachBox(&BoundingBox::setStrokeBrush, brush);
}

void ContainerBox::applyStrokeBrushWidthAction(const SegAction& action)
{
    forEachBox(&BoundingBox::applyStrokeBrushWidthAction, action);
}

void ContainerBox::applyStrokeBrushPressureAction(const SegAction& action)
{
    forEachBox(&BoundingBox::applyStrokeBrushPressureAction, action);
}

void ContainerBox::applyStrokeBrushSpacingAction(const SegAction& action)
{
    forEachBox(&BoundingBox::applyStrokeBrushSpacingAction, action);
}

void ContainerBox::applyStrokeBrushTimeAction(const SegAction& action)
{
    forEachBox(&BoundingBox::applyStrokeBrushTimeAction, action);
}

void ContainerBox::setStrokeCapStyle(kStrokeStyle::Cap cap)
{
    forEachBox(&BoundingBox::setStrokeCapStyle, cap);
}

void ContainerBox::setStrokeJoinStyle(kStrokeStyle::Join join)
{
    forEachBox(&BoundingBox::setStrokeJoinStyle, join);
}

void ContainerBox::setFontSize(qreal size)
{
    forEachBox(&BoundingBox::setFontSize, size);
}

void ContainerBox::setFontFamilyAndStyle(const QString& family, const kFontStyle& style)
{
    forEachBox(&BoundingBox::setFontFamilyAndStyle, family, style);
}

Property* ContainerBox::ca_findPropertyWithPath(int index, const QStringList& path,
                                                QStringList* completions) const
{
    if (index >= path.count())
        return nullptr;
    Property* found = BoxWithPathEffects::ca_findPropertyWithPath(index, path, completions);
    if (found && !completions)
        return found;
    const bool last = index == path.count() - 1;
    for (const auto& obj : mContained) {
        if (obj->toBlendEffectBoxShadow())
            continue;
        if (obj->prp_getName() == path.at(index)) {
            if (last)
                return obj.get();
            Property* const inner = obj->ca_findPropertyWithPath(index + 1, path, completions);
            if (inner && !found) {
                found = inner;
                if (!completions)
                    return found;
            }
        } else if (last && completions) {
            *completions << obj->prp_getName();
        }
    }
    return found;
}

void ContainerBox::saveSVG(SvgExporter& exporter, DomEleTask* task) const
{
    saveBoxesSVG(exporter, task, task->initialize("g"));
}

void ContainerBox::saveBoxesSVG(SvgExporter& exporter, DomEleTask* task, QDomElement& parent) const
{
    const qsptr<GroupSaverSVG> saver(new GroupSaverSVG(this, exporter, parent, task->range()),
                                     &QObject::deleteLater);
    saver->nextStep();
    if (saver->done() || saver->getValue() >= saver->finishValue())
        return;
    // the scheduler keeps the saver while it runs and shows its progress
    Q_ASSERT(TaskScheduler::sInstance);
    TaskScheduler::sInstance->addComplexTask(saver);
    static_cast<kTaskBase*>(saver.get())->addDependent(task);
}

QList<kBoxOrSound*> ContainerBox::storedContained() const
{
    QList<kBoxOrSound*> stored;
    for (const auto& obj : mContained) {
        if (!obj->toBlendEffectBoxShadow())
            stored << obj.get();
    }
    return stored;
}

void ContainerBox::writeBoundingBox(kWriteStream& dst) const
{
    BoxWithPathEffects::writeBoundingBox(dst);
    dst.writeCheckpoint();
    writeAllContained(dst);
}

void ContainerBox::writeAllContained(kWriteStream& dst) const
{
    const auto stored = storedContained();
    dst << int(stored.count());
    for (int i = stored.count() - 1; i >= 0; i--) {
        kBoxOrSound* const obj = stored.at(i);
        // lets a reader skip the entry when it cannot read it
        const auto entryEnd = dst.planFuturePos();
        const BoundingBox* const box = obj->toBoundingBox();
        dst << bool(box);
        if (box) {
            box->writeIdentifier(dst);
            box->writeBoundingBox(dst);
        } else {
            obj->prp_writeProperty_impl(dst);
        }
        dst.writeCheckpoint();
        dst.assignFuturePos(entryEnd);
    }
}

void ContainerBox::readBoundingBox(kReadStream& src)
{
    BoxWithPathEffects::readBoundingBox(src);
    src.readCheckpoint("Error reading ContainerBox basic properties");
    readAllContained(src);
}

void ContainerBox::readAllContained(kReadStream& src)
{
    int count;
    src >> count;
    // an entry holds at least its flag and its checkpoint
    src.checkAvailable(count, 9, "contained objects");
    for (int i = 0; i < count; i++) {
        const kFuturePos entryEnd = src.readFuturePos();
        try {
            readContained(src);
        } catch (const std::exception& e) {
            src.seek(entryEnd);
            gPrintExceptionCritical(e);
        }
    }
}

void ContainerBox::readContained(kReadStream& src)
{
    bool isBox;
    src >> isBox;
    if (!isBox)
        RuntimeThrow("Sounds are not supported yet");
    const auto box = readIdCreateBox(src);
    box->readBoundingBox(src);
    addContained(box);
    src.readCheckpoint("Error reading contained");
}

namespace {

void writeStackEntry(QXmlStreamWriter& xml, kBoxOrSound* obj)
{
    BoundingBox* const box = obj->toBoundingBox();
    xml.writeStartElement(box ? "Object" : "Sound");
    if (box) {
        xml.writeAttribute("type", QString::number(int(box->getBoxType())));
        if (box->getBlendMode() != kBlendMode::kSrcOver)
            xml.writeAttribute("composite-op",
                               XmlExportHelpers::stackBlendModeToString(box->getBlendMode()));
    }
    if (obj->isLocked())
        xml.writeAttribute("edit-locked", "true");
    if (obj->isSelected())
        xml.writeAttribute("selected", "true");
    if (!obj->isVisible())
        xml.writeAttribute("visibility", "hidden");
    xml.writeAttribute("name", obj->prp_getName());
    // in an element of its own, as the plug-in's name would clash with the box's
    if (const auto custom = dynamic_cast<kCustomBox*>(box)) {
        const CustomIdentifier id = custom->getIdentifier();
        xml.writeEmptyElement("Identifier");
        xml.writeAttribute("id", id.fIdentifier);
        xml.writeAttribute("name", id.fName);
        xml.writeAttribute("version", id.fVersion.toString());
    }
    xml.writeEndElement();
}

qsptr<kBoxOrSound> createStackEntry(const QDomElement& ele)
{
    if (ele.tagName() == "Sound")
        RuntimeThrow("Sounds are not supported yet");
    if (ele.tagName() != "Object")
        RuntimeThrow("Invalid tag " + ele.tagName());
    const QString typeText = ele.attribute("type", "-1");
    const int code = XmlExportHelpers::stringToInt(typeText);
    if (code < 0 || code > int(kBoxType::nullObject))
        RuntimeThrow("Invalid object type " + typeText);
    auto box = createBoxOfNonCustomType(kBoxType(code));
    if (!box && kBoxType(code) == kBoxType::custom) {
        // older files carry the identifier on the entry itself
        const auto idEle = ele.firstChildElement("Identifier");
        box = createCustomBox(CustomIdentifier::sReadXKL(idEle.isNull() ? ele : idEle));
    }
    if (!box)
        RuntimeThrow("Invalid box type '" + std::to_string(code) + "'");
    box->setBlendModeSk(XmlExportHelpers::stringToBlendMode(ele.attribute("composite-op")));
    return box;
}

} // namespace

void ContainerBox::writeBoxOrSoundXKL(const std::shared_ptr<XklZipFileSaver>& fileSaver,
                                      const RuntimeIdToWriteId& objectListIdConv,
                                      const QString& path) const
{
    BoxWithPathEffects::writeBoxOrSoundXKL(fileSaver, objectListIdConv, path);
    const auto stored = storedContained();
    fileSaver->getZipSaver().processText(
        path + "stack.xml",
        [&stored](QTextStream& stream) {
            QString text;
            QXmlStreamWriter xml(&text);
            xml.setAutoFormatting(true);
            xml.setAutoFormattingIndent(1);
            xml.writeStartElement("Stack");
            for (const auto obj : stored)
                writeStackEntry(xml, obj);
            xml.writeEndElement();
            // the writer opens with a line break when there is no declaration
            stream << text.trimmed() << "\n";
        },
        true);
    writeAllContainedXKL(fileSaver, objectListIdConv, path);
}

void ContainerBox::writeAllContainedXKL(const std::shared_ptr<XklZipFileSaver>& fileSaver,
                                        const RuntimeIdToWriteId& objectListIdConv,
                                        const QString& path) const
{
    const auto stored = storedContained();
    for (int i = 0; i < stored.count(); i++)
        stored.at(i)->writeBoxOrSoundXKL(fileSaver, objectListIdConv,
                                         path + QString("objects/%1/").arg(i));
}

void ContainerBox::readBoxOrSoundXKL(XklReadBoxesHandler& boxReadHandler, ZipFileLoader& fileLoader,
                                     const QString& path,
                                     const RuntimeIdToWriteId& objectListIdConv)
{
    BoxWithPathEffects::readBoxOrSoundXKL(boxReadHandler, fileLoader, path, objectListIdConv);
    readAllContainedXKL(boxReadHandler, fileLoader, path, objectListIdConv);
}

void ContainerBox::readAllContainedXKL(XklReadBoxesHandler& boxReadHandler,
                                       ZipFileLoader& fileLoader, const QString& path,
                                       const RuntimeIdToWriteId& objectListIdConv)
{
    // a list that does not parse fails, so that saving cannot make the loss permanent
    QDomDocument doc;
    fileLoader.processXml(path + "stack.xml", doc);
    const auto stack = doc.firstChildElement("Stack");
    if (stack.isNull())
        RuntimeThrow("No stack list in " + path + "stack.xml");
    QList<qsptr<kBoxOrSound>> created;
    for (auto ele = stack.firstChildElement(); !ele.isNull(); ele = ele.nextSiblingElement()) {
        const auto obj = createStackEntry(ele);
        obj->prp_setName(ele.attribute("name"));
        obj->setLocked(ele.attribute("edit-locked", "false") == "true");
        obj->setVisible(ele.attribute("visibility", "visible") == "visible");
        obj->setSelected(ele.attribute("selected", "false") == "true");
        insertContained(mContained.count(), obj);
        created << obj;
    }
    for (int i = 0; i < created.count(); i++)
        created.at(i)->readBoxOrSoundXKL(boxReadHandler, fileLoader,
                                         path + QString("objects/%1/").arg(i), objectListIdConv);
}

void ContainerBox::addBoxWithBlendEffects(BoundingBox* box)
{
    if (!mBoxesWithBlendEffects.contains(box))
        mBoxesWithBlendEffects << box;
}

void ContainerBox::removeBoxWithBlendEffects(BoundingBox* box)
{
    mBoxesWithBlendEffects.removeOne(box);
}

void ContainerBox::addAllChildBoxesWithBlendEffects(ContainerBox* layer)
{
    for (const auto box : mContainedBoxes) {
        if (box->blendEffectsEnabled())
            layer->addBoxWithBlendEffects(box);
        if (const auto group = box->toContainerBox(); group && group->isGroup())
            group->addAllChildBoxesWithBlendEffects(layer);
    }
}

void ContainerBox::removeAllChildBoxesWithBlendEffects(ContainerBox* layer)
{
    for (const auto box : mContainedBoxes) {
        layer->removeBoxWithBlendEffects(box);
        if (const auto group = box->toContainerBox(); group && group->isGroup())
            group->removeAllChildBoxesWithBlendEffects(layer);
    }
}

void ContainerBox::afterChildBlendEffectChanged()
{
    if (isGroup()) {
        emit blendEffectChanged();
        return;
    }
    // rebuilt once the change is over: the change may come from a row's own
    // switch, and the rebuild destroys the rows
    if (mBlendEffectUIPlanned)
        return;
    mBlendEffectUIPlanned = true;
    SimpleTask::sScheduleContexted(this, [this]() {
        mBlendEffectUIPlanned = false;
        // demoted meanwhile: a group's rows are its layer's to place
        if (isLayer())
            updateUIElementsForBlendEffects();
    });
}

void ContainerBox::anim_scaleTime(int pivotAbsFrame, double ratio)
{
    Animator::anim_scaleTime(pivotAbsFrame, ratio);
    for (const auto& obj : mContained)
        obj->anim_scaleTime(pivotAbsFrame, ratio);
}

void ContainerBox::prp_afterFrameShiftChanged(const iValueRange& oldAbsRange,
                                              const iValueRange& newAbsRange)
{
    BoundingBox::prp_afterFrameShiftChanged(oldAbsRange, newAbsRange);
    const int shift = prp_getTotalFrameShift();
    for (const auto& obj : mContained)
        obj->prp_setInheritedFrameShift(shift, this);
}

void ContainerBox::shiftAll(int by)
{
    if (hasDurationRectangle()) {
        moveDurationRect(by);
        return;
    }
    anim_shiftAllKeys(by);
    for (const auto& obj : mContained)
        obj->shiftAll(by);
}

void ContainerBox::anim_setAbsFrame(int frame)
{
    BoundingBox::anim_setAbsFrame(frame);
    updateDrawRenderContainerTransform();
    for (const auto box : mBoxesWithBlendEffects)
        box->anim_setAbsFrame(frame);
    // Without sounds the box list is the contained list itself, its pointers side
    // by side, where each contained entry sits in a node of its own: a cache miss
    // apiece in a large scene.
    if (mContainedBoxes.count() == mContained.count()) {
        for (const auto box : mContainedBoxes)
            box->anim_setAbsFrame(frame);
        return;
    }
    for (const auto& obj : mContained)
        obj->anim_setAbsFrame(frame);
}

HardwareSupport ContainerBox::hardwareSupport() const
{
    return isLayer() ? HardwareSupport::gpuPreffered : HardwareSupport::cpuPreffered;
}

std::shared_ptr<BoxRenderData> ContainerBox::createRenderData()
{
    return BoxRenderData::sCreate<ContainerBoxRenderData>(renderDataSpare(), this);
}

void ContainerBox::queChildrenTasks()
{
    for (const auto box : mContainedBoxes)
        box->queTasks();
}

void ContainerBox::queTasks()
{
    // children first: a group unites their bounds, which their data set
    queChildrenTasks();
    if (isUpdatePlanned() && isGroup())
        updateRelBoundingRect();
    else
        BoundingBox::queTasks();
}

void ContainerBox::setupRenderData(qreal relFrame, const QMatrix& parentTransform,
                                   BoxRenderData* data, Canvas* scene)
{
    BoundingBox::setupRenderData(relFrame, parentTransform, data, scene);
    processChildrenData(relFrame, data->fTotalTransform, data, scene);
}

namespace {
// Where each box walked for a layer's child list stands in it: from the entries
// before it to the entries after it. A hidden box or one without render data
// stands between two entries, a group around all of its own. Every walked box
// is noted but only targeted copies look one up, so the notes are sorted once,
// at the first look-up, instead of hashed one by one.
class ChildPlaces
{
public:
    using Place = std::pair<int, int>;

    explicit ChildPlaces(const int expected) { mPlaces.reserve(expected); }

    void note(const BoundingBox* const box, const Place& place)
    {
        mPlaces.push_back({box, place});
        mSorted = false;
    }

    // The last place noted for the box, or null.
    const Place* find(const BoundingBox* const box)
    {
        const auto byBox = [](const Entry& a, const Entry& b) { return a.first < b.first; };
        if (!mSorted) {
            std::stable_sort(mPlaces.begin(), mPlaces.end(), byBox);
            mSorted = true;
        }
        const auto end = std::upper_bound(mPlaces.begin(), mPlaces.end(), Entry{box, {}}, byBox);
        if (end == mPlaces.begin() || (end - 1)->first != box)
            return nullptr;
        return &(end - 1)->second;
    }

private:
    using Entry = std::pair<const BoundingBox*, Place>;
    std::vector<Entry> mPlaces;
    bool mSorted = true;
};
} // namespace

static void processChildData(BoundingBox* child, ContainerBoxRenderData* data, qreal childRelFrame,
                             const QMatrix& parentTransform, qreal absFrame,
                             QList<ChildRenderData>& delayed, ChildPlaces& places)
{
    auto& children = data->fChildrenRenderData;
    const int begin = children.count();
    const auto placed = qScopeGuard([&]() { places.note(child, {begin, children.count()}); });
    if (!child->isFrameFVisibleAndInDurationRect(childRelFrame))
        return;
    if (child->isGroup()) {
        const auto group = static_cast<ContainerBox*>(child);
        const QMatrix transform =
            group->getRelativeTransformAtFrame(childRelFrame) * parentTransform;
        const auto shown = group->getContainedMinMax();
        const auto& boxes = group->getContainedBoxes();
        for (int i = shown.second; i >= shown.first; i--) {
            BoundingBox* const box = boxes.at(i);
            processChildData(box, data, box->prp_absFrameToRelFrameF(absFrame), transform, absFrame,
                             delayed, places);
        }
        return;
    }
    std::shared_ptr<BoxRenderData> childData;
    if (data->fReportToBox)
        childData = child->getCurrentRenderData(childRelFrame);
    if (!childData)
        childData = child->queRender(childRelFrame, parentTransform);
    // A render that failed stays in the box's map until the box changes; the
    // layer is drawn without it rather than failing with it at every pass.
    if (!childData || childData->isCanceled())
        return;
    childData->fReportToBox = data->fReportToBox;
    childData->addDependent(data);
    ChildRenderData entry(childData);
    entry.fZIndex = children.count();
    child->blendSetup(entry, entry.fZIndex, childRelFrame, delayed);
    children << entry;
}

// A targeted copy goes next to its target's place, as direct drawing puts it: a
// group target as a whole, a hidden one where it would be drawn. A target not
// walked here may still stand behind an entry (a link draws it).
static void placeNextToTarget(ChildRenderData& copy, const QVector<ChildRenderData>& children,
                              ChildPlaces& places)
{
    if (const auto place = places.find(copy.fTargetBox)) {
        copy.fZIndex = copy.fAbove ? place->second : place->first;
        copy.fTargetBox = nullptr;
        return;
    }
    for (const auto& entry : children) {
        if (entry.fIsMain && entry.fData->fBoxIdentifier == copy.fTargetBox) {
            copy.fZIndex = entry.fZIndex + (copy.fAbove ? 1 : 0);
            copy.fTargetBox = nullptr;
            return;
        }
    }
}

void ContainerBox::processChildrenData(qreal relFrame, const QMatrix& parentTransform,
                                       BoxRenderData* data, Canvas* scene)
{
    Q_UNUSED(scene)
    const auto containerData = static_cast<ContainerBoxRenderData*>(data);
    auto& children = containerData->fChildrenRenderData;
    children.clear();
    children.reserve(mContainedBoxes.count());
    containerData->fOtherGlobalRects.clear();
    const qreal absFrame = prp_relFrameToAbsFrameF(relFrame);
    QList<ChildRenderData> delayed;
    ChildPlaces places(mContainedBoxes.count());
    const auto shown = getContainedMinMax();
    for (int i = shown.second; i >= shown.first; i--) {
        BoundingBox* const box = mContainedBoxes.at(i);
        processChildData(box, containerData, box->prp_absFrameToRelFrameF(absFrame),
                         parentTransform, absFrame, delayed, places);
    }
    for (auto& copy : delayed) {
        if (copy.fTargetBox)
            placeNextToTarget(copy, children, places);
    }
    // copies asking for one place keep the order they were made in, so the
    // drawing order does not change from one render to the next
    std::stable_sort(
        delayed.begin(), delayed.end(),
        [](const ChildRenderData& a, const ChildRenderData& b) { return a.fZIndex < b.fZIndex; });
    int inserted = 0;
    for (const auto& copy : delayed) {
        // a copy whose target is not drawn in this layer is dropped
        if (copy.fTargetBox)
            continue;
        const int at = qBound(0, inserted + copy.fZIndex, children.count());
        children.insert(at, copy);
        inserted++;
    }
}

// Offers a gap of a walk to the waiting functions; those that act are done.
template <class F, class Act>
static void offerGap(QList<F>& delayed, const int index, BoundingBox* const previous,
                     BoundingBox* const next, const Act& act)
{
    for (int i = 0; i < delayed.count();) {
        if (act(delayed.at(i)(index, previous, next)))
            delayed.removeAt(i);
        else
            i++;
    }
}

static void handleDelayed(QList<DelayedDrawFunc>& delayed, const int index,
                          BoundingBox* const previous, BoundingBox* const next)
{
    offerGap(delayed, index, previous, next, [](const bool drawn) { return drawn; });
}

// after the last gap: what still waits goes on top
static constexpr int sPastAllGaps = std::numeric_limits<int>::max();

void ContainerBox::drawContained(kCanvas* const canvas, const kFilterQuality quality) const
{
    int index = 0;
    QList<DelayedDrawFunc> delayed;
    containedDetachedBlendSetup(canvas, quality, index, delayed);
    index = 0;
    drawContained(canvas, quality, index, delayed);
    handleDelayed(delayed, sPastAllGaps, nullptr, nullptr);
}

void ContainerBox::containedDetachedBlendSetup(kCanvas* const canvas, const kFilterQuality quality,
                                               int& index, QList<DelayedDrawFunc>& delayed) const
{
    for (int i = mContainedBoxes.count() - 1; i >= 0; i--) {
        BoundingBox* const box = mContainedBoxes.at(i);
        if (!box->isVisibleAndInVisibleDurationRect())
            continue;
        if (box->isGroup()) {
            static_cast<ContainerBox*>(box)->containedDetachedBlendSetup(canvas, quality, index,
                                                                         delayed);
        } else {
            box->detachedBlendSetup(canvas, quality, index, delayed);
            index++;
        }
    }
}

void ContainerBox::drawContained(kCanvas* const canvas, const kFilterQuality quality, int& index,
                                 QList<DelayedDrawFunc>& delayed) const
{
    if (mContainedBoxes.isEmpty())
        return;
    handleDelayed(delayed, index, nullptr, mContainedBoxes.last());
    const auto shown = getContainedMinMax();
    for (int i = shown.second; i >= shown.first; i--) {
        BoundingBox* const box = mContainedBoxes.at(i);
        BoundingBox* const next = i > 0 ? mContainedBoxes.at(i - 1) : nullptr;
        if (box->isVisibleAndInVisibleDurationRect()) {
            box->drawPixmapSk(canvas, quality, index, delayed);
            if (!box->isGroup())
                index++;
        }
        handleDelayed(delayed, index, box, next);
    }
}

// Scales a premultiplied image by alpha / 255 exactly; a painter's opacity
// works in 256ths and would round opacity 50 to 126.
static void scaleAlpha(QImage& image, const int alpha)
{
    if (alpha >= 255)
        return;
    const auto scaled = [alpha](int channel) { return (channel * alpha + 127) / 255; };
    for (int y = 0; y < image.height(); y++) {
        auto line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); x++) {
            const QRgb p = line[x];
            line[x] =
                qRgba(scaled(qRed(p)), scaled(qGreen(p)), scaled(qBlue(p)), scaled(qAlpha(p)));
        }
    }
}

void ContainerBox::drawPixmapSk(kCanvas* const canvas, const kFilterQuality quality, int& index,
                                QList<DelayedDrawFunc>& delayed) const
{
    if (isGroup()) {
        drawContained(canvas, quality, index, delayed);
        return;
    }
    if (!isDescendantCurrentGroup()) {
        BoundingBox::drawPixmapSk(canvas, quality, index, delayed);
        return;
    }
    // the user works inside: the boxes are drawn live through one layer with the
    // layer's opacity and blend mode
    const int alpha = qRound(getBoxTransformAnimator()->getOpacity() * 2.55);
    QImage layer(canvas->width(), canvas->height(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        kCanvas layerCanvas(&layer);
        layerCanvas.setMatrix(canvas->totalMatrix());
        drawContained(&layerCanvas, quality);
    }
    scaleAlpha(layer, alpha);
    kPaint paint;
    paint.setBlendMode(getBlendMode());
    canvas->save();
    canvas->resetMatrix();
    canvas->drawImage(layer, 0, 0, &paint);
    canvas->restore();
}

void ContainerBox::updateUIElementsForBlendEffects()
{
    int index = 0;
    QList<DelayedPlacementFunc> delayed;
    containedDetachedBlendUISetup(index, delayed);
    index = 0;
    updateUIElementsForBlendEffects(index, delayed);
    handleUIDelayed(delayed, sPastAllGaps, nullptr, nullptr);
}

void ContainerBox::containedDetachedBlendUISetup(int& index,
                                                 QList<DelayedPlacementFunc>& delayed) const
{
    for (int i = mContainedBoxes.count() - 1; i >= 0; i--) {
        BoundingBox* const box = mContainedBoxes.at(i);
        if (!box->isVisibleAndInVisibleDurationRect())
            continue;
        if (box->isGroup()) {
            static_cast<ContainerBox*>(box)->containedDetachedBlendUISetup(index, delayed);
        } else {
            box->detachedBlendUISetup(index, delayed);
            index++;
        }
    }
}

void ContainerBox::updateUIElementsForBlendEffects(int& index, QList<DelayedPlacementFunc>& delayed)
{
    clearBlendEffectUI();
    // rows go into the contained list while it is walked
    const auto boxes = mContainedBoxes;
    if (boxes.isEmpty())
        return;
    handleUIDelayed(delayed, index, nullptr, boxes.last());
    for (int i = boxes.count() - 1; i >= 0; i--) {
        BoundingBox* const box = boxes.at(i);
        BoundingBox* const next = i > 0 ? boxes.at(i - 1) : nullptr;
        if (box->isVisibleAndInVisibleDurationRect()) {
            if (box->isGroup())
                static_cast<ContainerBox*>(box)->updateUIElementsForBlendEffects(index, delayed);
            else
                index++;
        }
        handleUIDelayed(delayed, index, box, next);
    }
}

static BoundingBox* owningBox(BlendEffect* const effect)
{
    for (ComplexAnimator* parent = effect->getParent(); parent; parent = parent->getParent()) {
        if (const auto box = parent->toBoundingBox())
            return box;
    }
    return nullptr;
}

void ContainerBox::handleUIDelayed(QList<DelayedPlacementFunc>& delayed, const int index,
                                   BoundingBox* const previous, BoundingBox* const next)
{
    offerGap(delayed, index, previous, next, [&](BlendEffect* const effect) {
        BoundingBox* const box = effect ? owningBox(effect) : nullptr;
        if (!box)
            return false;
        int at = 0;
        if (previous)
            at = getContainedIndex(previous);
        else if (next)
            at = getContainedIndex(next) + 1;
        const auto shadow = SelfRef::sCreate<BlendEffectBoxShadow>(box, effect);
        mBlendEffectShadows << shadow;
        insertContained(qBound(0, at, mContained.count()), shadow);
        return true;
    });
}

void ContainerBox::clearBlendEffectUI()
{
    for (const auto& shadow : mBlendEffectShadows)
        removeContained(shadow);
    mBlendEffectShadows.clear();
}

void ContainerBox::updateRelBoundingRect()
{
    kPath united;
    const auto shown = getContainedMinMax();
    for (int i = shown.first; i <= shown.second; i++) {
        BoundingBox* const box = mContainedBoxes.at(i);
        if (!box->isVisibleAndInVisibleDurationRect())
            continue;
        kPath boxPath = box->getRelBoundingPath();
        boxPath.transform(toSkMatrix(box->getRelativeTransformAtCurrentFrame()));
        united.addPath(boxPath);
    }
    setRelBoundingRect(united.isEmpty() ? QRectF() : toQRectF(united.computeTightBounds()));
}

QRect ContainerBox::currentGlobalBounds() const
{
    Canvas* const scene = getParentScene();
    if (!scene)
        return QRect();
    const int width = scene->getCanvasWidth();
    const int height = scene->getCanvasHeight();
    const int left = -(width / 2);
    const int top = -(height / 2);
    return QRect(QPoint(left - mForcedMargin.left(), top - mForcedMargin.top()),
                 QPoint(left + 2 * width - 1 + mForcedMargin.right(),
                        top + 2 * height - 1 + mForcedMargin.bottom()));
}

void ContainerBox::forcedMarginMeaningfulChange()
{
    const QMargins own = getRasterEffectCollection()->getMaxForcedMargin();
    const QMargins inherited = getParentGroup() ? getParentGroup()->mForcedMargin : QMargins();
    mForcedMargin =
        QMargins(qMax(own.left(), inherited.left()), qMax(own.top(), inherited.top()),
                 qMax(own.right(), inherited.right()), qMax(own.bottom(), inherited.bottom()));
    for (const auto box : mContainedBoxes) {
        if (const auto container = box->toContainerBox())
            container->forcedMarginMeaningfulChange();
        else
            box->planUpdate(UpdateReason::userChange);
    }
}

void ContainerBox::updateAllBoxes(UpdateReason reason)
{
    for (const auto box : mContainedBoxes)
        box->updateAllBoxes(reason);
    planUpdate(reason);
}

iValueRange ContainerBox::prp_getIdenticalRelRange(int relFrame) const
{
    iValueRange range = kBoxOrSound::prp_getIdenticalRelRange(relFrame);
    const auto shown = getContainedMinMax();
    if (shown.first > shown.second || range.isUnary())
        return range;
    const int absFrame = prp_relFrameToAbsFrame(relFrame);
    for (int i = shown.first; i <= shown.second && !range.isUnary(); i++) {
        const BoundingBox* const box = mContainedBoxes.at(i);
        const auto boxRange = box->prp_getIdenticalRelRange(box->prp_absFrameToRelFrame(absFrame));
        range = range * prp_absRangeToRelRange(box->prp_relRangeToAbsRange(boxRange));
    }
    return range;
}

iValueRange ContainerBox::getMotionBlurIdenticalRange(qreal relFrame, bool inheritedToo)
{
    iValueRange range = BoundingBox::getMotionBlurIdenticalRange(relFrame, inheritedToo);
    if (!isVisible() || !isFrameInDurationRect(int(relFrame)))
        return range;
    const qreal absFrame = prp_relFrameToAbsFrameF(relFrame);
    for (const auto box : mContainedBoxes) {
        if (range.isUnary())
            break;
        // the box answers in its own relative frames
        const auto boxRange =
            box->getMotionBlurIdenticalRange(box->prp_absFrameToRelFrameF(absFrame), false);
        range = range * prp_absRangeToRelRange(box->prp_relRangeToAbsRange(boxRange));
    }
    return range;
}

bool ContainerBox::diffsAffectingContainedBoxes(int relFrame1, int relFrame2) const
{
    const ContainerBox* container = this;
    while (true) {
        const auto own = container->kBoxOrSound::prp_getIdenticalRelRange(relFrame1);
        if (relFrame2 < own.min || relFrame2 > own.max)
            return true;
        const ContainerBox* const parent = container->getParentGroup();
        if (!parent)
            return false;
        relFrame1 = parent->prp_absFrameToRelFrame(container->prp_relFrameToAbsFrame(relFrame1));
        relFrame2 = parent->prp_absFrameToRelFrame(container->prp_relFrameToAbsFrame(relFrame2));
        container = parent;
    }
}
