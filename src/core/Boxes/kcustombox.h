#ifndef KCUSTOMBOX_H
#define KCUSTOMBOX_H

#include "ReadWrite/customidentifier.h"
#include "boundingbox.h"
#include "customhandler.h"
#include "pluginfolderloader.h"

#include <memory>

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

// Loads one plug-in library into the registry; throws on failure.
void iniCustomBox(const QString& path);
// The loader of the folder "Boxes" in the settings folder, for the application to scan and
// watch.
std::unique_ptr<PluginFolderLoader> gCustomBoxesLoader(const QString& settingsDir);

#endif // KCUSTOMBOX_H
