/*
 * Groups child properties under one animator and keeps the group's state in step with theirs.
 * Frames, shifts, transforms and time scaling go down to the children; recording, outdated keys
 * and changed ranges come up through owner links, which ca_insertChild sets and ca_removeChild
 * takes away. The group mirrors the frames where its children have keys, marks that record
 * outdated on a change and rebuilds it when it is next read. mFrameChildren must be refreshed when
 * children, or their need for frames, change.
 */
#include "complexanimator.h"

#include "complexkey.h"
#include "listindex.h"

#include <algorithm>

#include <limits>

// A new group has no children, so it starts disabled; the first ca_insertChild enables it if
// mDisabledWhenEmpty is set. Mirrored keys are made by anim_makeKeysFromRecord from the children's
// frames.
ComplexAnimator::ComplexAnimator(const QString& name) : Animator(name)
{
    SWT_setDisabled(true);
    anim_setKeysMirrored();
}

ComplexAnimator::~ComplexAnimator()
{
    // a child held elsewhere outlives this one: it tells it nothing more and
    // reads as parentless
    for (const auto& child : qAsConst(mChildren))
        child->removeOwner(this);
    while (mFirstDependent)
        mFirstDependent->unlinkFromParent();
}

void ComplexAnimator::SWT_setupAbstraction(SWT_Abstraction* abstraction,
                                           const UpdateFuncs& updateFuncs, int widgetId)
{
    for (const auto& child : qAsConst(mChildren)) {
        const auto childAbs = child->SWT_createAbstraction(updateFuncs, widgetId);
        abstraction->addChildAbstraction(childAbs->ref<SWT_Abstraction>());
    }
}

void ComplexAnimator::SWT_setChildrenAncestorDisabled(bool disabled)
{
    for (const auto& child : qAsConst(mChildren))
        child->SWT_setAncestorDisabled(disabled);
}

bool ComplexAnimator::reportsChildRange(Property* child)
{
    return !(toBoundingBox() && child->tokSound());
}

static iValueRange intersectRanges(const iValueRange& a, const iValueRange& b)
{
    if (!a.isValid() || !b.isValid())
        return iValueRange::INVALID;
    return a * b;
}

void ComplexAnimator::ca_addChild(const qsptr<Property>& child)
{
    ca_insertChild(child, ca_getNumberOfChildren());
}

void ComplexAnimator::ca_insertChild(const qsptr<Property>& child, int index)
{
    // A property already in the list is moved, never added twice. The wanted index counts the
    // child in its old place, so gIndexBefore adapts it for the move.
    const int current = ca_getChildPropertyIndex(child.get());
    if (current != -1) {
        ca_moveChildInList(child.get(), gIndexBefore(current, index));
        return;
    }
    // Tested before the insertion, so it holds for the first child only. The enabled state has to
    // be settled here because the new child takes it over below through SWT_setAncestorDisabled.
    if (mChildren.isEmpty()) {
        if (mDisabledWhenEmpty)
            SWT_setDisabled(false);
        if (mHiddenWhenEmpty)
            SWT_setVisible(true);
    }
    mChildren.insert(index, child);
    child->setParent(this);
    child->prp_setInheritedFrameShift(prp_getTotalFrameShift(), this);
    if (child->prp_drawingOnCanvasEnabled() || child->toComplexAnimator()) {
        prp_updateCanvasProps();
    }
    const bool reports = reportsChildRange(child.get());
    // from here on the child's keys, recording and ranges reach this one
    child->addOwner(this);
    if (const auto anim = child->toAnimator()) {
        if (anim->anim_hasKeys())
            ca_markKeysOutdated();
        ca_childIsRecordingChanged();
        anim->anim_setAbsFrame(anim_getCurrentAbsFrame());
        if (anim->anim_needsFrame())
            ca_updateFrameChildren();
    }
    child->SWT_setAncestorDisabled(SWT_isDisabled());
    SWT_addChildAt(child.get(), index);
    if (reports) {
        prp_afterChangedAbsRange(
            intersectRanges(child->prp_absInfluenceRange(), prp_absInfluenceRange()), true);
    }
    emit ca_childAdded(child.get());
}

