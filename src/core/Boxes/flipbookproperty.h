#ifndef FLIPBOOKPROPERTY_H
#define FLIPBOOKPROPERTY_H

#include "Animators/boolpropertycontainer.h"

class IntAnimator;

// A container's switch to show one of its boxes at a time, chosen by an
// animated index.
class FlipBookProperty : public BoolPropertyContainer
{
    Q_OBJECT
public:
    FlipBookProperty();

    IntAnimator* getIndex() const { return mIndex.get(); }

private:
    const qsptr<IntAnimator> mIndex;
};

#endif // FLIPBOOKPROPERTY_H
