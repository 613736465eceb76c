/*
 * Samples a copied animation curve at any frame. Keys are scaled as they are appended, a binary
 * search finds the pair around a frame, and two cubic segments, one for frames and one for values,
 * give the result between them. The iterator calls this costly lookup once per step and blends
 * linearly between the two latest samples. Frames passed in must already be in the scaled units.
 */
#include "qrealsnapshot.h"

#include "Segments/qcubicsegment1d.h"
#include "qrealkey.h"

#include <cmath>

QrealSnapshot::QrealSnapshot(qreal currentValue, qreal frameMultiplier, qreal valueMultiplier)
    : mCurrentValue(currentValue * valueMultiplier), mFrameMultiplier(frameMultiplier),
      mValueMultiplier(valueMultiplier)
{
}

void QrealSnapshot::appendKey(qreal c0Frame, qreal c0Value, qreal frame, qreal value, qreal c1Frame,
                              qreal c1Value)
{
    // With a frame multiplier of 2, a key at frame 5 is stored at 10 and is found by asking for
    // 10.
    mSnapshotKeys.append({c0Frame * mFrameMultiplier, c0Value * mValueMultiplier,
                          frame * mFrameMultiplier, value * mValueMultiplier,
                          c1Frame * mFrameMultiplier, c1Value * mValueMultiplier});
}

void QrealSnapshot::appendKey(const QrealKey* key)
{
    appendKey(key->getC0Frame(), key->getC0Value(), key->getRelFrame(), key->getValue(),
              key->getC1Frame(), key->getC1Value());
}

void QrealSnapshot::getPrevAndNextKeyId(qreal frame, int& prevId, int& nextId) const
{
    getPrevAndNextKeyId(frame, prevId, nextId, 0, mSnapshotKeys.count() - 1);
}

void QrealSnapshot::getPrevAndNextKeyId(qreal frame, int& prevId, int& nextId, int minId,
                                        int maxId) const
{
    while (true) {
        // Reached with no keys, when maxId starts at -1.
        if (maxId < minId) {
            prevId = -1;
            nextId = -1;
            return;
        }
        if (minId == maxId) {
            prevId = minId;
            nextId = minId;
            return;
        }
        // Outside the pair only one id is set. With keys at 0 and 10, frame 4 gives 0 and 1, frame
        // -5 gives 0 and -1, and frame 15 gives -1 and 1, so getValue holds the end key's value.
        if (maxId - minId == 1) {
            prevId = frame < mSnapshotKeys.at(maxId).keyFrame ? minId : -1;
            nextId = frame > mSnapshotKeys.at(minId).keyFrame ? maxId : -1;
            return;
        }
        // At least one key lies strictly between the bounds here, so mid differs from both and the
        // range shrinks on each pass. The bound moves to mid itself, not past it, because mid may
        // be one of the two neighbours.
        const int mid = (minId + maxId) / 2;
        const qreal midFrame = mSnapshotKeys.at(mid).keyFrame;
        if (midFrame > frame)
            maxId = mid;
        else if (midFrame < frame)
            minId = mid;
        else {
            prevId = mid;
            nextId = mid;
            return;
        }
    }
}

void QrealSnapshot::getPrevAndNextKey(qreal frame, const KeySnaphot*& prevKey,
                                      const KeySnaphot*& nextKey) const
{
    getPrevAndNextKey(frame, prevKey, nextKey, 0, mSnapshotKeys.count() - 1);
}

void QrealSnapshot::getPrevAndNextKey(qreal frame, const KeySnaphot*& prevKey,
                                      const KeySnaphot*& nextKey, int minId, int maxId) const
{
    int prevId;
    int nextId;
    getPrevAndNextKeyId(frame, prevId, nextId, minId, maxId);
    // The pointers lead into mSnapshotKeys, so they must not be kept across a later append.
    prevKey = prevId == -1 ? nullptr : &mSnapshotKeys.at(prevId);
    nextKey = nextId == -1 ? nullptr : &mSnapshotKeys.at(nextId);
}

qreal QrealSnapshot::getValue(qreal frame) const
{
    const KeySnaphot* prevKey;
    const KeySnaphot* nextKey;
    getPrevAndNextKey(frame, prevKey, nextKey);
    // Without a previous key, the frame is at or past the last key, or there are no keys and the
    // scaled current value stands in.
    if (!prevKey)
        return nextKey ? nextKey->keyValue : mCurrentValue;
    if (!nextKey || prevKey == nextKey)
        return prevKey->keyValue;
    const qCubicSegment1D xSeg(prevKey->keyFrame, prevKey->c1Frame, nextKey->c0Frame,
                               nextKey->keyFrame);
    const qCubicSegment1D ySeg(prevKey->keyValue, prevKey->c1Value, nextKey->c0Value,
                               nextKey->keyValue);
    // The curve parameter does not advance evenly with frames, so t is first found on the frame
    // curve and then used on the value curve.
    const qreal t = xSeg.tAtLength(frame - prevKey->keyFrame);
    return ySeg.valAtT(t);
}

QrealSnapshot::Iterator::Iterator(qreal startFrame, qreal step, const QrealSnapshot* snapshot)
    : mStep(step), mInvStep(1 / step), mNextFrame(startFrame),
      mNextValue(snapshot->getValue(startFrame)), mPosition(startFrame), mSnapshot(snapshot)
{
    // The start sample was stored as the next one; this call shifts it to previous and takes the
    // sample one step ahead.
    updateSamples();
}

void QrealSnapshot::Iterator::updateSamples()
{
    // With fewer than two keys the value cannot change, so one sample serves the whole walk.
    if (mSnapshot->keys().count() < 2) {
        mPrevFrame = -10000000;
        mNextFrame = 10000000;
        mPrevValue = mSnapshot->getValue(mPosition);
        mNextValue = mPrevValue;
        mStaticValue = true;
        return;
    }
    mPrevFrame = mNextFrame;
    mPrevValue = mNextValue;
    mNextFrame = mPrevFrame + mStep;
    mNextValue = mSnapshot->getValue(mNextFrame);
    // Samples closer than 0.0001 count as equal, and the blend is skipped.
    mInterpolate = std::abs(mNextValue - mPrevValue) >= 0.0001;
    mStaticValue = false;
}

qreal QrealSnapshot::Iterator::getValueAndProgress(qreal progress)
{
    qreal value = mPrevValue;
    if (mStaticValue)
        return value;
    // With step 2, samples 4 at frame 10 and 8 at frame 12, position 11 gives 4 + 1 * 0.5 * 4 = 6.
    if (mInterpolate)
        value += (mPosition - mPrevFrame) * mInvStep * (mNextValue - mPrevValue);
    if (progress < 0)
        return value;
    mPosition += progress;
    // Moves the samples on by one step only, which is why progress must not exceed the step.
    if (mPosition > mNextFrame)
        updateSamples();
    return value;
}
