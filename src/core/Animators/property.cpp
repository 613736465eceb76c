/*
 * Links a named property to its parent and carries changes through the tree. Scene, ancestry and
 * path changes run down the sibling list of dependents, parent before child, while range changes
 * climb through the owners, whose child lists hold the property. Parent and owner are separate
 * relations: there is one parent at most, but there may be several owners. Frame conversions apply
 * the total shift and leave the two extreme values alone. Undo steps go to the parent scene, so a
 * property without one changes unrecorded.
 */
#include "property.h"

#include "Boxes/kboxorsound.h"
#include "MovablePoints/pointshandler.h"
#include "ReadWrite/kprefetch.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "basictransformanimator.h"
#include "canvas.h"
#include "complexanimator.h"
#include "document.h"
#include "propertyclipboard.h"
#include "recordobjects.h"
#include "typemenu.h"

#include <QDomElement>
#include <QMetaMethod>
#include <QScopeGuard>

#include <QJSEngine>
#include <QRegularExpression>
#include <QVarLengthArray>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// A walk over a parent's dependents in progress. Unlinking a property moves every
// walk that was to visit it next on to its successor, so handlers may reparent or
// destroy siblings while the walk runs.
class DependentWalk;
// The innermost walk running on this thread; outer links it to the walks it is nested in, and null
// means that none is running.
thread_local DependentWalk* tWalks = nullptr;

// Lives on the stack of forEachDependent. Walks have to end in the reverse order of their start,
// because the destructor puts back the walk that was current when this one began.
class DependentWalk
{
public:
    explicit DependentWalk(Property* first) : next(first), outer(tWalks) { tWalks = this; }
    ~DependentWalk() { tWalks = outer; }
    Q_DISABLE_COPY(DependentWalk)

    Property* next;
    DependentWalk* const outer;
};

} // namespace

Property::Property(const QString& name) : mName(name) {}

Property::~Property()
{
    // Takes this property out of the sibling list and out of every walk about to visit it. Does
    // nothing when the parent has already cleared mParent.
    unlinkFromParent();
}

// Calls fn with each property whose parent is this one, in list order. Properties that are no
// complex animator have no dependents, so the recursive notifications end there.
template <typename Fn> void Property::forEachDependent(Fn fn)
{
    const auto parent = toComplexAnimator();
    if (!parent || !parent->mFirstDependent)
        return;
    DependentWalk walk(parent->mFirstDependent);
    while (Property* const dependent = walk.next) {
        // Stored before the call, because fn may destroy or move the dependent and its links can't
        // be read afterwards. With A, B and C linked, next is B while A is handled; if that
        // destroys B, unlinkFromParent moves next on to C.
        walk.next = dependent->mNextSibling;
        fn(dependent);
    }
}

// Appends this property to the parent's list. mParent has to be set already and the property must
// be in no list, since both sibling links are overwritten.
void Property::linkToParent()
{
    mPrevSibling = mParent->mLastDependent;
    mNextSibling = nullptr;
    if (mPrevSibling)
        mPrevSibling->mNextSibling = this;
    else
        mParent->mFirstDependent = this;
    mParent->mLastDependent = this;
}

void Property::unlinkFromParent()
{
    if (!mParent)
        return;
    // Nested walks may be waiting on the same property, so the whole chain is checked. This has to
    // come before the links are cleared below, as mNextSibling is where those walks go on.
    for (DependentWalk* walk = tWalks; walk; walk = walk->outer) {
        if (walk->next == this)
            walk->next = mNextSibling;
    }
    if (mPrevSibling)
        mPrevSibling->mNextSibling = mNextSibling;
    else
        mParent->mFirstDependent = mNextSibling;
    if (mNextSibling)
        mNextSibling->mPrevSibling = mPrevSibling;
    else
        mParent->mLastDependent = mPrevSibling;
    mPrevSibling = nullptr;
    mNextSibling = nullptr;
    // With no parent left, a second call, such as the one from the destructor, returns at once.
    mParent = nullptr;
}

// The scene is settled here before going down, because each dependent takes its scene from its
// parent's getParentScene().
void Property::afterAncestorChanged()
{
    updateParentScene();
    emit prp_ancestorChanged();
    forEachDependent([](Property* dependent) { dependent->afterAncestorChanged(); });
}

