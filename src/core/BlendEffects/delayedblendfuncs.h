#ifndef DELAYEDBLENDFUNCS_H
#define DELAYEDBLENDFUNCS_H

#include <functional>

class BlendEffect;
class BoundingBox;

// Offered every gap between a container's children, bottom to top: the index
// counts the visible boxes drawn so far, then the boxes below and above the gap.
// A draw function answers true once it has drawn its box.
using DelayedDrawFunc = std::function<bool(int, BoundingBox*, BoundingBox*)>;
// The same for a layer's box list: answers the effect whose entry goes in this gap.
using DelayedPlacementFunc = std::function<BlendEffect*(int, BoundingBox*, BoundingBox*)>;

#endif // DELAYEDBLENDFUNCS_H
