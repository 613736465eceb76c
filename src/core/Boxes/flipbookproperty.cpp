/*
 * Holds the index animator as a child of the switch and, after a read, sets the row's visibility
 * from the value just read.
 */
#include "flipbookproperty.h"

#include "Animators/intanimator.h"
#include "ReadWrite/kreadstream.h"

FlipBookProperty::FlipBookProperty()
    : BoolPropertyContainer("flip book"),
      mIndex(SelfRef::sCreate<IntAnimator>(0, -9999, 9999, 1, "index"))
{
    ca_addChild(mIndex);
}

// For an old file this returns before touching the stream, whose next bytes belong to something
// else.
void FlipBookProperty::prp_readProperty(kReadStream& src)
{
    // files of version 21 and older do not store the setting
    if (src.klFileVersion() <= 21)
        return;
    BoolPropertyContainer::prp_readProperty(src);
    showRowIfOn();
}

void FlipBookProperty::prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp)
{
    BoolPropertyContainer::prp_readPropertyXKL_impl(ele, imp);
    showRowIfOn();
}
