#ifndef CLAMPEDVALUE_H
#define CLAMPEDVALUE_H

#include <QtGlobal>
#include <limits>
#include <memory>

// A value with an allowed range and a saved copy. The raw value may lie outside
// the range; readers ask for the clamped one. Until the first save the saved copy
// follows the value, so that equal values give equal records; only a save makes
// room for it (every graph key holds four of these, and most are never dragged).
class ClampedValue
{
public:
    ClampedValue(qreal value) : mValue(value) {}

    void setValue(qreal value) { mValue = value; }
    qreal getRawValue() const { return mValue; }
    qreal getClampedValue() const { return sClamp(mValue, mMin, mMax); }
    void clampValue() { mValue = getClampedValue(); }

    void saveValue()
    {
        if (mSavedValue)
            *mSavedValue = mValue;
        else
            mSavedValue = std::make_unique<qreal>(mValue);
    }
    void restoreSavedValue() { mValue = getRawSavedValue(); }
    qreal getRawSavedValue() const { return mSavedValue ? *mSavedValue : mValue; }
    qreal getClampedSavedValue() const { return sClamp(getRawSavedValue(), mMin, mMax); }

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
    qreal mMin = std::numeric_limits<qreal>::lowest();
    qreal mMax = std::numeric_limits<qreal>::max();
    std::unique_ptr<qreal> mSavedValue;
};

#endif // CLAMPEDVALUE_H
