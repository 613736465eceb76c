/*
 * Gives a box four lists of path effects, one per role, and evaluates them together with the lists
 * of the groups around it. Such walks start at the box and climb through the parent groups, so the
 * box's own effects are collected before those of its groups. Relative frames differ between
 * levels and are carried over by way of absolute frames. A bit mask, kept current by the lists'
 * child signals, lets the frame comparison pass over empty lists. Caller lists and spare paths are
 * kept on the box so their storage can be reused.
 */
#include "boxwithpatheffects.h"

#include "PathEffects/patheffectcollection.h"
#include "PathEffects/patheffectsmenu.h"
#include "PathEffects/patheffectstask.h"
#include "containerbox.h"

#include <utility>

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
    : BoundingBox(name, type), mPathEffects(createList(QStringLiteral("path base effects"))),
      mFillEffects(createList(QStringLiteral("fill effects"))),
      mOutlineBaseEffects(createList(QStringLiteral("outline base effects"))),
      mOutlineEffects(createList(QStringLiteral("outline effects")))
{
    ca_addChild(mPathEffects);
    ca_addChild(mFillEffects);
    ca_addChild(mOutlineBaseEffects);
    ca_addChild(mOutlineEffects);
    // Connects the lists to mFilledLists: each added or removed child refreshes the bit of its own
    // role. The lambda captures the role by value because the loop variable is gone when the
    // signal arrives.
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
    // The role's enum value is its bit position, so a role of value 2 owns the bit 4. The bit is
    // derived anew from the list rather than toggled: removing one of two effects leaves it set.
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

namespace {

constexpr PathEffectRole sRoles[] = {PathEffectRole::base, PathEffectRole::fill,
                                     PathEffectRole::outlineBase, PathEffectRole::outline};

} // namespace

// Returns the set of roles whose effects differ between the two frames, at this box or at a group
// around it. ownRoles narrows the question for this box alone; from the first group on, all roles
// are asked.
quint8 BoxWithPathEffects::rolesDifferingBetweenFrames(const int relFrame1, const int relFrame2,
                                                       const quint8 ownRoles) const
{
    // the same absolute frames at every level: converted once, read back only
    // where a list is asked
    const int absFrame1 = prp_relFrameToAbsFrame(relFrame1);
    const int absFrame2 = prp_relFrameToAbsFrame(relFrame2);
    quint8 differing = 0;
    quint8 roles = ownRoles;
    for (const BoxWithPathEffects* box = this; box; box = enclosingGroup(box)) {
        // The caller's frames are used unchanged for this box; a group gets the absolute frames
        // converted to its own time, which may be offset from the box's.
        const int frame1 = box == this ? relFrame1 : box->prp_absFrameToRelFrame(absFrame1);
        const int frame2 = box == this ? relFrame2 : box->prp_absFrameToRelFrame(absFrame2);
        // Roles already known to differ are masked out, so once the base role is found, the groups
        // are not asked about it again. The cast is needed because ~ works on an int and would set
        // bits above the eighth.
        differing |=
            box->localRolesDifferingBetweenFrames(frame1, frame2, roles & quint8(~differing));
        // No group further up could add anything to a full set.
        if (differing == sAllRoles)
            break;
        roles = sAllRoles;
    }
    return differing;
}

quint8 BoxWithPathEffects::localRolesDifferingBetweenFrames(const int relFrame1,
                                                            const int relFrame2,
                                                            const quint8 roles) const
{
    // Leaves the roles that are both asked for and have children. For a box or group without
    // effects this is 0, and no list is compared.
    const quint8 ask = mFilledLists & roles;
    quint8 differing = 0;
    if (!ask)
        return differing;
    for (const auto role : sRoles) {
        if ((ask & gRoleBit(role)) &&
            getEffects(role)->prp_differencesBetweenRelFrames(relFrame1, relFrame2))
            differing |= gRoleBit(role);
    }
    return differing;
}

// Compares addresses and never follows the pointer, so any property may be passed. One that is not
// among the four lists, null included, gives -1.
int BoxWithPathEffects::roleOfList(const Property* const list) const
{
    for (const auto role : sRoles) {
        if (getEffects(role) == list)
            return static_cast<int>(role);
    }
    return -1;
}

bool BoxWithPathEffects::differenceInPathBetweenFrames(const int relFrame1,
                                                       const int relFrame2) const
{
    // The result is a set of bits; the mask leaves the one of the base role, and a nonzero value
    // converts to true.
    return rolesDifferingBetweenFrames(relFrame1, relFrame2) & gRoleBit(PathEffectRole::base);
}

bool BoxWithPathEffects::differenceInFillPathBetweenFrames(const int relFrame1,
                                                           const int relFrame2) const
{
    return rolesDifferingBetweenFrames(relFrame1, relFrame2) & gRoleBit(PathEffectRole::fill);
}

bool BoxWithPathEffects::differenceInOutlinePathBetweenFrames(const int relFrame1,
                                                              const int relFrame2) const
{
    return rolesDifferingBetweenFrames(relFrame1, relFrame2) & sOutlineRoles;
}

// Made on first use, so a box that never needs spare paths holds none. Ownership is shared:
// whoever copies the pointer keeps the paths alive even after the box is gone.
const std::shared_ptr<SparePaths>& BoxWithPathEffects::sparePaths()
{
    if (!mSparePaths)
        mSparePaths = std::make_shared<SparePaths>();
    return mSparePaths;
}

PathEffectCallerList BoxWithPathEffects::takeSpareCallers(const PathEffectRole role)
{
    // Moves the storage out, so it has one user at a time. A second call before keepSpareCallers
    // gets a list without kept storage and has to allocate.
    return std::move(mSpareCallers[static_cast<int>(role)]);
}

void BoxWithPathEffects::keepSpareCallers(const PathEffectRole role, PathEffectCallerList&& list)
{
    // Drops the callers at once, so the effects' data does not live on in the spare; what is worth
    // keeping is the allocated storage.
    list.clear();
    PathEffectCallerList& spare = mSpareCallers[static_cast<int>(role)];
    // Takes the storage only if the slot is free, the list brings some and no other copy shares
    // it. When two lists come back for one role, the first fills the slot and the second stays
    // with the caller, emptied.
    if (spare.capacity() == 0 && list.capacity() > 0 && list.isDetached())
        spare = std::move(list);
}

void BoxWithPathEffects::keepSpareCallers(PathEffectCallerList& base, PathEffectCallerList& fill,
                                          PathEffectCallerList& outlineBase,
                                          PathEffectCallerList& outline)
{
    const std::pair<PathEffectRole, PathEffectCallerList*> lists[] = {
        {PathEffectRole::base, &base},
        {PathEffectRole::fill, &fill},
        {PathEffectRole::outlineBase, &outlineBase},
        {PathEffectRole::outline, &outline}};
    // a list of a role without effects never had storage
    for (const auto& [role, list] : lists) {
        if (list->capacity() > 0)
            keepSpareCallers(role, std::move(*list));
    }
}

void BoxWithPathEffects::addEffects(const PathEffectRole role, qreal relFrame,
                                    PathEffectCallerList& list, const qreal influence) const
{
    // relFrame is that of reached: carried up a level at a time, and only as far as
    // a list that holds effects, since most groups hold none
    const BoxWithPathEffects* reached = this;
    for (const BoxWithPathEffects* box = this; box; box = enclosingGroup(box)) {
        // Skipping leaves reached and relFrame behind at a lower level; the inner loop catches up
        // when a list with effects is found.
        if (!box->listHoldsEffects(role))
            continue;
        // Converts through each level in turn, since a frame can be passed on only from a group's
        // child to that group. If the box's parent has no effects but the next group does, this
        // runs twice: box to parent, then parent to that group. For the box itself it does not
        // run.
        for (; reached != box; reached = enclosingGroup(reached))
            relFrame = enclosingGroup(reached)->prp_absFrameToRelFrameF(
                reached->prp_relFrameToAbsFrameF(relFrame));
        box->getEffects(role)->addEffects(relFrame, list, influence);
    }
}

void BoxWithPathEffects::applyEffects(const PathEffectRole role, const qreal relFrame, kPath& path,
                                      const qreal influence) const
{
    // Gathers the callers of all levels first and then hands them over together, with path changed
    // in place.
    PathEffectCallerList callers;
    addEffects(role, relFrame, callers, influence);
    gApplyCallers(callers, path);
}

// True also when just a group around the box has effects for the role. setEffectsEnabled and the
// tree view menu ask the box's own list instead.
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
    // A list that holds effects stays visible even when enable is false; for an empty list, enable
    // decides.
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
    // The guard adds the actions once per menu, however many boxes of this class set it up.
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
        // The action receives its box as an argument instead of capturing this, so it can act on
        // other boxes than the one that built the menu. The check mark shows the state of this box
        // alone.
        const auto action = menu->addCheckableAction<BoxWithPathEffects>(
            entry.text, getEffectsVisible(role),
            [role](BoxWithPathEffects* box, bool enable) { box->setEffectsEnabled(role, enable); });
        // Disabled while the list holds effects, because setEffectsEnabled would keep such a list
        // visible anyway.
        action->setEnabled(!getEffects(role)->hasEffects());
    }
    menu->addSeparator();
    BoundingBox::prp_setupTreeViewMenu(menu);
}
