/*
 * Holds a vector path as one base value plus optional keys over time, and turns edits of its nodes
 * into undoable changes. Structural edits go through editValues(), which works on copies of the
 * values, writes them back and records their state before and after; edits of one value go through
 * editCurrentValue(). The keys have to agree in node count and closed flag, so an edit that adds
 * or removes a node is applied to all of them. Outlines come from a cached current path, or from a
 * pair of keys readied once and interpolated at many weights.
 */
#include "smartpathanimator.h"

#include "Animators/dynamiccomplexanimator.h"
#include "MovablePoints/pathpointshandler.h"
#include "Private/ksettings.h"
#include "Segments/pointhelpers.h"
#include "XML/xklexporter.h"
#include "XML/xmlexporthelpers.h"
#include "document.h"
#include "kmimedata.h"
#include "pathsegmentreplacement.h"
#include "propertynamedialog.h"
#include "simplemath.h"
#include "skia/skiahelpers.h"
#include "smartpathclipboard.h"
#include "smartpathedit.h"
#include "typemenu.h"
#include "wrappedint.h"

SmartPathAnimator::SmartPathAnimator() : InterOptimalAnimatorT<SmartPath, SmartPathKey>("path")
{
    // every change of the value shown rebuilds the points, undo and redo included
    const auto handler = StdSelfRef::sCreate<PathPointsHandler>(this);
    connect(this, &Property::prp_currentFrameChanged, this,
            [handler]() { handler->updateAllPoints(); });
    // an emptied path reports no value change, but its points must not outlive
    // their nodes
    connect(this, &SmartPathAnimator::emptied, this, [handler]() { handler->updateAllPoints(); });
    // The settings object may be absent, in which case the point radius is simply not followed.
    // The connection has this animator as its context, so Qt drops it when the animator is
    // destroyed.
    if (const auto settings = kSettings::sInstance) {
        connect(settings, &kSettings::settingsChanged, this,
                [handler]() { handler->updateAllPointsRadius(); });
    }
    setPointsHandler(handler);
}

SmartPathAnimator::SmartPathAnimator(const kPath& path) : SmartPathAnimator()
{
    // Writing through the reference makes no undo record and emits no change signal, which is why
    // the current path and the points are brought up to date by hand below.
    getBaseValueRef().setPath(path);
    // the outline drawn is the path as given
    mCurrentPath = path;
    setCurrentUpToDate();
    updateAllPoints();
}

SmartPathAnimator::SmartPathAnimator(const SmartPath& path) : SmartPathAnimator()
{
    getBaseValueRef() = path;
    // No outline was given here, so the cached one is marked stale and getCurrentPath() builds it
    // from the nodes on first use.
    setCurrentOutdated();
    updateAllPoints();
}

QMimeData* SmartPathAnimator::SWT_createMimeData()
{
    return new kMimeData({this});
}

// Rebuilds the outline from the edited value only when it was marked outdated, so repeated calls
// between two changes cost nothing. The reference returned is to the cache, whose content changes
// with the next rebuild.
const kPath& SmartPathAnimator::getCurrentPath()
{
    if (!currentUpToDate()) {
        mCurrentPath = getCurrentlyEdited()->getPathAt();
        setCurrentUpToDate();
    }
    return mCurrentPath;
}

kPath SmartPathAnimator::getPathAtRelFrame(qreal relFrame)
{
    // only a whole frame can take the path shown now: a sample between frames
    // (motion blur) lies between its keys
    const int rounded = qRound(relFrame);
    if (isInteger4Dec(relFrame) &&
        !prp_differencesBetweenRelFrames(rounded, anim_getCurrentRelFrame()))
        return getCurrentPath();
    const auto ids = anim_getPrevAndNextKeyIdF(relFrame);
    // Neighbouring ids mean that the frame lies between two keys. Otherwise a key may sit on the
    // frame itself, one place after the previous one: ids 0 and 2 point to key 1, whose value is
    // taken as it is, without interpolation.
    if (ids.second != ids.first + 1) {
        if (const auto key = anim_getKeyAtIndex<SmartPathKey>(ids.first + 1))
            return key->getValue().getPathAt();
    }
    const auto prevKey = anim_getKeyAtIndex<SmartPathKey>(ids.first);
    const auto nextKey = anim_getKeyAtIndex<SmartPathKey>(ids.second);
    if (prevKey && nextKey) {
        const qreal w = graph_prevKeyWeight(prevKey, nextKey, relFrame);
        interpolateKeys(prevKey, nextKey, w, mInterpolated);
        return mInterpolated.getPathAt();
    }
    // Before the first key or after the last one only one neighbour exists, and its value holds
    // unchanged. With no keys at all the base value is used.
    if (nextKey)
        return nextKey->getValue().getPathAt();
    if (prevKey)
        return prevKey->getValue().getPathAt();
    return getBaseValue().getPathAt();
}

// The pair cache is matched by key address, and an edit in place changes a value without changing
// that address. Forgetting both keys forces interpolateKeys() to set the pair up again instead of
// using nodes prepared from the old value.
void SmartPathAnimator::afterValueEdited()
{
    mPairPrev = nullptr;
    mPairNext = nullptr;
}