void Property::afterPathChanged()
{
    emit prp_pathChanged();
    forEachDependent([](Property* dependent) { dependent->afterPathChanged(); });
}

// Records one more owner, the first one inline. Repeats are not filtered out: an owner added twice
// is held twice and has to be removed twice.
void Property::addOwner(ComplexAnimator* const owner)
{
    if (!mOwner && !mOtherOwners) {
        mOwner = owner;
        return;
    }
    if (!mOtherOwners)
        mOtherOwners = std::make_unique<std::vector<ComplexAnimator*>>();
    mOtherOwners->push_back(owner);
}

// Removes one entry for the owner and does nothing if there is none. With A inline and B and C
// apart, removing A moves B inline and leaves C apart; removing B then moves C inline and frees
// the vector.
void Property::removeOwner(ComplexAnimator* const owner)
{
    if (mOwner == owner) {
        mOwner = nullptr;
    } else if (mOtherOwners) {
        auto& others = *mOtherOwners;
        const auto it = std::find(others.begin(), others.end(), owner);
        if (it != others.end())
            others.erase(it);
    }
    // keep the first owner inline, so that the common case stays the fast one
    if (!mOwner && mOtherOwners && !mOtherOwners->empty()) {
        mOwner = mOtherOwners->front();
        mOtherOwners->erase(mOtherOwners->begin());
    }
    // prp_forEachOwner takes a null vector to mean at most one owner, so an empty vector is not
    // kept.
    if (mOtherOwners && mOtherOwners->empty())
        mOtherOwners.reset();
}

bool Property::hasOwner(const ComplexAnimator* const owner) const
{
    if (mOwner == owner)
        return true;
    if (!mOtherOwners)
        return false;
    const auto& others = *mOtherOwners;
    return std::find(others.begin(), others.end(), owner) != others.end();
}

// Works on a copy of the owner list, because fn may add or remove owners while it runs.
// mOtherOwners must not be null here; prp_forEachOwner checks that first.
void Property::forEachOfSeveralOwners(const std::function<void(ComplexAnimator*)>& fn)
{
    QVarLengthArray<ComplexAnimator*, 4> owners;
    if (mOwner)
        owners.append(mOwner);
    for (const auto owner : *mOtherOwners)
        owners.append(owner);
    // an owner's handler may drop the last reference to this property
    const QPointer<Property> alive(this);
    for (const auto owner : owners) {
        if (!alive)
            return;
        // An earlier call may have removed this owner, and its pointer in the copy may then be
        // stale, so it is looked up again by address before use.
        if (hasOwner(owner))
            fn(owner);
    }
}

namespace {

// The properties passing a range change on, innermost last: as deep as the tree and the
// targets a change goes through, a few dozen at most.
thread_local std::vector<const Property*> tPassingRange;

} // namespace

// Tells the owners first, then the signal's receivers. Each owner that reports this child's range
// runs prp_afterChangedAbsRange itself, which comes back here for that owner, and so the change
// climbs the tree.
void Property::prp_emitAbsFrameRangeChanged(const iValueRange& range, const bool clip)
{
    // Back here while passing it on, the change went round a loop (targets that lead back,
    // as a damaged file can make): all it reaches has had it once, and a second round would
    // be followed by another for ever.
    if (std::find(tPassingRange.begin(), tPassingRange.end(), this) != tPassingRange.end())
        return;
    tPassingRange.push_back(this);
    // The entry is popped even when a handler throws; left behind, it would make this property
    // ignore later changes on the thread.
    const auto passed = qScopeGuard([] { tPassingRange.pop_back(); });
    prp_forEachOwner([this, &range, clip](ComplexAnimator* owner) {
        if (owner->reportsChildRange(this))
            owner->prp_afterChangedAbsRange(range, clip);
    });
    emit prp_absFrameRangeChanged(range, clip);
}

// Takes the scene over from the parent, or null without one. prp_pathChanged is emitted whether or
// not the scene changed, since a move alters the path even within one scene.
void Property::updateParentScene()
{
    // a move anywhere above can change the transform the handles map through
    if (mPointsHandler)
        mPointsHandler->setTransform(getTransformAnimator());
    Canvas* const newScene = mParent ? mParent->getParentScene() : nullptr;
    if (newScene == mParentScene) {
        emit prp_pathChanged();
        return;
    }
    Canvas* const oldScene = mParentScene;
    // Set before the signal, so that receivers calling getParentScene() already get the new scene.
    mParentScene = newScene;
    emit prp_sceneChanged(oldScene, newScene);
    emit prp_pathChanged();
}