void ComplexAnimator::ca_prependChild(Property* before, const qsptr<Property>& child)
{
    if (!child)
        return;
    const int id = ca_getChildPropertyIndex(before);
    if (id == -1)
        return;
    ca_insertChild(child, id);
}

void ComplexAnimator::ca_replaceChild(const qsptr<Property>& oldChild,
                                      const qsptr<Property>& newChild)
{
    const int id = ca_getChildPropertyIndex(oldChild.get());
    if (id == -1)
        return;
    ca_removeChild(oldChild);
    if (newChild)
        ca_insertChild(newChild, id);
}

// Passing by value keeps the child alive to the last line: ca_removeAllChildren hands in an
// element of mChildren, and a reference to it would dangle after removeOne.
void ComplexAnimator::ca_removeChild(qsptr<Property> child)
{
    const bool reports = reportsChildRange(child.get());
    const auto childRange = child->prp_absInfluenceRange();
    if (const auto anim = child->toAnimator()) {
        if (anim->anim_hasKeys())
            ca_markKeysOutdated();
    }
    child->removeOwner(this);
    SWT_removeChild(child.get());
    child->setParent(nullptr);
    mChildren.removeOne(child);
    // mFrameChildren holds plain pointers, so the rebuild must follow removeOne; done earlier, it
    // would list the child again.
    if (const auto anim = child->toAnimator()) {
        if (anim->anim_needsFrame())
            ca_updateFrameChildren();
    }
    if (mShownProperty == child.get())
        mShownProperty = nullptr;
    if (child->prp_drawingOnCanvasEnabled() || child->toComplexAnimator()) {
        prp_updateCanvasProps();
    }
    ca_childIsRecordingChanged();
    if (reports) {
        prp_afterChangedAbsRange(intersectRanges(childRange, prp_absInfluenceRange()), true);
    }
    if (mChildren.isEmpty()) {
        if (mDisabledWhenEmpty)
            SWT_setDisabled(true);
        if (mHiddenWhenEmpty)
            SWT_setVisible(false);
    }
    emit ca_childRemoved(child.get());
}

// Goes from the last to the first, so a removal does not shift the indexes still to come.
void ComplexAnimator::ca_removeAllChildren()
{
    for (int i = mChildren.count() - 1; i >= 0; i--)
        ca_removeChild(mChildren.at(i));
}

// The caller gives the child's present index in from. The target is bounded and then compared
// again: with three children, a move from 2 to 5 becomes 2 to 2 and stops before anyone is told.
void ComplexAnimator::ca_moveChildInList(Property* child, int from, int to)
{
    if (to == from)
        return;
    to = qBound(0, to, mChildren.count() - 1);
    if (to == from)
        return;
    mChildren.move(from, to);
    ca_updateFrameChildren();
    SWT_moveChildTo(child, to);
    prp_afterWholeInfluenceRangeChanged();
    emit ca_childMoved(child);
}

void ComplexAnimator::ca_moveChildInList(Property* child, int to)
{
    const int from = ca_getChildPropertyIndex(child);
    if (from == -1)
        return;
    ca_moveChildInList(child, from, to);
}

// Accepts only a child of this one; anything else, null included, clears the shown property.
void ComplexAnimator::ca_setShownProperty(Property* const child)
{
    mShownProperty = ca_getChildPropertyIndex(child) == -1 ? nullptr : child;
}

// Above means the place after other in the list, and Below the place before it. Both properties
// must be children of this one, as their indexes are passed straight on.
void ComplexAnimator::ca_moveChildAbove(Property* child, Property* other)
{
    const int childId = ca_getChildPropertyIndex(child);
    const int otherId = ca_getChildPropertyIndex(other);
    ca_moveChildInList(child, childId, gIndexAfter(childId, otherId));
}

