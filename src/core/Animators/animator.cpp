/*
 * Holds the behaviour shared by animators: keys, recording, undo, the current frame, key
 * selection, timeline drawing and hit tests, stream records and SVG output. Adding and removing
 * keys comes down to anim_appendKey and removeKeyWithoutDeselecting, which change the list, report
 * the affected frames and tell the owners; the Action methods add undo steps around them. Keys
 * stand on relative frames, which are absolute frames less the total frame shift. While
 * mKeysMirrored is set these two methods do nothing, and while mNeedsFrame is false the current
 * frame is read from the parent if there is one.
 */
#include "animator.h"

#include "Private/ksettings.h"
#include "ReadWrite/kprefetch.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "complexanimator.h"
#include "complexkey.h"
#include "graphkey.h"
#include "recordobjects.h"
#include "simplemath.h"
#include "svgexporter.h"
#include "svgexporthelpers.h"
#include "typemenu.h"

#include <QDomDocument>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

int KEY_RECT_SIZE = 12;

Animator::Animator(const QString& name) : Property(name) {}

Animator::~Animator() = default;

// recording

void Animator::anim_setRecordingValue(bool rec)
{
    if (rec == mIsRecording)
        return;
    // The lambda calls this method again with the value to restore, so this step brings back the
    // flag alone. Keys have undo steps of their own.
    prp_addValueUndoRedo(QString("Set Recording"), mIsRecording, rec,
                         [this](bool v) { anim_setRecordingValue(v); });
    mIsRecording = rec;
    anim_emitRecordingChanged();
}

void Animator::anim_emitRecordingChanged()
{
    prp_forEachOwner([](ComplexAnimator* owner) { owner->ca_childIsRecordingChanged(); });
    emit anim_isRecordingChanged();
}

void Animator::anim_setRecording(bool rec)
{
    if (rec == mIsRecording)
        return;
    if (rec) {
        anim_setRecordingWithoutChangingKeys(true);
        anim_saveCurrentValueAsKey();
    } else {
        // The keys go through the undoable removal before the flag falls, so each of them can be
        // brought back by its own undo step.
        anim_removeAllKeys();
        anim_setRecordingWithoutChangingKeys(false);
    }
}

// current frame

void Animator::anim_setAbsFrame(int frame)
{
    mCurrentAbsFrame = frame;
    anim_updateRelFrame();
}

void Animator::anim_updateRelFrame()
{
    // With absolute frame 30 and a total shift of 10 the relative frame is 20. The key on the
    // current frame depends on this number, so it is looked up again right after.
    mCurrentRelFrame = mCurrentAbsFrame - prp_getTotalFrameShift();
    anim_updateKeyOnCurrrentFrame();
}

void Animator::anim_updateKeyOnCurrrentFrame()
{
    // With mirrored keys anim_getKeyOnCurrentFrame looks the key up on each call, so there is no
    // stored key to refresh.
    if (mKeysMirrored)
        return;
    anim_setKeyOnCurrentFrame(anim_getKeyAtRelFrame(anim_getCurrentRelFrame()));
}

int Animator::anim_getCurrentAbsFrame() const
{
    // The stored frame may be out of date while mNeedsFrame is false. The same question is put to
    // the parent, so the call climbs until it meets an animator that keeps its frame or has no
    // parent.
    if (!mNeedsFrame) {
        // frame steps pass by: the frame is the parent's
        if (const auto parent = getParent())
            return parent->anim_getCurrentAbsFrame();
    }
    return mCurrentAbsFrame;
}

int Animator::anim_getCurrentRelFrame() const
{
    // The parent's absolute frame still has to be reduced by this animator's own shift, because
    // parent and child can be shifted differently.
    if (!mNeedsFrame && getParent())
        return anim_getCurrentAbsFrame() - prp_getTotalFrameShift();
    return mCurrentRelFrame;
}

void Animator::anim_pinFrame()
{
    // Has to run while mNeedsFrame is still false: once it is true the getter returns the stored
    // frame itself, and there would be nothing newer to copy.
    if (mNeedsFrame)
        return;
    mCurrentAbsFrame = anim_getCurrentAbsFrame();
    mCurrentRelFrame = mCurrentAbsFrame - prp_getTotalFrameShift();
}

void Animator::anim_updateNeedsFrame()
{
    const bool needs = anim_dependsOnFrame();
    if (needs == mNeedsFrame)
        return;
    // from now on frame steps keep it: start from the frame read so far
    if (needs)
        anim_pinFrame();
    // Set after the pinning above, which would return at once if the flag were already true. The
    // parent is told last, when the new state can be read.
    mNeedsFrame = needs;
    if (const auto parent = getParent())
        parent->ca_updateFrameChildren();
}

Key* Animator::anim_getKeyOnCurrentFrame() const
{
    if (mKeysMirrored)
        return anim_getKeyAtRelFrame(anim_getCurrentRelFrame());
    // The plain pointer would dangle once its key is deleted. The weak reference beside it tells
    // whether the pointer may still be used, so the two must be set and cleared together.
    if (mKeyOnCurrentFrame.expired())
        return nullptr;
    return mKeyOnCurrentFramePtr;
}

