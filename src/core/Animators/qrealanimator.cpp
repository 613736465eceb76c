/*
 * Works out an animated number at a frame: keys or a stored number give the base value, and an
 * expression, if attached, turns that into the effective value. A frame change first refreshes the
 * base from the keys and then moves the expression to the frame. Changes of the current base pass
 * through assignCurrentBaseValue, which emits the signals and refreshes the effective value.
 * Expression texts read from a file wait in mUnbuiltExpression until a scheduled task builds them,
 * and setExpression then puts the result in their place. Undo steps call the same setters with
 * stored values.
 */
#include "qrealanimator.h"

#include "Boxes/internallinkboxbase.h"
#include "Expressions/expression.h"
#include "Private/Tasks/simpletask.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "Segments/fitcurves.h"
#include "Segments/pointhelpers.h"
#include "XML/xklexporter.h"
#include "XML/xmlexporthelpers.h"
#include "complexanimator.h"
#include "dialogsinterface.h"
#include "simplemath.h"
#include "svgexporter.h"
#include "typemenu.h"

#include <QDomElement>
#include <QJSEngine>
#include <QScopedValueRollback>
#include <limits>

QrealAnimator::QrealAnimator(const QString& name) : GraphAnimator(name) {}

// The initial value goes straight into the fields, without clamping and without signals, so the
// caller must pass one that lies within the range.
QrealAnimator::QrealAnimator(qreal iniVal, qreal minVal, qreal maxVal, qreal prefferdStep,
                             const QString& name)
    : GraphAnimator(name), mCurrentEffectiveValue(iniVal), mCurrentBaseValue(iniVal),
      mMaxPossibleVal(maxVal), mMinPossibleVal(minVal), mSavedCurrentValue(iniVal),
      mPrefferedValueStep(prefferdStep)
{
}

QrealAnimator::~QrealAnimator() = default;

qreal QrealAnimator::clamped(qreal value) const
{
    // The minimum is applied last and so wins if the two are reversed: with a minimum of 5 and a
    // maximum of 3 the result is 5.
    return qMax(qMin(value, mMaxPossibleVal), mMinPossibleVal);
}

// values

// without keys or a script the value is the same at every frame, and finding the
// current frame would walk up the tree
qreal QrealAnimator::getBaseValue(qreal relFrame) const
{
    // The current frame is answered from the stored number and not from the keys, so a value set
    // there without a key shows until the base is next recomputed from them.
    if (!anim_needsFrame() || isZero4Dec(relFrame - anim_getCurrentRelFrame()))
        return mCurrentBaseValue;
    return calculateBaseValueAtRelFrame(relFrame);
}

qreal QrealAnimator::getBaseValueAtAbsFrame(qreal absFrame) const
{
    return getBaseValue(prp_absFrameToRelFrameF(absFrame));
}

qreal QrealAnimator::calculateBaseValueAtRelFrame(qreal relFrame) const
{
    if (!anim_hasKeys())
        return mCurrentBaseValue;
    const auto ids = anim_getPrevAndNextKeyIdF(relFrame);
    const int prevId = ids.first;
    const int nextId = ids.second;
    const int keyCount = anim_getKeyCount();
    // A key exactly on the frame is skipped by both ids. With keys at 0, 10 and 20, frame 10 gives
    // the ids 0 and 2, and id 1 is the key itself. The pointer is tested because ids can also fail
    // to be neighbours where no such key exists.
    if (nextId != prevId + 1) {
        const auto onKey = anim_getKeyAtIndex<QrealKey>(prevId + 1);
        if (onKey)
            return onKey->getValue();
    }
    const auto prevKey = anim_getKeyAtIndex<QrealKey>(prevId);
    const auto nextKey = anim_getKeyAtIndex<QrealKey>(nextId);
    // Outside the keys the value holds: before the first key it is that key's value, and after the
    // last key it is the last one's.
    if (prevId < 0 || prevId >= keyCount) {
        return nextKey ? nextKey->getValue() : mCurrentBaseValue;
    }
    if (nextId < 0 || nextId >= keyCount)
        return prevKey->getValue();
    if (!prevKey || !nextKey) {
        if (prevKey)
            return prevKey->getValue();
        if (nextKey)
            return nextKey->getValue();
        return mCurrentBaseValue;
    }
    qreal value;
    if (!prevKey->getC1Enabled() && !nextKey->getC0Enabled()) {
        // both cubics keep their controls on their ends: the value is linear in frames
        const qreal x0 = prevKey->getRelFrame();
        const qreal x1 = nextKey->getRelFrame();
        // With a value of 10 at frame 0 and 30 at frame 20, frame 5 gives a weight of 0.25 and a
        // value of 15.
        const qreal w = (relFrame - x0) / (x1 - x0);
        value = prevKey->getValue() + w * (nextKey->getValue() - prevKey->getValue());
    } else {
        // Time and value are two cubics over one parameter. The parameter at which x reaches the
        // frame is solved first, and y is then read there. Using the plain fraction of the frame
        // span instead would ignore how far the controls reach in time.
        const QPointF c1 = prevKey->getC1Point();
        const QPointF c2 = nextKey->getC0Point();
        const qCubicSegment1D x(prevKey->getRelFrame(), c1.x(), c2.x(), nextKey->getRelFrame());
        const qCubicSegment1D y(prevKey->getValue(), c1.y(), c2.y(), nextKey->getValue());
        value = gCubicValueAtT(y, gTFromX(x, relFrame));
    }
    // Controls are not held to the range, so a curve can overshoot between two keys that are both
    // within it. It is cut off here.
    if (value > mMaxPossibleVal)
        return mMaxPossibleVal;
    return qMax(value, mMinPossibleVal);
}

