#ifndef BACKGROUNDCHECK_H
#define BACKGROUNDCHECK_H

#include <functional>

// Runs a check of an output choice on a thread of its own, and leaves it to end when it does:
// a check caught inside a codec's library holds only its thread. Checks run at the window's
// priority: a job's start waits for them, and on a busy machine a lower one starves them behind
// the user's own drawing; a check below the others would also hold whoever waits for a lock it
// holds (a directory's, the memory allocator's, FFmpeg's own) while it waits for a core.
// Callers on any thread; they only queue the check, a thread of the checks' own starts it.
void gStartBackgroundCheck(std::function<void()> work);

// Checks that begin while held wait, as one caught inside its library would, until released.
// A seam for tests.
void gHoldBackgroundChecks(bool hold);

#endif // BACKGROUNDCHECK_H
