#ifndef TESTBOXPLUGIN_H
#define TESTBOXPLUGIN_H

#include "ReadWrite/customidentifier.h"

// The identifier of the test plug-in's box.
inline CustomIdentifier testBoxIdentifier()
{
    return {"kelo.test.marker", "Marker", {2, 1, 0}};
}

#endif // TESTBOXPLUGIN_H
