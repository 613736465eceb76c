/*
 * Gives bytes, kilobytes and megabytes a type each, so that a bare number cannot pass for a size
 * in the wrong unit. Constructors from numbers are explicit, while those between units are
 * implicit and convert the value. Arithmetic and comparison come from one macro, applied once per
 * type. Operands of two different units are ambiguous to the compiler, as either could be
 * converted, so one has to be converted by hand first.
 */
#ifndef MEMORYSIZES_H
#define MEMORYSIZES_H

// Memory sizes with 1024-based conversions; divisions truncate towards zero.
struct intKB;
// The conversions refer to each other's types, so these are declared ahead and the bodies follow
// once all three structs are complete.
struct longB;

struct intMB
{
    intMB() = default;
    explicit intMB(int v) : value(v) {}
    intMB(const intKB& kb);
    intMB(const longB& b);
    int value = 0;
};

struct intKB
{
    intKB() = default;
    explicit intKB(int v) : value(v) {}
    intKB(const longB& b);
    intKB(const intMB& mb);
    int value = 0;
};

struct longB
{
    longB() = default;
    // Bytes need the wider type: 2048 MB is 2147483648 bytes, one more than a 32-bit int holds.
    explicit longB(long long v) : value(v) {}
    longB(const intKB& kb);
    longB(const intMB& mb);
    long long value = 0;
};

// 1536 KB gives 1 MB and 1023 KB gives 0.
inline intMB::intMB(const intKB& kb) : value(kb.value / 1024) {}
// Truncating twice gives the same as dividing once by 1048576: 3000000 bytes become 2929 KB, then
// 2 MB.
inline intMB::intMB(const longB& b) : intMB(intKB(b)) {}
// The division is done in long long and only its result narrowed, so byte counts just under 2 TB
// still fit.
inline intKB::intKB(const longB& b) : value(static_cast<int>(b.value / 1024)) {}
// This multiplies in int, so the largest size that fits is 2097151 MB.
inline intKB::intKB(const intMB& mb) : value(mb.value * 1024) {}
// The cast comes before the multiplication: 4194304 KB is 4294967296 bytes, which would overflow
// an int.
inline longB::longB(const intKB& kb) : value(static_cast<long long>(kb.value) * 1024) {}
// Going through intKB brings that type's limit along, although the result could hold more.
inline longB::longB(const intMB& mb) : longB(intKB(mb)) {}

// T is the size type and F the type of a plain factor or divisor, which goes on the right. Results
// keep the unit and truncate, so intMB(5) / 2 is 2 MB. With F as int, a factor of 0.5 arrives as
// 0. The divisor must not be 0.
#define KELO_UNIT_OPS(T, F)                                                                        \
    inline bool operator>(const T& a, const T& b)                                                  \
    {                                                                                              \
        return a.value > b.value;                                                                  \
    }                                                                                              \
    inline bool operator<(const T& a, const T& b)                                                  \
    {                                                                                              \
        return a.value < b.value;                                                                  \
    }                                                                                              \
    inline T operator+(const T& a, const T& b)                                                     \
    {                                                                                              \
        return T(a.value + b.value);                                                               \
    }                                                                                              \
    inline T operator-(const T& a, const T& b)                                                     \
    {                                                                                              \
        return T(a.value - b.value);                                                               \
    }                                                                                              \
    inline T operator*(const T& a, const F& f)                                                     \
    {                                                                                              \
        return T(a.value * f);                                                                     \
    }                                                                                              \
    inline T operator/(const T& a, const F& f)                                                     \
    {                                                                                              \
        return T(a.value / f);                                                                     \
    }

// F matches the type of value in each struct, so longB products are computed in long long.
KELO_UNIT_OPS(intMB, int)
KELO_UNIT_OPS(intKB, int)
KELO_UNIT_OPS(longB, long long)
#undef KELO_UNIT_OPS

#endif // MEMORYSIZES_H
