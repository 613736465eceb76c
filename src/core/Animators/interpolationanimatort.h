#ifndef INTERPOLATIONANIMATORT_H
#define INTERPOLATIONANIMATORT_H

#include "XML/xmlexporthelpers.h"
#include "basedanimatort.h"
#include "graphanimator.h"
#include "interpolationanimator.h"
#include "keylistxkl.h"

#include <QDomElement>

#include <functional>

// A keyed animator of values that have no graph of their own: the key graph remaps
// time, and the remapped position between two keys blends their values.
template <typename T, class K>
class InterpolationAnimatorT : public BasedAnimatorT<GraphAnimator, K, T>
{
protected:
    explicit InterpolationAnimatorT(const QString& name) : BasedAnimatorT<GraphAnimator, K, T>(name)
    {
    }

public:
    T getValueAtRelFrameK(qreal frame, const K* prevKey, const K* nextKey) const override
    {
        const qreal weight = this->graph_prevKeyWeight(prevKey, nextKey, frame);
        T result;
        gInterpolate(prevKey->getValue(), nextKey->getValue(), weight, result);
        return result;
    }

    void graph_getValueConstraints(GraphKey* key, QrealPointType type, qreal& minValue,
                                   qreal& maxValue) const override
    {
        InterpolationAnimator::sGetValueConstraints(key, type, minValue, maxValue);
    }

    // "value" alone without keys, else the key list
    void writeValuesXKL(QDomElement& ele, const std::function<QString(const T&)>& toText) const
    {
        if (!this->anim_hasKeys())
            ele.setAttribute("value", toText(this->getCurrentValue()));
        else
            gWriteKeysXKL<K, T>(*this, ele, toText);
    }

    // keys read before a failure stay in the animator
    void readValuesXKL(const QDomElement& ele,
                       const std::function<void(const QStringRef&, T&)>& parse)
    {
        const bool keyed =
            gReadKeysXKL<K>(*this, ele, [this, &parse](const QStringRef& text, int frame) {
                T value;
                parse(text, value);
                return StdSelfRef::sCreate<K>(value, frame, this);
            });
        if (keyed)
            return;
        if (!ele.hasAttribute("value"))
            RuntimeThrow("No values/frames and no value provided");
        const QString valueStr = ele.attribute("value");
        T value;
        parse(QStringRef(&valueStr), value);
        this->setCurrentValueNoUpdate(value);
    }
};

#endif // INTERPOLATIONANIMATORT_H
