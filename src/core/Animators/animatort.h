#ifndef ANIMATORT_H
#define ANIMATORT_H

#include "basedanimatort.h"
#include "keyt.h"

// A plain animator whose keys hold values of type T.
template <typename T> class AnimatorT : public BasedAnimatorT<Animator, KeyT<T>, T>
{
protected:
    explicit AnimatorT(const QString& name) : BasedAnimatorT<Animator, KeyT<T>, T>(name) {}
};

#endif // ANIMATORT_H