void Animator::anim_setKeyOnCurrentFrame(Key* key)
{
    // The comparison uses the getter, so a stored key that has been deleted counts as null;
    // setting null then changes nothing and sends no signal.
    if (key == anim_getKeyOnCurrentFrame())
        return;
    mKeyOnCurrentFrame.reset();
    mKeyOnCurrentFramePtr = nullptr;
    // a key already being deleted has no self-reference left: it is no key to show
    if (key && !key->weakSelf().expired()) {
        mKeyOnCurrentFrame = key->weakSelf();
        mKeyOnCurrentFramePtr = key;
    }
    anim_afterKeyOnCurrentFrameChanged(key);
    emit anim_changedKeyOnCurrentFrame(key);
}

void Animator::prp_afterFrameShiftChanged(const iValueRange& oldAbsRange,
                                          const iValueRange& newAbsRange)
{
    // The same absolute frame is now another relative one. This is settled before the base class
    // passes the change on.
    anim_updateRelFrame();
    // the keys now stand elsewhere in the frames of the owners
    if (mKeysMirrored || !mKeys.isEmpty())
        prp_forEachOwner([](ComplexAnimator* owner) { owner->ca_markKeysOutdated(); });
    Property::prp_afterFrameShiftChanged(oldAbsRange, newAbsRange);
}

void Animator::prp_afterChangedAbsRange(const iValueRange& range, bool clip)
{
    // Both the range and the current frame are absolute here. A change elsewhere leaves the
    // current frame alone, but the range is still reported.
    if (range.inRange(anim_getCurrentAbsFrame()))
        prp_notifyCurrentFrameChanged(UpdateReason::userChange);
    prp_emitAbsFrameRangeChanged(range, clip);
}

// keys without undo

void Animator::anim_appendKey(const std::shared_ptr<Key>& key)
{
    // the keys of a mirroring animator follow its record
    if (mKeysMirrored)
        return;
    // Having a key implies recording. If the animator does not record yet, this call adds an undo
    // step of its own.
    anim_setRecordingValue(true);
    mKeys.add(key);
    // Asked again once the list has changed, because having keys may decide whether frame steps
    // must reach this animator.
    anim_updateNeedsFrame();
    if (key->getRelFrame() == anim_getCurrentRelFrame())
        anim_setKeyOnCurrentFrame(key.get());
    anim_updateAfterChangedKey(key.get());
    anim_afterKeyAdded(key.get());
    prp_forEachOwner([this](ComplexAnimator* owner) { owner->childKeysChanged(this); });
    emit anim_addedKey(key.get());
}

void Animator::removeKeyWithoutDeselecting(const std::shared_ptr<Key>& key)
{
    if (mKeysMirrored)
        return;
    // Has to come before the key leaves the list: the reported range is worked out from the key's
    // neighbours and from the equal frames around it.
    anim_updateAfterChangedKey(key.get());
    const bool onCurrent = key->getRelFrame() == anim_getCurrentRelFrame();
    mKeys.remove(key);
    anim_updateNeedsFrame();
    if (onCurrent)
        anim_setKeyOnCurrentFrame(nullptr);
    anim_afterKeyRemoved(key.get());
    prp_forEachOwner([this](ComplexAnimator* owner) { owner->childKeysChanged(this); });
    emit anim_removedKey(key.get());
}

void Animator::anim_removeKey(const std::shared_ptr<Key>& key)
{
    // Deselecting comes first so that mSelectedKeys does not go on listing a key that has left the
    // animator.
    anim_removeKeyFromSelected(key.get());
    removeKeyWithoutDeselecting(key);
}

void Animator::anim_moveKeyToRelFrame(Key* key, int relFrame)
{
    // a mirroring key moves only with the keys it stands for
    if (mKeysMirrored)
        return;
    // This reference keeps the key alive while it is out of the list. The list is ordered by
    // frame, so the key is taken out, changed and added again; changing its frame in place would
    // break the lookups. The selection is kept, since the variant that does not deselect is used.
    const auto keySPtr = key->ref<Key>();
    removeKeyWithoutDeselecting(keySPtr);
    key->setRelFrame(relFrame);
    anim_appendKey(keySPtr);
}

namespace {
// The animator whose keys a record is adding: its owners hear of the changed
// frames once, for all the keys together.
thread_local const Animator* gReadingKeysOf = nullptr;
} // namespace

// Reports the frames the key can influence: those between its two neighbours, joined with the run
// of equal frames around it. With keys on 0, 10 and 20, a change of the one on 10 reports at least
// 1 to 19.
void Animator::anim_updateAfterChangedKey(Key* key)
{
    // A complex animator reports nothing here. While a record's keys are joining this animator,
    // anim_readKeys makes one report for the whole range instead.
    if (!key || toComplexAnimator() || gReadingKeysOf == this)
        return;
    const int frame = key->getRelFrame();
    const int prev = anim_getPrevKeyRelFrame(key);
    const int next = anim_getNextKeyRelFrame(key);
    // EMIN and EMAX mean that there is no key on that side. They stay as they are, since one frame
    // more or less would turn them into ordinary bounds.
    const iValueRange neighbours{prev == iValueRange::EMIN ? prev : prev + 1,
                                 next == iValueRange::EMAX ? next : next - 1};
    const iValueRange identical = prp_getIdenticalRelRange(frame);
    iValueRange range;
    // Minimum and maximum join two ranges properly only when both are valid, so an invalid one
    // gives way to the other.
    if (!neighbours.isValid())
        range = identical;
    else if (!identical.isValid())
        range = neighbours;
    else
        range = {qMin(neighbours.min, identical.min), qMax(neighbours.max, identical.max)};
    prp_afterChangedRelRange(range, true);
}