// The search starts at the parent, so a box gets the box that holds it, not itself.
BoundingBox* Property::firstBoxAbove() const
{
    for (auto parent = mParent; parent; parent = parent->mParent) {
        if (const auto box = parent->toBoundingBox())
            return box;
    }
    return nullptr;
}

void Property::forgetParentScene()
{
    mParentScene = nullptr;
    forEachDependent([](Property* dependent) { dependent->forgetParentScene(); });
}

// Only passes the request up; it ends at an ancestor that overrides this, or at the top.
void Property::prp_updateCanvasProps()
{
    if (mParent)
        mParent->prp_updateCanvasProps();
}

void Property::prp_readProperty_impl(kReadStream&) {}

void Property::prp_writeProperty_impl(kWriteStream&) const {}

QJSValue Property::prp_getBaseJSValue(QJSEngine&) const
{
    return QJSValue::NullValue;
}

QJSValue Property::prp_getBaseJSValue(QJSEngine&, qreal) const
{
    return QJSValue::NullValue;
}

QJSValue Property::prp_getEffectiveJSValue(QJSEngine&) const
{
    return QJSValue::NullValue;
}

QJSValue Property::prp_getEffectiveJSValue(QJSEngine&, qreal) const
{
    return QJSValue::NullValue;
}

// By default one range covers all frames, meaning that the value doesn't vary with time.
// Properties with keys have to override this for prp_differencesBetweenRelFrames to see a
// difference.
iValueRange Property::prp_getIdenticalRelRange(int) const
{
    return iValueRange::EMINMAX;
}

iValueRange Property::prp_nextNonUnaryIdenticalRelRange(int) const
{
    return iValueRange::EMINMAX;
}

void Property::prp_drawTimelineControls(QPainter*, qreal, const iValueRange&, int) {}

int Property::prp_getTotalFrameShift() const
{
    return prp_getRelFrameShift() + prp_getInheritedFrameShift();
}

void Property::prp_setInheritedFrameShift(int shift, ComplexAnimator*)
{
    if (shift == mInheritedFrameShift)
        return;
    // Read before the shift changes, because the absolute range is computed from
    // mInheritedFrameShift. An influence of 0 to 10 under a shift going from 5 to 8 gives 5 to 15
    // here and 8 to 18 below.
    const auto oldRange = prp_absInfluenceRange();
    mInheritedFrameShift = shift;
    const auto newRange = prp_absInfluenceRange();
    prp_afterFrameShiftChanged(oldRange, newRange);
}

// Reports one range that spans both the old and the new place, with any gap between them, plus a
// frame on each side. 5 to 15 and 8 to 18 become 5 to 18, then 4 to 19. If one range is invalid
// the other is used alone; if both are, nothing is reported.
void Property::prp_afterFrameShiftChanged(const iValueRange& oldAbsRange,
                                          const iValueRange& newAbsRange)
{
    iValueRange range;
    if (!oldAbsRange.isValid())
        range = newAbsRange;
    else if (!newAbsRange.isValid())
        range = oldAbsRange;
    else
        range = {qMin(oldAbsRange.min, newAbsRange.min), qMax(oldAbsRange.max, newAbsRange.max)};
    if (!range.isValid())
        return;
    // The extreme values stand for an open end and are recognised by equality elsewhere, so they
    // must not be moved by a frame.
    if (range.min != iValueRange::EMIN)
        range.min--;
    if (range.max != iValueRange::EMAX)
        range.max++;
    prp_afterChangedAbsRange(range, false);
}

// Climbs until an ancestor overrides this, and gives null when none does; callers have to allow
// for that.
BasicTransformAnimator* Property::getTransformAnimator() const
{
    if (mParent)
        return mParent->getTransformAnimator();
    return nullptr;
}

void Property::prp_notifyCurrentFrameChanged(const UpdateReason reason)
{
    prp_followCurrentFrameChange(reason);
    if (mFrameChangeHeard)
        emit prp_currentFrameChanged(reason);
}

