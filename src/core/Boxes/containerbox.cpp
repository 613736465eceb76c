// A container's layer state, its children's names, the current group, picking, tree rows and
// menus, the settings it passes on to them, and their frames.
#include "containerbox.h"

#include "Animators/intanimator.h"
#include "BlendEffects/blendeffectboxshadow.h"
#include "BlendEffects/blendeffectcollection.h"
#include "RasterEffects/rastereffectcollection.h"
#include "actions.h"
#include "canvas.h"
#include "descendantnames.h"
#include "flipbookproperty.h"
#include "kmimedata.h"
#include "namefixer.h"
#include "swt_abstraction.h"
#include "swt_rulescollection.h"
#include "typemenu.h"

#include <QUrl>

#include <algorithm>
#include <cstdlib>

// Walks from this container up to the root and hands f the indexes that exist. A container without
// one can be passed over, because descendantNames() builds it from the current content when it is
// first asked for.
template <class F> void ContainerBox::forEachNameIndex(const F& f)
{
    for (ContainerBox* container = this; container; container = container->getParentGroup()) {
        if (container->mDescendantNames)
            f(container->mDescendantNames.get());
    }
}

// The effect lists are switched off first and promotion switches them on again, so the promotion
// has to come after that call.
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
    // The property is there from the start, but its row stays hidden until the tree menu shows it.
    mFlipBook->SWT_setVisible(false);
}

// The name is set after the delegated constructor has done its promotion, so the "Group" to
// "Layer" replacement there does not touch a name given here.
ContainerBox::ContainerBox(const QString& name, kBoxType type) : ContainerBox(type)
{
    prp_setName(name);
}

ContainerBox::~ContainerBox() = default;

// A link keeps its box type. The layer state is held apart in mIsLayer, which promotion and
// demotion change for links too.
void ContainerBox::setType(kBoxType type)
{
    if (!isLink())
        setBoxType(type);
}

// The search starts with this container itself; the result can be null when neither it nor a
// container above it is a layer.
ContainerBox* ContainerBox::enclosingLayer()
{
    return isLayer() ? this : getFirstParentLayer();
}

// Turns a group into a layer and takes over the boxes with blend effects that the enclosing layer
// listed until now. Calling it on a layer does nothing. It and demoteToGroup() serve as each
// other's undo.
void ContainerBox::promoteToLayer()
{
    if (mIsLayer)
        return;
    // named before the rename below, so the step is not called a rename
    prp_pushUndoRedoName("Promote to Layer");
    setType(kBoxType::layer);
    mIsLayer = true;
    // "Group 3" becomes "Layer 3". The name is copied first because QString::replace() changes the
    // string it is called on.
    if (prp_getName().contains("Group"))
        rename(QString(prp_getName()).replace("Group", "Layer"));
    setEffectListsEnabled(true);
    prp_afterWholeInfluenceRangeChanged();
    if (const auto parentLayer = getFirstParentLayer()) {
        // The boxes leave the enclosing layer's list before they join this one; otherwise they
        // would be listed under two layers.
        removeAllChildBoxesWithBlendEffects(parentLayer);
        parentLayer->afterChildBlendEffectChanged();
    }
    addAllChildBoxesWithBlendEffects(this);
    afterChildBlendEffectChanged();
    UndoRedo ur;
    ur.fUndo = [this]() { demoteToGroup(); };
    ur.fRedo = [this]() { promoteToLayer(); };
    prp_addUndoRedo(ur);
    // Sent last, so that listeners find the type, the name and the blend lists already changed.
    emit switchedGroupLayer(kBoxType::layer);
}

void ContainerBox::setEffectListsEnabled(bool enabled)
{
    getRasterEffectCollection()->SWT_setDisabled(!enabled);
    getBlendEffectCollection()->SWT_setDisabled(!enabled);
}

// The reverse of promoteToLayer(): the boxes with blend effects go back to the enclosing layer, if
// there is one, and the effect lists are switched off.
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
    // The list can be cleared whole, as a group keeps none; the boxes are collected again from the
    // children for the enclosing layer below.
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

