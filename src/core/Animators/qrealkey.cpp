/*
 * Adds a value to a graph key and moves the two handles along with it. startValueTransform records
 * the value that cancelValueTransform, finishValueTransform and changeFrameAndValueBy later work
 * from, so it has to run before them. Undo steps set the value alone.
 */
#include "qrealkey.h"

#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "qrealanimator.h"
#include "simplemath.h"

#include <cstring>

QrealKey::QrealKey(QrealAnimator* parentAnimator) : QrealKey(0, 0, parentAnimator) {}

QrealKey::QrealKey(qreal value, int frame, QrealAnimator* parentAnimator)
    : GraphKey(frame, parentAnimator), mValue(value), mSavedValue(value)
{
    // Both handles start at the key's own value, level with it.
    setC0ValueVar(value);
    setC1ValueVar(value);
}

QrealAnimator* QrealKey::getParentQrealAnimator() const
{
    return getParentAnimator<QrealAnimator>();
}

void QrealKey::setValue(qreal value)
{
    // Taken before mValue is overwritten: going from 10 to 15 gives 5, which lifts a handle at 8
    // to 13.
    const qreal diff = value - mValue;
    setC0ValueVar(getC0Clamped().getRawYValue() + diff);
    setC1ValueVar(getC1Clamped().getRawYValue() + diff);
    mValue = value;
    afterKeyChanged();
}

void QrealKey::setValueKeepingHandles(qreal value)
{
    mValue = value;
    afterKeyChanged();
}

void QrealKey::startValueTransform()
{
    mSavedValue = mValue;
    // the value moves the handles along: the finish records their values too
    startCtrlPointsValueTransform();
}

void QrealKey::cancelValueTransform()
{
    setValue(mSavedValue);
    cancelCtrlPointsValueTransform();
}

void QrealKey::finishValueTransform()
{
    const qreal saved = mSavedValue;
    const qreal value = mValue;
    // the handles have an entry of their own: moving them here as well would move them
    // twice whichever entry runs second
    UndoRedo ur;
    ur.fUndo = [this, saved]() { setValueKeepingHandles(saved); };
    ur.fRedo = [this, value]() { setValueKeepingHandles(value); };
    addUndoRedo(ur);
    finishCtrlPointsValueTransform();
}

void QrealKey::changeFrameAndValueBy(const QPointF& frameValueChange)
{
    // Counted from the saved value: with 10 saved, changes of 2 and then 5 give 12 and then 15,
    // not 17.
    setValue(mSavedValue + frameValueChange.y());
    GraphKey::changeFrameAndValueBy(frameValueChange);
}

bool QrealKey::differsFromKey(Key* key) const
{
    if (key == this)
        return false;
    const auto other = static_cast<QrealKey*>(key);
    if (!isZero4Dec(other->mValue - mValue))
        return true;
    // Only the handles facing each other matter: C1 of the earlier key and C0 of the later one. An
    // enabled one counts as a difference even between equal values, since the curve may leave that
    // value on the way.
    if (getRelFrame() < other->getRelFrame()) {
        if (other->getC0Enabled())
            return true;
        return getC1Enabled();
    }
    if (other->getC1Enabled())
        return true;
    return getC0Enabled();
}

void QrealKey::writeKey(kWriteStream& dst)
{
    char record[sGraphRecordSize + sizeof(qreal)];
    std::memcpy(writeGraphRecord(record), &mValue, sizeof(qreal));
    dst.write(record, sizeof(record));
}

void QrealKey::readKey(kReadStream& src)
{
    if (src.klFileVersion() <= 2) {
        // older files keep the value before the handles
        Key::readKey(src);
        src >> mValue;
        readGraphKeyHandles(src);
    } else {
        char record[sGraphRecordSize + sizeof(qreal)];
        src.read(record, sizeof(record));
        std::memcpy(&mValue, readGraphRecord(record), sizeof(qreal));
    }
    // Brings the saved value in line, so that a later change starts from the loaded value.
    mSavedValue = mValue;
    guessCtrlsMode();
}
