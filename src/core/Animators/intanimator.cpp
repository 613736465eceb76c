/*
 * Puts an int interface over the real-number animator. Ints widen to qreal on the way in, and each
 * getter rounds the real result as it returns, writing nothing back.
 */
#include "intanimator.h"

IntAnimator::IntAnimator(const QString& name) : QrealAnimator(name)
{
    setNumberDecimals(0);
}

IntAnimator::IntAnimator(int iniVal, int minVal, int maxVal, int prefferdStep, const QString& name)
    : QrealAnimator(iniVal, minVal, maxVal, prefferdStep, name)
{
    setNumberDecimals(0);
}

int IntAnimator::getCurrentIntValue() const
{
    // Rounds to the nearest whole number instead of truncating as a plain cast would: 2.5 gives 3,
    // not 2.
    return Key::sRoundHalfUp(getCurrentBaseValue());
}

int IntAnimator::getBaseIntValue(qreal relFrame) const
{
    return Key::sRoundHalfUp(getBaseValue(relFrame));
}

int IntAnimator::getEffectiveIntValue() const
{
    return Key::sRoundHalfUp(getEffectiveValue());
}

int IntAnimator::getEffectiveIntValue(qreal relFrame) const
{
    // relFrame may be fractional; the value found there is rounded, not the frame.
    return Key::sRoundHalfUp(getEffectiveValue(relFrame));
}

void IntAnimator::setCurrentIntValue(int value)
{
    setCurrentBaseValue(value);
}

void IntAnimator::setIntValueRange(int minVal, int maxVal)
{
    setValueRange(minVal, maxVal);
}
