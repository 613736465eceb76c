#ifndef KEYT_H
#define KEYT_H

#include "basedkeyt.h"
#include "key.h"

// A plain key holding a value of type T.
template <typename T> class KeyT : public BasedKeyT<Key, T>
{
public:
    explicit KeyT(Animator* parentAnimator) : BasedKeyT<Key, T>(parentAnimator) {}
    KeyT(int relFrame, Animator* parentAnimator) : BasedKeyT<Key, T>(relFrame, parentAnimator) {}
    KeyT(const T& value, int relFrame, Animator* parentAnimator)
        : BasedKeyT<Key, T>(value, relFrame, parentAnimator)
    {
    }
};

#endif // KEYT_H