// undoable

void Animator::anim_appendKeyAction(const std::shared_ptr<Key>& key)
{
    anim_appendKey(key);
    anim_recordKeyAdded(key);
}

void Animator::anim_recordKeyAdded(const std::shared_ptr<Key>& key)
{
    prp_pushUndoRedoName("Add Key");
    UndoRedo ur;
    // The lambdas hold the shared pointer, so a removed key lives as long as its undo step and
    // comes back as the same object. They use the plain methods, because the Action ones would
    // record new steps during undo.
    ur.fUndo = [this, key]() { anim_removeKey(key); };
    ur.fRedo = [this, key]() { anim_appendKey(key); };
    prp_addUndoRedo(ur);
}

// The pointer is taken by value, so the key stays alive through the removal even if the caller's
// own reference goes away with it.
void Animator::anim_removeKeyAction(std::shared_ptr<Key> key)
{
    anim_removeKey(key);
    prp_pushUndoRedoName("Remove Key");
    UndoRedo ur;
    ur.fUndo = [this, key]() { anim_appendKey(key); };
    ur.fRedo = [this, key]() { anim_removeKey(key); };
    prp_addUndoRedo(ur);
    anim_afterRemoveKeyAction(key.get());
}

void Animator::anim_deleteCurrentKeyAction()
{
    const auto key = anim_getKeyOnCurrentFrame();
    if (!key || toComplexAnimator())
        return;
    anim_removeKeyAction(key->ref<Key>());
}

void Animator::anim_removeAllKeys()
{
    if (keyList().isEmpty())
        return;
    // The loop needs a copy, since each removal changes the list.
    const auto keys = keyList().keysCopy();
    for (const auto& key : keys)
        anim_removeKeyAction(key);
}

void Animator::anim_removeKeys(const iValueRange& relRange, bool action)
{
    // The search looks for keys after the given frame, so it starts one frame early: for the range
    // 10 to 20 it starts at 9 and finds a key on 10. EMIN has no frame before it and is used as it
    // is.
    int last = relRange.min == iValueRange::EMIN ? relRange.min : relRange.min - 1;
    while (true) {
        const int nextId = anim_getNextKeyId(last);
        const auto key = anim_getKeyAtIndex<Key>(nextId);
        if (!key)
            break;
        const int frame = key->getRelFrame();
        if (frame > relRange.max)
            break;
        const auto keySPtr = key->ref<Key>();
        if (action)
            anim_removeKeyAction(keySPtr);
        else
            anim_removeKey(keySPtr);
        // Going on from this frame, and not from the start again, ends the loop even when mirrored
        // keys refuse to be removed.
        last = frame;
        if (last >= relRange.max)
            break;
    }
}

void Animator::anim_saveCurrentValueAsKey()
{
    anim_addKeyAtRelFrame(anim_getCurrentRelFrame());
}

void Animator::anim_addKeysWhereOtherHasKeys(const Animator* other)
{
    const auto keys = other->keyList().keysCopy();
    for (const auto& key : keys) {
        // The two animators may be shifted differently, so frames are matched as absolute ones. A
        // key on absolute frame 30 belongs on relative frame 20 here if this animator is shifted
        // by 10.
        const int relFrame = prp_absFrameToRelFrame(key->getAbsFrame());
        if (anim_getKeyAtRelFrame(relFrame))
            continue;
        anim_addKeyAtRelFrame(relFrame);
    }
}

void Animator::anim_coordinateKeysWith(Animator* other)
{
    anim_addKeysWhereOtherHasKeys(other);
    // The second pass skips the frames the first one has just taken over, as the other animator
    // already has keys there, and adds those that only this animator had.
    other->anim_addKeysWhereOtherHasKeys(this);
}

void Animator::anim_scaleTime(int pivotAbsFrame, qreal ratio)
{
    // where a key and its handles stand: a key records its move only when that changed
    const auto place = [](const Key* const key) {
        const auto graphKey = dynamic_cast<const GraphKey*>(key);
        // A key that is no GraphKey has no handles to compare; the zeros are the same before and
        // after, so its frame alone decides.
        return std::make_tuple(key->getRelFrame(), graphKey ? graphKey->getC0Frame() : 0.,
                               graphKey ? graphKey->getC1Frame() : 0.);
    };
    const auto keys = keyList().keysCopy();
    for (const auto& key : keys) {
        const auto before = place(key.get());
        // Has to come before the scaling, which may already change the frame that
        // finishFrameTransform needs as its starting point.
        key->startFrameTransform();
        key->scaleFrameAndUpdateParentAnimator(pivotAbsFrame, ratio, false);
        // each record puts one key back on its own frame: keys that came to share a frame
        // part again on undo
        if (place(key.get()) != before)
            key->finishFrameTransform();
    }
}

void Animator::anim_shiftAllKeys(int shift)
{
    // Each move may reorder the live list, so the loop runs over a copy and shifts each key once.
    const auto keys = keyList().keysCopy();
    for (const auto& key : keys)
        key->moveToRelFrameAction(key->getRelFrame() + shift);
}

// selection and drags

