/*
 * Ties plug-in boxes to storage and start-up: their identifier is written after the base one, and
 * each library the folder loader picks goes to CustomBoxCreators.
 */
#include "kcustombox.h"

kCustomBox::kCustomBox(const QString& name) : BoundingBox(name, kBoxType::custom) {}

void kCustomBox::writeIdentifier(kWriteStream& dst) const
{
    BoundingBox::writeIdentifier(dst);
    getIdentifier().write(dst);
}

void iniCustomBox(const QString& path)
{
    CustomBoxCreators::sLoadCustom(path);
}

std::unique_ptr<PluginFolderLoader> gCustomBoxesLoader(const QString& settingsDir)
{
    return std::make_unique<PluginFolderLoader>(settingsDir + "/Boxes", "Box", &iniCustomBox);
}