void Property::prp_reportFrameChange(const UpdateReason reason)
{
    for (Property* prop = this; prop; prop = prop->getParent())
        prop->prp_notifyCurrentFrameChanged(reason);
}

// Qt calls this whenever a receiver is connected. The flag is never cleared on disconnect, which
// costs only an emit that nobody hears.
void Property::connectNotify(const QMetaMethod& signal)
{
    static const QMetaMethod frameChanged =
        QMetaMethod::fromSignal(&Property::prp_currentFrameChanged);
    if (signal == frameChanged)
        mFrameChangeHeard = true;
    SingleWidgetTarget::connectNotify(signal);
}

// The current value is brought up to date before the range goes out, so that owners and receivers
// reacting to the range find the property already following the change.
void Property::prp_afterChangedAbsRange(const iValueRange& range, bool clip)
{
    prp_notifyCurrentFrameChanged(UpdateReason::userChange);
    prp_emitAbsFrameRangeChanged(range, clip);
}

void Property::prp_setName(const QString& name)
{
    if (name == mName)
        return;
    mName = name;
    emit prp_nameChanged(name);
    // The name is part of the path of everything below, so all dependents are told as well.
    afterPathChanged();
}

void Property::prp_setNameAction(const QString& newName)
{
    if (newName == mName)
        return;
    // Recorded before the rename, so the step's title is built from the old name. The undo runs
    // through prp_setName, not this method, and so records no further step.
    prp_addValueUndoRedo(QString("Rename"), mName, newName,
                         [this](const QString& n) { prp_setName(n); });
    prp_setName(newName);
}

// Turns any text into a usable name by dropping characters. "1 Ärm-2" is first reduced to "1 rm2",
// then loses its leading digit and space and becomes "rm2".
QString Property::prp_sFixName(const QString& name)
{
    // only ASCII letters, digits, spaces and underscores stay; a name that is already so,
    // as most are, is shared, not copied
    const QString trimmed = name.trimmed();
    const auto kept = [](const QChar c) {
        const ushort u = c.unicode();
        return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
               u == ' ' || u == '_';
    };
    QString result;
    if (std::all_of(trimmed.begin(), trimmed.end(), kept)) {
        result = trimmed;
    } else {
        result.reserve(trimmed.size());
        for (const QChar c : trimmed) {
            if (kept(c))
                result.append(c);
        }
    }
    int leading = 0;
    while (leading < result.size() && (result.at(leading) == ' ' || result.at(leading).isDigit())) {
        leading++;
    }
    // Also true for an empty result, so text with nothing usable in it, such as "42" or "", gets
    // the fallback name.
    if (leading == result.size())
        return "Object 0";
    return leading == 0 ? result : result.mid(leading);
}

// Checks a name without altering it. The error is written only on failure and its pointer must not
// be null.
bool Property::prp_sValidateName(const QString& name, QString* error)
{
    if (name.isEmpty()) {
        *error = "Name cannot be empty";
        return false;
    }
    const QChar first = name.at(0);
    const bool asciiLetter = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z');
    // A letter beyond ASCII passes this test but not the pattern further down, so "Éa" is reported
    // as having invalid characters, not as starting with no letter.
    if (!asciiLetter && !(first.unicode() > 127 && first.isLetter())) {
        *error = "Name has to start with a letter";
        return false;
    }
    if (name.at(name.count() - 1) == ' ') {
        *error = "Name cannot end with a space";
        return false;
    }
    static const QRegularExpression valid("^[A-Za-z0-9_ ]*$");
    if (!valid.match(name).hasMatch()) {
        *error = "Invalid characters used";
        return false;
    }
    return true;
}

// The parent writes first, so the path runs from the topmost ancestor down to this property.
void Property::prp_getFullPath(QStringList& path) const
{
    if (mParent)
        mParent->prp_getFullPath(path);
    path << mName;
}

// Moves the property, with all below it, under another parent, or under none when null. Owners are
// not touched here; addOwner and removeOwner keep those.
void Property::setParent(ComplexAnimator* parent)
{
    if (parent == mParent)
        return;
    // one that frame steps pass by read its frame from the parent it leaves
    if (const auto anim = toAnimator())
        anim->anim_pinFrame();
    // Has to run while mParent is still the old parent, because it repairs that parent's first and
    // last links.
    unlinkFromParent();
    mParent = parent;
    if (parent)
        linkToParent();
    // Done before prp_parentChanged, so that its receivers find the handles mapped through the new
    // parent's transform.
    if (mPointsHandler)
        mPointsHandler->setTransform(getTransformAnimator());
    emit prp_parentChanged(parent);
    afterAncestorChanged();
}

