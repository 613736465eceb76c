#ifndef OILHELPERS_H
#define OILHELPERS_H

namespace OilHelpers {

// Smooth one-dimensional noise in [0, 1], 0.5 at every integer. It has no seed:
// callers add their own random offset to x.
float ofNoise(float x);

} // namespace OilHelpers

#endif // OILHELPERS_H
