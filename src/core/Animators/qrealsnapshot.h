#ifndef QREALSNAPSHOT_H
#define QREALSNAPSHOT_H

#include <QList>

class QrealKey;

// A frozen copy of a number animator's keys, taken on the GUI thread and then only
// read, so worker threads can sample it. Frames and values are scaled into the
// reader's units when keys are appended.
class QrealSnapshot
{
public:
    struct KeySnaphot
    {
        qreal c0Frame;
        qreal c0Value;
        qreal keyFrame;
        qreal keyValue;
        qreal c1Frame;
        qreal c1Value;
    };

    // Walks a snapshot with a fixed step, interpolating linearly between samples.
    // The snapshot must outlive the iterator.
    class Iterator
    {
    public:
        Iterator(qreal startFrame, qreal step, const QrealSnapshot* snapshot);

        bool staticValue() const { return mStaticValue; }
        // the value at the current position; then moves on by progress, which must
        // not exceed the step (a negative progress does not move)
        qreal getValueAndProgress(qreal progress);
        void updateSamples();

    private:
        bool mInterpolate = false;
        bool mStaticValue = false;
        qreal mStep;
        qreal mInvStep;
        qreal mPrevFrame = 0;
        qreal mNextFrame;
        qreal mPrevValue = 0;
        qreal mNextValue;
        qreal mPosition;
        const QrealSnapshot* mSnapshot;
    };

    QrealSnapshot() : QrealSnapshot(0, 1, 1) {}
    QrealSnapshot(qreal currentValue, qreal frameMultiplier, qreal valueMultiplier);

    // keys go in ascending frame order
    void appendKey(qreal c0Frame, qreal c0Value, qreal frame, qreal value, qreal c1Frame,
                   qreal c1Value);
    void appendKey(const QrealKey* key);

    void getPrevAndNextKeyId(qreal frame, int& prevId, int& nextId) const;
    void getPrevAndNextKeyId(qreal frame, int& prevId, int& nextId, int minId, int maxId) const;
    void getPrevAndNextKey(qreal frame, const KeySnaphot*& prevKey,
                           const KeySnaphot*& nextKey) const;
    void getPrevAndNextKey(qreal frame, const KeySnaphot*& prevKey, const KeySnaphot*& nextKey,
                           int minId, int maxId) const;

    qreal getValue(qreal frame) const;

    qreal currentValue() const { return mCurrentValue; }
    qreal frameMultiplier() const { return mFrameMultiplier; }
    qreal valueMultiplier() const { return mValueMultiplier; }
    const QList<KeySnaphot>& keys() const { return mSnapshotKeys; }

private:
    qreal mCurrentValue;
    QList<KeySnaphot> mSnapshotKeys;
    qreal mFrameMultiplier;
    qreal mValueMultiplier;
};

#endif // QREALSNAPSHOT_H