bool Property::prp_isParentBoxSelected() const
{
    // the nearest box or sound up the tree answers
    for (const Property* p = this; p; p = p->getParent()) {
        if (const auto boxOrSound = const_cast<Property*>(p)->tokBoxOrSound())
            return boxOrSound->isSelected();
    }
    return false;
}

// Sets only the flag and tells receivers. The scene's own list of selected properties is kept in
// step by prp_selectionChangeTriggered.
void Property::prp_setSelected(bool selected)
{
    if (mSelected == selected)
        return;
    mSelected = selected;
    emit prp_selectionChanged(selected);
}

// With shift the property is toggled and the rest of the selection stays; without it the property
// becomes the only one selected. Outside a scene nothing happens.
void Property::prp_selectionChangeTriggered(bool shiftPressed)
{
    if (!mParentScene)
        return;
    Canvas* const scene = mParentScene;
    if (shiftPressed) {
        if (mSelected) {
            scene->removeFromSelectedProps(this);
            prp_setSelected(false);
        } else {
            scene->addToSelectedProps(this);
            prp_setSelected(true);
        }
    } else {
        // A copy, because the loop removes entries from the scene's list as it goes.
        const auto selected = scene->getSelectedProps();
        for (const auto& prop : selected) {
            scene->removeFromSelectedProps(prop);
            prop->prp_setSelected(false);
        }
        scene->addToSelectedProps(this);
        prp_setSelected(true);
    }
}

QMatrix Property::getTransform() const
{
    const auto transform = getTransformAnimator();
    return transform ? transform->getTotalTransform() : QMatrix();
}

QMatrix Property::getTransform(const qreal relFrame) const
{
    const auto transform = getTransformAnimator();
    return transform ? transform->getTotalTransformAtFrame(relFrame) : QMatrix();
}

// A null handler only drops the old one and leaves the drawing flag as it is. A new one is stored
// before drawing is enabled, since that call makes the ancestors update their canvas properties.
void Property::setPointsHandler(const std::shared_ptr<PointsHandler>& handler)
{
    mPointsHandler = handler;
    if (!handler)
        return;
    prp_enabledDrawingOnCanvas();
    handler->setTransform(getTransformAnimator());
}

void Property::prp_drawCanvasControls(kCanvas* canvas, const CanvasMode mode, const float invScale,
                                      const bool ctrlShiftPressed)
{
    if (!mPointsHandler)
        return;
    const auto animator = toAnimator();
    const bool keyOnCurrentFrame = animator && animator->anim_getKeyOnCurrentFrame();
    mPointsHandler->drawPoints(canvas, invScale, keyOnCurrentFrame, mode, ctrlShiftPressed);
}

void Property::prp_setDrawingOnCanvasEnabled(bool enabled)
{
    mDrawingOnCanvas = enabled;
    // a box lists its own points too, and may be given them before it has a parent
    prp_updateCanvasProps();
}

// Under a total shift of 5, absolute frame 12 is relative frame 7. The extreme values pass through
// unshifted, or an open end would turn into an ordinary frame.
int Property::prp_absFrameToRelFrame(int absFrame) const
{
    if (absFrame == iValueRange::EMIN || absFrame == iValueRange::EMAX)
        return absFrame;
    return absFrame - prp_getTotalFrameShift();
}

int Property::prp_relFrameToAbsFrame(int relFrame) const
{
    if (relFrame == iValueRange::EMIN || relFrame == iValueRange::EMAX)
        return relFrame;
    return relFrame + prp_getTotalFrameShift();
}

qreal Property::prp_absFrameToRelFrameF(qreal absFrame) const
{
    // Rounded only to compare with the integer extremes; the fraction is kept in the result, so
    // 12.5 under a shift of 5 gives 7.5.
    const int rounded = qRound(absFrame);
    if (rounded == iValueRange::EMIN || rounded == iValueRange::EMAX)
        return rounded;
    return absFrame - prp_getTotalFrameShift();
}

