#include "boxwithpatheffects.h"

#include "PathEffects/patheffectcollection.h"
#include "PathEffects/patheffectsmenu.h"
#include "PathEffects/patheffectstask.h"
#include "containerbox.h"

namespace {

qsptr<PathEffectCollection> createList(const QString& name)
{
    const auto list = SelfRef::sCreate<PathEffectCollection>();
    list->prp_setName(name);
    return list;
}

// the group whose lists act on the box after its own; every group has lists, so
// no cast is needed on this walk, which runs for each box and list every frame
const BoxWithPathEffects* enclosingGroup(const BoxWithPathEffects* box)
{
    return box->getParentGroup();
}

} // namespace

BoxWithPathEffects::BoxWithPathEffects(const QString& name, const kBoxType type)
    : BoundingBox(name, type), mPathEffects(createList("path base effects")),
      mFillEffects(createList("fill effects")),
      mOutlineBaseEffects(createList("outline base effects")),
      mOutlineEffects(createList("outline effects"))
{
    ca_addChild(mPathEffects);
    ca_addChild(mFillEffects);
    ca_addChild(mOutlineBaseEffects);
    ca_addChild(mOutlineEffects);
    for (const auto role : {PathEffectRole::base, PathEffectRole::fill, PathEffectRole::outlineBase,
                            PathEffectRole::outline}) {
        const auto list = getEffects(role);
        const auto update = [this, role]() { updateFilledList(role); };
        connect(list, &ComplexAnimator::ca_childAdded, this, update);
        connect(list, &ComplexAnimator::ca_childRemoved, this, update);
    }
}

void BoxWithPathEffects::updateFilledList(const PathEffectRole role)
{
    const quint8 bit = 1u << static_cast<int>(role);
    if (getEffects(role)->ca_hasChildren())
        mFilledLists |= bit;
    else
        mFilledLists &= quint8(~bit);
}

PathEffectCollection* BoxWithPathEffects::getEffects(const PathEffectRole role) const
{
    switch (role) {
    case PathEffectRole::base:
        return mPathEffects.get();
    case PathEffectRole::fill:
        return mFillEffects.get();
    case PathEffectRole::outlineBase:
        return mOutlineBaseEffects.get();
    case PathEffectRole::outline:
        break;
    }
    return mOutlineEffects.get();
}

bool BoxWithPathEffects::localDifferenceInPathBetweenFrames(const int relFrame1,
                                                            const int relFrame2) const
{
    return listHoldsEffects(PathEffectRole::base) &&
           mPathEffects->prp_differencesBetweenRelFrames(relFrame1, relFrame2);
}

bool BoxWithPathEffects::localDifferenceInOutlinePathBetweenFrames(const int relFrame1,
                                                                   const int relFrame2) const
{
    return (listHoldsEffects(PathEffectRole::outlineBase) &&
            mOutlineBaseEffects->prp_differencesBetweenRelFrames(relFrame1, relFrame2)) ||
           (listHoldsEffects(PathEffectRole::outline) &&
            mOutlineEffects->prp_differencesBetweenRelFrames(relFrame1, relFrame2));
}

bool BoxWithPathEffects::localDifferenceInFillPathBetweenFrames(const int relFrame1,
                                                                const int relFrame2) const
{
    return listHoldsEffects(PathEffectRole::fill) &&
           mFillEffects->prp_differencesBetweenRelFrames(relFrame1, relFrame2);
}

bool BoxWithPathEffects::anyLevel(int relFrame1, int relFrame2,
                                  bool (BoxWithPathEffects::*test)(int, int) const) const
{
    const BoxWithPathEffects* box = this;
    while (true) {
        if ((box->*test)(relFrame1, relFrame2))
            return true;
        const BoxWithPathEffects* const parent = enclosingGroup(box);
        if (!parent)
            return false;
        relFrame1 = parent->prp_absFrameToRelFrame(box->prp_relFrameToAbsFrame(relFrame1));
        relFrame2 = parent->prp_absFrameToRelFrame(box->prp_relFrameToAbsFrame(relFrame2));
        box = parent;
    }
}

bool BoxWithPathEffects::differenceInPathBetweenFrames(const int relFrame1,
                                                       const int relFrame2) const
{
    return anyLevel(relFrame1, relFrame2, &BoxWithPathEffects::localDifferenceInPathBetweenFrames);
}

bool BoxWithPathEffects::differenceInFillPathBetweenFrames(const int relFrame1,
                                                           const int relFrame2) const
{
    return anyLevel(relFrame1, relFrame2,
                    &BoxWithPathEffects::localDifferenceInFillPathBetweenFrames);
}

