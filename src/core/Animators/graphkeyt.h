/*
 * Joins a value of type T to the graph handles of GraphKey purely by inheritance. The constructors
 * are protected and only forward their arguments, so instances come from derived key classes.
 */
#ifndef GRAPHKEYT_H
#define GRAPHKEYT_H

#include "basedkeyt.h"
#include "graphkey.h"

// A graph key holding a value of type T.
template <typename T> class GraphKeyT : public BasedKeyT<GraphKey, T>
{
protected:
    explicit GraphKeyT(Animator* parentAnimator) : BasedKeyT<GraphKey, T>(parentAnimator) {}
    GraphKeyT(int relFrame, Animator* parentAnimator)
        : BasedKeyT<GraphKey, T>(relFrame, parentAnimator)
    {
    }
    GraphKeyT(const T& value, int relFrame, Animator* parentAnimator)
        : BasedKeyT<GraphKey, T>(value, relFrame, parentAnimator)
    {
    }
};

#endif // GRAPHKEYT_H
