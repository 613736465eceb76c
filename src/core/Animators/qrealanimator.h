/*
 * Holds a real number that varies over frames, taken from graph keys and, when one is attached, an
 * expression. The current base value and the current effective value are kept in separate fields,
 * each with its own change signal. The inline relative edits come in two kinds: some start from
 * the current base value and add up, others start from the saved one and do not. Expression texts
 * read from a file sit in mUnbuiltExpression until they are built into mExpression, so the two
 * states are asked for by separate methods.
 */
#ifndef QREALANIMATOR_H
#define QREALANIMATOR_H

#include "conncontext.h"
#include "graphanimator.h"
#include "qrealkey.h"
#include "qrealsnapshot.h"

#include <QSharedPointer>

class Expression;

// The animated real number.
class QrealAnimator : public GraphAnimator
{
    Q_OBJECT
public:
    explicit QrealAnimator(const QString& name);
    QrealAnimator(qreal iniVal, qreal minVal, qreal maxVal, qreal prefferdStep,
                  const QString& name);
    ~QrealAnimator() override;

    QDomElement prp_writePropertyXKL_impl(const XklExporter& exp) const override;
    void prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp) override;
    void prp_readProperty_impl(kReadStream& src) override;
    void prp_writeProperty_impl(kWriteStream& dst) const override;
    QJSValue prp_getBaseJSValue(QJSEngine& e) const override;
    QJSValue prp_getBaseJSValue(QJSEngine& e, qreal relFrame) const override;
    QJSValue prp_getEffectiveJSValue(QJSEngine& e) const override;
    QJSValue prp_getEffectiveJSValue(QJSEngine& e, qreal relFrame) const override;
    iValueRange prp_getIdenticalRelRange(int relFrame) const override;
    iValueRange prp_nextNonUnaryIdenticalRelRange(int relFrame) const override;
    void prp_setupTreeViewMenu(TypeMenu<Property>* menu) override;
    void prp_cancelTransform() override;
    void prp_startTransform() override;
    void prp_finishTransform() override;
    void prp_afterFrameShiftChanged(const iValueRange& oldAbsRange,
                                    const iValueRange& newAbsRange) override;
    void prp_afterChangedAbsRange(const iValueRange& range, bool clip = true) override;
    bool prp_dependsOn(const Property* prop) const override;

    std::shared_ptr<Key> anim_createKey() override;
    void anim_addKeyAtRelFrame(int relFrame) override;
    void anim_setAbsFrame(int frame) override;
    void anim_removeAllKeys() override;

    void graph_getValueConstraints(GraphKey* key, QrealPointType type, qreal& minValue,
                                   qreal& maxValue) const override;
    std::pair<qreal, qreal> graph_getMinAndMaxValues() const override;
    std::pair<qreal, qreal> graph_getMinAndMaxValuesBetweenFrames(int startFrame,
                                                                  int endFrame) const override;
    // Hands the value back as it came, so this hook applies neither mMinPossibleVal nor
    // mMaxPossibleVal to a graph value.
    qreal graph_clampGraphValue(qreal value) override { return value; }
    qreal graph_valueOutsideKeys(qreal relFrame, const GraphKey* nearest) const override;

    // Reads the kept field without evaluating any key, so it gives the value last stored there,
    // not one looked up for a frame.
    qreal getCurrentBaseValue() const { return mCurrentBaseValue; }
    qreal getBaseValue(qreal relFrame) const;
    qreal getBaseValueAtAbsFrame(qreal absFrame) const;
    qreal calculateBaseValueAtRelFrame(qreal relFrame) const;
    qreal getEffectiveValue() const;
    qreal getEffectiveValue(qreal relFrame) const;
    qreal getEffectiveValueAtAbsFrame(qreal absFrame) const;
    // SVG over the scene frames of absRange: the mapped value put into valueTemplate at
    // "%1", a constant attribute or an animation with the keys' timing. An expression is
    // written as keys baked from it.
    void saveQrealSVG(SvgExporter& exp, QDomElement& parent, const iValueRange& absRange,
                      const QString& attrName, const std::function<double(double)>& valueMap,
                      bool transform, const QString& type,
                      const QString& valueTemplate = QStringLiteral("%1")) const;
    // the value times multiplier
    void saveQrealSVG(SvgExporter& exp, QDomElement& parent, const iValueRange& absRange,
                      const QString& attrName, qreal multiplier = 1, bool transform = false,
                      const QString& type = QString(),
                      const QString& valueTemplate = QStringLiteral("%1")) const;
    qreal getSavedBaseValue() const { return mSavedCurrentValue; }
    qreal getMinPossibleValue() const { return mMinPossibleVal; }
    qreal getMaxPossibleValue() const { return mMaxPossibleVal; }
    qreal getPrefferedValueStep() const { return mPrefferedValueStep; }
    void setPrefferedValueStep(qreal step) { mPrefferedValueStep = step; }
    uint getNumberDecimals() const { return mDecimals; }

    void setCurrentBaseValue(qreal newValue);
    bool setCurrentBaseValueNoUpdate(qreal newValue);
    // Adds to the current value, so calls accumulate: from 5, two calls with 2 lead to 9 as long
    // as the setter takes each sum as it is. The setter's result is passed on unchanged.
    bool incCurrentValueNoUpdate(qreal inc)
    {
        return setCurrentBaseValueNoUpdate(mCurrentBaseValue + inc);
    }
    void incCurrentBaseValue(qreal inc) { setCurrentBaseValue(mCurrentBaseValue + inc); }
    void multCurrentBaseValue(qreal mult) { setCurrentBaseValue(mCurrentBaseValue * mult); }
    // Measures from the saved value, so each call replaces the previous offset: with 5 saved, a
    // call with 2 and then one with 3 ask for 7 and then 8, not 10. The value to start from must
    // be saved before the first call.
    void incSavedValueToCurrentValue(qreal inc) { setCurrentBaseValue(mSavedCurrentValue + inc); }
    // Scales the saved value, not the result of the previous call: with 4 saved, factors 1.5 and
    // then 2 ask for 6 and then 8, not 12. A saved 0 stays 0 for any finite factor.
    void multSavedValueToCurrentValue(qreal mult)
    {
        setCurrentBaseValue(mSavedCurrentValue * mult);
    }
    void incAllValues(qreal inc);
    void setValueRange(qreal minVal, qreal maxVal);
    void setMinValue(qreal minVal);
    void setMaxValue(qreal maxVal);
    // Only raises the flag: no bounds are computed here, and the method cannot lower it again.
    void graphFixMinMaxValues() { mGraphMinMaxValuesFixed = true; }
    bool updateCurrentBaseValue();
    bool updateCurrentEffectiveValue();
    void saveValueToKey(int absFrame, qreal value);

    // frozen copies of the keys for worker threads; the ranged form keeps the keys
    // from the one before minFrame to the one after maxFrame
    QrealSnapshot makeSnapshot(qreal frameMultiplier, qreal valueMultiplier) const;
    QrealSnapshot makeSnapshot(int minFrame, int maxFrame, qreal frameMultiplier,
                               qreal valueMultiplier) const;

    void startBaseValueTransform();
    void finishBaseValueTransform();
    bool transformRunning() const { return mTransformRunning; }

    // the key-only ranges, without the expression
    iValueRange getBaseIdenticalRelRange(int relFrame) const;
    iValueRange getBaseNextNonUnaryIdenticalRelRange(int relFrame) const;

    // Tests only that an expression is attached, not that it is valid. Texts still held in
    // mUnbuiltExpression do not count; hasUnbuiltExpressionTexts reports those.
    bool hasExpression() const { return !mExpression.isNull(); }
    bool hasValidExpression() const;
    // The reference is to the member itself, so it shows a replacement as soon as one is set; copy
    // the pointer to keep the present expression alive.
    const QSharedPointer<Expression>& getExpression() const { return mExpression; }
    // texts of an expression read and not built yet (or that failed to build, kept so
    // that saving loses nothing), else of the attached one
    QString getExpressionBindingsString() const;
    QString getExpressionDefinitionsString() const;
    QString getExpressionScriptString() const;
    bool hasUnbuiltExpressionTexts() const { return mUnbuiltExpression != nullptr; }
    // builds texts that waited for their link to show a box, now that it shows one
    void buildWaitingExpression();

    void setExpression(const QSharedPointer<Expression>& expression);
    void setExpressionAction(const QSharedPointer<Expression>& expression);
    bool updateExpressionRelFrame();
    void applyExpression(const iValueRange& relRange, qreal accuracy, bool action);
    void applyExpressionSub(const iValueRange& relRange, int sampleInc, bool action,
                            qreal accuracy);