// Sets the pair up only when one of the two keys differs from the last call, so sampling many
// frames between the same keys repeats just the weighting. Both keys must be non-null, and
// afterValueEdited() has to run after a change to either value.
void SmartPathAnimator::interpolateKeys(const SmartPathKey* const prevKey,
                                        const SmartPathKey* const nextKey, const qreal w,
                                        SmartPath& out) const
{
    if (prevKey != mPairPrev || nextKey != mPairNext) {
        // a failed set-up leaves no pair behind
        mPairPrev = nullptr;
        mPairNext = nullptr;
        mKeyPair.set(prevKey->getValue(), nextKey->getValue());
        mPairPrev = prevKey;
        mPairNext = nextKey;
    }
    mKeyPair.interpolate(w, out);
}

// Records the old and the new mode, then applies the new one. Undo and redo call setModeValue()
// directly, so replaying a record does not create another.
void SmartPathAnimator::setMode(Mode mode)
{
    if (mode == mMode)
        return;
    prp_addValueUndoRedo("Set Path Blend Mode", mMode, mode,
                         [this](Mode value) { setModeValue(value); });
    setModeValue(mode);
}

void SmartPathAnimator::setModeValue(Mode mode)
{
    if (mode == mMode)
        return;
    mMode = mode;
    prp_afterWholeInfluenceRangeChanged();
    emit pathBlendModeChagned(mode);
}

// The static cast relies on the constructor having installed a PathPointsHandler; setting a
// handler of another type would make it invalid.
PathPointsHandler* SmartPathAnimator::getPathPointsHandler() const
{
    return static_cast<PathPointsHandler*>(getPointsHandler().get());
}

void SmartPathAnimator::updateAllPoints()
{
    getPathPointsHandler()->updateAllPoints();
}

void SmartPathAnimator::updateAllPointsRadius()
{
    getPathPointsHandler()->updateAllPointsRadius();
}

// One record of a key's value, or of the base value when key is null, whose undo
// and redo write the copies back into the live value. They report nothing: the
// values of one step pass through states where the keys differ in node count, so
// the step reports once, from the records that reportWhenUndone and
// reportWhenRedone put around its value records.
static void addValueRecord(SmartPathAnimator* anim, SmartPathKey* key,
                           const std::shared_ptr<const SmartPath>& before,
                           const std::shared_ptr<const SmartPath>& after)
{
    // The record holds the key or animator as a plain pointer, so that object has to live as long
    // as the record may be replayed. The two copies are shared and const, so undo and redo can run
    // repeatedly from the same data.
    UndoRedo ur;
    if (key) {
        ur.fUndo = [key, before]() { key->getValueRef() = *before; };
        ur.fRedo = [key, after]() { key->getValueRef() = *after; };
        key->addUndoRedo(ur);
    } else {
        ur.fUndo = [anim, before]() { anim->getBaseValueRef() = *before; };
        ur.fRedo = [anim, after]() { anim->getBaseValueRef() = *after; };
        anim->prp_addUndoRedo(ur);
    }
}

// Undo runs a step's records from the last to the first: this one goes first.
static void reportWhenUndone(SmartPathAnimator* anim)
{
    anim->prp_addUndoRedo({[anim]() { anim->prp_afterWholeInfluenceRangeChanged(); }, []() {}});
}

// ... and this one last, for redo.
static void reportWhenRedone(SmartPathAnimator* anim)
{
    anim->prp_addUndoRedo({[]() {}, [anim]() { anim->prp_afterWholeInfluenceRangeChanged(); }});
}

// Records a value before and after a change made in place.
static void recordInPlace(SmartPathAnimator* anim, SmartPathKey* key, SmartPath& value,
                          const std::function<void(SmartPath&)>& change)
{
    const auto before = std::make_shared<const SmartPath>(value);
    change(value);
    addValueRecord(anim, key, before, std::make_shared<const SmartPath>(value));
}

// Runs an edit in three stages: copy the values, change the copies, then write back and record.
// The entries cover the existing keys, a key about to be created when recording, and the base
// value if the scope asks for it. With an empty name no undo name is pushed. The caller reports
// the change afterwards.
void SmartPathAnimator::editValues(const QString& name,
                                   const std::function<void(SmartPathEdit&)>& edit,
                                   const SmartPathEditScope& scope)
{
    SmartPathKey* const keyOnFrame = anim_getKeyOnCurrentFrame<SmartPathKey>();
    // A recording path without a key on this frame gets one, but only after the edit has
    // succeeded. Until then its entry has a null target and works on a copy of the value now being
    // edited.
    const bool addKey = scope.createKey && anim_isRecording() && !keyOnFrame;
    SmartPathEdit work;
    auto& entries = work.entries();
    for (const auto k : anim_getKeys()) {
        const auto key = static_cast<SmartPathKey*>(k);
        entries.push_back({&key->getValueRef(), key, key == keyOnFrame, false, key->getValue()});
    }
    if (addKey)
        entries.push_back({nullptr, nullptr, true, false, *getCurrentlyEdited()});
    if (scope.includeBase) {
        // The base value counts as the current one only if no key is on the frame and none will be
        // created, so at most one entry is current.
        const bool current = !keyOnFrame && !addKey;
        entries.push_back({&getBaseValueRef(), nullptr, current, true, getBaseValue()});
    }
    // a failure here leaves every value as it was and records nothing
    edit(work);

    if (!name.isEmpty())
        prp_pushUndoRedoName(name);
    // This record comes before the key creation and the value records, so undo reaches it last,
    // when the values have been written back.
    reportWhenUndone(this);
    if (addKey) {
        anim_saveCurrentValueAsKey();
        const auto key = anim_getKeyOnCurrentFrame<SmartPathKey>();
        Q_ASSERT(key);
        for (auto& entry : entries) {
            // A null target marks the entry that was waiting for its key. The new key still holds
            // the unedited value at this point, so the copy taken below as the state before the
            // change is the right one.
            if (!entry.target && key) {
                entry.target = &key->getValueRef();
                entry.key = key;
            }
        }
    }
    for (auto& entry : entries) {
        if (!entry.target)
            continue;
        // The current value is written back in any case, the others only if the edit asks for all
        // to be recorded. A base value that is not current is also passed over while a key is on
        // the frame; it is left to updateBaseValue() at the end.
        const bool record = entry.current || (work.recordAll() && (entry.key || !keyOnFrame));
        if (!record)
            continue;
        auto before = std::make_shared<SmartPath>();
        if (entry.current) {
            // handles hold the current value's nodes: keep its node objects
            *before = *entry.target;
            entry.target->deepCopyFrom(entry.work);
        } else {
            // Two swaps move the edited value into the target and the old value into the record
            // without copying nodes. This exchanges node objects too, which is acceptable only for
            // values that no handle shows.
            entry.target->swap(entry.work);
            before->swap(entry.work);
        }
        addValueRecord(this, entry.key, before, std::make_shared<const SmartPath>(*entry.target));
    }
    reportWhenRedone(this);
    updateBaseValue();
}

