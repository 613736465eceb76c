#ifndef TESTPLUGIN_H
#define TESTPLUGIN_H

#include "ReadWrite/customidentifier.h"

// The identifier of the test plug-in's effect.
inline CustomIdentifier testPluginIdentifier()
{
    CustomIdentifier id;
    id.fIdentifier = "kelo.test.move";
    id.fName = "Move";
    id.fVersion = {1, 0, 0};
    return id;
}

#endif // TESTPLUGIN_H
