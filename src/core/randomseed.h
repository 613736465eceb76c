#ifndef RANDOMSEED_H
#define RANDOMSEED_H

#include <QtGlobal>

// Makes the draws of gRandF and gSkRandF on this thread repeat from seed on;
// unseeded, each thread starts from a seed of its own.
void gSeedRandOnThisThread(quint32 seed);

#endif // RANDOMSEED_H
