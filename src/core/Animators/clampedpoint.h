/*
 * Pairs two ranged values into one point and hands each call on to them, one axis at a time or
 * both at once. Raw readers give the value as set, even outside the range. The clamped readers
 * need both axes together, as they shorten the point towards an anchor instead of cutting each
 * axis alone. A save has to come before the edit that a restore should take back.
 */
#ifndef CLAMPEDPOINT_H
#define CLAMPEDPOINT_H

#include "clampedvalue.h"

#include <QPointF>

// A graph handle: a frame and a value, each with its own range.
class ClampedPoint
{
public:
    ClampedPoint(qreal x, qreal y) : mX(x), mY(y) {}

    void setXValue(qreal x) { mX.setValue(x); }
    void setYValue(qreal y) { mY.setValue(y); }
    qreal getRawXValue() const { return mX.getRawValue(); }
    qreal getRawYValue() const { return mY.getRawValue(); }
    qreal getRawSavedXValue() const { return mX.getRawSavedValue(); }
    qreal getRawSavedYValue() const { return mY.getRawSavedValue(); }
    void saveXValue() { mX.saveValue(); }
    void saveYValue() { mY.saveValue(); }
    void restoreSavedXValue() { mX.restoreSavedValue(); }
    void restoreSavedYValue() { mY.restoreSavedValue(); }
    void setXRange(qreal min, qreal max) { mX.setRange(min, max); }
    void setYRange(qreal min, qreal max) { mY.setRange(min, max); }
    void setXMin(qreal min) { mX.setMin(min); }
    void setXMax(qreal max) { mX.setMax(max); }
    void setYMin(qreal min) { mY.setMin(min); }
    void setYMax(qreal max) { mY.setMax(max); }

    void setValue(const QPointF& value)
    {
        mX.setValue(value.x());
        mY.setValue(value.y());
    }
    QPointF getRawValue() const { return {mX.getRawValue(), mY.getRawValue()}; }
    QPointF getRawSavedValue() const { return {mX.getRawSavedValue(), mY.getRawSavedValue()}; }
    void saveValue()
    {
        mX.saveValue();
        mY.saveValue();
    }
    void restoreSavedValue()
    {
        mX.restoreSavedValue();
        mY.restoreSavedValue();
    }
    // Cuts each axis by itself and overwrites the raw value, so the direction from an anchor can
    // change: with an x maximum of 5, (10, 4) becomes (5, 4), where getClampedValue from (0, 0)
    // gives (5, 2).
    void clampValue()
    {
        mX.clampValue();
        mY.clampValue();
    }

    QPointF getClampedValue(const QPointF& anchor) const;
    QPointF getClampedSavedValue(const QPointF& anchor) const;

    const ClampedValue& getX() const { return mX; }
    const ClampedValue& getY() const { return mY; }

private:
    static QPointF sClampTowards(const QPointF& raw, const QPointF& clamped, const QPointF& anchor);

    ClampedValue mX;
    ClampedValue mY;
};

#endif // CLAMPEDPOINT_H
