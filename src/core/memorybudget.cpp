/*
 * Adds up the bytes charged on a thread and throws when they would exceed half the memory. Scopes
 * form a stack linked by mOuter with gScope at its top: sCharge() sums the whole stack but books
 * new bytes on the innermost scope. They must therefore be destroyed in reverse order, on the
 * thread that made them, as local variables are.
 */
#include "memorybudget.h"

#include "exceptions.h"

#include <unistd.h>

#include <atomic>

namespace {

// Shared by all threads, hence atomic; 0 or less selects the machine's figure.
std::atomic<qint64> gTestBytes{0};

// the read of this thread
thread_local MemoryBudget::Scope* gScope = nullptr;

qint64 machineBytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf() answers -1 when it cannot tell; 4 GB is then assumed, a budget of 2 GB.
    if (pages <= 0 || pageSize <= 0)
        return qint64(4) << 30;
    return qint64(pages) * pageSize;
}

} // namespace

qint64 MemoryBudget::sBytes()
{
    const qint64 test = gTestBytes.load();
    return (test > 0 ? test : machineBytes()) / 2;
}

void MemoryBudget::sSetForTests(const qint64 bytes)
{
    gTestBytes = bytes;
}

QString MemoryBudget::sText(const qint64 bytes)
{
    // a decimal below 10, none above
    const auto figure = [](const double value, const char* unit) {
        return QString::number(value, 'f', value < 10 ? 1 : 0) + unit;
    };
    if (bytes >= (qint64(1) << 30))
        return figure(bytes / double(qint64(1) << 30), " GB");
    return figure(bytes / double(1 << 20), " MB");
}

void MemoryBudget::sCharge(const qint64 bytes, const QString& what, const qint64 charged)
{
    Scope* const scope = gScope;
    if (!scope)
        return;
    qint64 total = bytes;
    for (const Scope* s = scope; s; s = s->mOuter)
        total += s->mCharged;
    const qint64 budget = sBytes();
    if (total > budget) {
        // With 300 MB charged before and 200 MB now, the message says "at least 500 MB", and adds
        // the total only if other charges raise it further.
        const qint64 needed = charged + bytes;
        RuntimeThrow(what + " needs " + (charged > 0 ? "at least " : "") + sText(needed) +
                     " of memory" +
                     (total > needed ? ", " + sText(total) + " with the rest of the project" : "") +
                     ", past the " + sText(budget) +
                     " a project's pictures may take on this machine (half its memory)");
    }
    scope->mCharged += bytes;
}

MemoryBudget::Scope::Scope() : mOuter(gScope)
{
    gScope = this;
}

MemoryBudget::Scope::~Scope()
{
    // what a nested read made stays
    if (mOuter)
        mOuter->mCharged += mCharged;
    gScope = mOuter;
}
