#ifndef BOXFACTORY_H
#define BOXFACTORY_H

#include "boundingbox.h"

struct CustomIdentifier;
class kReadStream;

// The box a stored type code stands for. Null for codes no stored object can
// carry (the scene, plug-in boxes, the unused code, unknown codes); fails for a
// known kind whose box this build does not have.
qsptr<BoundingBox> createBoxOfNonCustomType(kBoxType type);

// The box of the plug-in that supports the identifier; fails naming it when no
// loaded plug-in does.
qsptr<BoundingBox> createCustomBox(const CustomIdentifier& identifier);

// Reads a stored type code, and for plug-in boxes the identifier after it, and
// builds the box; fails for a code that stands for no box.
qsptr<BoundingBox> readIdCreateBox(kReadStream& src);

#endif // BOXFACTORY_H