qreal QrealAnimator::getEffectiveValue() const
{
    return mExpression ? mCurrentEffectiveValue : mCurrentBaseValue;
}

qreal QrealAnimator::getEffectiveValue(qreal relFrame) const
{
    if (!anim_needsFrame() || isZero4Dec(relFrame - anim_getCurrentRelFrame()))
        return getEffectiveValue();
    if (mExpression) {
        const auto result = mExpression->evaluate(relFrame);
        // A result that is no number falls through to the base value at the same frame.
        if (result.isNumber())
            return clamped(result.toNumber());
    }
    return getBaseValue(relFrame);
}

qreal QrealAnimator::getEffectiveValueAtAbsFrame(qreal absFrame) const
{
    return getEffectiveValue(prp_absFrameToRelFrameF(absFrame));
}

QJSValue QrealAnimator::prp_getBaseJSValue(QJSEngine&) const
{
    return QJSValue(getCurrentBaseValue());
}

QJSValue QrealAnimator::prp_getBaseJSValue(QJSEngine&, qreal relFrame) const
{
    return QJSValue(getBaseValue(relFrame));
}

QJSValue QrealAnimator::prp_getEffectiveJSValue(QJSEngine&) const
{
    return QJSValue(getEffectiveValue());
}

QJSValue QrealAnimator::prp_getEffectiveJSValue(QJSEngine&, qreal relFrame) const
{
    return QJSValue(getEffectiveValue(relFrame));
}

// setting values

bool QrealAnimator::assignCurrentBaseValue(qreal value)
{
    // A change smaller than 0.0001 counts as none: setting 1.00005 over 1 leaves 1, emits nothing
    // and returns false. setCurrentBaseValue then stops too, so a key on the frame is not touched
    // either.
    if (std::abs(value - mCurrentBaseValue) < 1e-4)
        return false;
    mCurrentBaseValue = value;
    emit baseValueChanged(value);
    // The script may read this base value, so it is evaluated again. Copying the base into the
    // effective value would bypass the script.
    if (mExpression) {
        updateCurrentEffectiveValue();
    } else {
        mCurrentEffectiveValue = value;
        emit effectiveValueChanged(value);
    }
    return true;
}

bool QrealAnimator::updateCurrentEffectiveValue()
{
    if (!mExpression)
        return false;
    const auto result = mExpression->evaluate();
    qreal value;
    // A number drives the value, held to the range. A timeout falls back to the base value, and
    // with any other result the last effective value stays.
    if (result.isNumber())
        value = clamped(result.toNumber());
    else if (mExpression->timedOut())
        value = mCurrentBaseValue; // a script that ran out of time no longer drives it
    else
        return false;
    if (isZero4Dec(value - mCurrentEffectiveValue))
        return false;
    mCurrentEffectiveValue = value;
    emit effectiveValueChanged(value);
    return true;
}

void QrealAnimator::setCurrentBaseValue(qreal newValue)
{
    // Clamped once here, so that the current value and the key receive the same number.
    const qreal value = clamped(newValue);
    if (!assignCurrentBaseValue(value))
        return;
    // A key on the current frame must take the value as well, or the next refresh from the keys
    // would bring the old one back. No key is created when there is none.
    const auto key = anim_getKeyOnCurrentFrame<QrealKey>();
    if (key)
        key->setValue(value);
    else
        prp_afterWholeInfluenceRangeChanged();
}

bool QrealAnimator::setCurrentBaseValueNoUpdate(qreal newValue)
{
    // Signals go out, but a key on the frame keeps its old number and no changed range is
    // reported. A later refresh from the keys can therefore replace this value.
    return assignCurrentBaseValue(clamped(newValue));
}

void QrealAnimator::incAllValues(qreal inc)
{
    // a key on the current frame already carries the current value along;
    // incrementing that value again would move the key twice
    const qreal target = mCurrentBaseValue + inc;
    for (const auto key : anim_getKeys())
        static_cast<QrealKey*>(key)->incValue(inc);
    // With a value of 5 and an increment of 2 this sets 7, whether or not a key has already moved
    // the current value there.
    setCurrentBaseValue(target);
}

void QrealAnimator::setValueRange(qreal minVal, qreal maxVal)
{
    mMinPossibleVal = minVal;
    mMaxPossibleVal = maxVal;
    // Setting the value to itself pulls it into the new range: 8 under a new maximum of 5 becomes
    // 5, also in a key on the current frame. Keys on other frames are not rewritten.
    setCurrentBaseValue(mCurrentBaseValue);
}

void QrealAnimator::setMinValue(qreal minVal)
{
    setValueRange(minVal, mMaxPossibleVal);
}

void QrealAnimator::setMaxValue(qreal maxVal)
{
    setValueRange(mMinPossibleVal, maxVal);
}

bool QrealAnimator::updateCurrentBaseValue()
{
    // Assigns directly because the number comes from the keys. Going through setCurrentBaseValue
    // would write it back into a key or report a change that did not happen.
    return assignCurrentBaseValue(calculateBaseValueAtRelFrame(anim_getCurrentRelFrame()));
}

void QrealAnimator::saveValueToKey(int absFrame, qreal value)
{
    const int relFrame = prp_absFrameToRelFrame(absFrame);
    // A key already on the frame takes the value, so no second one is put there. The value is
    // passed on as given, without clamping here.
    const auto key = anim_getKeyAtRelFrame<QrealKey>(relFrame);
    if (key)
        key->setValue(value);
    else
        anim_appendKey(StdSelfRef::sCreate<QrealKey>(value, relFrame, this));
}

