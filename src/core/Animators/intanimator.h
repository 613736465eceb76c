/*
 * Offers an int view of a QrealAnimator: setters and range take ints, getters let the base class
 * work out the real value and round that, so no separate int is stored here.
 */
#ifndef INTANIMATOR_H
#define INTANIMATOR_H

#include "qrealanimator.h"

// A number animator read as whole numbers; halves round upwards.
class IntAnimator : public QrealAnimator
{
    Q_OBJECT
public:
    explicit IntAnimator(const QString& name);
    IntAnimator(int iniVal, int minVal, int maxVal, int prefferdStep, const QString& name);

    int getCurrentIntValue() const;
    int getBaseIntValue(qreal relFrame) const;
    int getEffectiveIntValue() const;
    int getEffectiveIntValue(qreal relFrame) const;
    void setCurrentIntValue(int value);
    void setIntValueRange(int minVal, int maxVal);
};

#endif // INTANIMATOR_H
