/*
 * Subtracts ranges, clipping b to a first: 0..10 minus 5..20 becomes 0..10 minus 5..10, giving
 * 0..4 and the empty 11..10.
 */
#include "ivaluerange.h"

QList<iValueRange> iValueRange::sDiff(const iValueRange& a, const iValueRange& b)
{
    if (a.isEmpty() || b.isEmpty())
        return {a};
    if (a.contains(b))
        return {{a.fMin, b.fMin - 1}, {b.fMax + 1, a.fMax}};
    const iValueRange common = a * b;
    if (common.isEmpty())
        return {a};
    return sDiff(a, common);
}
