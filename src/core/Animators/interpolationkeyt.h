#ifndef INTERPOLATIONKEYT_H
#define INTERPOLATIONKEYT_H

#include "graphkeyt.h"

// A key holding a value of type T whose graph value is its own frame: its handles
// shape how time runs from one key's value to the next.
template <typename T> class InterpolationKeyT : public GraphKeyT<T>
{
public:
    explicit InterpolationKeyT(Animator* parentAnimator) : InterpolationKeyT(0, parentAnimator) {}
    InterpolationKeyT(int relFrame, Animator* parentAnimator)
        : GraphKeyT<T>(relFrame, parentAnimator)
    {
        placeHandlesOnDiagonal();
    }
    InterpolationKeyT(const T& value, int relFrame, Animator* parentAnimator)
        : GraphKeyT<T>(value, relFrame, parentAnimator)
    {
        placeHandlesOnDiagonal();
    }

    qreal getValueForGraph() const override { return this->getRelFrame(); }
    void setValueForGraph(qreal value) override { Q_UNUSED(value) }

    void setRelFrame(int frame) override
    {
        const int delta = frame - this->getRelFrame();
        if (delta == 0)
            return;
        GraphKey::setRelFrame(frame);
        // the handles keep their place relative to the key on the diagonal
        this->setC0ValueVar(this->getC0Clamped().getRawYValue() + delta);
        this->setC1ValueVar(this->getC1Clamped().getRawYValue() + delta);
    }

private:
    // an enabled handle starts where a disabled one lies: on the straight time line
    void placeHandlesOnDiagonal()
    {
        this->setC0ValueVar(this->getC0Clamped().getRawXValue());
        this->setC1ValueVar(this->getC1Clamped().getRawXValue());
    }
};

#endif // INTERPOLATIONKEYT_H