// Moves the content into the parent and removes this container. Its transform is dropped, so the
// content can change place on the canvas. The root has no parent to take the content and is left
// as it is.
void ContainerBox::ungroupAbandomTransform_k()
{
    ContainerBox* const parent = getParentGroup();
    if (!parent)
        return;
    // keeps this container alive until it has left its parent
    const auto self = ref<ContainerBox>();
    // Going from the end keeps the remaining indexes valid, since taking out entry i moves just
    // the entries behind it.
    for (int i = mContained.count() - 1; i >= 0; i--) {
        // A copy of the owning pointer, which keeps the object alive between leaving this
        // container and entering the parent.
        const auto obj = mContained.at(i);
        // Shadow objects are not handed to the parent; they stay in this container when it is
        // removed.
        if (obj->toBlendEffectBoxShadow())
            continue;
        removeContained(obj);
        parent->addContained(obj);
    }
    removeFromParent_k();
}

// The container's transform is applied to each box while the box is still inside. After the move
// the box would have a different parent and this transform would be lost. Sounds have no transform
// and are simply moved.
void ContainerBox::ungroupKeepTransform_k()
{
    for (const auto box : mContainedBoxes)
        box->applyParentTransform();
    ungroupAbandomTransform_k();
}

// Chooses for the whole container at once: a single child with an animated transformation means
// that none of them gets the container's transform applied.
void ContainerBox::ungroupAction_k()
{
    if (areAllChildrenStatic())
        ungroupKeepTransform_k();
    else
        ungroupAbandomTransform_k();
}

// An empty container counts as static, so ungroupAction_k() takes the transform-keeping way for
// it.
bool ContainerBox::areAllChildrenStatic() const
{
    for (const auto box : mContainedBoxes) {
        if (!box->isTransformationStatic())
            return false;
    }
    return true;
}

// Leaving a group that holds nothing removes it; a container without a parent stays even when
// empty. The removal can drop the last reference to this object, so it has to remain the final
// step.
void ContainerBox::setIsCurrentGroup_k(bool isCurrent)
{
    mIsCurrentGroup = isCurrent;
    setDescendantCurrentGroup(isCurrent);
    if (!isCurrent && mContained.isEmpty() && getParentGroup())
        removeFromParent_k();
}

// Sets the flag here and on the containers above, up to the root. The last call wins, so when the
// current group changes, the old one must be left before the new one is entered; the other way
// round, the ancestors they share would end with the flag cleared.
void ContainerBox::setDescendantCurrentGroup(bool isCurrent)
{
    mIsDescendantCurrentGroup = isCurrent;
    if (!isCurrent)
        planUpdate(UpdateReason::userChange);
    if (ContainerBox* const parent = getParentGroup())
        parent->setDescendantCurrentGroup(isCurrent);
}

// Visits the object and then its content, depth first, leaving out shadow objects. Filling, adding
// and removing all use this walk, so the indexes cover the same set of objects each time.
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

// Builds the index on first use from everything below this container, but not the container
// itself. From then on the add, remove and rename methods keep it current. The container owns it,
// so the pointer is good only until dropNameIndexes() or the container's end.
DescendantNames* ContainerBox::descendantNames()
{
    if (!mDescendantNames) {
        mDescendantNames = std::make_unique<DescendantNames>();
        DescendantNames* const names = mDescendantNames.get();
        for (const auto& obj : qAsConst(mContained))
            forEachNamed(obj.get(), [names](kBoxOrSound* o) { names->add(o, o->prp_getName()); });
    }
    return mDescendantNames.get();
}

// Drops the indexes of this container and of the containers below it, not of those above. The next
// descendantNames() call rebuilds one from the content as it is then.
void ContainerBox::dropNameIndexes()
{
    mDescendantNames.reset();
    for (const auto& obj : qAsConst(mContained)) {
        if (const auto group = obj->toContainerBox())
            group->dropNameIndexes();
    }
}

