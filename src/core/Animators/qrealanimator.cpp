#include "qrealanimator.h"

#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "Segments/pointhelpers.h"
#include "XML/xklexporter.h"
#include "XML/xmlexporthelpers.h"
#include "complexanimator.h"
#include "simplemath.h"

#include <QDomElement>
#include <QJSEngine>
#include <limits>

QrealAnimator::QrealAnimator(const QString& name) : GraphAnimator(name) {}

QrealAnimator::QrealAnimator(qreal iniVal, qreal minVal, qreal maxVal, qreal prefferdStep,
                             const QString& name)
    : GraphAnimator(name), mMaxPossibleVal(maxVal), mMinPossibleVal(minVal),
      mCurrentEffectiveValue(iniVal), mCurrentBaseValue(iniVal), mSavedCurrentValue(iniVal),
      mPrefferedValueStep(prefferdStep)
{
}

QrealAnimator::~QrealAnimator() = default;

qreal QrealAnimator::clamped(qreal value) const
{
    return qMax(qMin(value, mMaxPossibleVal), mMinPossibleVal);
}

// values

static inline qreal sCubicAt(const qreal* p, qreal t)
{
    const qreal mt = 1 - t;
    return mt * mt * mt * p[0] + 3 * mt * mt * t * p[1] + 3 * mt * t * t * p[2] + t * t * t * p[3];
}

// t where the frame cubic reaches the frame, to the tolerance of gTFromX (1e-4);
// Newton steps kept inside the bisection bracket, since every number read between
// keys runs this
static inline qreal sTFromX(const qreal* x, qreal frame)
{
    qreal a = 0;
    qreal b = 1;
    const qreal span = x[3] - x[0];
    qreal t = span > 0 ? qBound(0., (frame - x[0]) / span, 1.) : 0.5;
    for (int i = 0; i < 64; i++) {
        const qreal v = sCubicAt(x, t);
        const qreal diff = v - frame;
        if (!(std::abs(diff) > 0.0001))
            return t;
        if (diff > 0)
            b = t;
        else
            a = t;
        const qreal mt = 1 - t;
        const qreal d =
            3 * (mt * mt * (x[1] - x[0]) + 2 * mt * t * (x[2] - x[1]) + t * t * (x[3] - x[2]));
        qreal next = d != 0 ? t - diff / d : -1;
        if (!(next > a && next < b))
            next = 0.5 * (a + b);
        t = next;
    }
    return t;
}

qreal QrealAnimator::getBaseValue(qreal relFrame) const
{
    if (isZero4Dec(relFrame - anim_getCurrentRelFrame()))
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
    if (nextId != prevId + 1) {
        const auto onKey = anim_getKeyAtIndex<QrealKey>(prevId + 1);
        if (onKey)
            return onKey->getValue();
    }
    const auto prevKey = anim_getKeyAtIndex<QrealKey>(prevId);
    const auto nextKey = anim_getKeyAtIndex<QrealKey>(nextId);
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
        const qreal w = (relFrame - x0) / (x1 - x0);
        value = prevKey->getValue() + w * (nextKey->getValue() - prevKey->getValue());
    } else {
        const QPointF c1 = prevKey->getC1Point();
        const QPointF c2 = nextKey->getC0Point();
        const qreal x[4] = {qreal(prevKey->getRelFrame()), c1.x(), c2.x(),
                            qreal(nextKey->getRelFrame())};
        const qreal y[4] = {prevKey->getValue(), c1.y(), c2.y(), nextKey->getValue()};
        value = sCubicAt(y, sTFromX(x, relFrame));
    }
    if (value > mMaxPossibleVal)
        return mMaxPossibleVal;
    return qMax(value, mMinPossibleVal);
}

qreal QrealAnimator::getEffectiveValue() const
{
    return mCurrentBaseValue;
}

qreal QrealAnimator::getEffectiveValue(qreal relFrame) const
{
    if (isZero4Dec(relFrame - anim_getCurrentRelFrame()))
        return getEffectiveValue();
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
    if (std::abs(value - mCurrentBaseValue) < 1e-4)
        return false;
    mCurrentBaseValue = value;
    emit baseValueChanged(value);
    mCurrentEffectiveValue = value;
    emit effectiveValueChanged(value);
    return true;
}

bool QrealAnimator::updateCurrentEffectiveValue()
{
    return false;
}

