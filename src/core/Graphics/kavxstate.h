#ifndef KAVXSTATE_H
#define KAVXSTATE_H

// Qt's colour fills run 256-bit AVX code and leave the upper halves of the vector
// registers in use; legacy SSE code that follows on the same thread then runs several
// times slower on some CPUs, until the halves are cleared.
namespace kAvxState {

// Clears the upper halves (vzeroupper) where the CPU has AVX; nothing elsewhere.
void clearUpper();
// Whether the CPU can report the state (XGETBV with ECX = 1).
bool canTell();
// Whether the upper halves are in use now; false where the CPU cannot tell.
bool upperInUse();

} // namespace kAvxState

#endif // KAVXSTATE_H
