/*
 * Picks out single values of an edit by the flags on their entries; the base value is looked for
 * at the end, where the entry order puts it.
 */
#include "smartpathedit.h"

SmartPath& SmartPathEdit::current()
{
    for (auto& entry : mEntries) {
        if (entry.current)
            return entry.work;
    }
    Q_ASSERT(false);
    return mEntries.back().work;
}

SmartPath& SmartPathEdit::base()
{
    Q_ASSERT(hasBase());
    return mEntries.back().work;
}

bool SmartPathEdit::hasBase() const
{
    return !mEntries.empty() && mEntries.back().base;
}

void SmartPathEdit::forEach(const std::function<void(SmartPath&, bool)>& change)
{
    for (auto& entry : mEntries)
        change(entry.work, entry.current);
}