void Animator::anim_addKeyToSelected(Key* key)
{
    // The flag on the key and its entry in mSelectedKeys change together. Returning here keeps a
    // key from being listed twice.
    if (key->isSelected())
        return;
    mSelectedKeys.append(key);
    key->setSelected(true);
}

void Animator::anim_removeKeyFromSelected(Key* key)
{
    if (!key->isSelected())
        return;
    key->setSelected(false);
    mSelectedKeys.removeOne(key);
}

void Animator::anim_selectAllKeys()
{
    for (const auto key : keyList())
        anim_addKeyToSelected(key);
}

void Animator::anim_deselectAllKeys()
{
    // The flags are cleared directly, because anim_removeKeyFromSelected would change the list
    // while it is being walked.
    for (const auto key : mSelectedKeys)
        key->setSelected(false);
    mSelectedKeys.clear();
}

int Animator::anim_getLowestAbsFrameForSelectedKey() const
{
    // With nothing selected the result stays EMAX, so it loses when the caller takes the minimum
    // over several animators.
    int lowest = iValueRange::EMAX;
    for (const auto key : mSelectedKeys)
        lowest = qMin(lowest, key->getAbsFrame());
    return lowest;
}

bool Animator::anim_selectedKeysMoved() const
{
    // Compares each key's frame with its saved one and stops at the first that differs. An empty
    // selection gives false.
    return std::any_of(mSelectedKeys.begin(), mSelectedKeys.end(), [](const Key* const key) {
        return key->getRelFrame() != key->getSavedRelFrame();
    });
}

void Animator::anim_startSelectedKeysTransform()
{
    for (const auto key : mSelectedKeys)
        key->startFrameTransform();
}

void Animator::anim_incSelectedKeysFrame(int inc)
{
    // The loop runs over a copy, so that a change of the selection during a move cannot upset it.
    const auto keys = mSelectedKeys;
    for (const auto key : keys)
        anim_moveKeyToRelFrame(key, key->getRelFrame() + inc);
}

void Animator::anim_scaleSelectedKeysFrame(int pivotAbsFrame, qreal ratio)
{
    const auto keys = mSelectedKeys;
    for (const auto key : keys)
        key->scaleFrameAndUpdateParentAnimator(pivotAbsFrame, ratio, true);
}

void Animator::anim_cancelSelectedKeysTransform()
{
    const auto keys = mSelectedKeys;
    for (const auto key : keys)
        key->cancelFrameTransform();
}

void Animator::anim_finishSelectedKeysTransform()
{
    const auto keys = mSelectedKeys;
    for (const auto key : keys)
        key->finishFrameTransform();
    // Keys are merged only when the drag is over. During the drag a key may pass over another and
    // share its frame for a while, and the two must be able to part again.
    anim_mergeKeysIfNeeded();
}

void Animator::anim_mergeKeysIfNeeded()
{
    // Walked by index with the size read on each round, since merge is handed the animator and may
    // change the groups.
    auto& groups = mKeys.groups();
    for (size_t i = 0; i < groups.size(); i++)
        groups[i].merge(this);
}

void Animator::anim_deleteSelectedKeys()
{
    // The copy is needed: each removal deselects its key and so takes it out of mSelectedKeys.
    const auto keys = mSelectedKeys;
    for (const auto key : keys)
        anim_removeKeyAction(key->ref<Key>());
    mSelectedKeys.clear();
}

// lookups

Key* Animator::anim_getKeyAtRelFrame(int relFrame) const
{
    // a group stands on its keys' frame
    const int id = keyList().idAtFrame(relFrame);
    return id == -1 ? nullptr : keyList().atId(id);
}

int Animator::anim_getKeyIndex(const Key* key) const
{
    int id = -1;
    if (keyList().hasKey(key, &id))
        return id;
    return -1;
}

bool Animator::anim_hasPrevKey(const Key* key) const
{
    // Index 0 is the first key and -1 a key that is not in the list; both give false.
    return anim_getKeyIndex(key) > 0;
}

bool Animator::anim_hasNextKey(const Key* key) const
{
    return anim_getKeyIndex(key) < keyList().count() - 1;
}

int Animator::anim_getPrevKeyRelFrame(const Key* key) const
{
    // No key and no previous key both give EMIN, which callers read as a range open to that side.
    if (!key)
        return iValueRange::EMIN;
    const auto prev = key->getPrevKey();
    if (!prev)
        return iValueRange::EMIN;
    return prev->getRelFrame();
}

int Animator::anim_getNextKeyRelFrame(const Key* key) const
{
    if (!key)
        return iValueRange::EMAX;
    const auto next = key->getNextKey();
    if (!next)
        return iValueRange::EMAX;
    return next->getRelFrame();
}

std::pair<int, int> Animator::anim_getPrevAndNextKeyId(int relFrame) const
{
    return keyList().prevAndNextId(relFrame);
}

std::pair<int, int> Animator::anim_getPrevAndNextKeyIdF(qreal relFrame) const
{
    // On a whole frame the two ids are the keys on either side of it, and a key on the frame
    // itself is neither of them.
    if (isInteger4Dec(relFrame))
        return anim_getPrevAndNextKeyId(qRound(relFrame));
    // For 5.4 the search goes back from 6 and forward from 5, so a key on 5 counts as the previous
    // one and a key on 6 as the next.
    const int prev = anim_getPrevKeyId(static_cast<int>(std::ceil(relFrame)));
    const int next = anim_getNextKeyId(static_cast<int>(std::floor(relFrame)));
    return {prev, next};
}

