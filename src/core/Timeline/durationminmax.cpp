/*
 * Passes the type and the owner straight to the base.
 */
#include "durationminmax.h"

DurationMinMax::DurationMinMax(Type type, Property& owner) : TimelineMovable(type, owner) {}