void SmartPathAnimator::editAllValues(const QString& name,
                                      const std::function<void(SmartPath&, bool)>& change)
{
    editValues(
        name, [&change](SmartPathEdit& edit) { edit.forEach(change); }, SmartPathEditScope());
}

// Changes just the value being edited, so the change must keep its node count and closed flag or
// the keys stop matching. It is tried on a copy first: if it throws, the live value is untouched
// and no undo name has been pushed.
void SmartPathAnimator::editCurrentValue(const QString& name,
                                         const std::function<void(SmartPath&)>& change)
{
    SmartPath work = *getCurrentlyEdited();
    change(work);
    prp_pushUndoRedoName(name);
    prp_startTransform();
    getCurrentlyEdited()->deepCopyFrom(work);
    prp_finishTransform();
    scheduleCurrentChangeReport();
}

// Does the same to the values as actionRemoveNode(), but pushes no undo name and neither emits
// emptied() nor reports the change, so the calling code has to do the reporting.
void SmartPathAnimator::removeNode(int id, bool approx)
{
    editValues(QString(),
               [id, approx](SmartPathEdit& edit) {
                   edit.forEach(
                       [id, approx](SmartPath& v, bool) { v.actionRemoveNode(id, approx); });
               },
               {false, true});
}

int SmartPathAnimator::insertNodeBetween(int prevId, int nextId, qreal t)
{
    return actionInsertNodeBetween(prevId, nextId, t);
}

void SmartPathAnimator::connectNodes(int id1, int id2)
{
    actionConnectNodes(id1, id2);
}

void SmartPathAnimator::close()
{
    actionClose();
}

void SmartPathAnimator::actionRemoveNode(int id, bool approx)
{
    editAllValues("Remove Node",
                  [id, approx](SmartPath& v, bool) { v.actionRemoveNode(id, approx); });
    // Removing the last node leaves nothing to show, so emptied() is emitted instead of the usual
    // report; the constructor connects it to the rebuilding of the points.
    if (getBaseValue().isEmpty())
        emit emptied();
    else
        prp_afterWholeInfluenceRangeChanged();
}

// the dissolved node goes into every value; the current one shows it as a corner
static int insertInto(SmartPath& v, bool current, int prevId, int nextId, qreal t)
{
    const int id = v.actionInsertNodeBetween(prevId, nextId, t);
    if (current) {
        // Splitting a segment shortens the handle that faces the new node, for example to half its
        // length at t 0.5, while the handle on the other side stays. Symmetric mode ties both
        // lengths together, so such neighbours are relaxed to smooth first. A negative id means
        // that there is no neighbour on that side.
        for (const int neighbour : {v.prevNodeId(id), v.nextNodeId(id)}) {
            if (neighbour >= 0 && v.getNodePtr(neighbour)->getCtrlsMode() == CtrlsMode::symmetric)
                v.actionSetNormalNodeCtrlsMode(neighbour, CtrlsMode::smooth);
        }
        v.actionPromoteDissolvedNodeToNormal(id);
    }
    return id;
}

int SmartPathAnimator::actionInsertNodeBetween(int prevId, int nextId, qreal t)
{
    int result = -1;
    editAllValues("Add New Node", [&](SmartPath& v, bool current) {
        // The id is overwritten for each value in turn. That works because the values have the
        // same node count, so the insertion gives the same id in them.
        result = insertInto(v, current, prevId, nextId, t);
    });
    prp_afterWholeInfluenceRangeChanged();
    return result;
}

// Only the current value takes the given points; the others get a node at t on their own segment,
// which keeps the node counts equal without imposing this frame's coordinates on other frames. The
// id returned is that of the current value.
int SmartPathAnimator::actionInsertNodeBetween(int prevId, int nextId, qreal t,
                                               const NodePointValues& values)
{
    int result = -1;
    editAllValues("Add New Node", [&](SmartPath& v, bool current) {
        if (current)
            result = v.actionInsertNodeBetween(prevId, nextId, values);
        else
            v.actionInsertNodeBetween(prevId, nextId, t);
    });
    prp_afterWholeInfluenceRangeChanged();
    return result;
}

