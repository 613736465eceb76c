#ifndef ALLOWEDCPUS_H
#define ALLOWEDCPUS_H

// The CPUs this process may run on. Containers, CI runners and taskset narrow them below
// the machine's count, and a pool sized by the machine then runs more threads than CPUs;
// every pool of worker threads is sized by the allowed count instead.
namespace AllowedCpus {

// The calling thread's affinity counted now; 1 at least, the machine's thread count when
// the mask cannot be read.
int sCountNow();

// The count taken at the first call of the process, the same for the rest of the run.
// Thread-safe.
int sCount();

} // namespace AllowedCpus

#endif // ALLOWEDCPUS_H
