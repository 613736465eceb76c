#include "interpolationkey.h"

InterpolationKey::InterpolationKey(Animator* parentAnimator) : InterpolationKey(0, parentAnimator)
{
}

InterpolationKey::InterpolationKey(int relFrame, Animator* parentAnimator)
    : GraphKey(relFrame, parentAnimator)
{
    // an enabled handle starts on the straight time line
    setC0ValueVar(getC0Clamped().getRawXValue());
    setC1ValueVar(getC1Clamped().getRawXValue());
}

void InterpolationKey::setRelFrame(int frame)
{
    const int delta = frame - getRelFrame();
    if (delta == 0)
        return;
    GraphKey::setRelFrame(frame);
    // the handles keep their place relative to the key on the diagonal
    setC0ValueVar(getC0Clamped().getRawYValue() + delta);
    setC1ValueVar(getC1Clamped().getRawYValue() + delta);
}