void SmartPathAnimator::actionConnectNodes(int id1, int id2)
{
    editAllValues("Connect Nodes",
                  [id1, id2](SmartPath& v, bool) { v.actionConnectNodes(id1, id2); });
    prp_afterWholeInfluenceRangeChanged();
}

void SmartPathAnimator::actionClose()
{
    actionConnectNodes(0, getBaseValue().getNodeCount() - 1);
}

void SmartPathAnimator::actionDisconnectNodes(int id1, int id2)
{
    editAllValues("Disconnect Nodes",
                  [id1, id2](SmartPath& v, bool) { v.actionDisconnectNodes(id1, id2); });
    prp_afterWholeInfluenceRangeChanged();
}

void SmartPathAnimator::actionMergeNodes(int id1, int id2)
{
    editAllValues("Merge Nodes", [id1, id2](SmartPath& v, bool) { v.actionMergeNodes(id1, id2); });
    prp_afterWholeInfluenceRangeChanged();
}

void SmartPathAnimator::actionReverseAll()
{
    editAllValues("Reverse Nodes", [](SmartPath& v, bool) { v.actionReversePath(); });
    prp_afterWholeInfluenceRangeChanged();
}

// Reverses one value only, unlike actionReverseAll(). Node count and closed flag stay, but the
// same node id may now stand for a different point here than in the other keys, which changes the
// interpolation between them.
void SmartPathAnimator::actionReverseCurrent()
{
    editCurrentValue("Reverse Nodes", [](SmartPath& v) { v.actionReversePath(); });
}

void SmartPathAnimator::actionMoveNodeBetween(int nodeId, int prevId, int nextId)
{
    editCurrentValue("Move Node",
                     [=](SmartPath& v) { v.actionMoveNodeBetween(nodeId, prevId, nextId); });
}

void SmartPathAnimator::actionPromoteToNormal(int nodeId)
{
    editCurrentValue("Promote Node",
                     [nodeId](SmartPath& v) { v.actionPromoteDissolvedNodeToNormal(nodeId); });
}

void SmartPathAnimator::actionSetNormalNodeCtrlsMode(int nodeId, CtrlsMode mode)
{
    editCurrentValue("Set Node Ctrls Mode",
                     [=](SmartPath& v) { v.actionSetNormalNodeCtrlsMode(nodeId, mode); });
}

void SmartPathAnimator::actionDemoteToDissolved(int nodeId, bool approx)
{
    editCurrentValue("Demote Node",
                     [=](SmartPath& v) { v.actionDemoteToDissolved(nodeId, approx); });
}

int SmartPathAnimator::actionAddFirstNode(const NormalNodeData& data)
{
    int result = -1;
    editAllValues("Add New Node", [&](SmartPath& v, bool) { result = v.actionAddFirstNode(data); });
    prp_afterWholeInfluenceRangeChanged();
    return result;
}

int SmartPathAnimator::actionAddFirstNode(const QPointF& point)
{
    return actionAddFirstNode(
        NormalNodeData{false, false, CtrlsMode::symmetric, point, point, point});
}

// Adds a node at one end of all values, so that the counts stay equal, but gives the data only to
// the current one. An empty path has no end to extend, so it gets its first node instead, with the
// same data in all values.
int SmartPathAnimator::addNewAtEnd(const NormalNodeData& data, bool atStart)
{
    if (getBaseValue().isEmpty())
        return actionAddFirstNode(data);
    int result = -1;
    editAllValues("Add New Node", [&](SmartPath& v, bool current) {
        const int id = atStart ? v.actionPrependNode() : v.actionAppendNodeAtEndNode();
        if (current)
            v.actionSetNormalNodeValues(id, data);
        result = id;
    });
    prp_afterWholeInfluenceRangeChanged();
    return result;
}

int SmartPathAnimator::actionAddNewAtEnd(const NormalNodeData& data)
{
    return addNewAtEnd(data, false);
}

static NormalNodeData cornerAt(const QPointF& point)
{
    return NormalNodeData{false, false, CtrlsMode::corner, point, point, point};
}

int SmartPathAnimator::actionAddNewAtEnd(const QPointF& point)
{
    return addNewAtEnd(cornerAt(point), false);
}

int SmartPathAnimator::actionAddNewAtStart(const NormalNodeData& data)
{
    return addNewAtEnd(data, true);
}

int SmartPathAnimator::actionAddNewAtStart(const QPointF& point)
{
    return addNewAtEnd(cornerAt(point), true);
}