qreal Property::prp_relFrameToAbsFrameF(qreal relFrame) const
{
    const int rounded = qRound(relFrame);
    if (rounded == iValueRange::EMIN || rounded == iValueRange::EMAX)
        return rounded;
    return relFrame + prp_getTotalFrameShift();
}

// The ends are converted separately, so a range open on one side stays open there while its other
// end is shifted.
iValueRange Property::prp_absRangeToRelRange(const iValueRange& absRange) const
{
    return {prp_absFrameToRelFrame(absRange.min), prp_absFrameToRelFrame(absRange.max)};
}

iValueRange Property::prp_relRangeToAbsRange(const iValueRange& relRange) const
{
    return {prp_relFrameToAbsFrame(relRange.min), prp_relFrameToAbsFrame(relRange.max)};
}

iValueRange Property::prp_absInfluenceRange() const
{
    return prp_relRangeToAbsRange(prp_relInfluenceRange());
}

iValueRange Property::prp_getIdenticalAbsRange(int relFrame) const
{
    return prp_relRangeToAbsRange(prp_getIdenticalRelRange(relFrame));
}

iValueRange Property::prp_nextNonUnaryIdenticalAbsRange(int relFrame) const
{
    return prp_relRangeToAbsRange(prp_nextNonUnaryIdenticalRelRange(relFrame));
}

// If the value is identical over frames 10 to 20, frames 12 and 18 don't differ, while 12 and 25
// do. Frames in separate ranges count as different even if their values happen to match.
bool Property::prp_differencesBetweenRelFrames(int relFrame1, int relFrame2) const
{
    return !prp_getIdenticalRelRange(relFrame1).inRange(relFrame2);
}

void Property::prp_afterChangedRelRange(const iValueRange& range, bool clip)
{
    prp_afterChangedAbsRange(prp_relRangeToAbsRange(range), clip);
}

void Property::prp_afterWholeInfluenceRangeChanged()
{
    prp_afterChangedAbsRange(prp_absInfluenceRange(), true);
}

void Property::prp_pushUndoRedoName(const QString& name) const
{
    if (!mParentScene)
        return;
    mParentScene->pushUndoRedoName(name);
}

void Property::prp_addUndoRedo(const UndoRedo& undoRedo)
{
    if (!mParentScene)
        return;
    // The step may outlive the property, so both wrappers check this pointer and do nothing once
    // the property is gone. That also covers callers whose functions capture a bare this.
    const QPointer<Property> guard(this);
    const auto undo = undoRedo.fUndo;
    const auto redo = undoRedo.fRedo;
    const auto undoWrapper = [guard, undo]() {
        if (guard)
            undo();
    };
    const auto redoWrapper = [guard, redo]() {
        if (guard)
            redo();
    };
    mParentScene->addUndoRedo(mName + " Change", undoWrapper, redoWrapper);
}

// Drops the spaces and capitalises the first letter of each word: "fill color" becomes
// "FillColor", while "line_width" becomes "Line_width", as an underscore starts no new word.
QString Property::prp_tagNameXKL() const
{
    QString result;
    bool capitalize = true;
    for (const QChar c : mName) {
        if (c == ' ') {
            capitalize = true;
            continue;
        }
        if (capitalize) {
            result.append(c.toUpper());
            capitalize = false;
        } else
            result.append(c);
    }
    return result;
}

void Property::prp_setupTreeViewMenu(TypeMenu<Property>* menu)
{
    const auto clipboard =
        Document::sInstance ? Document::sInstance->getPropertyClipboard() : nullptr;
    const auto paste = menu->addAction("Paste");
    paste->setEnabled(clipboard && clipboard->compatibleTarget(this));
    menu->connectAction(this, paste, [this]() { prp_pasteAction(); });
    const auto copy = menu->addAction("Copy");
    // The document is looked up again when the action runs, because the menu was filled earlier.
    menu->connectAction(this, copy, [this]() {
        if (!Document::sInstance)
            return;
        Document::sInstance->replaceClipboard(PropertyClipboard::sCreate(this));
    });
}

bool Property::prp_pasteAction()
{
    const auto clipboard =
        Document::sInstance ? Document::sInstance->getPropertyClipboard() : nullptr;
    // Checked again here, as the clipboard may have changed since the menu enabled the action.
    if (!clipboard || !clipboard->compatibleTarget(this))
        return false;
    // a paste is an edit like any other
    prp_wholeChangeAction("Paste", [this, clipboard]() { clipboard->paste(this); });
    return true;
}