// snapshots

QrealSnapshot QrealAnimator::makeSnapshot(qreal frameMultiplier, qreal valueMultiplier) const
{
    QrealSnapshot snapshot(mCurrentBaseValue, frameMultiplier, valueMultiplier);
    for (const auto key : anim_getKeys())
        snapshot.appendKey(static_cast<const QrealKey*>(key));
    return snapshot;
}

QrealSnapshot QrealAnimator::makeSnapshot(int minFrame, int maxFrame, qreal frameMultiplier,
                                          qreal valueMultiplier) const
{
    QrealSnapshot snapshot(mCurrentBaseValue, frameMultiplier, valueMultiplier);
    const int lastId = anim_getKeyCount() - 1;
    if (lastId < 0)
        return snapshot;
    // no key before the range starts at the first key, none after it ends at the last
    const int prevId = anim_getPrevKeyId(minFrame);
    const int nextId = anim_getNextKeyId(maxFrame);
    // The keys around the range are included, because the curve inside it depends on them. With
    // keys at 0, 10, 20 and 30, a range of 12 to 18 takes the ones at 10 and 20.
    const int firstId = prevId < 0 ? 0 : qMin(prevId, lastId);
    const int endId = nextId < 0 ? lastId : qMin(nextId, lastId);
    for (int id = firstId; id <= endId; id++)
        snapshot.appendKey(anim_getKeyAtIndex<QrealKey>(id));
    return snapshot;
}

// frames

void QrealAnimator::anim_setAbsFrame(int frame)
{
    // The base class moves the frame first, since both updates below read the current frame from
    // it.
    Animator::anim_setAbsFrame(frame);
    // Both updates run before either result is tested. Joined by || in one condition, a changed
    // base would skip the second call and leave the expression on the old frame.
    const bool baseChanged = updateCurrentBaseValue();
    const bool expressionChanged = updateExpressionRelFrame();
    if (!baseChanged && !expressionChanged)
        return;
    prp_reportFrameChange(UpdateReason::frameChange);
}

void QrealAnimator::prp_afterFrameShiftChanged(const iValueRange& oldAbsRange,
                                               const iValueRange& newAbsRange)
{
    GraphAnimator::prp_afterFrameShiftChanged(oldAbsRange, newAbsRange);
    // The expression is placed by absolute frame, so it is given that frame again after a shift,
    // even if the scene has not moved to another one.
    updateExpressionRelFrame();
}

void QrealAnimator::prp_afterChangedAbsRange(const iValueRange& range, bool clip)
{
    // The stored number is refreshed before the base class handles the change, so code that reacts
    // to it there reads the new value.
    if (range.inRange(anim_getCurrentAbsFrame()))
        updateCurrentBaseValue();
    GraphAnimator::prp_afterChangedAbsRange(range, clip);
}

// transforms

void QrealAnimator::startBaseValueTransform()
{
    // A second start during a running transform is ignored, so the saved value stays the one from
    // before the first.
    if (mTransformRunning)
        return;
    mTransformRunning = true;
    mSavedCurrentValue = mCurrentBaseValue;
}

void QrealAnimator::finishBaseValueTransform()
{
    if (!mTransformRunning)
        return;
    mTransformRunning = false;
    // Both numbers are copied into locals, because the lambdas outlive this call and the members
    // will hold other values by the time of an undo.
    const qreal saved = mSavedCurrentValue;
    const qreal value = mCurrentBaseValue;
    UndoRedo ur;
    ur.fUndo = [this, saved]() { setCurrentBaseValue(saved); };
    ur.fRedo = [this, value]() { setCurrentBaseValue(value); };
    prp_addUndoRedo(ur);
}

void QrealAnimator::prp_startTransform()
{
    if (mTransformRunning)
        return;
    // While recording, a frame without a key gets one first, so that the edit ends up in a key.
    if (anim_isRecording() && !anim_getKeyOnCurrentFrame())
        anim_saveCurrentValueAsKey();
    // A key saves its own value for undo. The base transform is started as well, because finishing
    // and cancelling both test its running flag.
    if (const auto key = anim_getKeyOnCurrentFrame())
        key->startValueTransform();
    startBaseValueTransform();
}

void QrealAnimator::prp_finishTransform()
{
    const auto key = anim_getKeyOnCurrentFrame();
    // The key's own finish deals with the undo of this edit, so here the flag is just cleared.
    // Calling finishBaseValueTransform too would add a second step for the same change.
    if (key) {
        if (!mTransformRunning)
            return;
        mTransformRunning = false;
        key->finishValueTransform();
    } else
        finishBaseValueTransform();
}

void QrealAnimator::prp_cancelTransform()
{
    if (!mTransformRunning)
        return;
    mTransformRunning = false;
    // The old value comes back from where it was saved, the key if the frame has one and the base
    // value otherwise. No undo step is added here.
    const auto key = anim_getKeyOnCurrentFrame();
    if (key)
        key->cancelValueTransform();
    else
        setCurrentBaseValue(mSavedCurrentValue);
}

// keys

std::shared_ptr<Key> QrealAnimator::anim_createKey()
{
    return StdSelfRef::sCreate<QrealKey>(this);
}

void QrealAnimator::anim_addKeyAtRelFrame(int relFrame)
{
    if (anim_getKeyAtRelFrame(relFrame))
        return;
    // The value is read from the curve as it stands, so the new key lies on it. The controls are
    // adjusted before the key joins the others.
    const qreal value = getBaseValue(relFrame);
    const auto key = StdSelfRef::sCreate<QrealKey>(value, relFrame, this);
    graph_adjustCtrlsForKeyAdd(key.get());
    anim_appendKeyAction(key);
}