signals:
    void baseValueChanged(qreal);
    void effectiveValueChanged(qreal);
    void expressionChanged();

protected:
    void setNumberDecimals(uint decimals) { mDecimals = decimals; }
    // An attached expression makes the animator depend on the frame even without keys, as its
    // result may differ from frame to frame. The base class is asked only when there is none.
    bool anim_dependsOnFrame() const override
    {
        return !mExpression.isNull() || GraphAnimator::anim_dependsOnFrame();
    }

private:
    qreal clamped(qreal value) const;
    bool assignCurrentBaseValue(qreal value);
    void readExpressionTexts(const QString& bindings, const QString& definitions,
                             const QString& script);
    void writeExpressionTexts(kWriteStream& dst) const;
    void scheduleExpressionBuild();
    QVector<QPointF> sampleExpression(const iValueRange& relRange, int sampleInc) const;
    void fitExpressionSamples(const iValueRange& relRange, QVector<QPointF> points, bool action,
                              qreal accuracy);

    // The texts an expression is built from, held together so that they are kept or dropped as one
    // through a single pointer; a null pointer means that there are none.
    struct ExpressionTexts
    {
        QString fBindings;
        QString fDefinitions;
        QString fScript;
        // a link's copy resolves through the box the link shows: it waits for one
        bool fWaitsForLink = false;
    };

    // read at every value read: first, beside the frame the animator keeps
    QSharedPointer<Expression> mExpression;
    qreal mCurrentEffectiveValue = 0;
    qreal mCurrentBaseValue = 0;
    bool mGraphMinMaxValuesFixed = false;
    bool mTransformRunning = false;
    uint mDecimals = 3;
    // Together with the minimum below, this spans -10000000 to 10000000 unless another range is
    // set.
    qreal mMaxPossibleVal = 10000000;
    qreal mMinPossibleVal = -10000000;
    // The starting point for incSavedValueToCurrentValue and multSavedValueToCurrentValue. It
    // begins at 0, so before a value is saved the first acts as a plain set and the second asks
    // for 0.
    qreal mSavedCurrentValue = 0;
    // Mutable, so const methods such as the range queries can change it. The flag belongs to the
    // object, so a value left set also reaches later calls.
    mutable bool mBaseRangesOnly = false;
    ConnContext mExpressionConns;
    // read from a file, waiting for the deferred build, or kept after it failed
    std::unique_ptr<ExpressionTexts> mUnbuiltExpression;
    qreal mPrefferedValueStep = 1;
};

#endif // QREALANIMATOR_H
