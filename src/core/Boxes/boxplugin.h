#ifndef BOXPLUGIN_H
#define BOXPLUGIN_H

#include "ReadWrite/customidentifier.h"
#include "kcustombox.h"

#include <QSharedPointer>
#include <QString>

// The entry points a box plug-in exports, as the core calls them. A plug-in includes this
// header so that its definitions are checked against it.
extern "C" {
// a new box of the plug-in's newest version, with default values
Q_DECL_EXPORT QSharedPointer<kCustomBox> kCreateNewestVersion();
// a new box for an identifier the plug-in supports, or null
Q_DECL_EXPORT QSharedPointer<kCustomBox> kCreate(const CustomIdentifier& id);
// the plug-in's name for its box type
Q_DECL_EXPORT QString kName();
// the identifier of the plug-in's newest version
Q_DECL_EXPORT CustomIdentifier kIdentifier();
// whether kCreate can make a box stored under the identifier
Q_DECL_EXPORT bool kSupports(const CustomIdentifier& id);
// "Box": a library of another kind dropped into this folder is refused
Q_DECL_EXPORT const char* kPluginKind();
}

#endif // BOXPLUGIN_H
