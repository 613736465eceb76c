/*
 * Cuts one inclusive range out of another: 0..10 minus 3..5 gives 0..2 and 6..10.
 */
#include "framerange.h"

QList<iValueRange> iValueRange::sDiff(const iValueRange& a, const iValueRange& b)
{
    if (a.isEmpty() || b.isEmpty())
        return {a};
    if (a.contains(b))
        return {{a.min, b.min - 1}, {b.max + 1, a.max}};
    const iValueRange common = a * b;
    if (common.isEmpty())
        return {a};
    return sDiff(a, common);
}
