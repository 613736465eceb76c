/*
 * Keeps the in-use counts of cached containers in step with a range that can move, grow or shrink.
 * A container overlapping mRange holds one count from it, however much they share. Range changes
 * visit only the pieces gained or lost, while addIfInRange and removeIfInRange handle single
 * containers.
 */
#include "usedrange.h"

#include "hddcachablecachehandler.h"
#include "hddcachablerangecont.h"

void UsedRange::addIfInRange(HddCachableRangeCont* const cont)
{
    if (mRange.overlaps(cont->getRange()))
        cont->incInUse();
}

void UsedRange::removeIfInRange(HddCachableRangeCont* const cont)
{
    if (mRange.overlaps(cont->getRange()))
        cont->decInUse();
}

// Containers overlapping skip keep the count they have. Growing 10..20 to 10..30 counts the piece
// 21..30, but a container at 18..25 overlaps the old range and was counted before.
void UsedRange::countPiece(const iValueRange& piece, const iValueRange& skip, const Count count)
{
    if (piece.isEmpty())
        return;
    const auto end = mHandler->upperBound(piece.max);
    // Counting changes list membership only; the map stays as it is.
    for (auto it = mHandler->lowerBound(piece.min); it != end; it++) {
        const auto cont = it->second.get();
        if (cont->getRange().overlaps(skip))
            continue;
        if (count == Count::inc)
            cont->incInUse();
        else
            cont->decInUse();
    }
}

void UsedRange::replaceRange(const iValueRange& range)
{
    const iValueRange old = mRange;
    // A container overlapping both ranges is passed over by both loops: going from 0..10 to 5..15
    // leaves one at 8..12 untouched.
    for (const auto& piece : iValueRange::sDiff(range, old)) {
        countPiece(piece, old, Count::inc);
    }
    for (const auto& piece : iValueRange::sDiff(old, range)) {
        countPiece(piece, range, Count::dec);
    }
    mRange = range;
}

void UsedRange::incRangeMax(const int inc)
{
    if (mRange.isEmpty() || inc == 0)
        return;
    const iValueRange old = mRange;
    const int newMax = old.max + inc;
    if (inc > 0) {
        countPiece({old.max + 1, newMax}, old, Count::inc);
        mRange.max = newMax;
    } else {
        mRange.max = newMax;
        // Moving the maximum of 10..20 by -5 releases the piece 16..20, except for containers that
        // reach into 10..15.
        countPiece({qMax(newMax + 1, old.min), old.max}, mRange, Count::dec);
    }
}

void UsedRange::setRangeMax(const int max)
{
    if (mRange.isValid())
        incRangeMax(max - mRange.max);
    else
        replaceRange({max, max});
}

void UsedRange::incRangeMin(const int inc)
{
    if (mRange.isEmpty() || inc == 0)
        return;
    const iValueRange old = mRange;
    const int newMin = old.min + inc;
    if (inc < 0) {
        countPiece({newMin, old.min - 1}, old, Count::inc);
        mRange.min = newMin;
    } else {
        mRange.min = newMin;
        // qMin keeps the piece inside the old range: moving the minimum of 10..20 by 15 gives
        // 10..20, not 10..24.
        countPiece({old.min, qMin(newMin - 1, old.max)}, mRange, Count::dec);
    }
}

void UsedRange::setRangeMin(const int min)
{
    if (mRange.isValid())
        incRangeMin(min - mRange.min);
    else
        replaceRange({min, min});
}