void ComplexAnimator::ca_moveChildBelow(Property* child, Property* other)
{
    const int childId = ca_getChildPropertyIndex(child);
    const int otherId = ca_getChildPropertyIndex(other);
    ca_moveChildInList(child, childId, gIndexBefore(childId, otherId));
}

// Both must be children: swapItemsAt needs valid indexes, and ca_getChildPropertyIndex gives -1
// for a stranger.
void ComplexAnimator::ca_swapChildren(Property* a, Property* b)
{
    const int aId = ca_getChildPropertyIndex(a);
    const int bId = ca_getChildPropertyIndex(b);
    mChildren.swapItemsAt(aId, bId);
    ca_updateFrameChildren();
    prp_afterWholeInfluenceRangeChanged();
    emit ca_childMoved(a);
    emit ca_childMoved(b);
}

void ComplexAnimator::ca_swapChildren(int i, int j)
{
    Property* const b = ca_getChildAt(j);
    Property* const a = ca_getChildAt(i);
    ca_swapChildren(a, b);
}

Property* ComplexAnimator::ca_getChildAt(int index) const
{
    if (index < 0 || index >= mChildren.count())
        RuntimeThrow("Index outside of range");
    return mChildren.at(index).get();
}

int ComplexAnimator::ca_getChildPropertyIndex(Property* child) const
{
    for (int i = 0; i < mChildren.count(); i++) {
        if (mChildren.at(i).get() == child)
            return i;
    }
    return -1;
}

void ComplexAnimator::ca_setDisabledWhenEmpty(bool disabled)
{
    if (disabled == mDisabledWhenEmpty)
        return;
    mDisabledWhenEmpty = disabled;
    SWT_setDisabled(disabled && mChildren.isEmpty());
}

void ComplexAnimator::ca_setHiddenWhenEmpty(bool hidden)
{
    if (hidden == mHiddenWhenEmpty)
        return;
    mHiddenWhenEmpty = hidden;
    SWT_setVisible(!(hidden && mChildren.isEmpty()));
}

// Visits a child before its own descendants. fn must not add or remove children of an animator
// being walked, as the loop runs over the live list.
void ComplexAnimator::ca_execOnDescendants(const std::function<void(Property*)>& fn) const
{
    for (const auto& child : qAsConst(mChildren)) {
        fn(child.get());
        if (const auto complex = child->toComplexAnimator())
            complex->ca_execOnDescendants(fn);
    }
}

// Follows path from entry id downwards: for {"fill", "color"} and id 0, a child named "fill" is
// searched for "color" with id 1. Names may repeat, so a dead end under one child does not end the
// search. With completions it goes on after a match found deeper, to collect names from later
// groups of the same name.
Property* ComplexAnimator::ca_findPropertyWithPath(int id, const QStringList& path,
                                                   QStringList* completions) const
{
    if (id >= path.count() || mChildren.isEmpty())
        return nullptr;
    const QString& name = path.at(id);
    const bool last = id == path.count() - 1;
    Property* result = nullptr;
    for (const auto& child : qAsConst(mChildren)) {
        // a row the user hid still holds its values: a binding to it must not depend on
        // whether it is shown, only the completions offer what the tree shows
        if (child->prp_getName() == name) {
            if (last)
                return child.get();
            if (const auto complex = child->toComplexAnimator()) {
                const auto found = complex->ca_findPropertyWithPath(id + 1, path, completions);
                if (found && !result)
                    result = found;
                if (result && !completions)
                    return result;
            }
        } else if (last && completions && child->SWT_isVisible()) {
            completions->append(child->prp_getName());
        }
    }
    return result;
}

// Climbs through the parents until something matches, so the nearest match wins. With completions
// it climbs to the top, as each level can add names.
Property* ComplexAnimator::ca_findPropertyWithPathRec(int id, const QStringList& path,
                                                      QStringList* completions) const
{
    Property* result = ca_findPropertyWithPath(id, path, completions);
    ComplexAnimator* parent = getParent();
    while (parent && (completions || !result)) {
        const auto found = parent->ca_findPropertyWithPath(id, path, completions);
        if (!result)
            result = found;
        parent = parent->getParent();
    }
    return result;
}

