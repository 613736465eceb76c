#ifndef BOOLANIMATOR_H
#define BOOLANIMATOR_H

#include "intanimator.h"

// An animated on/off switch: an integer animator limited to 0 and 1.
class BoolAnimator : public IntAnimator
{
    Q_OBJECT
public:
    explicit BoolAnimator(const QString& name);

    bool getBoolValue() const { return getCurrentIntValue() == 1; }
    bool getBoolValue(qreal relFrame) const { return getBaseIntValue(relFrame) == 1; }
    void setCurrentBoolValue(bool value) { setCurrentIntValue(value ? 1 : 0); }
};

#endif // BOOLANIMATOR_H
