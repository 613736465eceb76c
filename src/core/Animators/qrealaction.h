#ifndef QREALACTION_H
#define QREALACTION_H

#include "valueaction.h"

// One step of an interactive edit of a number.
using QrealAction = ValueAction<double>;

#endif // QREALACTION_H