void QrealAnimator::anim_removeAllKeys()
{
    if (!anim_hasKeys())
        return;
    // Removing the keys may change the current value, so it is kept aside and set again
    // afterwards. The number then stays at what it shows on this frame, and the transform around
    // it records the value for undo.
    startBaseValueTransform();
    const qreal value = mCurrentBaseValue;
    Animator::anim_removeAllKeys();
    setCurrentBaseValue(value);
    finishBaseValueTransform();
}

// graph editor

void QrealAnimator::graph_getValueConstraints(GraphKey*, QrealPointType type, qreal& minValue,
                                              qreal& maxValue) const
{
    if (type == QrealPointType::keyPt) {
        minValue = mMinPossibleVal;
        maxValue = mMaxPossibleVal;
    } else {
        // Controls may lie anywhere. The lower end is lowest() and not min(), which for a floating
        // point type is the smallest positive number.
        minValue = std::numeric_limits<qreal>::lowest();
        maxValue = std::numeric_limits<qreal>::max();
    }
}

std::pair<qreal, qreal> QrealAnimator::graph_getMinAndMaxValues() const
{
    if (mGraphMinMaxValuesFixed)
        return {mMinPossibleVal, mMaxPossibleVal};
    if (!anim_hasKeys()) {
        return {mCurrentBaseValue - mPrefferedValueStep, mCurrentBaseValue + mPrefferedValueStep};
    }
    // The bounds start crossed, low above high, so that the first value folded in can replace
    // both. Folded bounds of 2 and 8 with a step of 1 give 1 to 9.
    qreal low = 10000000;
    qreal high = -10000000;
    graph_foldKeyValueBounds(low, high);
    return {low - mPrefferedValueStep, high + mPrefferedValueStep};
}

std::pair<qreal, qreal> QrealAnimator::graph_getMinAndMaxValuesBetweenFrames(int startFrame,
                                                                             int endFrame) const
{
    if (!anim_hasKeys())
        return {mCurrentBaseValue, mCurrentBaseValue};
    qreal low = 10000000;
    qreal high = -10000000;
    // If no key contributed, the bounds would still be crossed, so the value at the middle frame
    // is returned as both ends.
    if (!graph_foldKeyValueBounds(low, high, startFrame, endFrame)) {
        const qreal value = getBaseValueAtAbsFrame((startFrame + endFrame) / 2);
        return {value, value};
    }
    return {low, high};
}

qreal QrealAnimator::graph_valueOutsideKeys(qreal, const GraphKey* nearest) const
{
    // outside the keys the value holds
    return nearest ? nearest->getValueForGraph() : mCurrentBaseValue;
}

// expression

bool QrealAnimator::prp_dependsOn(const Property* prop) const
{
    // A number counts as depending on itself, even without an expression.
    if (prop == this)
        return true;
    return mExpression && mExpression->dependsOn(prop);
}

iValueRange QrealAnimator::getBaseIdenticalRelRange(int relFrame) const
{
    return Animator::prp_getIdenticalRelRange(relFrame);
}

iValueRange QrealAnimator::getBaseNextNonUnaryIdenticalRelRange(int relFrame) const
{
    // the key walk asks the identical ranges again, which must stay key-only here
    const QScopedValueRollback<bool> baseOnly(mBaseRangesOnly, true);
    return Animator::prp_nextNonUnaryIdenticalRelRange(relFrame);
}

iValueRange QrealAnimator::prp_getIdenticalRelRange(int relFrame) const
{
    const auto keyRange = Animator::prp_getIdenticalRelRange(relFrame);
    if (!mExpression || mBaseRangesOnly)
        return keyRange;
    const auto exprRange = mExpression->identicalRelRange(prp_relFrameToAbsFrame(relFrame));
    if (!keyRange.isValid() || !exprRange.isValid())
        return iValueRange::INVALID;
    // The value is unchanged where both the keys and the expression are, so the ranges are
    // intersected: 0 to 20 and 10 to 30 give 10 to 20.
    return {qMax(keyRange.min, exprRange.min), qMin(keyRange.max, exprRange.max)};
}

iValueRange QrealAnimator::prp_nextNonUnaryIdenticalRelRange(int relFrame) const
{
    if (!mExpression || mBaseRangesOnly)
        return getBaseNextNonUnaryIdenticalRelRange(relFrame);
    int frame = relFrame;
    int absFrame = prp_relFrameToAbsFrame(relFrame);
    while (frame < iValueRange::EMAX) {
        auto keyRange = getBaseNextNonUnaryIdenticalRelRange(frame);
        keyRange.min = qMax(keyRange.min, int(iValueRange::EMIN));
        // With this bound the next frame lies at most one past EMAX, so the additions below cannot
        // overflow and the loop condition can end the walk.
        keyRange.max = qMin(keyRange.max, int(iValueRange::EMAX));
        const auto exprRange = mExpression->nextNonUnaryIdenticalRelRange(absFrame);
        iValueRange candidate = iValueRange::INVALID;
        if (keyRange.isValid() && exprRange.isValid()) {
            candidate = {qMax(keyRange.min, exprRange.min), qMin(keyRange.max, exprRange.max)};
        }
        // An overlap of a single frame is passed over, because a stretch of more than one frame is
        // wanted.
        if (candidate.min != candidate.max)
            return candidate;
        // always forwards, whatever the answers were
        const int lowestMax = qMax(qMin(keyRange.max, exprRange.max), frame);
        // Both counters advance by the same amount, one in relative and one in absolute frames.
        // From frame 5, with ranges that end at 8 and 12, the walk goes on at 9, four frames
        // further.
        absFrame += lowestMax - frame + 1;
        frame = lowestMax + 1;
    }
    return iValueRange::EMINMAX;
}

