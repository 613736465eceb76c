/*
 * Builds an integer animator whose values are held to 0 and 1.
 */
#include "boolanimator.h"

BoolAnimator::BoolAnimator(const QString& name) : IntAnimator(name)
{
    setIntValueRange(0, 1);
}
