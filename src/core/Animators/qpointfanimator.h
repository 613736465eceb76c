#ifndef QPOINTFANIMATOR_H
#define QPOINTFANIMATOR_H

#include "staticcomplexanimator.h"

#include <QMatrix>
#include <QPointF>

class QrealAnimator;
class SvgExporter;
struct iValueRange;

// The animated 2D point: a fixed pair of number animators, one per coordinate.
// Keys, recording and undo all live in the two children.
class QPointFAnimator : public StaticComplexAnimator
{
    Q_OBJECT
public:
    explicit QPointFAnimator(const QString& name);
    QPointFAnimator(const QPointF& iniValue, const QPointF& minValue, const QPointF& maxValue,
                    const QPointF& prefferdStep, const QString& name);
    QPointFAnimator(const QPointF& iniValue, const QPointF& minValue, const QPointF& maxValue,
                    const QPointF& prefferdStep, const QString& xName, const QString& yName,
                    const QString& name);

    QDomElement prp_writePropertyXKL_impl(const XklExporter& exp) const override;
    void prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp) override;
    QJSValue prp_getBaseJSValue(QJSEngine& e) const override;
    QJSValue prp_getBaseJSValue(QJSEngine& e, qreal relFrame) const override;
    QJSValue prp_getEffectiveJSValue(QJSEngine& e) const override;
    QJSValue prp_getEffectiveJSValue(QJSEngine& e, qreal relFrame) const override;

    QPointF getBaseValue() const;
    QPointF getBaseValue(qreal relFrame) const;
    QPointF getBaseValueAtAbsFrame(qreal absFrame) const;
    QPointF getEffectiveValue() const;
    QPointF getEffectiveValue(qreal relFrame) const;
    QPointF getEffectiveValueAtAbsFrame(qreal absFrame) const;
    qreal getEffectiveXValue() const;
    qreal getEffectiveXValue(qreal relFrame) const;
    qreal getEffectiveYValue() const;
    qreal getEffectiveYValue(qreal relFrame) const;
    QPointF getSavedValue() const;
    qreal getSavedXValue() const;
    qreal getSavedYValue() const;

    void setBaseValue(const QPointF& value);
    void setBaseValueWithoutCallingUpdater(const QPointF& value);
    void incBaseValues(qreal dx, qreal dy);
    void incBaseValuesWithoutCallingUpdater(qreal dx, qreal dy);
    void incAllBaseValues(qreal dx, qreal dy);
    void incSavedValueToCurrentValue(qreal dx, qreal dy);
    void multSavedValueToCurrentValue(qreal sx, qreal sy);
    void multCurrentValues(qreal sx, qreal sy);
    void setValuesRange(qreal minVal, qreal maxVal);
    void setPrefferedValueStep(qreal step);

    bool getBeingTransformed() const;
    QrealAnimator* getXAnimator() const { return mXAnimator.get(); }
    QrealAnimator* getYAnimator() const { return mYAnimator.get(); }

    // SVG over the scene frames of absRange: x animated with the keys' timing and the
    // fixed y as "x y", or the other way round; values times multiplier.
    void saveQPointFSVGX(SvgExporter& exp, QDomElement& parent, const iValueRange& absRange,
                         const QString& name, double y, double multiplier, bool transform,
                         const QString& type) const;
    void saveQPointFSVGY(SvgExporter& exp, QDomElement& parent, const iValueRange& absRange,
                         const QString& name, double x, double multiplier, bool transform,
                         const QString& type) const;
    // the whole point sampled at every frame it changes on
    void saveQPointFSVG(SvgExporter& exp, QDomElement& parent, const iValueRange& absRange,
                        const QString& name, bool transform, const QString& type) const;

    // Maps every key (or the current value) through the matrix, undoably.
    void applyTransform(const QMatrix& matrix);

private:
    QJSValue toJSArray(QJSEngine& e, const QPointF& value) const;

    qsptr<QrealAnimator> mXAnimator;
    qsptr<QrealAnimator> mYAnimator;
};

// The point as a transform of type around child over the scene frames of absRange: one
// group, or an outer one for x (neutral y) and an inner one for y (neutral x) when both
// are animated. Returns the outermost group.
QDomElement saveSVG_Split(QPointFAnimator* point, const iValueRange& absRange, double multiplier,
                          double neutral, const QString& type, SvgExporter& exp,
                          const QDomElement& child);

#endif // QPOINTFANIMATOR_H