int Animator::anim_getPrevKeyRelFrame(int relFrame) const
{
    const auto key = anim_getKeyAtIndex<Key>(anim_getPrevKeyId(relFrame));
    return key ? key->getRelFrame() : iValueRange::EMIN;
}

int Animator::anim_getNextKeyRelFrame(int relFrame) const
{
    const auto key = anim_getKeyAtIndex<Key>(anim_getNextKeyId(relFrame));
    return key ? key->getRelFrame() : iValueRange::EMAX;
}

bool Animator::anim_prevRelFrameWithKey(int relFrame, int& prevRelFrame)
{
    const auto key = anim_getKeyAtIndex<Key>(anim_getPrevKeyId(relFrame));
    // On failure prevRelFrame is left untouched, so the caller must check the result before
    // reading it.
    if (!key)
        return false;
    prevRelFrame = key->getRelFrame();
    return true;
}

bool Animator::anim_nextRelFrameWithKey(int relFrame, int& nextRelFrame)
{
    const auto key = anim_getKeyAtIndex<Key>(anim_getNextKeyId(relFrame));
    if (!key)
        return false;
    nextRelFrame = key->getRelFrame();
    return true;
}

bool Animator::anim_getClosestsKeyOccupiedRelFrame(int relFrame, int& closest)
{
    int prev;
    int next;
    const bool hasPrev = anim_prevRelFrameWithKey(relFrame, prev);
    const bool hasNext = anim_nextRelFrameWithKey(relFrame, next);
    if (hasPrev && hasNext) {
        // In a tie the later key wins: for frame 10 between keys on 5 and 15, 5 < 5 is false and
        // 15 is taken.
        closest = relFrame - prev < next - relFrame ? prev : next;
    } else if (hasPrev)
        closest = prev;
    else if (hasNext)
        closest = next;
    else
        return false;
    return true;
}

iValueRange Animator::anim_frameRangeToKeyIdRange(const iValueRange& relRange) const
{
    // The maximum lies below the minimum here, so a loop over the ids does not run at all.
    if (keyList().isEmpty())
        return {0, -1};
    // The id range is widened to the keys around the frames, so marks that reach in from outside
    // are drawn too. With keys on 0, 10, 20 and 30 and frames 5 to 15, the searches from 6 and 14
    // give ids 0 to 2. The one frame more and less lets a key right on a border count as that
    // border.
    int min = anim_getPrevKeyId(relRange.min + 1);
    if (min == -1)
        min = 0;
    int max = anim_getNextKeyId(relRange.max - 1);
    if (max == -1)
        max = keyList().count() - 1;
    return {min, max};
}

// Finds the frames around relFrame over which the value does not change, by walking outward from
// key to key. With keys on 0 and 10 that are equal and a different one on 20, frame 5 gives EMIN
// to 10, while frame 15 gives just 15 to 15.
iValueRange Animator::prp_getIdenticalRelRange(int relFrame) const
{
    // With no key or a single one the value is the same on all frames.
    if (keyList().count() < 2)
        return iValueRange::EMINMAX;
    const auto ids = anim_getPrevAndNextKeyId(relFrame);
    int prevId = ids.first;
    int nextId = ids.second;
    const auto onKey = anim_getKeyAtRelFrame(relFrame);
    // On a key, that key is compared with both neighbours. Between two keys each is compared with
    // the other one, since the value stands still there only if they are equal.
    Key* const downRef = onKey ? onKey : anim_getKeyAtIndex<Key>(nextId);
    Key* const upRef = onKey ? onKey : anim_getKeyAtIndex<Key>(prevId);

    int lower;
    Key* prevKey = anim_getKeyAtIndex<Key>(prevId);
    if (!prevKey)
        lower = iValueRange::EMIN;
    else {
        lower = relFrame;
        // downRef is null behind the last key. The value holds from that key on, so the range
        // reaches back at least to it.
        if (!downRef || !prevKey->differsFromKey(downRef)) {
            while (true) {
                lower = prevKey->getRelFrame();
                Key* const before = anim_getKeyAtIndex<Key>(--prevId);
                if (!before) {
                    // Nothing changes before the first key, so a run that includes it is open to
                    // that side.
                    lower = iValueRange::EMIN;
                    break;
                }
                if (before->differsFromKey(prevKey))
                    break;
                prevKey = before;
            }
        }
    }

    int upper;
    Key* nextKey = anim_getKeyAtIndex<Key>(nextId);
    if (!nextKey)
        upper = iValueRange::EMAX;
    else {
        upper = relFrame;
        if (!upRef || !nextKey->differsFromKey(upRef)) {
            while (true) {
                upper = nextKey->getRelFrame();
                Key* const after = anim_getKeyAtIndex<Key>(++nextId);
                if (!after) {
                    upper = iValueRange::EMAX;
                    break;
                }
                if (after->differsFromKey(nextKey))
                    break;
                nextKey = after;
            }
        }
    }
    return {lower, upper};
}

