#ifndef RASTEREFFECTPLUGIN_H
#define RASTEREFFECTPLUGIN_H

#include "ReadWrite/customidentifier.h"
#include "customrastereffect.h"

#include <QSharedPointer>
#include <QString>

// The entry points a raster effect plug-in exports, as the core calls them. A plug-in
// includes this header so that its definitions are checked against it.
extern "C" {
// a new effect of the plug-in's newest version, with default values
Q_DECL_EXPORT QSharedPointer<CustomRasterEffect> kCreateNewestVersion();
// a new effect for an identifier the plug-in supports, or null
Q_DECL_EXPORT QSharedPointer<CustomRasterEffect> kCreate(const CustomIdentifier& id);
// the text of the plug-in's entry in the effect menus
Q_DECL_EXPORT QString kName();
// the identifier of the plug-in's newest version
Q_DECL_EXPORT CustomIdentifier kIdentifier();
// whether kCreate can make an effect stored under the identifier
Q_DECL_EXPORT bool kSupports(const CustomIdentifier& id);
// "RasterEffect": a library of another kind dropped into this folder is refused
Q_DECL_EXPORT const char* kPluginKind();
}

#endif // RASTEREFFECTPLUGIN_H