// The object enters the index of this container and of each ancestor that has one, together with
// its whole content, so adding a filled group registers its inner objects as well.
void ContainerBox::addToNameIndexes(kBoxOrSound* obj)
{
    forEachNameIndex([obj](DescendantNames* names) {
        forEachNamed(obj, [names](kBoxOrSound* o) { names->add(o, o->prp_getName()); });
    });
}

// Has to run while this container still has its parents and the object still has its content,
// since both are walked to find the entries. Anything detached earlier would stay listed.
void ContainerBox::removeFromNameIndexes(kBoxOrSound* obj)
{
    forEachNameIndex([obj](DescendantNames* names) {
        forEachNamed(obj, [names](kBoxOrSound* o) { names->remove(o); });
    });
}

// Only the renamed object's entry changes; the names of its content do not depend on it.
void ContainerBox::afterContainedRenamed(kBoxOrSound* obj, const QString& name)
{
    forEachNameIndex([obj, &name](DescendantNames* names) { names->rename(obj, name); });
}

// The index answers both questions, whether a name is taken and which number is free, without
// walking the tree for each try. An object being renamed is passed as skip, so that its present
// name does not count as a clash.
QString ContainerBox::makeNameUniqueForDescendants(const QString& name, kBoxOrSound* skip)
{
    DescendantNames* const names = descendantNames();
    return NameFixer::makeNameUnique(
        name, [names, skip](const QString& n) { return names->inUse(n, skip); },
        [names, skip](const QString& base) { return names->firstFreeNumber(base, skip); });
}

// Only direct content matters here, while the index also covers deeper levels, so the names are
// gathered from the contained list.
QString ContainerBox::makeNameUniqueForContained(const QString& name, kBoxOrSound* skip)
{
    return NameFixer::makeNameUnique(name, [this, skip](const QString& prefix) {
        return allContainedNamesStartingWith(prefix, skip);
    });
}

// Matches are appended to out, which is not cleared. A group whose own name does not match is
// still searched.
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

// The object is left out by identity, not by name: another object with the same name stays in the
// result, so a real clash is still seen.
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

// First and last shown index in the box list, both included. An empty container gives {0, -1}, so
// that loops over the range do not run, and the count is known to be non-zero before the modulo.
std::pair<int, int> ContainerBox::getContainedMinMax() const
{
    const int count = mContainedBoxes.count();
    if (!isFlipBook() || count == 0)
        return {0, count - 1};
    // The index wraps around the boxes, and a negative one counts like its absolute value: with 5
    // boxes, 7 gives 2, and -7 gives -2 and then 2.
    const int shown = std::abs(mFlipBook->getIndex()->getEffectiveIntValue() % count);
    return {shown, shown};
}

// Returns a direct child, a group being hit as a whole. Index 0 is the top of the stack, so the
// first hit is the topmost one.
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

// Goes down to the box under the point: a container passes the question on and never returns
// itself. The content of a link cannot be picked, and a hidden or locked group shuts off all that
// is inside it.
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

// The bounding rectangle is the cheap test that spares asking the children. They are asked with an
// absolute position because each has its own relative coordinates.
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

// Takes the visible, unlocked boxes that lie inside the rectangle; of a flip book just the box now
// shown can be taken. All additions happen within one changeBoxSelection() call.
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

// Unlike the rectangle selection, this goes through the whole box list without asking about the
// flip book, visibility or locks.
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

// The box's own rows are set up before those of the content. The drop methods count on this order:
// contained object i sits at row ca_getNumberOfChildren() + i. A link shows no content rows.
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

bool ContainerBox::SWT_dropSupport(const QMimeData* data)
{
    return BoxWithPathEffects::SWT_dropSupport(data) || kMimeData::sHasType<kBoxOrSound>(data) ||
           data->hasUrls();
}

// With 4 property rows, objects are refused at indexes 0 to 3 and accepted from 4 on. Files are
// accepted at any index, since dropFiles() moves them to the top when needed.
bool ContainerBox::SWT_dropIntoSupport(int index, const QMimeData* data)
{
    if (kMimeData::sHasType<kBoxOrSound>(data))
        return index >= ca_getNumberOfChildren();
    return data->hasUrls();
}

