#ifndef CPUVECTORSTATE_H
#define CPUVECTORSTATE_H

// Legacy SSE code that runs while the upper halves of the AVX registers are in use
// pays a state penalty on every instruction, several times its own cost. Qt's
// colour fills leave them in use, so a thread clears them before its own SSE code
// or libmypaint. Both calls do nothing where the processor has no AVX.
void gClearUpperVectorState();

// Whether the upper halves are in use now (XGETBV(1) bit 2): 1 or 0, or -1 where
// the processor cannot tell.
int gUpperVectorStateInUse();

#endif // CPUVECTORSTATE_H