// Looks from relFrame onward for the first two neighbouring keys that are equal and returns the
// whole run they belong to. With keys on 0, 10 and 20, where only the last two are equal, frame 5
// gives 10 to EMAX. If there is no such pair, the range around the last key is returned.
iValueRange Animator::prp_nextNonUnaryIdenticalRelRange(int relFrame) const
{
    if (keyList().count() < 2)
        return iValueRange::EMINMAX;
    const auto ids = anim_getPrevAndNextKeyId(relFrame);
    Key* const onKey = anim_getKeyAtRelFrame(relFrame);
    Key* earlier = onKey ? onKey : anim_getKeyAtIndex<Key>(ids.first);
    int laterId = ids.second;
    Key* later = anim_getKeyAtIndex<Key>(laterId);
    // There are at least two keys and none after relFrame, so earlier cannot be null here.
    if (!later)
        return prp_getIdenticalRelRange(earlier->getRelFrame());
    while (later) {
        // earlier is null on the first round when relFrame lies before the first key; the walk
        // then just moves on.
        if (earlier && !later->differsFromKey(earlier)) {
            return prp_getIdenticalRelRange(earlier->getRelFrame());
        }
        earlier = later;
        later = anim_getKeyAtIndex<Key>(++laterId);
    }
    return prp_getIdenticalRelRange(keyList().last()->getRelFrame());
}

// timeline