bool ContainerBox::SWT_drop(const QMimeData* data)
{
    // asked by name: the box's own drop asks the virtual support, which takes objects too
    if (BoxWithPathEffects::SWT_dropSupport(data))
        return BoxWithPathEffects::SWT_drop(data);
    if (!kMimeData::sHasType<kBoxOrSound>(data) && !data->hasUrls())
        return false;
    // The first row after the properties is contained position 0, so a drop on the container
    // itself lands on top.
    return SWT_dropInto(ca_getNumberOfChildren(), data);
}

// The index counts tree rows, so the property rows are subtracted to get a contained position:
// with 4 of them, row 6 means position 2.
bool ContainerBox::SWT_dropInto(int index, const QMimeData* data)
{
    if (!SWT_dropIntoSupport(index, data))
        return false;
    const int firstRow = ca_getNumberOfChildren();
    if (!kMimeData::sHasType<kBoxOrSound>(data)) {
        dropFiles(index - firstRow, data->urls());
        return true;
    }
    for (const auto obj : kMimeData::sObjects<kBoxOrSound>(data)) {
        // a container never goes into itself or its own content
        const auto box = obj->toBoundingBox();
        if (box && box->toContainerBox() && (box == this || isAncestor(box)))
            continue;
        // a row below the last one puts the object at the bottom
        insertContained(qMin(index - firstRow, mContained.count()), obj->ref<kBoxOrSound>());
        // The next object goes below this one, which keeps the dragged order. A refused object
        // leaves the index alone, so no gap appears.
        index++;
    }
    return true;
}

void ContainerBox::dropFiles(int index, const QList<QUrl>& urls)
{
    // a property row takes the files on top
    index = qMax(0, index);
    for (const QUrl& url : urls) {
        // one file failing is reported and leaves the others to import
        try {
            // Limited anew for each file, because the number of contained objects changes as files
            // are imported.
            const int at = qMin(index, mContained.count());
            if (Actions::sInstance &&
                Actions::sInstance->importFile(url.toLocalFile(), this, at, QPointF(), 0))
                index = at + 1;
        } catch (const std::exception& e) {
            gPrintExceptionCritical(e);
        }
    }
}

// The type check keeps the item from being added twice when several containers fill one menu. The
// tick and the enabled state come from the first of them.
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
    // Registers the type, so that the check above stops the next container from adding the same
    // section again.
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
            // Tested again for each container the action runs on: the one that built the menu is
            // no link, but another one may be.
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

// The bottom box speaks for the container, through nested containers too. The result is null when
// there is no box, so callers must check it.
PaintSettingsAnimator* ContainerBox::getFillSettings() const
{
    return mContainedBoxes.isEmpty() ? nullptr : mContainedBoxes.last()->getFillSettings();
}

OutlineSettingsAnimator* ContainerBox::getStrokeSettings() const
{
    return mContainedBoxes.isEmpty() ? nullptr : mContainedBoxes.last()->getStrokeSettings();
}

// Calls a setting on each direct box; a nested container's override passes it on further down. The
// arguments are handed over as plain lvalues, not forwarded, because a value moved into the first
// box would be missing for the next. Two separate packs let the argument types differ from the
// parameter types, such as a value against a const reference.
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

// All boxes are handed the same brush pointer.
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

// Follows the path one name per level, starting with the box's own properties and then the
// contained objects. Without completions the first match ends the search, so a property hides a
// contained object of the same name. With completions the search goes on after a match inside an
// object, to collect further names.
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
            // An exact match for the last part of the path ends the search, whether or not names
            // are being collected.
            if (last)
                return obj.get();
            Property* const inner = obj->ca_findPropertyWithPath(index + 1, path, completions);
            // The first match is kept; later objects with the same name are still searched, but
            // just for their completions.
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

// The pivot is an absolute frame, so it can go unchanged to the content, whatever the shift of
// each object.
void ContainerBox::anim_scaleTime(int pivotAbsFrame, double ratio)
{
    BoundingBox::anim_scaleTime(pivotAbsFrame, ratio);
    for (const auto& obj : mContained)
        obj->anim_scaleTime(pivotAbsFrame, ratio);
}

