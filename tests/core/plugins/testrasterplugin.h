#ifndef TESTRASTERPLUGIN_H
#define TESTRASTERPLUGIN_H

#include "ReadWrite/customidentifier.h"

// The identifier of the test raster plug-in's effect.
inline CustomIdentifier testRasterPluginIdentifier()
{
    CustomIdentifier id;
    id.fIdentifier = "kelo.test.invert";
    id.fName = "Invert";
    id.fVersion = {1, 0, 0};
    return id;
}

#endif // TESTRASTERPLUGIN_H
