#ifndef CLAMPEDVALUE_H
#define CLAMPEDVALUE_H

#include <QtGlobal>
#include <limits>

// A value with an allowed range and a saved copy. The raw value may lie outside
// the range; readers ask for the clamped one. Until the first save the saved copy
// follows the value, so that equal values give equal records.
class ClampedValue
{
public:
    ClampedValue(qreal value) : mValue(value), mSavedValue(value) {}

    void setValue(qreal value)
    {
        mValue = value;
        if (!mSavedOnce)
            mSavedValue = value;
    }
    qreal getRawValue() const { return mValue; }
    qreal getClampedValue() const { return sClamp(mValue, mMin, mMax); }
    void clampValue() { mValue = getClampedValue(); }

    void saveValue()
    {
        mSavedValue = mValue;
        mSavedOnce = true;
    }
    void restoreSavedValue() { mValue = mSavedValue; }
    qreal getRawSavedValue() const { return mSavedValue; }
    qreal getClampedSavedValue() const { return sClamp(mSavedValue, mMin, mMax); }

    void setRange(qreal min, qreal max)
    {
        mMin = min;
        mMax = max;
    }
    void setMin(qreal min) { mMin = min; }
    void setMax(qreal max) { mMax = max; }
    qreal getMin() const { return mMin; }
    qreal getMax() const { return mMax; }

    static qreal sClamp(qreal value, qreal min, qreal max)
    {
        return value > max ? max : qMax(min, value);
    }

private:
    qreal mValue;
    qreal mSavedValue;
    qreal mMin = std::numeric_limits<qreal>::lowest();
    qreal mMax = std::numeric_limits<qreal>::max();
    bool mSavedOnce = false;
};

#endif // CLAMPEDVALUE_H