// Moves the nodes of the other path into this one, key by key and then for the base values. The
// other animator stays in existence with its nodes taken away. Connecting a path with itself is
// refused before anything is recorded, since source and target would be the same value.
void SmartPathAnimator::moveAllFrom(SmartPathAnimator* other, bool prepend)
{
    if (!other || other == this)
        RuntimeThrow("A path cannot be connected with itself");
    prp_pushUndoRedoName("Connect Paths");
    reportWhenUndone(this);
    reportWhenUndone(other);
    // The keys are paired by index below, so both paths first need keys on the same frames. The
    // undo reports are recorded before this step, so undo runs them after the added keys have been
    // dealt with as well.
    anim_coordinateKeysWith(other);
    const auto move = [prepend](SmartPath& target, SmartPath& source) {
        if (prepend)
            target.actionPrependMoveAllFrom(std::move(source));
        else
            target.actionAppendMoveAllFrom(std::move(source));
    };
    // both paths get their records, so that undo gives the other path its nodes back
    const auto moveOne = [&](SmartPathKey* key, SmartPath& value, SmartPathKey* otherKey,
                             SmartPath& otherValue) {
        // The calls are nested so that both copies from before the move are taken while the nodes
        // are still in place: the outer one saves the source, the inner one saves the target and
        // performs the move, and then the outer one records the source as the move left it.
        recordInPlace(other, otherKey, otherValue, [&](SmartPath& source) {
            recordInPlace(this, key, value, [&](SmartPath& target) { move(target, source); });
        });
    };
    Q_ASSERT(anim_getKeyCount() == other->anim_getKeyCount());
    const int count = qMin(anim_getKeyCount(), other->anim_getKeyCount());
    for (int i = 0; i < count; i++) {
        const auto key = anim_getKeyAtIndex<SmartPathKey>(i);
        const auto otherKey = other->anim_getKeyAtIndex<SmartPathKey>(i);
        moveOne(key, key->getValueRef(), otherKey, otherKey->getValueRef());
    }
    moveOne(nullptr, getBaseValueRef(), nullptr, other->getBaseValueRef());
    reportWhenRedone(this);
    reportWhenRedone(other);
    updateBaseValue();
    other->updateBaseValue();
    prp_afterWholeInfluenceRangeChanged();
    other->prp_afterWholeInfluenceRangeChanged();
}

void SmartPathAnimator::actionPrependMoveAllFrom(SmartPathAnimator* other)
{
    moveAllFrom(other, true);
}

void SmartPathAnimator::actionAppendMoveAllFrom(SmartPathAnimator* other)
{
    moveAllFrom(other, false);
}

void SmartPathAnimator::applyTransform(const QMatrix& transform)
{
    editValues(QString(),
               [&transform](SmartPathEdit& edit) {
                   edit.forEach([&transform](SmartPath& v, bool) {
                       v.getNodesRef().getList().applyTransform(transform);
                   });
               },
               {false, true});
    prp_afterWholeInfluenceRangeChanged();
}

// gives a value n more nodes without changing its shape; an empty one takes the
// shape of model
static void padValue(SmartPath& value, int n, const SmartPath& model)
{
    if (n <= 0)
        return;
    if (value.isEmpty())
        value = model;
    else
        value.addDissolvedNodes(n);
}

// Puts a path on a frame. Without recording it replaces the base value. With recording it becomes
// a key, so the path and the existing keys are first brought to the same closed flag and node
// count. The path is taken by value because it may be opened and padded here.
void SmartPathAnimator::pastePath(int relFrame, SmartPath path)
{
    if (path.isEmpty())
        return;
    prp_pushUndoRedoName("Paste Path");
    reportWhenUndone(this);
    if (!anim_isRecording()) {
        recordInPlace(this, nullptr, getBaseValueRef(), [&path](SmartPath& base) { base = path; });
        reportWhenRedone(this);
        prp_afterWholeInfluenceRangeChanged();
        return;
    }
    // Where the flags differ, open wins: a closed path is opened here to suit open keys, and an
    // open path makes padKeys open the keys.
    if (path.isClosed() != getBaseValue().isClosed()) {
        if (path.isClosed())
            path.actionOpen();
    }
    const bool openKeys = !path.isClosed();
    const int pathCount = path.getNodeCount();
    int keysCount = getBaseValue().getNodeCount();
    const auto padKeys = [&](SmartPathEdit& edit) {
        for (auto& entry : edit.entries()) {
            if (openKeys)
                entry.work.actionOpen();
            // The count is read after opening, which may change it, and before any padding. With
            // no keys the loops do not run and the count of the base value is used instead.
            keysCount = entry.work.getNodeCount();
        }
        for (auto& entry : edit.entries())
            padValue(entry.work, pathCount - keysCount, path);
    };
    // At most one side grows, because padValue() ignores a count of zero or less. A path of 5
    // nodes adds 2 to keys of 3, and the path stays as it is; a path of 3 nodes leaves keys of 5
    // alone and gains 2 itself. The scope creates no key because the pasted one is added below.
    editValues(QString(), padKeys, {false, false});
    padValue(path, keysCount - pathCount, path);
    if (const auto key = anim_getKeyAtRelFrame<SmartPathKey>(relFrame)) {
        recordInPlace(this, key, key->getValueRef(), [&path](SmartPath& v) { v = path; });
        key->afterKeyChanged();
    } else {
        anim_appendKeyAction(StdSelfRef::sCreate<SmartPathKey>(path, relFrame, this));
    }
    reportWhenRedone(this);
    prp_afterWholeInfluenceRangeChanged();
}

// Builds a new path from the nodes cut off by the last disconnect, with a key on the same relative
// frame for each key here. The nodes are taken out of this path's values, so a further call finds
// nothing until another disconnect. Returns null if the base value has no detached nodes.
QSharedPointer<SmartPathAnimator> SmartPathAnimator::createFromDetached()
{
    if (getBaseValue().getLastDetached().isEmpty())
        return nullptr;
    const auto result =
        SelfRef::sCreate<SmartPathAnimator>(SmartPath(getBaseValueRef().getAndClearLastDetached()));
    for (const auto k : anim_getKeys()) {
        const auto key = static_cast<SmartPathKey*>(k);
        const SmartPath detached(key->getValueRef().getAndClearLastDetached());
        result->anim_appendKey(
            StdSelfRef::sCreate<SmartPathKey>(detached, key->getRelFrame(), result.get()));
    }
    return result;
}