// The group records when each child animator does and at least one of them has something
// recording; other properties are not asked. With one of two children recording, allRecording is
// false and anyRecording true, so mDescendantRecording becomes true while the group's own flag is
// off.
void ComplexAnimator::ca_childIsRecordingChanged()
{
    bool allRecording = true;
    bool anyRecording = false;
    bool hasAnimators = false;
    for (const auto& child : qAsConst(mChildren)) {
        const auto anim = child->toAnimator();
        if (!anim)
            continue;
        hasAnimators = true;
        if (!anim->anim_isRecording())
            allRecording = false;
        if (anim->anim_isDescendantRecording())
            anyRecording = true;
    }
    const bool wanted = hasAnimators && allRecording && anyRecording;
    // When the group's own flag stays the same, the change further down has to be announced here.
    // When it differs, anim_setRecordingValue below takes over, so this branch stays quiet.
    if (anyRecording != mDescendantRecording) {
        mDescendantRecording = anyRecording;
        if (wanted == anim_isRecording())
            anim_emitRecordingChanged();
    }
    if (wanted != anim_isRecording())
        anim_setRecordingValue(wanted);
}

void ComplexAnimator::anim_addKeyAtRelFrame(int relFrame)
{
    for (const auto& child : qAsConst(mChildren)) {
        if (const auto anim = child->toAnimator())
            anim->anim_addKeyAtRelFrame(relFrame);
    }
}

void ComplexAnimator::ca_updateFrameChildren()
{
    QList<Animator*> frameChildren;
    for (const auto& child : qAsConst(mChildren)) {
        const auto anim = child->toAnimator();
        if (anim && anim->anim_needsFrame())
            frameChildren << anim;
    }
    mFrameChildren = frameChildren;
    anim_updateNeedsFrame();
}

void ComplexAnimator::anim_setAbsFrame(int frame)
{
    Animator::anim_setAbsFrame(frame);
    // a copy: a child's frame step may change which children need frames
    const auto frameChildren = mFrameChildren;
    for (const auto anim : frameChildren)
        anim->anim_setAbsFrame(frame);
}

void ComplexAnimator::anim_shiftAllKeys(int shift)
{
    for (const auto& child : qAsConst(mChildren)) {
        if (const auto anim = child->toAnimator())
            anim->anim_shiftAllKeys(shift);
    }
}

void ComplexAnimator::anim_setRecording(bool rec)
{
    for (const auto& child : qAsConst(mChildren)) {
        if (const auto anim = child->toAnimator())
            anim->anim_setRecording(rec);
    }
    anim_setRecordingValue(rec);
}

// The group is unchanged only where all its frame children are: 0 to 10 and 5 to 20 leave 5 to 10.
// A range of one frame cannot shrink further, so the loop stops there. Without frame children the
// whole EMINMAX range comes back.
iValueRange ComplexAnimator::prp_getIdenticalRelRange(int relFrame) const
{
    // the other children hold the same value at every frame
    iValueRange range = iValueRange::EMINMAX;
    for (const auto child : mFrameChildren) {
        range = intersectRanges(range, child->prp_getIdenticalRelRange(relFrame));
        if (range.min == range.max)
            return {range.min, range.min};
    }
    return range;
}

// Looks from relFrame on for a range longer than one frame in which no child changes. Children
// giving 0 to 10 and 10 to 20 share frame 10 alone, so the search goes on at 11, just past the
// range that ends first. Reaching EMAX gives EMINMAX.
iValueRange ComplexAnimator::prp_nextNonUnaryIdenticalRelRange(int relFrame) const
{
    int frame = relFrame;
    while (true) {
        if (frame >= iValueRange::EMAX)
            return iValueRange::EMINMAX;
        iValueRange range = iValueRange::EMINMAX;
        int smallestMax = std::numeric_limits<int>::max();
        for (const auto child : mFrameChildren) {
            const auto childRange = child->prp_nextNonUnaryIdenticalRelRange(frame);
            range = intersectRanges(range, childRange);
            smallestMax = qMin(smallestMax, childRange.max);
        }
        if (range.min != range.max)
            return range;
        frame = smallestMax + 1;
        if (frame >= iValueRange::EMAX)
            return iValueRange::EMINMAX;
    }
}

