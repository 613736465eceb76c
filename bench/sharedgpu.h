#ifndef SHAREDGPU_H
#define SHAREDGPU_H

#include <QString>

#include <ostream>

namespace benchutil {

// A stream that drops what it is given: start-up lines would break a fresh run's JSON.
class NullStream : public std::ostream
{
public:
    NullStream() : std::ostream(nullptr) {}
};

// Starts the process's GPU objects (the effects loader's shared squares and colour
// programs) on first use; window benchmarks need them. Returns why they could not be
// made, empty when they exist.
QString ensureSharedGpu();

} // namespace benchutil

#endif // SHAREDGPU_H
