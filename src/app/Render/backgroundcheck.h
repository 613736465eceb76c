#ifndef BACKGROUNDCHECK_H
#define BACKGROUNDCHECK_H

#include <functional>

// Runs a check of an output choice on a thread of its own, below the window's priority (and
// so the encoder threads it starts), and leaves it to end when it does: a check caught inside
// a codec's library holds only its thread, and checks never take the CPU from the window.
// Callers on any thread; they only queue the check, a thread of the checks' own starts it.
void gStartBackgroundCheck(std::function<void()> work);

// Checks that begin while held wait, as one caught inside its library would, until released.
// A seam for tests.
void gHoldBackgroundChecks(bool hold);

#endif // BACKGROUNDCHECK_H