void ComplexAnimator::prp_cancelTransform()
{
    for (const auto& child : qAsConst(mChildren))
        child->prp_cancelTransform();
}

void ComplexAnimator::prp_startTransform()
{
    for (const auto& child : qAsConst(mChildren))
        child->prp_startTransform();
}

void ComplexAnimator::prp_finishTransform()
{
    for (const auto& child : qAsConst(mChildren))
        child->prp_finishTransform();
}

void ComplexAnimator::prp_afterFrameShiftChanged(const iValueRange& oldAbsRange,
                                                 const iValueRange& newAbsRange)
{
    Animator::prp_afterFrameShiftChanged(oldAbsRange, newAbsRange);
    const int shift = prp_getTotalFrameShift();
    for (const auto& child : qAsConst(mChildren))
        child->prp_setInheritedFrameShift(shift, this);
}

bool ComplexAnimator::prp_dependsOn(const Property* prop) const
{
    if (prop == this)
        return true;
    for (const auto& child : qAsConst(mChildren)) {
        if (child->prp_dependsOn(prop))
            return true;
    }
    return false;
}

void ComplexAnimator::anim_scaleTime(int pivotAbsFrame, qreal ratio)
{
    for (const auto& child : qAsConst(mChildren)) {
        if (const auto anim = child->toAnimator())
            anim->anim_scaleTime(pivotAbsFrame, ratio);
    }
}

void ComplexAnimator::childKeysChanged(Animator* const child)
{
    // a child shared with another parent tells only that one when it starts to
    // change by frame
    if (child->anim_needsFrame() && !mFrameChildren.contains(child))
        ca_updateFrameChildren();
    ca_markKeysOutdated();
}

// Marking goes up through the owners and stops at one already marked. This works because
// rebuilding a record also reads the records of the groups below it. The flag is set before the
// owners are told, so a repeated call ends at once.
void ComplexAnimator::ca_markKeysOutdated()
{
    // an outdated record has outdated ones above it already
    if (mKeyFramesOutdated)
        return;
    mKeyFramesOutdated = true;
    anim_markKeysOutdated();
    prp_forEachOwner([](ComplexAnimator* owner) { owner->ca_markKeysOutdated(); });
}

// The reference stays good until the next rebuild, which clears this same vector; copy the frames
// before changing children or keys while walking them.
const std::vector<int>& ComplexAnimator::ca_getKeyFrames() const
{
    if (!mKeyFramesOutdated)
        return mKeyFrames;
    mKeyFrames.clear();
    for (const auto& child : qAsConst(mChildren)) {
        const auto anim = child->toAnimator();
        if (!anim)
            continue;
        // the child's frames in this one's, through the scene frame
        const auto toOwn = [&](const int childFrame) {
            // For a child whose frame 5 stands at scene frame 15, in a group whose frame 0 stands
            // at scene frame 3, the recorded frame is 12.
            mKeyFrames.push_back(prp_absFrameToRelFrame(anim->prp_relFrameToAbsFrame(childFrame)));
        };
        if (const auto complex = anim->toComplexAnimator()) {
            for (const int frame : complex->ca_getKeyFrames())
                toOwn(frame);
        } else {
            for (const auto& group : anim->anim_getKeys().groups())
                toOwn(group.getFrame());
        }
    }
    // Frames 10, 0, 10 become 0, 10. The binary search in ca_forEachDescendantKeyAt and the
    // side-by-side walk in anim_makeKeysFromRecord need this order.
    std::sort(mKeyFrames.begin(), mKeyFrames.end());
    mKeyFrames.erase(std::unique(mKeyFrames.begin(), mKeyFrames.end()), mKeyFrames.end());
    mKeyFrames.shrink_to_fit();
    mKeyFramesOutdated = false;
    return mKeyFrames;
}

