#ifndef PATHEFFECTPLUGIN_H
#define PATHEFFECTPLUGIN_H

#include "ReadWrite/customidentifier.h"
#include "custompatheffect.h"

#include <QSharedPointer>
#include <QString>

// The five entry points a path effect plug-in exports, as the core calls them. A
// plug-in includes this header so that its definitions are checked against it.
extern "C" {
// a new effect of the plug-in's newest version, with default values
Q_DECL_EXPORT QSharedPointer<CustomPathEffect> kCreateNewestVersion();
// a new effect for an identifier the plug-in supports, or null
Q_DECL_EXPORT QSharedPointer<CustomPathEffect> kCreate(const CustomIdentifier& id);
// the text of the plug-in's entry in the effect menus
Q_DECL_EXPORT QString kName();
// the identifier of the plug-in's newest version
Q_DECL_EXPORT CustomIdentifier kIdentifier();
// whether kCreate can make an effect stored under the identifier
Q_DECL_EXPORT bool kSupports(const CustomIdentifier& id);
// "PathEffect": a library of another kind dropped into this folder is refused
Q_DECL_EXPORT const char* kPluginKind();
}

#endif // PATHEFFECTPLUGIN_H
