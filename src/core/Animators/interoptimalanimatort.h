#ifndef INTEROPTIMALANIMATORT_H
#define INTEROPTIMALANIMATORT_H

#include "Private/Tasks/simpletaskscheduler.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "graphanimator.h"
#include "interpolationanimator.h"
#include "keylistxkl.h"
#include "valueinterpolation.h"

// A keyed animator of large values that are edited in place: a base value (the
// value itself without keys, else the value at the current frame), a pointer to
// the value being edited (the key on the current frame, else the base value), and
// interpolation straight into an existing value. Assigning a value keeps the
// target's storage, so pointers into the edited value stay valid.
template <typename T, class K> class InterOptimalAnimatorT : public GraphAnimator
{
protected:
    explicit InterOptimalAnimatorT(const QString& name)
        : GraphAnimator(name), mDeferredUpdater([this]() { reportCurrentChange(); })
    {
    }

public:
    // the value the canvas shows and edits
    T* getCurrentlyEdited() const { return mCurrentValue; }
    const T& getBaseValue() const { return mBaseValue; }
    // the base value for callers that change it as the edit actions do
    T& getBaseValueRef() { return mBaseValue; }
    bool isTransformed() const { return mTransformStarted; }
    bool currentUpToDate() const { return mCurrentUpToDate; }

    void prp_startTransform() override
    {
        if (mTransformStarted)
            return;
        if (anim_isRecording() && !anim_getKeyOnCurrentFrame())
            anim_saveCurrentValueAsKey();
        mTransformStarted = true;
        if (const auto key = anim_getKeyOnCurrentFrame<K>())
            key->startValueTransform();
        else
            mSavedBaseValue = mBaseValue;
    }

    void prp_cancelTransform() override
    {
        if (!mTransformStarted)
            return;
        mTransformStarted = false;
        if (const auto key = anim_getKeyOnCurrentFrame<K>()) {
            key->cancelValueTransform();
        } else {
            mBaseValue = mSavedBaseValue;
            prp_afterWholeInfluenceRangeChanged();
        }
    }

    void prp_finishTransform() override
    {
        if (!mTransformStarted)
            return;
        if (const auto key = anim_getKeyOnCurrentFrame<K>()) {
            mTransformStarted = false;
            key->finishValueTransform();
        } else {
            finishBaseValueTransform();
        }
        updateBaseValue();
    }

    void finishBaseValueTransform()
    {
        if (!mTransformStarted)
            return;
        mTransformStarted = false;
        const T saved = mSavedBaseValue;
        const T after = mBaseValue;
        UndoRedo ur;
        ur.fUndo = [this, saved]() { setBaseValueAndReport(saved); };
        ur.fRedo = [this, after]() { setBaseValueAndReport(after); };
        prp_addUndoRedo(ur);
    }

    void prp_afterChangedAbsRange(const iValueRange& range, bool clip = true) override
    {
        afterValueEdited();
        if (range.inRange(anim_getCurrentAbsFrame())) {
            if (mTransformStarted)
                mCurrentUpToDate = false;
            else
                updateBaseValue();
        }
        GraphAnimator::prp_afterChangedAbsRange(range, clip);
    }

    void anim_afterKeyOnCurrentFrameChanged(Key* key) override
    {
        mCurrentValue = key ? &static_cast<K*>(key)->getValueRef() : &mBaseValue;
        mCurrentUpToDate = false;
    }

    std::shared_ptr<Key> anim_createKey() override { return StdSelfRef::sCreate<K>(this); }

    void anim_addKeyAtRelFrame(int relFrame) override
    {
        if (anim_getKeyAtRelFrame(relFrame))
            return;
        const auto key = StdSelfRef::sCreate<K>(relFrame, this);
        const auto prevNext = anim_getPrevAndNextKey<K>(relFrame);
        deepCopyValue(relFrame, prevNext.first, prevNext.second, nullptr, key->getValueRef());
        graph_adjustCtrlsForKeyAdd(key.get());
        anim_appendKeyAction(key);
    }

    void anim_setAbsFrame(int absFrame) override
    {
        if (absFrame == anim_getCurrentAbsFrame())
            return;
        const int oldRelFrame = anim_getCurrentRelFrame();
        const T* const oldEdited = mCurrentValue;
        GraphAnimator::anim_setAbsFrame(absFrame);
        // Leaving or reaching a key changes the value edited even where the shown value
        // stays, and whatever points into it must follow.
        if (mCurrentValue == oldEdited &&
            !prp_differencesBetweenRelFrames(anim_getCurrentRelFrame(), oldRelFrame))
            return;
        updateBaseValue();
        prp_reportFrameChange(UpdateReason::frameChange);
    }

    // the value keeps the shape it shows at the current frame
    void anim_removeAllKeys() override
    {
        if (!anim_hasKeys())
            return;
        if (!mTransformStarted) {
            mSavedBaseValue = mBaseValue;
            mTransformStarted = true;
        }
        const T shown = mBaseValue;
        GraphAnimator::anim_removeAllKeys();
        mBaseValue = shown;
        finishBaseValueTransform();
    }

    void graph_getValueConstraints(GraphKey* key, QrealPointType type, qreal& minValue,
                                   qreal& maxValue) const override
    {
        InterpolationAnimator::sGetValueConstraints(key, type, minValue, maxValue);
    }

    // the value a new key at relFrame starts with
    void deepCopyValue(qreal relFrame, K* prevKey, K* nextKey, K* keyAtFrame, T& out) const
    {
        if (keyAtFrame)
            out = keyAtFrame->getValue();
        else if (prevKey && nextKey)
            interpolateKeys(prevKey, nextKey, graph_prevKeyWeight(prevKey, nextKey, relFrame), out);
        else if (prevKey)
            out = prevKey->getValue();
        else if (nextKey)
            out = nextKey->getValue();
        else if (&out != &mBaseValue)
            out = mBaseValue;
    }

    // brings the base value to the value at the current frame
    void updateBaseValue()
    {
        mCurrentUpToDate = false;
        if (!anim_hasKeys())
            return;
        const int relFrame = anim_getCurrentRelFrame();
        if (const auto key = anim_getKeyOnCurrentFrame<K>()) {
            mBaseValue = key->getValue();
            return;
        }
        const auto prevNext = anim_getPrevAndNextKey<K>(relFrame);
        deepCopyValue(relFrame, prevNext.first, prevNext.second, nullptr, mBaseValue);
    }

    // the value at a frame, written into out; a whole frame off every key may
    // take the value shown now
    void getValueAtRelFrame(qreal relFrame, T& out) const
    {
        const auto ids = anim_getPrevAndNextKeyIdF(relFrame);
        if (ids.second != ids.first + 1) {
            if (const auto key = anim_getKeyAtIndex<K>(ids.first + 1)) {
                out = key->getValue();
                return;
            }
        }
        deepCopyValue(relFrame, anim_getKeyAtIndex<K>(ids.first), anim_getKeyAtIndex<K>(ids.second),
                      nullptr, out);
    }

    // reports a change of the edited value once, at the next deferred processing
    void scheduleCurrentChangeReport()
    {
        afterValueEdited();
        mDeferredUpdater.schedule();
    }

    // binary: the keys, then the base value
    void writeValues(kWriteStream& dst) const
    {
        this->template anim_writeKeys<K>(dst);
        dst << mBaseValue;
    }

    void readValues(kReadStream& src)
    {
        anim_readKeys(src);
        src >> mBaseValue;
    }

    // "value" alone without keys, else the key list
    void writeValuesXKL(QDomElement& ele, const std::function<QString(const T&)>& writer) const
    {
        if (anim_hasKeys())
            gWriteKeysXKL<K, T>(*this, ele, writer);
        else
            ele.setAttribute("value", writer(mBaseValue));
    }

    // keys read before a failure stay in the animator
    void readValuesXKL(const QDomElement& ele, const std::function<void(T&, QStringRef)>& reader)
    {
        const bool keyed =
            gReadKeysXKL<K>(*this, ele, [this, &reader](const QStringRef& text, int frame) {
                const auto key = StdSelfRef::sCreate<K>(frame, this);
                reader(key->getValueRef(), text);
                return key;
            });
        if (!keyed) {
            if (!ele.hasAttribute("value"))
                RuntimeThrow("No values/frames and no value provided");
            const QString text = ele.attribute("value");
            reader(mBaseValue, QStringRef(&text));
        }
        prp_afterWholeInfluenceRangeChanged();
    }

protected:
    void setCurrentUpToDate() { mCurrentUpToDate = true; }
    void setCurrentOutdated() { mCurrentUpToDate = false; }

    void setBaseValueAndReport(const T& value)
    {
        mBaseValue = value;
        prp_afterWholeInfluenceRangeChanged();
    }

private:
    // a value changed in place or a key came or went: what was derived from the
    // keys' values is stale
    virtual void afterValueEdited() {}
    // the value between two keys, at weight w of the previous one
    virtual void interpolateKeys(const K* prevKey, const K* nextKey, qreal w, T& out) const
    {
        gInterpolate(prevKey->getValue(), nextKey->getValue(), w, out);
    }

    void reportCurrentChange()
    {
        if (const auto key = anim_getKeyOnCurrentFrame())
            anim_updateAfterChangedKey(key);
        else
            prp_afterWholeInfluenceRangeChanged();
    }

    SimpleTaskScheduler mDeferredUpdater;
    bool mTransformStarted = false;
    bool mCurrentUpToDate = true;
    T mBaseValue;
    T mSavedBaseValue;
    T* mCurrentValue = &mBaseValue;
};

#endif // INTEROPTIMALANIMATORT_H
