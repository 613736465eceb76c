#ifndef KCUSTOMBOX_H
#define KCUSTOMBOX_H

#include "ReadWrite/customidentifier.h"
#include "boundingbox.h"
#include "customhandler.h"

// The base of boxes that plug-ins supply. Files store the plug-in's identifier
// after the type code, so that reading finds the plug-in that makes the box.
class kCustomBox : public BoundingBox
{
public:
    explicit kCustomBox(const QString& name);

    virtual CustomIdentifier getIdentifier() const = 0;

    void writeIdentifier(kWriteStream& dst) const override;
};

using CustomBoxCreators = CustomHandler<BoundingBox, kCustomBox>;

#endif // KCUSTOMBOX_H
