#ifndef BASEDKEYT_H
#define BASEDKEYT_H

#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "animator.h"
#include "valueinterpolation.h"

// A key of base B (Key or GraphKey) holding a value of type T, with an undoable
// change of that value.
template <class B, typename T> class BasedKeyT : public B
{
protected:
    explicit BasedKeyT(Animator* parentAnimator) : B(parentAnimator) {}
    BasedKeyT(int relFrame, Animator* parentAnimator) : B(relFrame, parentAnimator) {}
    BasedKeyT(const T& value, int relFrame, Animator* parentAnimator)
        : B(relFrame, parentAnimator), mValue(value)
    {
    }

public:
    void startValueTransform() override
    {
        if (mValueTransformStarted)
            return;
        mSavedValue = mValue;
        mValueTransformStarted = true;
    }

    void cancelValueTransform() override
    {
        if (!mValueTransformStarted)
            return;
        mValue = mSavedValue;
        this->afterKeyChanged();
        mValueTransformStarted = false;
    }

    void finishValueTransform() override
    {
        if (!mValueTransformStarted)
            return;
        mValueTransformStarted = false;
        const T saved = mSavedValue;
        const T value = mValue;
        UndoRedo ur;
        ur.fUndo = [this, saved]() { setValue(saved); };
        ur.fRedo = [this, value]() { setValue(value); };
        this->addUndoRedo(ur);
    }

    bool differsFromKey(Key* key) const override
    {
        if (key == this)
            return false;
        return gDiffers(static_cast<const BasedKeyT*>(key)->mValue, mValue);
    }

    void writeKey(kWriteStream& dst) override
    {
        B::writeKey(dst);
        dst << mValue;
    }

    void readKey(kReadStream& src) override
    {
        B::readKey(src);
        src >> mValue;
    }

    const T& getValue() const { return mValue; }
    // for animators that edit a key's value in place and report it themselves
    T& getValueRef() { return mValue; }
    const T& getSavedValue() const { return mSavedValue; }
    bool valueTransformStarted() const { return mValueTransformStarted; }
    // stores the value and lets the animator report the frames it changes
    void setValue(const T& value)
    {
        mValue = value;
        this->afterKeyChanged();
    }
    // for readers, which report once the whole record is in
    void setValueNoUpdate(const T& value) { mValue = value; }

private:
    bool mValueTransformStarted = false;
    T mValue{};
    T mSavedValue{};
};

#endif // BASEDKEYT_H
