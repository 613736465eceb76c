#include "valuebinding.h"

#include "Animators/qrealanimator.h"

ValueBinding::ValueBinding(const Property* context) : PropertyBindingBase(context) {}

QSharedPointer<ValueBinding> ValueBinding::sCreate(const Property* context)
{
    return QSharedPointer<ValueBinding>(new ValueBinding(context));
}

QJSValue ValueBinding::getJSValue(QJSEngine& e)
{
    if (!mContext)
        return QJSValue(QJSValue::NullValue);
    return mContext->prp_getBaseJSValue(e);
}

QJSValue ValueBinding::getJSValue(QJSEngine& e, qreal relFrame)
{
    if (!mContext)
        return QJSValue(QJSValue::NullValue);
    return mContext->prp_getBaseJSValue(e, relFrame);
}

// The keyed value changes between differing keys, so the ranges follow the keys
// of the context alone (asking the context's own ranges would ask this expression
// again). A keyed "$value" therefore never looks constant to render caches or bakes.
iValueRange ValueBinding::identicalRelRange(int absFrame)
{
    const auto qra = qobject_cast<const QrealAnimator*>(mContext.data());
    if (!qra)
        return iValueRange::EMINMAX;
    return qra->getBaseIdenticalRelRange(qra->prp_absFrameToRelFrame(absFrame));
}

iValueRange ValueBinding::nextNonUnaryIdenticalRelRange(int absFrame)
{
    if (!mContext)
        return iValueRange::EMINMAX;
    const int relFrame = mContext->prp_absFrameToRelFrame(absFrame);
    const auto qra = qobject_cast<const QrealAnimator*>(mContext.data());
    if (!qra)
        return mContext->prp_nextNonUnaryIdenticalRelRange(relFrame);
    return qra->getBaseNextNonUnaryIdenticalRelRange(relFrame);
}
