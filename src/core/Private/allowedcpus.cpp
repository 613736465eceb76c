/*
 * Finds how many CPUs the calling thread may use by asking for its affinity mask with ever larger
 * sets, and keeps the first answer for the process.
 */
#include "allowedcpus.h"

#include <QThread>

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <memory>

int AllowedCpus::sCountNow()
{
    // the fixed set holds 1,024 CPUs; the kernel refuses a set smaller than its own
    for (int cpus = CPU_SETSIZE; cpus <= (1 << 16); cpus *= 2) {
        const std::unique_ptr<cpu_set_t, void (*)(cpu_set_t*)> set(
            CPU_ALLOC(cpus), [](cpu_set_t* s) { CPU_FREE(s); });
        if (!set)
            break;
        const size_t bytes = CPU_ALLOC_SIZE(cpus);
        if (sched_getaffinity(0, bytes, set.get()) == 0)
            return std::max(1, CPU_COUNT_S(bytes, set.get()));
        // EINVAL leads to another try with 2048, then 4096, up to 65536.
        if (errno != EINVAL)
            break;
    }
    return std::max(1, QThread::idealThreadCount());
}

int AllowedCpus::sCount()
{
    static const int count = sCountNow();
    return count;
}
