#include "containerbox.h"

#include "Animators/intanimator.h"
#include "Graphics/kpath.h"
#include "RasterEffects/rastereffectcollection.h"
#include "canvas.h"
#include "containerboxrenderdata.h"
#include "flipbookproperty.h"
#include "namefixer.h"
#include "skia/skqtconversions.h"

#include <cstdlib>

ContainerBox::ContainerBox(kBoxType type)
    : BoxWithPathEffects(type == kBoxType::group ? "Group" : "Layer", type),
      mFlipBook(SelfRef::sCreate<FlipBookProperty>())
{
    connect(getRasterEffectCollection(), &RasterEffectCollection::forcedMarginChanged, this,
            &ContainerBox::forcedMarginMeaningfulChange);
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
        moveContainedInList(obj.get(), current, index > current ? index - 1 : index);
        return;
    }
    obj->removeFromParent_k();
    const bool shadow = obj->toBlendEffectBoxShadow();
    if (!shadow) {
        ContainerBox* const nameScope = getParentScene() ? getParentScene() : this;
        obj->prp_setName(nameScope->makeNameUniqueForDescendants(obj->prp_getName(), nullptr));
    }
    const auto conns = std::make_shared<ConnContext>();
    mContainedConns.insert(index, conns);
    mContained.insert(index, obj);
    obj->setParentGroup(this);
    updateContainedIds(index);
    if (!isLink())
        SWT_addChildAt(obj.get(), ca_getNumberOfChildren() + index);
    if (const auto box = obj->toBoundingBox()) {
        updateContainedBoxes();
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
    obj->setParentGroup(nullptr);
    updateContainedIds(index);
    if (const auto box = obj->toBoundingBox()) {
        updateContainedBoxes();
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

void ContainerBox::updateContainedIds(int from, int to)
{
    for (int i = from; i <= to; i++)
        mContained.at(i)->setContainedId(i);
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
        prp_afterWholeInfluenceRangeChanged();
    }
    emit movedObject(from, to, obj);
    if (isLink())
        return;
    prp_pushUndoRedoName("Change Z-Index");
    const QPointer<kBoxOrSound> guarded(obj);
    UndoRedo ur;
    ur.fUndo = [this, guarded, from, to]() {
        if (guarded)
            moveContainedInList(guarded, to, from);
    };
    ur.fRedo = [this, guarded, from, to]() {
        if (guarded)
            moveContainedInList(guarded, from, to);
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
    moveContainedInList(obj, i, j < i ? j + 1 : j);
}

void ContainerBox::moveContainedAbove(kBoxOrSound* obj, kBoxOrSound* ref)
{
    const int i = getContainedIndex(obj);
    const int j = getContainedIndex(ref);
    moveContainedInList(obj, i, i < j ? j - 1 : j);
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

void ContainerBox::demoteToGroup()
{
    if (!mIsLayer)
        return;
    prp_pushUndoRedoName("Demote to Group");
    setType(kBoxType::group);
    mIsLayer = false;
    if (prp_getName().contains("Layer"))
        rename(QString(prp_getName()).replace("Layer", "Group"));
    prp_afterWholeInfluenceRangeChanged();
    mBoxesWithBlendEffects.clear();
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
    if (ContainerBox* const parent = getParentGroup())
        parent->setDescendantCurrentGroup(isCurrent);
}

QString ContainerBox::makeNameUniqueForDescendants(const QString& name, kBoxOrSound* skip)
{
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
    // the placement entries of the object lists follow once blend effects draw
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
    for (const auto& obj : mContained)
        obj->anim_setAbsFrame(frame);
}

HardwareSupport ContainerBox::hardwareSupport() const
{
    return isLayer() ? HardwareSupport::gpuPreffered : HardwareSupport::cpuPreffered;
}

std::shared_ptr<BoxRenderData> ContainerBox::createRenderData()
{
    return StdSelfRef::sCreate<ContainerBoxRenderData>(this);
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

static void processChildData(BoundingBox* child, ContainerBoxRenderData* data, qreal childRelFrame,
                             const QMatrix& parentTransform, qreal absFrame,
                             QList<ChildRenderData>& delayed)
{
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
                             delayed);
        }
        return;
    }
    std::shared_ptr<BoxRenderData> childData;
    if (data->fReportToBox)
        childData = child->getCurrentRenderData(childRelFrame);
    if (!childData)
        childData = child->queRender(childRelFrame, parentTransform);
    if (!childData)
        return;
    childData->fReportToBox = data->fReportToBox;
    childData->addDependent(data);
    ChildRenderData entry(childData);
    entry.fZIndex = data->fChildrenRenderData.count();
    child->blendSetup(entry, entry.fZIndex, childRelFrame, delayed);
    data->fChildrenRenderData << entry;
}

void ContainerBox::processChildrenData(qreal relFrame, const QMatrix& parentTransform,
                                       BoxRenderData* data, Canvas* scene)
{
    Q_UNUSED(scene)
    const auto containerData = static_cast<ContainerBoxRenderData*>(data);
    auto& children = containerData->fChildrenRenderData;
    children.clear();
    containerData->fOtherGlobalRects.clear();
    const qreal absFrame = prp_relFrameToAbsFrameF(relFrame);
    QList<ChildRenderData> delayed;
    const auto shown = getContainedMinMax();
    for (int i = shown.second; i >= shown.first; i--) {
        BoundingBox* const box = mContainedBoxes.at(i);
        processChildData(box, containerData, box->prp_absFrameToRelFrameF(absFrame),
                         parentTransform, absFrame, delayed);
    }
    for (auto& copy : delayed) {
        if (!copy.fTargetBox)
            continue;
        for (const auto& entry : children) {
            if (entry.fIsMain && entry.fData->fBoxIdentifier == copy.fTargetBox) {
                copy.fZIndex = entry.fZIndex + (copy.fAbove ? 1 : 0);
                copy.fTargetBox = nullptr;
                break;
            }
        }
    }
    std::sort(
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