void ComplexAnimator::anim_makeKeysFromRecord(OverlappingKeyList& keys) const
{
    // the keys of frames still recorded stay, so that what holds them (a hovered
    // or pressed key of the timeline) keeps them
    const auto& frames = ca_getKeyFrames();
    auto& groups = keys.groups();
    OverlappingKeyList::Groups made;
    made.reserve(frames.size());
    auto old = groups.begin();
    const auto self = const_cast<ComplexAnimator*>(this);
    // Both lists are in frame order, so one pass is enough. With keys at 0, 10 and 20 and recorded
    // frames 10 and 15, the key at 10 is kept, one at 15 is made and those at 0 and 20 go.
    for (const int frame : frames) {
        while (old != groups.end() && old->getFrame() < frame)
            ++old;
        if (old != groups.end() && old->getFrame() == frame)
            made.push_back(std::move(*old));
        else
            made.emplace_back(StdSelfRef::sCreate<ComplexKey>(frame, self));
    }
    groups.swap(made);
}

namespace {
// Calls fn with each child animator and the frame, in the child's own frames, that
// stands at relFrame of the parent; stops at the first call answering false.
bool forEachChildAt(const ComplexAnimator* const parent, const int relFrame,
                    const std::function<bool(Animator*, int)>& fn)
{
    // Children can have shifts of their own, so the frame goes through the scene frame to reach
    // each child's count.
    const int absFrame = parent->prp_relFrameToAbsFrame(relFrame);
    for (const auto& child : parent->ca_getChildren()) {
        const auto anim = child->toAnimator();
        if (anim && !fn(anim, anim->prp_absFrameToRelFrame(absFrame)))
            return false;
    }
    return true;
}

// The same for the keys of an animator that mirrors none, on one of its frames.
bool forEachOwnKeyAt(const Animator* const anim, const int frame,
                     const std::function<bool(Key*)>& fn)
{
    const auto& keys = anim->anim_getKeys();
    // A missing key is no reason to stop: the answer is then true, and the walk goes on to the
    // next child.
    const int id = keys.idAtFrame(frame);
    if (id == -1)
        return true;
    const auto& group = keys.groups()[size_t(id)];
    for (int i = 0; i < group.keyCount(); i++) {
        if (!fn(group.keyAt(i).get()))
            return false;
    }
    return true;
}
} // namespace

// Goes one level down: a child group adds the one mirrored key it has at the frame, while a plain
// animator adds all the keys that overlap there. The callbacks answer true throughout, so no child
// animator is left out.
QList<Key*> ComplexAnimator::ca_getChildKeysAt(const int relFrame) const
{
    QList<Key*> result;
    const auto add = [&result](Key* const key) {
        result << key;
        return true;
    };
    forEachChildAt(this, relFrame, [&](Animator* const anim, const int frame) {
        if (!anim->toComplexAnimator())
            return forEachOwnKeyAt(anim, frame, add);
        if (const auto key = anim->anim_getKeyAtRelFrame(frame))
            result << key;
        return true;
    });
    return result;
}

// Goes down to the keys that groups only mirror. When fn answers false the whole walk ends, at
// whatever depth, and the method returns false.
bool ComplexAnimator::ca_forEachDescendantKeyAt(const int relFrame,
                                                const std::function<bool(Key*)>& fn) const
{
    return forEachChildAt(this, relFrame, [&fn](Animator* const anim, const int frame) {
        const auto complex = anim->toComplexAnimator();
        if (!complex)
            return forEachOwnKeyAt(anim, frame, fn);
        const auto& frames = complex->ca_getKeyFrames();
        // A group with no recorded key at the frame is passed over with true, which spares the
        // walk through its children.
        return !std::binary_search(frames.begin(), frames.end(), frame) ||
               complex->ca_forEachDescendantKeyAt(frame, fn);
    });
}
