#ifndef CTRLSMODE_H
#define CTRLSMODE_H

// How the two controls of a path node or graph key relate to each other.
enum class CtrlsMode : short
{
    smooth = 0,    // on one line through the node, each with its own length
    symmetric = 1, // mirrored through the node
    corner = 2     // independent
};

#endif // CTRLSMODE_H
