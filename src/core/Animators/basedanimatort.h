/*
 * Holds the value an animator shows at its current frame and keeps it in step with the keys. Frame
 * moves and reported changes read it anew through getValueAtRelFrame, which takes a key's own
 * value or asks getValueAtRelFrameK for one between two keys. Edits go the other way:
 * setCurrentValue stores the value and hands it to the key on the current frame, if there is one.
 * A transform (start, sets, then finish or cancel) works on that key when it exists, else on
 * mSavedCurrentValue, and finishing it is what makes the edit undoable.
 */
#ifndef BASEDANIMATORT_H
#define BASEDANIMATORT_H

#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "complexanimator.h"
#include "valueaction.h"
#include "valueinterpolation.h"

// An animator of base B (Animator or GraphAnimator) whose keys K hold values of
// type T; it keeps the value at the current frame and records undoable changes of it.
template <class B, class K, typename T> class BasedAnimatorT : public B
{
protected:
    explicit BasedAnimatorT(const QString& name) : B(name) {}

public:
    using Action = ValueAction<T>;

    // the value between two keys
    virtual T getValueAtRelFrameK(qreal frame, const K* prevKey, const K* nextKey) const = 0;
    // runs after the current value may have changed
    virtual void afterValueChanged() {}
    // Throws, naming why, for a value the animator may not take; setCurrentValue asks first.
    virtual void checkValue(const T& value) const { Q_UNUSED(value) }

    void prp_readProperty_impl(kReadStream& src) override
    {
        // Same order as in prp_writeProperty_impl: keys, then the value. The value is streamed
        // straight into mCurrentValue, so no key takes it and no undo step is made for it.
        this->anim_readKeys(src);
        src >> mCurrentValue;
        afterValueChanged();
    }

    void prp_writeProperty_impl(kWriteStream& dst) const override
    {
        this->template anim_writeKeys<K>(dst);
        // Written even when there are keys, because an animator without keys has its value nowhere
        // else.
        dst << mCurrentValue;
    }

    void prp_startTransform() override
    {
        // A second start before finish or cancel is ignored, so the value saved by the first one
        // stays.
        if (mTransformStarted)
            return;
        // While recording, an edit has to land on a key, so a missing one is made before the
        // lookup below chooses between the key and the plain value.
        if (this->anim_isRecording() && !this->anim_getKeyOnCurrentFrame())
            this->anim_saveCurrentValueAsKey();
        mTransformStarted = true;
        if (const auto key = this->template anim_getKeyOnCurrentFrame<K>())
            key->startValueTransform();
        else
            mSavedCurrentValue = mCurrentValue;
    }

    void prp_cancelTransform() override
    {
        if (!mTransformStarted)
            return;
        mTransformStarted = false;
        // Restores from the place prp_startTransform saved to: the key's own copy or
        // mSavedCurrentValue.
        if (const auto key = this->template anim_getKeyOnCurrentFrame<K>())
            key->cancelValueTransform();
        else
            setCurrentValue(mSavedCurrentValue);
    }

    void prp_finishTransform() override
    {
        const auto key = this->template anim_getKeyOnCurrentFrame<K>();
        // The started flag is not tested yet, as finishBaseValueTransform tests and clears it
        // itself.
        if (!key)
            return finishBaseValueTransform();
        if (!mTransformStarted)
            return;
        mTransformStarted = false;
        key->finishValueTransform();
    }

    void prp_afterChangedAbsRange(const iValueRange& range, bool clip = true) override
    {
        const int absFrame = this->anim_getCurrentAbsFrame();
        // Refreshed before B handles the change, so that mCurrentValue is up to date by then.
        // Without keys getValueAtRelFrame returns mCurrentValue itself and the value stays.
        if (range.inRange(absFrame)) {
            mCurrentValue = getValueAtRelFrame(this->prp_absFrameToRelFrameF(absFrame));
            afterValueChanged();
        }
        B::prp_afterChangedAbsRange(range, clip);
    }

    std::shared_ptr<Key> anim_createKey() override { return StdSelfRef::sCreate<K>(this); }

    void anim_addKeyAtRelFrame(int relFrame) override
    {
        // A key already on the frame is left as it is. A new one takes the value the animator has
        // there now.
        if (this->anim_getKeyAtRelFrame(relFrame))
            return;
        const T value = getValueAtRelFrame(relFrame);
        this->anim_appendKeyAction(StdSelfRef::sCreate<K>(value, relFrame, this));
    }

    void anim_setAbsFrame(int frame) override
    {
        // B moves the frame first, since the relative frame read below must be the new one.
        // Without keys the value is the same on every frame, so there is nothing more to do.
        B::anim_setAbsFrame(frame);
        if (!this->anim_hasKeys())
            return;
        // The frame change is reported only if the value differs from the one shown before;
        // afterValueChanged runs either way.
        if (takeValueAtRelFrame(this->anim_getCurrentRelFrame()))
            this->prp_reportFrameChange(UpdateReason::frameChange);
        afterValueChanged();
    }

    // keeps the value shown at the current frame as the only value
    void anim_removeAllKeys() override
    {
        if (!this->anim_hasKeys())
            return;
        // Started by hand, because prp_startTransform would save into the key on the current
        // frame, or add one while recording, and the keys are about to go.
        if (!mTransformStarted) {
            mSavedCurrentValue = mCurrentValue;
            mTransformStarted = true;
        }
        // Copied, as mCurrentValue may be refreshed while the keys are being removed.
        const T value = mCurrentValue;
        B::anim_removeAllKeys();
        setCurrentValue(value);
        finishBaseValueTransform();
    }

    T getValueAtRelFrame(qreal frame) const
    {
        if (!this->anim_hasKeys())
            return mCurrentValue;
        const auto ids = this->anim_getPrevAndNextKeyIdF(frame);
        // The ids are neighbours when no key stands on the frame. A gap, such as 0 and 2, means
        // that key 1 is on the frame, and its value is taken without interpolation.
        if (ids.second != ids.first + 1) {
            if (const auto onKey = this->template anim_getKeyAtIndex<K>(ids.first + 1))
                return onKey->getValue();
        }
        const auto prevKey = this->template anim_getKeyAtIndex<K>(ids.first);
        const auto nextKey = this->template anim_getKeyAtIndex<K>(ids.second);
        // An id out of range gives a null key, so the first key's value holds before it and the
        // last key's value holds after it.
        if (!prevKey)
            return nextKey ? nextKey->getValue() : mCurrentValue;
        if (!nextKey)
            return prevKey->getValue();
        return getValueAtRelFrameK(frame, prevKey, nextKey);
    }

    T getValueAtAbsFrame(qreal frame) const
    {
        return getValueAtRelFrame(this->prp_absFrameToRelFrameF(frame));
    }

    const T& getCurrentValue() const { return mCurrentValue; }
    const T& getSavedCurrentValue() const { return mSavedCurrentValue; }
    bool transformStarted() const { return mTransformStarted; }

    // with a key on the current frame the key takes the value
    void setCurrentValue(const T& value)
    {
        // May throw, so it runs before anything is stored and a refused value changes nothing.
        checkValue(value);
        mCurrentValue = value;
        if (const auto key = this->template anim_getKeyOnCurrentFrame<K>())
            key->setValue(value);
        else
            this->prp_afterWholeInfluenceRangeChanged();
        afterValueChanged();
    }

    // a set gives the current value (the key on the current frame takes it)
    void applyAction(const Action& action)
    {
        switch (action.fType) {
        case Action::Type::startTransform:
            return this->prp_startTransform();
        case Action::Type::set:
            return setCurrentValue(action.fValue);
        case Action::Type::finishTransform:
            return this->prp_finishTransform();
        case Action::Type::cancelTransform:
            return this->prp_cancelTransform();
        }
    }

    void finishBaseValueTransform()
    {
        if (!mTransformStarted)
            return;
        mTransformStarted = false;
        // Copies for the lambdas, since later edits change both members. The step is recorded even
        // when the two values are equal.
        const T saved = mSavedCurrentValue;
        const T value = mCurrentValue;
        UndoRedo ur;
        ur.fUndo = [this, saved]() { setCurrentValue(saved); };
        ur.fRedo = [this, value]() { setCurrentValue(value); };
        this->prp_addUndoRedo(ur);
    }

protected:
    // for readers: no key, signal or undo entry is touched
    void setCurrentValueNoUpdate(const T& value) { mCurrentValue = value; }

private:
    // whether the value at relFrame differs from the current one, which it becomes
    bool takeValueAtRelFrame(const qreal relFrame)
    {
        const T value = getValueAtRelFrame(relFrame);
        if (!gDiffers(value, mCurrentValue))
            return false;
        mCurrentValue = value;
        return true;
    }

    // Without keys this is the value for every frame; with keys it is the one at the current
    // frame.
    T mCurrentValue{};
    T mSavedCurrentValue{};
    bool mTransformStarted = false;
};

#endif // BASEDANIMATORT_H
