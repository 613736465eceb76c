#ifndef NARROWEDAFFINITY_H
#define NARROWEDAFFINITY_H

#include <sched.h>

namespace kelotest {

// The calling thread may run on the first `cpus` of its allowed CPUs only while this lives,
// as under taskset or a container's limit; a process it starts keeps the narrowed set.
class NarrowedAffinity
{
public:
    explicit NarrowedAffinity(const int cpus)
    {
        CPU_ZERO(&mOld);
        mRead = sched_getaffinity(0, sizeof(mOld), &mOld) == 0;
        cpu_set_t narrowed;
        CPU_ZERO(&narrowed);
        for (int cpu = 0; mRead && cpu < CPU_SETSIZE && mCpus < cpus; cpu++) {
            if (CPU_ISSET(cpu, &mOld)) {
                CPU_SET(cpu, &narrowed);
                mCpus++;
            }
        }
        mNarrowed = mRead && sched_setaffinity(0, sizeof(narrowed), &narrowed) == 0;
    }
    ~NarrowedAffinity()
    {
        if (mNarrowed)
            sched_setaffinity(0, sizeof(mOld), &mOld);
    }
    NarrowedAffinity(const NarrowedAffinity&) = delete;
    NarrowedAffinity& operator=(const NarrowedAffinity&) = delete;

    // false when the set could not be changed
    bool narrowed() const { return mNarrowed; }
    // the CPUs left, fewer than asked when fewer were allowed
    int cpus() const { return mCpus; }

private:
    cpu_set_t mOld;
    bool mRead = false;
    bool mNarrowed = false;
    int mCpus = 0;
};

} // namespace kelotest

#endif // NARROWEDAFFINITY_H