// Compares the keys with the first one, which is enough since equality carries over between them.
// It throws on a mismatch, so bad file data is refused at loading instead of failing later in
// interpolation. The base value is not compared.
void SmartPathAnimator::checkKeysMatch() const
{
    const SmartPathKey* first = nullptr;
    for (const auto k : anim_getKeys()) {
        const auto key = static_cast<const SmartPathKey*>(k);
        if (!first) {
            first = key;
            continue;
        }
        if (key->getValue().getNodeCount() != first->getValue().getNodeCount() ||
            key->getValue().isClosed() != first->getValue().isClosed())
            RuntimeThrow("The keys of path '" + prp_getName() +
                         "' differ in node count or closed flag");
    }
}

// The order of values, mode and name is the file format, and prp_readProperty_impl() must read
// them in the same order. The mode is written as a fixed 32-bit integer, independent of the size
// of the enum.
void SmartPathAnimator::prp_writeProperty_impl(kWriteStream& dst) const
{
    writeValues(dst);
    const qint32 mode = mMode;
    dst.write(&mode, sizeof(mode));
    dst << prp_getName();
}

SmartPathAnimator::Mode SmartPathAnimator::sModeOf(const int value)
{
    // The range test relies on normal being the first and divide the last enumerator. A mode
    // outside them, if added, would be refused when a file is loaded.
    if (value < normal || value > divide)
        RuntimeThrow("Invalid path mode " + QString::number(value));
    return static_cast<Mode>(value);
}

void SmartPathAnimator::prp_readProperty_impl(kReadStream& src)
{
    readValues(src);
    qint32 mode;
    src.read(&mode, sizeof(mode));
    mMode = sModeOf(mode);
    // Files up to version 3 hold no name, and reading one would consume bytes that belong to the
    // next item. The name set earlier stays in that case.
    if (src.klFileVersion() > 3) {
        QString name;
        src >> name;
        prp_setName(name);
    }
    checkKeysMatch();
    prp_afterWholeInfluenceRangeChanged();
}

QDomElement SmartPathAnimator::prp_writePropertyXKL_impl(const XklExporter& exp) const
{
    auto ele = exp.createElement("Path");
    ele.setAttribute("closed", getBaseValue().isClosed() ? "true" : "false");
    ele.setAttribute("name", prp_getName());
    ele.setAttribute("mode", static_cast<int>(mMode));
    writeValuesXKL(ele, [](const SmartPath& path) { return path.toXKL(); });
    return ele;
}

void SmartPathAnimator::prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp)
{
    Q_UNUSED(imp)
    const bool closed = ele.attribute("closed", "true") == "true";
    prp_setName(ele.attribute("name", "path"));
    mMode = sModeOf(XmlExportHelpers::stringToInt(ele.attribute("mode", "0")));
    readValuesXKL(ele, [closed](SmartPath& path, const QStringRef& text) {
        path.loadXKL(text);
        // The closed flag is stored once for the whole path, as an attribute, so it is applied to
        // each value after its text is loaded. The invariants are checked last, when nodes and
        // flag are both final.
        path.getNodesRef().setClosed(closed);
        path.getNodesRef().checkInvariants();
    });
    checkKeysMatch();
}

void SmartPathAnimator::prp_drawCanvasControls(kCanvas* canvas, CanvasMode mode, float invScale,
                                               bool ctrlShiftPressed)
{
    SkiaHelpers::drawOutlineOverlay(canvas, mCurrentPath, invScale, QTransform(getTransform()),
                                    mPathColor);
    Property::prp_drawCanvasControls(canvas, mode, invScale, ctrlShiftPressed);
}

static SmartPathClipboard* sPathClipboard()
{
    return Document::sInstance ? Document::sInstance->getSmartPathClipboard() : nullptr;
}

void SmartPathAnimator::prp_setupTreeViewMenu(TypeMenu<Property>* menu)
{
    // The menu can be set up for several selected paths; this keeps the actions from being added
    // once per path.
    if (menu->hasActionsForType<SmartPathAnimator>())
        return;
    menu->addedActionsForType<SmartPathAnimator>();
    QWidget* const parentWidget = menu->getParentWidget();
    const auto rename = menu->addAction("Rename");
    menu->connectAction(this, rename, [this, parentWidget]() {
        PropertyNameDialog::sRenameProperty(this, parentWidget);
    });
    const auto paste = menu->addAction("Paste Path");
    paste->setEnabled(sPathClipboard());
    menu->connectAction(this, paste, [this]() {
        // The clipboard is fetched again on the click, since its content may have changed after
        // the menu was built. The frame is also the one current at the click.
        if (const auto clipboard = sPathClipboard())
            pastePath(anim_getCurrentRelFrame(), clipboard->getPath());
    });
    const auto copy = menu->addAction("Copy Path");
    menu->connectAction(this, copy, [this]() {
        if (Document::sInstance)
            Document::sInstance->replaceClipboard(
                std::make_shared<SmartPathClipboard>(getBaseValue()));
    });
    menu->addSeparator();
    const auto remove = menu->addAction("Delete Path(s)");
    menu->connectAction<Property>(this, remove, [](Property* prop) {
        const auto path = qobject_cast<SmartPathAnimator*>(prop);
        if (!path)
            return;
        using List = DynamicComplexAnimatorBase<SmartPathAnimator>;
        if (const auto list = dynamic_cast<List*>(path->getParent()))
            list->removeChild(path->ref<SmartPathAnimator>());
    });
    menu->addSeparator();
    Animator::prp_setupTreeViewMenu(menu);
}

