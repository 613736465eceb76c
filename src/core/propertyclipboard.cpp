/*
 * Stores a property as the binary record it writes of itself, and pastes by letting the target
 * read that record back.
 */
#include "propertyclipboard.h"

#include "Animators/property.h"

PropertyClipboard::PropertyClipboard(const Property* property)
    : Clipboard(ClipboardType::property), mType(typeid(*property))
{
    write([property](kWriteStream& dst) { property->prp_writeProperty(dst); });
}

std::shared_ptr<PropertyClipboard> PropertyClipboard::sCreate(const Property* property)
{
    return StdSelfRef::sCreate<PropertyClipboard>(property);
}

bool PropertyClipboard::compatibleTarget(const Property* target) const
{
    // The dynamic types must be identical, so even a subclass of the copied type is refused, as it
    // may read its record differently.
    return std::type_index(typeid(*target)) == mType;
}

bool PropertyClipboard::paste(Property* target) const
{
    if (!compatibleTarget(target))
        return false;
    read([target](kReadStream& src) { target->prp_readProperty(src); });
    return true;
}
