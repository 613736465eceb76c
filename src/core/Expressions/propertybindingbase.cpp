/*
 * Tracks the context's relative frame for a binding and decides whether a move may have changed
 * its value.
 */
#include "propertybindingbase.h"

#include "Animators/property.h"

PropertyBindingBase::PropertyBindingBase(const Property* context) : mContext(context) {}

bool PropertyBindingBase::dependsOn(const Property*)
{
    return false;
}

bool PropertyBindingBase::isValid() const
{
    return true;
}

bool PropertyBindingBase::setAbsFrame(int absFrame)
{
    if (!mContext)
        return false;
    const qreal oldRelFrame = mContextRelFrame;
    mContextRelFrame = mContext->prp_absFrameToRelFrameF(absFrame);
    // This is the range around the new frame: with {5, 10}, a move from 7 to 9 is silent, one from
    // 3 to 7 signals.
    const auto range = identicalRelRange(absFrame);
    if (oldRelFrame >= range.min && oldRelFrame <= range.max)
        return false;
    emit currentValueChanged();
    return true;
}