void ContainerBox::prp_afterFrameShiftChanged(const iValueRange& oldAbsRange,
                                              const iValueRange& newAbsRange)
{
    BoundingBox::prp_afterFrameShiftChanged(oldAbsRange, newAbsRange);
    // Read after the base has handled the change. The content has to be given the new total, or it
    // would go on converting absolute frames with the old shift.
    const int shift = prp_getTotalFrameShift();
    for (const auto& obj : mContained)
        obj->prp_setInheritedFrameShift(shift, this);
}

// Moving the duration rectangle carries the content along, so the method returns there; shifting
// the keys as well would move everything twice.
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
        // Equal counts mean that each contained entry is a box, so this loop leaves nothing out.
        for (const auto box : mContainedBoxes)
            box->anim_setAbsFrame(frame);
        return;
    }
    // With 3 boxes and a sound the counts are 3 and 4, and the sound gets its frame here too.
    for (const auto& obj : mContained)
        obj->anim_setAbsFrame(frame);
}

// The frames around relFrame at which the container looks the same: its own range cut down by that
// of each shown box. With shifts of 10 here and 15 in a box, frame 20 is absolute 30 and the box's
// 15; its range 12 to 18 is absolute 27 to 33, which is 17 to 23 here.
iValueRange ContainerBox::prp_getIdenticalRelRange(int relFrame) const
{
    iValueRange range = kBoxOrSound::prp_getIdenticalRelRange(relFrame);
    const auto shown = getContainedMinMax();
    // With no box shown the own range stands, and a range of a single frame cannot shrink further,
    // so the boxes need not be asked.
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

// Like the identical range, but for motion blur, and with fractional frames on the way down to the
// boxes.
iValueRange ContainerBox::getMotionBlurIdenticalRange(qreal relFrame, bool inheritedToo)
{
    iValueRange range = BoundingBox::getMotionBlurIdenticalRange(relFrame, inheritedToo);
    // While the container is hidden or outside its duration its content does not show, so the
    // boxes cannot narrow the range.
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

// Climbs from this container to the root and asks at each level whether the second frame falls
// outside the range in which the first one holds. One such level is enough for true; false needs
// the whole way up.
bool ContainerBox::diffsAffectingContainedBoxes(int relFrame1, int relFrame2) const
{
    const ContainerBox* container = this;
    while (true) {
        // Named explicitly to get the container's own range; the override would also count the
        // contained boxes, which are not in question here.
        const auto own = container->kBoxOrSound::prp_getIdenticalRelRange(relFrame1);
        if (relFrame2 < own.min || relFrame2 > own.max)
            return true;
        const ContainerBox* const parent = container->getParentGroup();
        if (!parent)
            return false;
        // Both frames pass through the absolute frame into the parent's numbering: with a shift of
        // 10 here and none in the parent, 20 becomes 30. This must happen before container moves
        // on, as it uses the shifts of both.
        relFrame1 = parent->prp_absFrameToRelFrame(container->prp_relFrameToAbsFrame(relFrame1));
        relFrame2 = parent->prp_absFrameToRelFrame(container->prp_relFrameToAbsFrame(relFrame2));
        container = parent;
    }
}

// Passes the program to this container's raster effects and to those of the boxes now visible. A
// hidden box is skipped, and with a hidden container all of its content.
void ContainerBox::updateIfUsesProgram(const ShaderEffectProgram* const program) const
{
    getRasterEffectCollection()->updateIfUsesProgram(program);
    for (const auto box : mContainedBoxes) {
        if (!box->isVisibleAndInVisibleDurationRect())
            continue;
        // A nested container updates its own effects in the recursive call, so it must not also
        // take the branch for plain boxes.
        if (const auto container = box->toContainerBox())
            container->updateIfUsesProgram(program);
        else
            box->getRasterEffectCollection()->updateIfUsesProgram(program);
    }
}
