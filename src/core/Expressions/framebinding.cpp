/*
 * Supplies the frame number itself as a script value, so every frame forms a range of its own and
 * moving to another frame signals a new value.
 */
#include "framebinding.h"

#include "Animators/property.h"

FrameBinding::FrameBinding(const Property* context) : PropertyBindingBase(context) {}

QSharedPointer<FrameBinding> FrameBinding::sCreate(const Property* context)
{
    return QSharedPointer<FrameBinding>(new FrameBinding(context));
}

QJSValue FrameBinding::getJSValue(QJSEngine&)
{
    // Still sNoFrame until setAbsFrame has run with a context.
    return QJSValue(mContextRelFrame);
}

QJSValue FrameBinding::getJSValue(QJSEngine&, qreal relFrame)
{
    return QJSValue(relFrame);
}

iValueRange FrameBinding::identicalRelRange(int absFrame)
{
    if (!mContext)
        return iValueRange::EMINMAX;
    const int relFrame = mContext->prp_absFrameToRelFrame(absFrame);
    // At relative frame 7 this gives {7, 7}; setAbsFrame coming from 6 finds the old frame outside
    // it and signals.
    return {relFrame, relFrame};
}

iValueRange FrameBinding::nextNonUnaryIdenticalRelRange(int)
{
    // every frame differs: no stretch of more than one frame before the far end
    if (!mContext)
        return iValueRange::EMINMAX;
    return {iValueRange::EMAX / 2, iValueRange::EMAX};
}
