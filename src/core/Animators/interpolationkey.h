#ifndef INTERPOLATIONKEY_H
#define INTERPOLATIONKEY_H

#include "graphkey.h"

// A key of a time curve: its graph value is its own frame, and its handles shape
// how time runs between it and its neighbours.
class InterpolationKey : public GraphKey
{
public:
    explicit InterpolationKey(Animator* parentAnimator);
    InterpolationKey(int relFrame, Animator* parentAnimator);

    // a remapped frame changes between any two keys
    bool differsFromKey(Key* key) const override { return key != this; }
    qreal getValueForGraph() const override { return getRelFrame(); }
    void setValueForGraph(qreal value) override { Q_UNUSED(value) }
    void setRelFrame(int frame) override;
};

#endif // INTERPOLATIONKEY_H