void QrealAnimator::setCurrentBaseValue(qreal newValue)
{
    const qreal value = clamped(newValue);
    if (!assignCurrentBaseValue(value))
        return;
    const auto key = anim_getKeyOnCurrentFrame<QrealKey>();
    if (key)
        key->setValue(value);
    else
        prp_afterWholeInfluenceRangeChanged();
}

bool QrealAnimator::setCurrentBaseValueNoUpdate(qreal newValue)
{
    return assignCurrentBaseValue(clamped(newValue));
}

void QrealAnimator::incAllValues(qreal inc)
{
    // a key on the current frame already carries the current value along;
    // incrementing that value again would move the key twice
    const qreal target = mCurrentBaseValue + inc;
    for (const auto key : anim_getKeys())
        static_cast<QrealKey*>(key)->incValue(inc);
    setCurrentBaseValue(target);
}

void QrealAnimator::setValueRange(qreal minVal, qreal maxVal)
{
    mMinPossibleVal = minVal;
    mMaxPossibleVal = maxVal;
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
    return assignCurrentBaseValue(calculateBaseValueAtRelFrame(anim_getCurrentRelFrame()));
}

void QrealAnimator::saveValueToKey(int absFrame, qreal value)
{
    const int relFrame = prp_absFrameToRelFrame(absFrame);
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
    const int firstId = prevId < 0 ? 0 : qMin(prevId, lastId);
    const int endId = nextId < 0 ? lastId : qMin(nextId, lastId);
    for (int id = firstId; id <= endId; id++)
        snapshot.appendKey(anim_getKeyAtIndex<QrealKey>(id));
    return snapshot;
}

// frames

void QrealAnimator::anim_setAbsFrame(int frame)
{
    Animator::anim_setAbsFrame(frame);
    if (!updateCurrentBaseValue())
        return;
    emit prp_currentFrameChanged(UpdateReason::frameChange);
    for (Property* parent = getParent(); parent; parent = parent->getParent()) {
        emit parent->prp_currentFrameChanged(UpdateReason::frameChange);
    }
}

void QrealAnimator::prp_afterChangedAbsRange(const iValueRange& range, bool clip)
{
    if (range.inRange(anim_getCurrentAbsFrame()))
        updateCurrentBaseValue();
    GraphAnimator::prp_afterChangedAbsRange(range, clip);
}

// transforms

void QrealAnimator::startBaseValueTransform()
{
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
    if (anim_isRecording() && !anim_getKeyOnCurrentFrame())
        anim_saveCurrentValueAsKey();
    if (const auto key = anim_getKeyOnCurrentFrame())
        key->startValueTransform();
    startBaseValueTransform();
}

void QrealAnimator::prp_finishTransform()
{
    const auto key = anim_getKeyOnCurrentFrame();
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
    const qreal value = getBaseValue(relFrame);
    const auto key = StdSelfRef::sCreate<QrealKey>(value, relFrame, this);
    graph_adjustCtrlsForKeyAdd(key.get());
    anim_appendKeyAction(key);
}

void QrealAnimator::anim_removeAllKeys()
{
    if (!anim_hasKeys())
        return;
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
    qreal low = 10000000;
    qreal high = -10000000;
    for (const auto k : anim_getKeys()) {
        const auto key = static_cast<QrealKey*>(k);
        for (const qreal v : {key->getValue(), key->getC0Value(), key->getC1Value()}) {
            low = qMin(low, v);
            high = qMax(high, v);
        }
    }
    return {low - mPrefferedValueStep, high + mPrefferedValueStep};
}

std::pair<qreal, qreal> QrealAnimator::graph_getMinAndMaxValuesBetweenFrames(int startFrame,
                                                                             int endFrame) const
{
    if (!anim_hasKeys())
        return {mCurrentBaseValue, mCurrentBaseValue};
    bool any = false;
    qreal low = 10000000;
    qreal high = -10000000;
    for (const auto k : anim_getKeys()) {
        const auto key = static_cast<QrealKey*>(k);
        const int absFrame = key->getAbsFrame();
        if (absFrame > endFrame)
            break;
        if (absFrame < startFrame)
            continue;
        any = true;
        for (const qreal v : {key->getValue(), key->getC0Value(), key->getC1Value()}) {
            low = qMin(low, v);
            high = qMax(high, v);
        }
    }
    if (!any) {
        const qreal value = getBaseValueAtAbsFrame((startFrame + endFrame) / 2);
        return {value, value};
    }
    return {low, high};
}