// Works out in which direction the segments run from one node to the other. It compares their mean
// distance to the stretch between the nodes taken each way, and picks the nearer one.
void SmartPathAnimator::actionReplaceSegments(int fromId, int toId,
                                              const QList<qCubicSegment2D>& segments)
{
    if (segments.isEmpty() || fromId == toId)
        return;
    const SmartPath& current = *getCurrentlyEdited();
    const double d1 = gMeanDistance(segments, current.mid(fromId, toId));
    const double d2 = gMeanDistance(segments, current.mid(toId, fromId));
    bool reversed;
    // Both stretches are equally near, so the ids decide. For the first and last node the step
    // across the seam is chosen: with 5 nodes, 0 to 4 runs backwards and 4 to 0 forwards.
    // Otherwise the walk stays off the seam: 3 to 1 runs backwards over 2, and 1 to 3 forwards.
    if (isZero4Dec(d1 - d2)) {
        const int n = current.getNodeCount();
        if (fromId == 0 && toId == n - 1)
            reversed = true;
        else if (toId == 0 && fromId == n - 1)
            reversed = false;
        else
            reversed = fromId > toId;
    } else {
        reversed = d1 > d2;
    }
    actionReplaceSegments(fromId, toId, segments, reversed);
}

namespace {
// The replacement on the copies of an edit.
class SegmentReplacement
{
public:
    SegmentReplacement(SmartPathEdit& edit, bool hasKeys, int fromId, int toId,
                       const QList<qCubicSegment2D>& segments, bool reversed)
        : mEdit(edit), mCurrent(edit.current()), mHasKeys(hasKeys), mFrom(fromId), mTo(toId),
          mSegs(segments), mReversed(reversed), mDir(reversed ? -1 : 1)
    {
    }

    int innerChange() const { return mInnerNew - mInnerOld; }

    // The order matters: the ends and inner nodes are made normal first, then the number of inner
    // nodes is matched to the number of joints, and only then are the joints placed, because
    // placeJoints() counts normal nodes.
    void run(bool baseOpen)
    {
        const int n = mCurrent.getNodeCount();
        if (!inList(mFrom, n) || !inList(mTo, n))
            RuntimeThrow("Index out of range.");
        // On an open path this direction would cross the gap between the last node and node 0, so
        // the path is closed first. For 4 nodes, going forwards from 3 to 0 needs it, going
        // backwards from 3 to 0 does not.
        const bool closeIt =
            baseOpen && ((mFrom > mTo && !mReversed) || (mFrom < mTo && mReversed));
        // Both ends are left out of the count. Going forwards from 1 to 4 visits 1, 2, 3 and 4,
        // which makes 2 inner nodes; 3 segments have 2 joints, so in that case nothing is added or
        // removed.
        mInnerOld = WrappedInt::sCount(mFrom, mTo, n, mReversed) - 2;
        mInnerNew = mSegs.count() - 1;
        // The result is used as positions in the longer of the two lists: old inner nodes when
        // there are too many, new joints when there are too few.
        const auto kept = replaceNodeIds(mInnerOld, mInnerNew);
        // With equal counts and no closing only the current value changes, so the other keys need
        // neither a write nor a record.
        mEdit.setRecordAll(mInnerOld != mInnerNew || closeIt);
        if (closeIt) {
            mEdit.forEach(
                [](SmartPath& v, bool) { v.actionConnectNodes(0, v.getNodeCount() - 1); });
        }
        setEnds();
        promoteInner(n);
        if (mInnerOld > mInnerNew && !mHasKeys)
            removeSurplus();
        else if (mInnerOld > mInnerNew)
            demoteSurplus(kept, n);
        else if (mInnerOld < mInnerNew)
            insertMissing(kept, n);
        placeJoints();
    }

private:
    static bool inList(int i, int n) { return i >= 0 && i < n; }
    int wrap(int i) const { return WrappedInt(i, mCurrent.getNodeCount(), false).getValue(); }

    void setEnds()
    {
        // Corner mode comes first so that setting one handle does not move the opposite one, which
        // shapes a segment outside the replaced stretch. Going backwards, the path leaves the
        // first end through its c0 and arrives at the second through its c2.
        mCurrent.actionSetNormalNodeCtrlsMode(mFrom, CtrlsMode::corner);
        mCurrent.actionSetNormalNodeCtrlsMode(mTo, CtrlsMode::corner);
        if (mReversed) {
            mCurrent.actionSetNormalNodeC0(mFrom, mSegs.first().c1());
            mCurrent.actionSetNormalNodeC2(mTo, mSegs.last().c2());
        } else {
            mCurrent.actionSetNormalNodeC2(mFrom, mSegs.first().c1());
            mCurrent.actionSetNormalNodeC0(mTo, mSegs.last().c2());
        }
    }

    void promoteInner(int n)
    {
        // The first increment steps off the starting end, so the loop does nothing if the two ends
        // are neighbours.
        WrappedInt i(mFrom, n, mReversed);
        for (++i; i.getValue() != mTo; ++i)
            mCurrent.actionPromoteDissolvedNodeToNormal(i.getValue());
    }

    // Without keys the nodes can be deleted outright. Each pass removes the node next to the
    // starting end, and the one behind it moves up. Going backwards from 4 with 2 surplus nodes,
    // node 3 goes and the end becomes 3, then node 2 goes and the end becomes 2.
    void removeSurplus()
    {
        for (int r = 0; r < mInnerOld - mInnerNew; r++) {
            const int id = wrap(mFrom + mDir);
            mEdit.forEach([id](SmartPath& v, bool) { v.actionRemoveNode(id, false); });
            if (id < mFrom)
                mFrom--;
        }
    }