bool BoxWithPathEffects::differenceInOutlinePathBetweenFrames(const int relFrame1,
                                                              const int relFrame2) const
{
    return anyLevel(relFrame1, relFrame2,
                    &BoxWithPathEffects::localDifferenceInOutlinePathBetweenFrames);
}

const std::shared_ptr<SparePaths>& BoxWithPathEffects::sparePaths()
{
    if (!mSparePaths)
        mSparePaths = std::make_shared<SparePaths>();
    return mSparePaths;
}

void BoxWithPathEffects::addEffects(const PathEffectRole role, qreal relFrame,
                                    PathEffectCallerList& list, const qreal influence) const
{
    const BoxWithPathEffects* box = this;
    while (true) {
        if (box->listHoldsEffects(role))
            box->getEffects(role)->addEffects(relFrame, list, influence);
        const BoxWithPathEffects* const parent = enclosingGroup(box);
        if (!parent)
            return;
        relFrame = parent->prp_absFrameToRelFrameF(box->prp_relFrameToAbsFrameF(relFrame));
        box = parent;
    }
}

void BoxWithPathEffects::applyEffects(const PathEffectRole role, const qreal relFrame, kPath& path,
                                      const qreal influence) const
{
    PathEffectCallerList callers;
    addEffects(role, relFrame, callers, influence);
    gApplyCallers(callers, path);
}

bool BoxWithPathEffects::hasEffects(const PathEffectRole role) const
{
    for (const BoxWithPathEffects* box = this; box; box = enclosingGroup(box)) {
        if (box->getEffects(role)->hasEffects())
            return true;
    }
    return false;
}

void BoxWithPathEffects::setEffectsEnabled(const PathEffectRole role, const bool enable)
{
    const auto list = getEffects(role);
    list->SWT_setVisible(list->hasEffects() || enable);
}

bool BoxWithPathEffects::getEffectsVisible(const PathEffectRole role) const
{
    return getEffects(role)->SWT_isVisible();
}

void BoxWithPathEffects::addPathEffectTo(const PathEffectRole role, const qsptr<PathEffect>& effect)
{
    getEffects(role)->addChild(effect);
}

void BoxWithPathEffects::addPathEffect(const qsptr<PathEffect>& effect)
{
    addPathEffectTo(PathEffectRole::base, effect);
}

void BoxWithPathEffects::addFillPathEffect(const qsptr<PathEffect>& effect)
{
    addPathEffectTo(PathEffectRole::fill, effect);
}

void BoxWithPathEffects::addOutlineBasePathEffect(const qsptr<PathEffect>& effect)
{
    addPathEffectTo(PathEffectRole::outlineBase, effect);
}

void BoxWithPathEffects::addOutlinePathEffect(const qsptr<PathEffect>& effect)
{
    addPathEffectTo(PathEffectRole::outline, effect);
}

void BoxWithPathEffects::getMotionBlurProperties(QList<Property*>& list) const
{
    BoundingBox::getMotionBlurProperties(list);
    list << mPathEffects.get() << mFillEffects.get() << mOutlineEffects.get();
}

void BoxWithPathEffects::setupCanvasMenu(TypeMenu<Property>* menu)
{
    if (menu->hasActionsForType<BoxWithPathEffects>())
        return;
    menu->addedActionsForType<BoxWithPathEffects>();
    BoundingBox::setupCanvasMenu(menu);
    PathEffectsMenu::addPathEffectsToBoxActionMenu(menu);
}

void BoxWithPathEffects::prp_setupTreeViewMenu(TypeMenu<Property>* menu)
{
    if (menu->hasActionsForType<BoxWithPathEffects>())
        return;
    menu->addedActionsForType<BoxWithPathEffects>();
    struct Entry
    {
        const char* text;
        PathEffectRole role;
    };
    static const Entry entries[] = {{"Path Effects", PathEffectRole::base},
                                    {"Fill Effects", PathEffectRole::fill},
                                    {"Outline Base Effects", PathEffectRole::outlineBase},
                                    {"Outline Effects", PathEffectRole::outline}};
    for (const auto& entry : entries) {
        const PathEffectRole role = entry.role;
        const auto action = menu->addCheckableAction<BoxWithPathEffects>(
            entry.text, getEffectsVisible(role),
            [role](BoxWithPathEffects* box, bool enable) { box->setEffectsEnabled(role, enable); });
        action->setEnabled(!getEffects(role)->hasEffects());
    }
    menu->addSeparator();
    BoundingBox::prp_setupTreeViewMenu(menu);
}
