/*
 * Keeps an index within 0 to wrap - 1 while it steps either way round a closed list.
 */
#include "wrappedint.h"

WrappedInt::WrappedInt(int value, int wrap, bool reversed) : mStep(reversed ? -1 : 1), mWrap(wrap)
{
    setValue(value);
}

// Counts both ends: from 4 to 1 with wrap 5 the difference -3 wraps to 2, plus 1 makes 3 (4, 0,
// 1).
int WrappedInt::sCount(int a, int b, int wrap, bool reversed)
{
    const int wa = WrappedInt(a, wrap, false).getValue();
    const int wb = WrappedInt(b, wrap, false).getValue();
    const int forward = reversed ? wa - wb : wb - wa;
    return (forward % wrap + wrap) % wrap + 1;
}

void WrappedInt::setValue(int value)
{
    // In C++ % keeps the sign, so -1 with wrap 5 becomes -1 + 5 = 4; wrap must be positive.
    mValue = (value % mWrap + mWrap) % mWrap;
}

void WrappedInt::setWrapValue(int wrap)
{
    mWrap = wrap;
    setValue(mValue);
}

WrappedInt& WrappedInt::operator++()
{
    setValue(mValue + mStep);
    return *this;
}

WrappedInt& WrappedInt::operator--()
{
    setValue(mValue - mStep);
    return *this;
}

WrappedInt WrappedInt::operator+(int steps) const
{
    WrappedInt result = *this;
    result.setValue(mValue + steps * mStep);
    return result;
}