    // With keys the node count has to stay the same, so surplus nodes are only dissolved, and only
    // in the current value. No ids shift, which is why the count taken at the start still holds.
    void demoteSurplus(const QVector<int>& kept, int n)
    {
        for (int i = 0; i < mInnerOld; i++) {
            if (kept.contains(i))
                continue;
            const int id = WrappedInt(mFrom + mDir * (i + 1), n, false).getValue();
            mCurrent.actionDemoteToDissolved(id, false);
        }
    }

    void insertMissing(const QVector<int>& kept, int n)
    {
        QVector<int> positions;
        for (int j = 0; j < mInnerNew; j++) {
            if (!kept.contains(j))
                positions << j;
        }
        const int m = positions.count();
        const bool firstIsHigher =
            (mFrom == 0 && mReversed) || (mTo == 0 && mFrom == n - 1 && !mReversed);
        for (int k = 0; k < m; k++) {
            // Each t is relative to what is left of the segment after the earlier insertions, so
            // that nodes added to one segment end up evenly spaced: 3 new nodes use 1/4, 1/3 and
            // 1/2. Going backwards, the value is mirrored because t runs with the segment.
            double t = gMapTToFragment(double(k) / (m + 1), 1, double(k + 1) / (m + 1));
            if (mReversed)
                t = 1 - t;
            // The positions rise and earlier insertions are already in place, so stepping this far
            // from the starting end reaches the node just before the missing joint.
            const int a = wrap(mFrom + mDir * positions.at(k));
            const int b = wrap(a + mDir);
            const int first = firstIsHigher ? qMax(a, b) : qMin(a, b);
            const int second = firstIsHigher ? qMin(a, b) : qMax(a, b);
            mEdit.forEach([&](SmartPath& v, bool current) {
                const int id = v.actionInsertNodeBetween(first, second, t);
                if (!current)
                    return;
                for (const int neighbour : {v.prevNodeId(id), v.nextNodeId(id)}) {
                    const Node* node = v.getNodePtr(neighbour);
                    if (node && node->getCtrlsMode() == CtrlsMode::symmetric)
                        v.actionSetNormalNodeCtrlsMode(neighbour, CtrlsMode::smooth);
                }
                v.actionPromoteDissolvedNodeToNormal(id);
            });
            mCurrent.actionPromoteDissolvedNodeToNormal(b);
            // A node inserted below the starting end raises that end's id by one. Going backwards
            // from 3, the first insertion falls between 2 and 3, so the end is 4 afterwards.
            if (first < mFrom)
                mFrom++;
        }
    }

    // Walks from the starting end and gives each normal node the next joint, passing over
    // dissolved ones. A single segment has no joints; setEnds() has then already done the whole
    // shape. The step limit of one round ends the walk even if there are fewer normal nodes than
    // joints.
    void placeJoints()
    {
        if (mInnerNew <= 0)
            return;
        const int n = mCurrent.getNodeCount();
        WrappedInt i(mFrom, n, mReversed);
        int joint = 0;
        for (int steps = 0; steps < n && joint < mInnerNew; steps++) {
            ++i;
            const Node* node = mCurrent.getNodePtr(i.getValue());
            if (!node->isNormal())
                continue;
            const auto& seg = mSegs.at(joint);
            const auto& next = mSegs.at(joint + 1);
            // A joint lies between two segments, and going backwards swaps its handles, because c0
            // then faces the segment that comes next in the walk.
            const QPointF c0 = mReversed ? next.c1() : seg.c2();
            const QPointF c2 = mReversed ? seg.c2() : next.c1();
            const QPointF p1 = seg.p3();
            const auto mode = gGuessCtrlsMode(c0, p1, c2, true, true);
            mCurrent.actionSetNormalNodeValues(i.getValue(),
                                               NormalNodeData{true, true, mode, c0, p1, c2});
            joint++;
        }
    }

    SmartPathEdit& mEdit;
    SmartPath& mCurrent;
    const bool mHasKeys;
    // Follows the starting end as insertions and removals shift the ids. The other end can stay
    // constant because it is not read after the first id has shifted.
    int mFrom;
    const int mTo;
    const QList<qCubicSegment2D>& mSegs;
    const bool mReversed;
    const int mDir;
    int mInnerOld = 0;
    int mInnerNew = 0;
};
} // namespace

void SmartPathAnimator::actionReplaceSegments(int fromId, int toId,
                                              const QList<qCubicSegment2D>& segments, bool reversed)
{
    if (segments.isEmpty() || fromId == toId)
        return;
    int innerChange = 0;
    // Read before the edit starts, because the replacement itself may close the path.
    const bool baseOpen = !getBaseValue().isClosed();
    // a recording path gets a key on the current frame before the change
    const bool hasKeys = anim_hasKeys() || anim_isRecording();
    editValues(
        "Replace Nodes",
        [&](SmartPathEdit& edit) {
            SegmentReplacement replacement(edit, hasKeys, fromId, toId, segments, reversed);
            replacement.run(baseOpen);
            innerChange = replacement.innerChange();
        },
        SmartPathEditScope());
    // A changed number of inner nodes can affect the other values as well, so the whole range is
    // reported; otherwise a report for the current value is scheduled.
    if (innerChange != 0)
        prp_afterWholeInfluenceRangeChanged();
    else
        scheduleCurrentChangeReport();
}