bool QrealAnimator::hasValidExpression() const
{
    return mExpression && mExpression->isValid();
}

QString QrealAnimator::getExpressionBindingsString() const
{
    // Texts not built yet come first in all three getters, so a save made before the build, or
    // after one that failed, still writes them.
    if (mUnbuiltExpression)
        return mUnbuiltExpression->fBindings;
    return mExpression ? mExpression->bindingsString() : QString();
}

QString QrealAnimator::getExpressionDefinitionsString() const
{
    if (mUnbuiltExpression)
        return mUnbuiltExpression->fDefinitions;
    return mExpression ? mExpression->definitionsString() : QString();
}

QString QrealAnimator::getExpressionScriptString() const
{
    if (mUnbuiltExpression)
        return mUnbuiltExpression->fScript;
    return mExpression ? mExpression->scriptString() : QString();
}

void QrealAnimator::setExpression(const QSharedPointer<Expression>& expression)
{
    // Dropping the waiting texts also disarms their scheduled build, which finds that they are no
    // longer held and returns.
    mUnbuiltExpression.reset();
    mExpression = expression;
    // The connections to the previous expression are cut before new ones are made. Otherwise it
    // could go on triggering updates here if something else, such as an undo step, keeps it alive.
    mExpressionConns.clear();
    // the own value until the script gives a number
    mCurrentEffectiveValue = mCurrentBaseValue;
    if (expression) {
        // The frame is set before the first evaluation below, so that this evaluation is for the
        // current frame.
        expression->setAbsFrame(anim_getCurrentAbsFrame());
        mExpressionConns << connect(expression.get(), &Expression::currentValueChanged, this,
                                    [this]() { updateCurrentEffectiveValue(); });
        mExpressionConns << connect(
            expression.get(), &Expression::relRangeChanged, this,
            [this](const iValueRange& range) { prp_afterChangedRelRange(range, true); });
    }
    // An expression can make the value depend on the frame even without keys, so the answer of
    // anim_needsFrame, which the getters test, is refreshed once mExpression has changed.
    anim_updateNeedsFrame();
    updateCurrentEffectiveValue();
    prp_afterWholeInfluenceRangeChanged();
    emit expressionChanged();
}

void QrealAnimator::setExpressionAction(const QSharedPointer<Expression>& expression)
{
    prp_pushUndoRedoName("Change Expression");
    // The lambdas hold shared pointers, so both expressions live at least as long as the undo
    // step.
    const auto previous = mExpression;
    UndoRedo ur;
    ur.fUndo = [this, previous]() { setExpression(previous); };
    ur.fRedo = [this, expression]() { setExpression(expression); };
    prp_addUndoRedo(ur);
    setExpression(expression);
}

bool QrealAnimator::updateExpressionRelFrame()
{
    if (!mExpression)
        return false;
    return mExpression->setAbsFrame(anim_getCurrentAbsFrame());
}

void QrealAnimator::applyExpression(const iValueRange& relRange, qreal accuracy, bool action)
{
    // Without a valid expression, a proper range and a positive accuracy nothing is baked, but the
    // expression is still removed at the end.
    const bool bake = hasValidExpression() && relRange.max >= relRange.min &&
                      !isZero4Dec(accuracy) && accuracy > 0;
    if (bake) {
        // Accuracy becomes a step in frames: 0.25 samples every fourth frame, while 10 rounds to a
        // step of 0 and is raised to 1, which is every frame.
        const int sampleInc = qMax(1, qRound(1 / accuracy));
        prp_pushUndoRedoName("Apply Expression");
        // An expression that does not change with the frame needs no keys, just its one value.
        if (mExpression->isStatic()) {
            const qreal value = mExpression->evaluate(relRange.min).toNumber();
            // a result that is no number leaves the value as it is
            if (!std::isnan(value))
                setCurrentBaseValue(value);
        } else {
            const int absMin = prp_relFrameToAbsFrame(relRange.min);
            QList<iValueRange> ranges;
            int f = relRange.min;
            // Collects the stretches where the expression moves and skips those where it rests.
            // Over 0 to 20 with a rest from 5 to 10, the first pass adds 0 to 5, including the
            // frame where it comes to rest, and the walk goes on at 11.
            while (f < relRange.max) {
                const auto n =
                    mExpression->nextNonUnaryIdenticalRelRange(absMin + f - relRange.min);
                if (!n.isValid()) {
                    // nothing known to stay the same: sample the rest
                    ranges << iValueRange{f, relRange.max};
                    break;
                }
                if (!n.inRange(f)) {
                    if (n.max < f)
                        ranges << iValueRange::INVALID;
                    else
                        ranges << iValueRange{qMax(relRange.min, f), qMin(relRange.max, n.min)};
                }
                // forwards on every pass, so the walk ends however the ranges come
                f = qMax(f, n.max) + 1;
            }
            // every stretch is sampled before any is written: the keys written for one
            // would change "$value" in the next
            QList<QVector<QPointF>> samples;
            for (const auto& range : ranges)
                samples << sampleExpression(range, sampleInc);
            for (int i = 0; i < ranges.count(); i++)
                fitExpressionSamples(ranges.at(i), samples.at(i), action, accuracy);
        }
    }
    if (action)
        setExpressionAction(nullptr);
    else
        setExpression(nullptr);
}