QPainterPath QrealAnimator::graph_getPathForSegment(const GraphKey* prevKey,
                                                    const GraphKey* nextKey) const
{
    QPainterPath path;
    if (prevKey && nextKey) {
        path.moveTo(prevKey->getRelFrame(), prevKey->getValueForGraph());
        path.cubicTo(QPointF(prevKey->getC1Frame(), prevKey->getC1Value()),
                     QPointF(nextKey->getC0Frame(), nextKey->getC0Value()),
                     QPointF(nextKey->getRelFrame(), nextKey->getValueForGraph()));
    } else if (prevKey) {
        path.moveTo(prevKey->getRelFrame(), prevKey->getValueForGraph());
        path.lineTo(50000, prevKey->getValueForGraph());
    } else if (nextKey) {
        path.moveTo(-50000, nextKey->getValueForGraph());
        path.lineTo(nextKey->getRelFrame(), nextKey->getValueForGraph());
    } else {
        path.moveTo(-50000, mCurrentBaseValue);
        path.lineTo(50000, mCurrentBaseValue);
    }
    return path;
}

// expression texts

QString QrealAnimator::getExpressionBindingsString() const
{
    return mExpressionTexts ? mExpressionTexts->fBindings : QString();
}

QString QrealAnimator::getExpressionDefinitionsString() const
{
    return mExpressionTexts ? mExpressionTexts->fDefinitions : QString();
}

QString QrealAnimator::getExpressionScriptString() const
{
    return mExpressionTexts ? mExpressionTexts->fScript : QString();
}

void QrealAnimator::setExpressionTexts(const ExpressionTexts& texts)
{
    mExpressionTexts = std::make_unique<ExpressionTexts>(texts);
    emit expressionChanged();
}

void QrealAnimator::clearExpressionTexts()
{
    if (!mExpressionTexts)
        return;
    mExpressionTexts.reset();
    emit expressionChanged();
}

void QrealAnimator::readExpressionTexts(const QString& bindings, const QString& definitions,
                                        const QString& script)
{
    setExpressionTexts({bindings, definitions, script});
}

// binary record

void QrealAnimator::prp_writeProperty_impl(kWriteStream& dst) const
{
    anim_writeKeys(dst);
    dst << mCurrentBaseValue;
    dst << hasExpressionTexts();
    if (mExpressionTexts) {
        dst << mExpressionTexts->fBindings;
        dst << mExpressionTexts->fDefinitions;
        dst << mExpressionTexts->fScript;
    }
}

void QrealAnimator::prp_readProperty_impl(kReadStream& src)
{
    anim_readKeys(src);
    qreal value;
    src >> value;
    const int version = src.klFileVersion();
    if (version >= 15) {
        bool hasExpression;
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
    if (mExpressionTexts) {
        auto expression = exp.createElement("Expression");
        const auto addText = [&](const QString& tag, const QString& text) {
            auto child = exp.createElement(tag);
            child.appendChild(exp.createTextNode(text));
            expression.appendChild(child);
        };
        addText("Definitions", mExpressionTexts->fDefinitions);
        addText("Bindings", mExpressionTexts->fBindings);
        addText("Script", mExpressionTexts->fScript);
        ele.appendChild(expression);
    }
    return ele;
}

static CtrlsMode ctrlsModeFromString(const QString& text)
{
    const int value = XmlExportHelpers::stringToInt(text);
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
        if (values.count() != frames.count()) {
            RuntimeThrow("The values count does not match the frames count");
        }
        if (ctrlModes.count() != frames.count()) {
            RuntimeThrow("The ctrlModes count does not match the frames count");
        }
        for (int i = 0; i < values.count(); i++) {
            const auto& valuesItem = values.at(i);
            const auto& framesItem = frames.at(i);
            const auto valueParts = valuesItem.split(' ');
            if (valueParts.count() != 3)
                RuntimeThrow("Invalid values count " + valuesItem);
            const auto frameParts = framesItem.split(' ');
            if (frameParts.count() != 3)
                RuntimeThrow("Invalid frames count " + framesItem);
            const CtrlsMode mode = ctrlsModeFromString(ctrlModes.at(i));
            const qreal value = XmlExportHelpers::stringToDouble(valueParts.at(1));
            const int frame = XmlExportHelpers::stringToInt(frameParts.at(1));
            const auto key = StdSelfRef::sCreate<QrealKey>(value, frame, this);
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
