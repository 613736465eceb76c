#ifndef SMARTPATHKEY_H
#define SMARTPATHKEY_H

#include "Animators/interpolationkeyt.h"
#include "smartpath.h"

// One key of an animated path.
using SmartPathKey = InterpolationKeyT<SmartPath>;

#endif // SMARTPATHKEY_H
