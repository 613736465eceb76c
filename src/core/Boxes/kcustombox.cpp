#include "kcustombox.h"

kCustomBox::kCustomBox(const QString& name) : BoundingBox(name, kBoxType::custom) {}

void kCustomBox::writeIdentifier(kWriteStream& dst) const
{
    BoundingBox::writeIdentifier(dst);
    getIdentifier().write(dst);
}
