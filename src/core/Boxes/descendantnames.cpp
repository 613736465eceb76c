/*
 * Keeps three tables in step: the name of each object, how many objects carry each name, and the
 * numbers taken after each base name. add and remove update all three, and rename is a remove
 * followed by an add. The queries answer from the tables alone.
 */
#include "descendantnames.h"

#include "namefixer.h"

// The object must not be counted yet: a second add would replace its name but leave the old name's
// count standing.
void DescendantNames::add(const kBoxOrSound* obj, const QString& name)
{
    mNames.insert(obj, name);
    mCounts[name]++;
    QString base;
    qint64 n;
    if (NameFixer::splitNumbered(name, &base, &n))
        mNumbers[base].fTaken[n]++;
}

void DescendantNames::remove(const kBoxOrSound* obj)
{
    const auto it = mNames.find(obj);
    if (it == mNames.end())
        return;
    const QString name = it.value();
    mNames.erase(it);
    if (--mCounts[name] <= 0)
        mCounts.remove(name);
    QString base;
    qint64 n;
    if (!NameFixer::splitNumbered(name, &base, &n))
        return;
    Numbers& numbers = mNumbers[base];
    if (--numbers.fTaken[n] > 0)
        return;
    // The key itself has to go, since firstFreeNumber looks for the key and not for its count.
    numbers.fTaken.remove(n);
    if (numbers.fTaken.isEmpty())
        mNumbers.remove(base);
    else if (n < numbers.fFirstFree)
        numbers.fFirstFree = n;
}

void DescendantNames::rename(const kBoxOrSound* obj, const QString& name)
{
    if (!mNames.contains(obj))
        return;
    remove(obj);
    add(obj, name);
}

bool DescendantNames::inUse(const QString& name, const kBoxOrSound* skip) const
{
    const int count = mCounts.value(name);
    // One use belongs to skip itself, so a name that only skip carries counts as free.
    const bool skipHasIt = skip && mNames.value(skip) == name;
    return count > (skipHasIt ? 1 : 0);
}

qint64 DescendantNames::firstFreeNumber(const QString& base, const kBoxOrSound* skip)
{
    const auto it = mNumbers.find(base);
    if (it == mNumbers.end())
        return 0;
    Numbers& numbers = it.value();
    // The mark climbs only here: with 0, 1 and 2 taken it moves to 3, and removing 1 sets it back
    // to 1.
    while (numbers.fTaken.contains(numbers.fFirstFree))
        numbers.fFirstFree++;
    // a number below is taken by skip alone, if at all
    QString skipBase;
    qint64 skipN;
    if (skip && NameFixer::splitNumbered(mNames.value(skip), &skipBase, &skipN) &&
        skipBase == base && skipN < numbers.fFirstFree && numbers.fTaken.value(skipN) == 1)
        return skipN;
    return numbers.fFirstFree;
}