void QrealAnimator::applyExpressionSub(const iValueRange& relRange, int sampleInc, bool action,
                                       qreal accuracy)
{
    fitExpressionSamples(relRange, sampleExpression(relRange, sampleInc), action, accuracy);
}

QVector<QPointF> QrealAnimator::sampleExpression(const iValueRange& relRange, int sampleInc) const
{
    // Frames are stored a hundredfold, and fitExpressionSamples scales them back by 0.01: frame 12
    // is kept as 1200. To the fitter one frame is thus as long as 100 units of value.
    QVector<QPointF> points;
    if (relRange.max < relRange.min || !mExpression)
        return points;
    // The first frame is included and no sample passes the end: 0 to 10 in steps of 4 gives 14 / 4
    // = 3 samples, at 0, 4 and 8.
    const int count = (relRange.max - relRange.min + sampleInc) / sampleInc;
    points.reserve(count);
    for (int i = 0; i < count; i++) {
        const int frame = relRange.min + i * sampleInc;
        const qreal value = mExpression->evaluate(frame).toNumber();
        // a sample that is no number would make a key of no number
        if (std::isfinite(value))
            points << QPointF(100. * frame, value);
    }
    return points;
}

void QrealAnimator::fitExpressionSamples(const iValueRange& relRange, QVector<QPointF> points,
                                         bool action, qreal accuracy)
{
    // Tested before any key is removed, so a stretch without a usable sample keeps the keys it
    // has.
    if (points.isEmpty())
        return;
    anim_removeKeys(relRange, action);
    const auto addKey = [this, action](const std::shared_ptr<QrealKey>& key) {
        if (action)
            anim_appendKeyAction(key);
        else
            anim_appendKey(key);
    };
    // A single sample gives no curve to fit and becomes a plain key.
    if (points.count() == 1) {
        const QPointF& pt = points.first();
        addKey(StdSelfRef::sCreate<QrealKey>(pt.y(), qRound(pt.x() * 0.01), this));
        return;
    }
    qreal sum = 0;
    for (const auto& pt : points)
        sum += std::abs(pt.y());
    const qreal mean = sum / points.count();
    std::shared_ptr<QrealKey> prevKey;
    // Receives the fitted cubics in order, with the ends in bez[0] and bez[3] and the controls
    // between them. Neighbouring pieces share a key, so the first piece adds two keys and each
    // later one adds just its end.
    const auto callback = [&](int, Point2Struct* bez) {
        const int startFrame = qRound(bez[0].x * 0.01);
        const int endFrame = qRound(bez[3].x * 0.01);
        if (!prevKey) {
            prevKey = StdSelfRef::sCreate<QrealKey>(bez[0].y, startFrame, this);
            addKey(prevKey);
        }
        const auto newKey = StdSelfRef::sCreate<QrealKey>(bez[3].y, endFrame, this);
        addKey(newKey);
        prevKey->setC1Enabled(true);
        prevKey->setC1FrameVar(bez[1].x * 0.01);
        prevKey->setC1ValueVar(bez[1].y);
        prevKey->guessCtrlsMode();
        newKey->setC0Enabled(true);
        // The control on the far side is unknown until the next piece arrives, so the key starts
        // as a corner. As prevKey of that piece it gets the control and its mode is guessed anew,
        // while the last key stays a corner.
        newKey->setCtrlsMode(CtrlsMode::corner);
        newKey->setC0FrameVar(bez[2].x * 0.01);
        newKey->setC0ValueVar(bez[2].y);
        prevKey = newKey;
    };
    // The tolerance grows with the mean size of the values and shrinks with accuracy: a mean of 50
    // at accuracy 1 gives 0.5001. The added 0.01 keeps it above zero when all samples are 0.
    FitCurves::FitCurve(points, (mean / accuracy + 0.01) * 0.01, callback, true, true);
}

void QrealAnimator::prp_setupTreeViewMenu(TypeMenu<Property>* menu)
{
    // Once the actions for this type are in the menu, another number adds nothing more.
    if (menu->hasActionsForType<QrealAnimator>())
        return;
    menu->addedActionsForType<QrealAnimator>();
    // without a registered dialogs service (no application) the dialogs are skipped
    const auto set = menu->addAction("Set Expression");
    menu->connectAction<QrealAnimator>(this, set, [](QrealAnimator* target) {
        if (const auto dialogs = DialogsInterface::instance())
            dialogs->showExpressionDialog(target);
    });
    const auto apply = menu->addAction("Apply Expression...");
    apply->setEnabled(hasExpression());
    menu->connectAction<QrealAnimator>(this, apply, [](QrealAnimator* target) {
        if (const auto dialogs = DialogsInterface::instance())
            dialogs->showApplyExpressionDialog(target);
    });
    const auto clear = menu->addAction("Clear Expression");
    clear->setEnabled(hasExpression());
    menu->connectAction<QrealAnimator>(
        this, clear, [](QrealAnimator* target) { target->setExpressionAction(nullptr); });
    menu->addSeparator();
    GraphAnimator::prp_setupTreeViewMenu(menu);
}

void QrealAnimator::readExpressionTexts(const QString& bindings, const QString& definitions,
                                        const QString& script)
{
    // the texts take the attached expression's place at once: were it to drive the value
    // until they are built, a build that fails would leave it there under their name
    if (mExpression)
        setExpression(nullptr);
    mUnbuiltExpression =
        std::make_unique<ExpressionTexts>(ExpressionTexts{bindings, definitions, script});
    scheduleExpressionBuild();
}

void QrealAnimator::buildWaitingExpression()
{
    // Retries just the texts whose build failed because a link showed nothing yet. Others still
    // have their first task to come or failed for another reason.
    if (mUnbuiltExpression && mUnbuiltExpression->fWaitsForLink)
        scheduleExpressionBuild();
}

