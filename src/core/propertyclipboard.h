#ifndef PROPERTYCLIPBOARD_H
#define PROPERTYCLIPBOARD_H

#include "clipboard.h"

#include <typeindex>

class Property;

// A copied property: its exact class and its binary record.
class PropertyClipboard : public Clipboard
{
public:
    explicit PropertyClipboard(const Property* property);
    static std::shared_ptr<PropertyClipboard> sCreate(const Property* property);

    bool compatibleTarget(const Property* target) const;
    // copied from a property of exactly this type
    bool holds(const std::type_info& type) const { return mType == std::type_index(type); }
    bool paste(Property* target) const;

private:
    const std::type_index mType;
};

#endif // PROPERTYCLIPBOARD_H