void anim_drawKey(QPainter* p, Key* key, qreal pixelsPerFrame, int minFrame, int rowHeight,
                  const QColor& keyColor, const QColor& selectedColor, qreal radius,
                  KeyFrameType type)
{
    p->setBrush(key->isSelected() ? selectedColor : keyColor);
    QPen pen(Qt::black, key->isHovered() ? 1.5 : 0.5);
    p->setPen(pen);
    // Half a frame is added to centre the mark in its frame: frame 12, with 10 as the first frame
    // and 8 pixels per frame, is drawn at 20.
    const QPointF center((key->getRelFrame() - minFrame + 0.5) * pixelsPerFrame, 0.5 * rowHeight);
    const QRectF rect(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
    if (type == KeyFrameType::property)
        p->drawRect(rect);
    else
        p->drawEllipse(rect);
}

void Animator::prp_drawTimelineControls(QPainter* p, qreal pixelsPerFrame,
                                        const iValueRange& absFrameRange, int rowHeight)
{
    // Keys are drawn by relative frame but measured from an absolute first frame, and this
    // translation makes up for the shift between them. It stays on the painter after the return.
    p->translate(prp_getTotalFrameShift() * pixelsPerFrame, 0);
    const auto relRange = prp_absRangeToRelRange(absFrameRange);
    const auto idRange = anim_frameRangeToKeyIdRange(relRange);
    // The settings may be absent, so each colour below has a fixed one to fall back on.
    const auto settings = kSettings::sInstance;
    QColor keyColor;
    KeyFrameType type;
    qreal radius;
    // Boxes are asked about before complex animators, so a box that is both gets the larger box
    // mark.
    if (toBoundingBox()) {
        keyColor = settings ? settings->objectKeyframeColor : QColor(0, 125, 255);
        type = KeyFrameType::box;
        radius = 0.3 * rowHeight;
    } else if (toComplexAnimator()) {
        keyColor = settings ? settings->propertyGroupKeyframeColor : QColor(0, 255, 0);
        type = KeyFrameType::complex;
        radius = 0.21 * rowHeight;
    } else {
        keyColor = settings ? settings->propertyKeyframeColor : QColor(255, 0, 0);
        type = KeyFrameType::property;
        radius = 0.21 * rowHeight;
    }
    const QColor selectedColor = settings ? settings->selectedKeyframeColor : QColor(255, 255, 0);
    for (int i = idRange.min; i <= idRange.max; i++) {
        if (i < 0 || i >= keyList().count())
            continue;
        anim_drawKey(p, keyList().atId(i), pixelsPerFrame, absFrameRange.min, rowHeight, keyColor,
                     selectedColor, radius, type);
    }
}

Key* Animator::anim_getKeyAtPos(qreal relX, int minViewedFrame, qreal pixelsPerFrame,
                                int keyRectSize)
{
    qreal size = keyRectSize;
    if (toComplexAnimator())
        size *= 0.75;
    // Frames wider than a mark leave gaps between marks, and a position in a gap is turned down
    // early. With 20 pixels per frame and a size of 12, position 35 is 5 away from the centre at
    // 30 and may hit, while 38 is 8 away and misses.
    if (pixelsPerFrame > size) {
        const int slot = qRound(relX / pixelsPerFrame - 0.5);
        if (2 * std::abs(relX - (slot + 0.5) * pixelsPerFrame) > size)
            return nullptr;
    }
    const qreal f = minViewedFrame + relX / pixelsPerFrame - 0.5;
    const qreal x = minViewedFrame * pixelsPerFrame + relX;
    // Half a mark, measured in frames. When frames are narrower than marks, several marks can
    // cover the position, so the frames from f - h to f + h are tried.
    const qreal h = 0.5 * size / pixelsPerFrame;
    const int maxI = static_cast<int>(std::ceil(f + h));
    const int minI = static_cast<int>(std::floor(f - h));
    // Goes from the latest frame down, because later keys are drawn over earlier ones: the mark
    // seen on top is the one that is found.
    for (int i = maxI; i >= minI; i--) {
        if (2 * std::abs(x - (i + 0.5) * pixelsPerFrame) > size)
            continue;
        const auto key = anim_getKeyAtRelFrame(prp_absFrameToRelFrame(i));
        if (key)
            return key;
    }
    return nullptr;
}

void Animator::anim_getKeysInRect(const QRectF& frameRect, qreal pixelsPerFrame, QList<Key*>& keys,
                                  int keyRectSize)
{
    const qreal x = frameRect.x();
    const qreal w = frameRect.width();
    int first = qRound(x);
    if (x - first * pixelsPerFrame > (keyRectSize + pixelsPerFrame) / 2)
        first++;
    int last = qRound(x + w);
    if ((pixelsPerFrame - keyRectSize) / 2 > (x + w) - last * pixelsPerFrame)
        last--;
    for (int i = first; i <= last; i++) {
        const auto key = anim_getKeyAtRelFrame(prp_absFrameToRelFrame(i));
        // Keys are appended to what the list already holds, so one list can gather the keys of
        // several animators.
        if (key)
            keys.append(key);
    }
}

TimelineMovable* Animator::anim_getTimelineMovable(int, int, qreal)
{
    return nullptr;
}

void Animator::prp_setupTreeViewMenu(TypeMenu<Property>* menu)
{
    // The menu remembers which types have added their actions, so setting it up for several
    // animators does not repeat the entries.
    if (menu->hasActionsForType<Animator>())
        return;
    menu->addedActionsForType<Animator>();
    const auto addKey = menu->addAction("Add Key(s)");
    addKey->setEnabled(!anim_getKeyOnCurrentFrame());
    // The lambda works on the property it is given and not on this animator, so it has to check
    // that the property is an animator at all.
    menu->connectAction<Property>(this, addKey, [](Property* prop) {
        if (const auto anim = prop->toAnimator())
            anim->anim_saveCurrentValueAsKey();
    });
    const auto deleteKey = menu->addAction("Delete Key(s)");
    deleteKey->setEnabled(anim_getKeyOnCurrentFrame());
    menu->connectAction<Property>(this, deleteKey, [](Property* prop) {
        if (const auto anim = prop->toAnimator())
            anim->anim_deleteCurrentKeyAction();
    });
    menu->addSeparator();
    Property::prp_setupTreeViewMenu(menu);
}

void Animator::anim_writeKeys(kWriteStream& dst, const std::size_t keySize) const
{
    // The count leads the record, since anim_readKeys must know how many keys follow.
    dst << keyList().count();
    // While objects are being noted, the keys themselves are remembered beside the written data,
    // so that reading back for undo can reuse the same key objects.
    if (RecordObjects::sNoting()) {
        const auto keys = keyList().keysCopy();
        RecordObjects::sNoteKeys(this, {keys.begin(), keys.end()});
    }
    // Each key lies apart on the heap: the keys are asked for a few ahead so that
    // their loads overlap.
    const auto& groups = keyList().groups();
    const int count = int(groups.size());
    constexpr int ahead = 4;
    for (int i = 0; i < count; i++) {
        // Writing key 0 asks for key 4, and so on. The last four rounds have nothing left to ask
        // for.
        if (i + ahead < count)
            kPrefetch(groups[i + ahead].getKey(), keySize);
        groups[i].getKey()->writeKey(dst);
    }
}

void Animator::anim_readKeys(kReadStream& src)
{
    // every kind of key holds at least its frame
    const int count = src.readCount(sizeof(qint32), "key");
    // A record read over keys (a paste, or its undo) stands for the whole animator: the keys
    // there go, or a paste would pile its keys on them and its undo leave them behind.
    const auto removeKeys = [this]() {
        for (const auto& key : keyList().keysCopy())
            anim_removeKey(key);
    };
    // The keys the record was written from, when it is read back for undo: the steps around
    // it hold them. They may stand in the list still, and a key changes frame only out of it.
    std::vector<std::shared_ptr<Key>> keys = RecordObjects::sKeysFor(this, count);
    if (!keys.empty())
        removeKeys();
    // every key is read before any joins: a damaged record adds none
    for (int i = int(keys.size()); i < count; i++)
        keys.push_back(anim_createKey());
    for (const auto& key : keys)
        key->readKey(src);
    // Keys newly created for a record replace the old ones only here, once the whole record has
    // been read. Where noted keys were found, the list was emptied before.
    removeKeys();
    if (count == 0) {
        // recording as a file gives it, so that a record read back is the animator as it was
        if (!toComplexAnimator())
            anim_setRecordingValue(false);
        return;
    }
    // The first key read already changes every frame: the others need not say so again,
    // each up the whole tree.
    struct Batch
    {
        // The previous marker is kept and put back by the destructor, so reads may nest and an
        // exception does not leave the marker set.
        const Animator* const fOuter = gReadingKeysOf;
        explicit Batch(const Animator* const anim) { gReadingKeysOf = anim; }
        ~Batch() { gReadingKeysOf = fOuter; }
    };
    {
        const Batch batch(this);
        for (const auto& key : keys)
            anim_appendKey(key);
    }
    // This one report stands in for those that anim_updateAfterChangedKey left out while the batch
    // was open.
    if (!toComplexAnimator())
        prp_afterChangedRelRange(iValueRange::EMINMAX, true);
}

void Animator::anim_writeSelectedKeys(kWriteStream& dst)
{
    // The layout is that of anim_writeKeys, a count and then the keys, but the keys come in the
    // order of selection and not of frames.
    dst << mSelectedKeys.count();
    for (const auto key : mSelectedKeys)
        key->writeKey(dst);
}

// SVG

void Animator::saveSVG(SvgExporter& exp, QDomElement& parent, const iValueRange& range,
                       const QString& attrName, const std::function<QString(int)>& valueAt,
                       const QString& calcMode, QList<Animator*> influencers) const
{
    saveSVG(exp, parent, range, attrName, valueAt, false, QString(), calcMode, influencers);
}

// Writes a plain attribute if nothing changes over the range, else an animation element whose
// values and key times are collected in two lists that must stay equally long. valueAt gets
// relative frames. Influencers are further animators the value depends on; they are asked with the
// same relative frames, so they should share this animator's shift.
void Animator::saveSVG(SvgExporter& exp, QDomElement& parent, const iValueRange& writeRange,
                       const QString& attrName, const std::function<QString(int)>& valueAt,
                       const bool transform, const QString& type, const QString& calcMode,
                       QList<Animator*> influencers) const
{
    const iValueRange& absRange = exp.absRange();
    // the scene frames in this animator's own, so that a shifted one animates in time
    const iValueRange range = prp_absRangeToRelRange(writeRange);
    // one frame less than the exported frames: key times are fractions of it
    const int lastTime = absRange.span() - 1;

    iValueRange identical = prp_getIdenticalRelRange(range.min);
    // The ranges are cut down to their common part: the value is constant only where this animator
    // and each influencer are.
    for (const auto influencer : influencers)
        identical = identical * influencer->prp_getIdenticalRelRange(range.min);
    const bool constant = identical.inRange(range.min) && identical.inRange(range.max);
    // an export of one frame (or none) has no time to animate over
    if (constant || lastTime <= 0) {
        QString text = valueAt(range.min);
        // A fixed transform is added behind those the attribute already holds, so several build up
        // one list. Trimming removes the leading space left when the attribute was empty.
        if (transform)
            text = parent.attribute(attrName) + " " + type + "(" + text + ")";
        parent.setAttribute(attrName, text.trimmed());
        return;
    }

    auto anim = exp.createElement(transform ? "animateTransform" : "animate");
    anim.setAttribute("calcMode", calcMode);
    anim.setAttribute("attributeName", attrName);
    if (!type.isEmpty())
        anim.setAttribute("type", type);
    anim.setAttribute("dur", QString::number(lastTime / exp.fps(), 'g', 6) + "s");

    const auto keyTime = [&](const int absFrame) {
        // The cast keeps the fraction: in an export of frames 0 to 24, frame 12 becomes 0.5, where
        // whole-number division would give 0.
        return QString::number(qreal(absFrame - absRange.min) / lastTime, 'g', 6);
    };
    // The walk compares scene frames; a shifted animator still ends with the
    // range it was given, and never runs past what is exported.
    const int lastAbsFrame = qMin(prp_relFrameToAbsFrame(range.max), absRange.max);
    QStringList values;
    QStringList keyTimes;
    int frame = range.min;
    while (true) {
        const QString text = valueAt(frame);
        values << text;
        iValueRange r = prp_getIdenticalAbsRange(frame) * absRange;
        for (const auto influencer : influencers)
            r = r * influencer->prp_getIdenticalAbsRange(frame);
        if (r.isValid()) {
            keyTimes << keyTime(r.min);
            // A run of equal frames needs its value at both ends, or the player would already
            // blend towards the next value during the run. For frames 0 to 10 of 0 to 20 the value
            // is written at 0 and at 0.5.
            if (r.max != r.min) {
                values << text;
                keyTimes << keyTime(r.max);
            }
            if (r.max >= lastAbsFrame)
                break;
        } else {
            // The run lies outside the exported frames and gets no key time, so its value is taken
            // back to keep the lists equally long.
            values.removeLast();
        }
        const auto nextFrame = [frame](const iValueRange& identicalRange) {
            if (identicalRange.max == iValueRange::EMAX)
                return iValueRange::EMAX;
            // an identical range always holds its own frame; never walk backwards
            return qMax(identicalRange.max, frame) + 1;
        };
        int next = nextFrame(prp_getIdenticalRelRange(frame));
        // The nearest change of this animator or of an influencer decides where the next value is
        // taken.
        for (const auto influencer : influencers)
            next = qMin(next, nextFrame(influencer->prp_getIdenticalRelRange(frame)));
        // EMAX is tested by itself, because the first comparison is false when range.max is EMAX
        // as well.
        if (next > range.max || next == iValueRange::EMAX)
            break;
        frame = next;
    }
    // No run fell within the exported frames. One value at time 0 is written, and the step below
    // holds it to the end.
    if (values.isEmpty()) {
        values << valueAt(range.min);
        keyTimes << "0";
    }
    // Linear SVG key times have to start at 0 and end at 1, so the outer values are held to both
    // ends: times 0.2 and 0.8 with values a and b become 0, 0.2, 0.8 and 1 with a, a, b and b.
    if (keyTimes.last() != "1") {
        values << values.last();
        keyTimes << "1";
    }
    if (keyTimes.first() != "0") {
        values.prepend(values.first());
        keyTimes.prepend("0");
    }
    anim.setAttribute("values", values.join(';'));
    anim.setAttribute("keyTimes", keyTimes.join(';'));
    SvgExportHelpers::assignLoop(anim, exp.loop());
    parent.appendChild(anim);
}