void QrealAnimator::scheduleExpressionBuild()
{
    // built once the whole tree is read, so that binding paths resolve
    const auto texts = mUnbuiltExpression.get();
    // The task compares the captured pointer with the texts held now before it reads through it,
    // because the texts may have been freed by then.
    SimpleTask::sScheduleContexted(this, [this, texts]() {
        // replaced meanwhile by an expression or by newer texts
        if (mUnbuiltExpression.get() != texts)
            return;
        // The expression is created before setExpression drops the texts it is made from. If
        // creation throws, setExpression is not reached and the texts stay, so they can be tried
        // again or saved.
        try {
            setExpression(Expression::sCreate(texts->fBindings, texts->fDefinitions, texts->fScript,
                                              this, Expression::sQrealAnimatorTester));
        } catch (...) {
            // a link's copy binds through the box the link shows, which a read sets after
            // the boxes: it waits for one
            texts->fWaitsForLink = gInLinkShowingNothing(this);
            if (!texts->fWaitsForLink)
                RuntimeThrow("Could not build the expression of " + prp_getName());
        }
    });
}

void QrealAnimator::writeExpressionTexts(kWriteStream& dst) const
{
    const bool has = mExpression || mUnbuiltExpression;
    // The flag comes first, then bindings, definitions and script, in the order
    // prp_readProperty_impl takes them back.
    dst << has;
    if (!has)
        return;
    dst << getExpressionBindingsString();
    dst << getExpressionDefinitionsString();
    dst << getExpressionScriptString();
}

// binary record

void QrealAnimator::prp_writeProperty_impl(kWriteStream& dst) const
{
    // The record has no tags, so the order of the parts is the format. The current value is
    // written even when there are keys, and the reader must consume it in both cases.
    anim_writeKeys<QrealKey>(dst);
    dst << mCurrentBaseValue;
    writeExpressionTexts(dst);
}

void QrealAnimator::prp_readProperty_impl(kReadStream& src)
{
    anim_readKeys(src);
    qreal value;
    src >> value;
    const int version = src.klFileVersion();
    bool hasExpression = false;
    // From version 15 a flag and three texts follow. Versions 9 to 14 have one string here, read
    // just to move the stream past it, and older ones have nothing.
    if (version >= 15) {
        src >> hasExpression;
        if (hasExpression) {
            QString bindings;
            QString definitions;
            QString script;
            src >> bindings >> definitions >> script;
            readExpressionTexts(bindings, definitions, script);
        }
    } else if (version >= 9) {
        QString dropped;
        src >> dropped;
    }
    // A record read over a number (a paste, or its undo) stands for the whole number: an
    // expression it does not hold goes, as its keys do.
    if (!hasExpression && (mExpression || mUnbuiltExpression))
        setExpression(nullptr);
    // With keys the value follows from them, and setting the stored number could overwrite a key
    // on the current frame.
    if (!anim_hasKeys())
        setCurrentBaseValue(value);
}

// zipped XML

QDomElement QrealAnimator::prp_writePropertyXKL_impl(const XklExporter& exp) const
{
    auto ele = exp.createElement("Float");
    if (anim_hasKeys()) {
        QStringList values;
        QStringList frames;
        QStringList ctrlModes;
        for (const auto k : anim_getKeys()) {
            const auto key = static_cast<QrealKey*>(k);
            // Each key is written as control, key, control, with "*" for a disabled control. A key
            // of value 5 at frame 10, whose second control is at frame 12 with value 6, gives "* 5
            // 6" and "* 10 12".
            const bool c0 = key->getC0Enabled();
            const bool c1 = key->getC1Enabled();
            const QString c0Value = c0 ? QString::number(key->getC0Value(), 'g', 6) : "*";
            const QString c1Value = c1 ? QString::number(key->getC1Value(), 'g', 6) : "*";
            const QString c0Frame = c0 ? QString::number(key->getC0Frame(), 'g', 6) : "*";
            const QString c1Frame = c1 ? QString::number(key->getC1Frame(), 'g', 6) : "*";
            values << QString("%1 %2 %3").arg(c0Value).arg(key->getValue()).arg(c1Value);
            frames << QString("%1 %2 %3").arg(c0Frame).arg(key->getRelFrame()).arg(c1Frame);
            ctrlModes << QString::number(static_cast<int>(key->getCtrlsMode()));
        }
        ele.setAttribute("values", values.join(';'));
        ele.setAttribute("frames", frames.join(';'));
        ele.setAttribute("ctrlModes", ctrlModes.join(';'));
    } else {
        ele.setAttribute("value", mCurrentBaseValue);
    }
    if (mExpression || mUnbuiltExpression) {
        auto expression = exp.createElement("Expression");
        const auto addText = [&](const QString& tag, const QString& text) {
            auto child = exp.createElement(tag);
            // As a text node the script may contain characters such as < and &, which are escaped
            // when the document is written.
            child.appendChild(exp.createTextNode(text));
            expression.appendChild(child);
        };
        addText("Definitions", getExpressionDefinitionsString());
        addText("Bindings", getExpressionBindingsString());
        addText("Script", getExpressionScriptString());
        ele.appendChild(expression);
    }
    return ele;
}

static CtrlsMode ctrlsModeFromString(const QString& text)
{
    const int value = XmlExportHelpers::stringToInt(text);
    // The number comes from a file, so it is checked before the cast could turn it into a mode
    // that does not exist.
    if (value < 0 || value > 2)
        RuntimeThrow("Value outside of enum value range");
    return static_cast<CtrlsMode>(value);
}

