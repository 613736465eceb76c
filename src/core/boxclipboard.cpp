/*
 * Copies a box's record and reads it into another box, comparing dynamic types first, since a
 * record fits its own class.
 */
#include "boxclipboard.h"

#include "Boxes/boundingbox.h"

BoxClipboard::BoxClipboard(const BoundingBox* box)
    : Clipboard(ClipboardType::box), mBoxType(typeid(*box))
{
    write([box](kWriteStream& dst) { box->writeBoundingBox(dst); });
}

bool BoxClipboard::paste(BoundingBox* target) const
{
    if (std::type_index(typeid(*target)) != mBoxType)
        return false;
    read([target](kReadStream& src) { target->readBoundingBox(src); });
    return true;
}
