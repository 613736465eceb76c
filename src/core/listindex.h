#ifndef LISTINDEX_H
#define LISTINDEX_H

// Where an entry at index from moves to so that it lands directly before, or
// directly after, the entry now at index ref: taking it out first shifts the
// entries behind it by one.
inline int gIndexBefore(const int from, const int ref)
{
    return from < ref ? ref - 1 : ref;
}

inline int gIndexAfter(const int from, const int ref)
{
    return ref < from ? ref + 1 : ref;
}

#endif // LISTINDEX_H