void QrealAnimator::prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter&)
{
    const QString valuesStr = ele.attribute("values");
    if (!valuesStr.isEmpty()) {
        const auto values = valuesStr.split(';');
        const auto frames = ele.attribute("frames").split(';');
        const auto ctrlModes = ele.attribute("ctrlModes").split(';');
        // The three lists are matched by index, so their lengths are compared before the loop
        // reads from them.
        if (values.count() != frames.count()) {
            RuntimeThrow("The values count does not match the frames count");
        }
        if (ctrlModes.count() != frames.count()) {
            RuntimeThrow("The ctrlModes count does not match the frames count");
        }
        for (int i = 0; i < values.count(); i++) {
            const auto& valuesItem = values.at(i);
            const auto& framesItem = frames.at(i);
            // Empty parts are kept, so a doubled space gives a fourth part and is refused as a
            // wrong count.
            const auto valueParts = valuesItem.split(' ');
            if (valueParts.count() != 3)
                RuntimeThrow("Invalid values count " + valuesItem);
            const auto frameParts = framesItem.split(' ');
            if (frameParts.count() != 3)
                RuntimeThrow("Invalid frames count " + framesItem);
            const CtrlsMode mode = ctrlsModeFromString(ctrlModes.at(i));
            const qreal value = XmlExportHelpers::stringToDouble(valueParts.at(1));
            const int frame = Key::sCheckedFrame(XmlExportHelpers::stringToInt(frameParts.at(1)));
            const auto key = StdSelfRef::sCreate<QrealKey>(value, frame, this);
            // A control needs both its frame and its value. A "*" in either place disables it, and
            // it is then put on the key itself: for a value of 5 at frame 10, at frame 10 with
            // value 5.
            const bool c0 = frameParts.at(0) != "*" && valueParts.at(0) != "*";
            const bool c1 = frameParts.at(2) != "*" && valueParts.at(2) != "*";
            key->setC0Enabled(c0);
            key->setC1Enabled(c1);
            key->setC0FrameVar(c0 ? XmlExportHelpers::stringToDouble(frameParts.at(0)) : frame);
            key->setC1FrameVar(c1 ? XmlExportHelpers::stringToDouble(frameParts.at(2)) : frame);
            key->setC0ValueVar(c0 ? XmlExportHelpers::stringToDouble(valueParts.at(0)) : value);
            key->setC1ValueVar(c1 ? XmlExportHelpers::stringToDouble(valueParts.at(2)) : value);
            key->setCtrlsMode(mode);
            anim_appendKey(key);
        }
    } else {
        const QString valueStr = ele.attribute("value");
        if (valueStr.isEmpty())
            RuntimeThrow("No values/frames and no value provided");
        setCurrentBaseValue(XmlExportHelpers::stringToDouble(valueStr));
    }
    const auto expression = ele.firstChildElement("Expression");
    if (!expression.isNull()) {
        const QString definitions = expression.firstChildElement("Definitions").text();
        const QString bindings = expression.firstChildElement("Bindings").text();
        const QString script = expression.firstChildElement("Script").text();
        readExpressionTexts(bindings, definitions, script);
    }
}

void QrealAnimator::saveQrealSVG(SvgExporter& exp, QDomElement& parent, const iValueRange& absRange,
                                 const QString& attrName,
                                 const std::function<double(double)>& valueMap,
                                 const bool transform, const QString& type,
                                 const QString& valueTemplate) const
{
    if (hasValidExpression()) {
        // an expression is written as the keys it gives over the export, on a copy
        // that borrows it and hands it back
        const QSharedPointer<Expression> expression = mExpression;
        const auto baked = SelfRef::sCreate<QrealAnimator>(QString());
        // The copy stands outside the tree, so it is given the total frame shift directly. Without
        // it a relative frame would mean another scene frame than it does here.
        baked->prp_setInheritedFrameShift(prp_getTotalFrameShift(), nullptr);
        baked->setExpression(expression);
        // Bakes the whole export range, not just absRange, at every frame and without undo steps.
        // This also takes the expression off the copy, so the call below goes on to the keyed
        // export instead of coming back here.
        baked->applyExpression(prp_absRangeToRelRange(exp.absRange()), 10, false);
        baked->saveQrealSVG(exp, parent, absRange, attrName, valueMap, transform, type,
                            valueTemplate);
        // The cast is needed in a const method because setting the expression again changes state:
        // its frame and the connections are renewed, and expressionChanged is emitted during the
        // export.
        const_cast<QrealAnimator*>(this)->setExpression(expression);
        return;
    }
    // The value is mapped first and then put into the template: a mapped 2.5 in "%1 5" gives "2.5
    // 5".
    const auto valueAt = [this, &valueMap, &valueTemplate](const int relFrame) {
        return valueTemplate.arg(valueMap(getEffectiveValue(relFrame)), 0, 'g', 6);
    };
    graph_saveSVG(exp, parent, prp_absRangeToRelRange(absRange), attrName, valueAt, transform,
                  type);
}

void QrealAnimator::saveQrealSVG(SvgExporter& exp, QDomElement& parent, const iValueRange& absRange,
                                 const QString& attrName, const qreal multiplier,
                                 const bool transform, const QString& type,
                                 const QString& valueTemplate) const
{
    // The factor is wrapped as a value map, so both overloads share one export path. A multiplier
    // of 100 writes 0.5 as 50.
    saveQrealSVG(
        exp, parent, absRange, attrName,
        [multiplier](const double value) { return value * multiplier; }, transform, type,
        valueTemplate);
}