namespace {

// The property's own record, with the keys and children it was written from: read back, it
// gives those very objects back, so that the steps recorded around a whole step still act on
// the property. The rows' expanded state is no edit, and undo leaves it alone.
struct WholeRecord
{
    explicit WholeRecord(const Property& property)
    {
        // Has to stay in scope through the write below, so that the objects are noted while the
        // bytes that refer to them are written.
        const RecordObjects::Noting noting(fObjects);
        fBytes = kWriteStream::sWriteTabled(
            [&property](kWriteStream& dst) { property.prp_writeProperty_impl(dst); });
    }
    void readInto(Property& property) const
    {
        const RecordObjects::Reusing reusing(fObjects);
        kReadStream::sReadTabled(
            fBytes, [&property](kReadStream& src) { property.prp_readProperty_impl(src); });
    }

    // Bytes and objects come from the same write and are only meaningful together, which is why a
    // swap moves the whole record.
    QByteArray fBytes;
    RecordObjects fObjects;
};

} // namespace

void Property::prp_wholeChangeAction(const QString& name, const std::function<void()>& edit)
{
    // Each undo and redo swaps the record it holds with the property's own. What the edit
    // leaves is taken at the first undo, not now: a read settles some parts (a scene
    // gradient, an expression) only once the action is over.
    const auto held = std::make_shared<WholeRecord>(*this);
    {
        // Declared outside the try, so the block still holds while a failed edit is read back. It
        // ends with this scope, before the one named step is recorded.
        std::optional<UndoBlockGuard> block;
        if (mParentScene)
            block.emplace(mParentScene->blockUndoRedo());
        try {
            edit();
        } catch (...) {
            // no step is recorded for it, so nothing of a failed edit may stay
            held->readInto(*this);
            throw;
        }
    }
    // The current state has to be taken before the read overwrites it. If an edit turns 1 into 2,
    // held starts with 1; undo restores 1 and leaves 2 in held, and redo restores 2 and leaves 1
    // there again.
    const auto swap = [this, held]() {
        WholeRecord current(*this);
        held->readInto(*this);
        *held = std::move(current);
    };
    prp_pushUndoRedoName(name);
    // The same function serves both ways, because the two copies share one held record and undo
    // and redo alternate.
    prp_addUndoRedo({swap, swap});
}

void Property::prp_readProperty(kReadStream& src)
{
    prp_readProperty_impl(src);
    // Older files hold no such data after the property's own; reading it there would consume bytes
    // that belong to whatever follows.
    if (src.klFileVersion() > 18)
        SWT_readAbstraction(src);
}

void Property::prp_writeProperty(kWriteStream& dst) const
{
    // The children lie apart on the heap and are written one after another:
    // asked for together, their loads overlap instead of each waiting in turn.
    if (const auto complex = toComplexAnimator()) {
        for (const auto& child : complex->ca_getChildren())
            kPrefetch(child.get());
    }
    // The property's own data goes first and the widget state after it, the order in which
    // prp_readProperty takes them back.
    prp_writeProperty_impl(dst);
    SWT_writeAbstraction(dst);
}

QDomElement Property::prp_writePropertyXKL(const XklExporter& exp) const
{
    auto ele = prp_writePropertyXKL_impl(exp);
    // A null element means that the property has nothing to export, so no widget state is attached
    // and callers get the null element back.
    if (!ele.isNull())
        SWT_writeAbstractionXKL(ele, exp);
    return ele;
}

void Property::prp_readPropertyXKL(const QDomElement& ele, const XklImporter& imp)
{
    prp_readPropertyXKL_impl(ele, imp);
    SWT_readAbstractionXKL(ele, imp);
}

QDomElement Property::prp_writeNamedPropertyXKL(const QString& tagName,
                                                const XklExporter& exp) const
{
    // Written under its usual tag first and then renamed, so a parent can tell apart several
    // children of the same kind.
    auto ele = prp_writePropertyXKL(exp);
    if (!ele.isNull())
        ele.setTagName(tagName);
    return ele;
}

ComplexAnimator* Property::getParent() const
{
    return mParent;
}
