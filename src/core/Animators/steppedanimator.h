/*
 * Gives each frame the value of a key as it stands, without blending: the previous key's if there
 * is one, otherwise the next key's. The range of frames with an identical value is found by
 * walking outward from the frame key by key, comparing each key with the one visited before it,
 * until one differs or the keys run out.
 */
#ifndef STEPPEDANIMATOR_H
#define STEPPEDANIMATOR_H

#include "animatort.h"

// An animator whose value is not interpolated: each key's value holds until the
// next key.
template <typename T> class SteppedAnimator : public AnimatorT<T>
{
protected:
    explicit SteppedAnimator(const QString& name) : AnimatorT<T>(name) {}

public:
    // At least one of the two keys must be non-null, as nextKey is read whenever prevKey is null.
    T getValueAtRelFrameK(qreal frame, const KeyT<T>* prevKey,
                          const KeyT<T>* nextKey) const override
    {
        Q_UNUSED(frame)
        if (prevKey)
            return prevKey->getValue();
        return nextKey->getValue();
    }

    // the frames around relFrame over which runs of keys of equal value hold
    iValueRange prp_getIdenticalRelRange(int relFrame) const override
    {
        if (!this->anim_hasKeys())
            return iValueRange::EMINMAX;
        const auto ids = this->anim_getPrevAndNextKeyId(relFrame);
        Key* const onKey = this->anim_getKeyAtRelFrame(relFrame);
        int prevId = ids.first;
        Key* prevKey = this->template anim_getKeyAtIndex<Key>(prevId);
        // On a key, that key is the reference; between keys it is the one before.
        Key* const ref = onKey ? onKey : prevKey;

        int min = iValueRange::EMIN;
        if (prevKey) {
            Key* compared = ref;
            if (prevKey->differsFromKey(compared))
                min = relFrame;
            else {
                // With equal keys at 0 and 10 and a different one at 20, frame 15 steps back over
                // 10 and 0 and runs out of keys, so the range is EMIN to 19.
                while (prevKey && !prevKey->differsFromKey(compared)) {
                    min = prevKey->getRelFrame();
                    compared = prevKey;
                    prevKey = this->template anim_getKeyAtIndex<Key>(--prevId);
                }
                if (!prevKey)
                    min = iValueRange::EMIN;
            }
        }

        int nextId = ids.second;
        Key* nextKey = this->template anim_getKeyAtIndex<Key>(nextId);
        // Ahead of the first key min is still EMIN, and the range stops just before that key.
        if (!ref)
            return {min, nextKey->getRelFrame() - 1};
        int max = iValueRange::EMAX;
        Key* compared = ref;
        while (nextKey) {
            if (nextKey->differsFromKey(compared)) {
                max = nextKey->getRelFrame() - 1;
                break;
            }
            compared = nextKey;
            nextKey = this->template anim_getKeyAtIndex<Key>(++nextId);
        }
        return {min, max};
    }
};

#endif // STEPPEDANIMATOR_H
