#include "flipbookproperty.h"

#include "Animators/intanimator.h"

FlipBookProperty::FlipBookProperty()
    : BoolPropertyContainer("flip book"),
      mIndex(SelfRef::sCreate<IntAnimator>(0, -9999, 9999, 1, "index"))
{
    ca_addChild(mIndex);
}
