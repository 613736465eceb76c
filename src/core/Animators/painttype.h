#ifndef PAINTTYPE_H
#define PAINTTYPE_H

#include "exceptions.h"

#include <QString>

// How a fill or stroke is painted; 16 bits in files.
enum class PaintType : short
{
    none = 0,
    flat = 1,
    gradient = 2,
    brush = 3
};

// 16 bits in files.
enum class GradientType : short
{
    linear = 0,
    radial = 1
};

// A value read from a file as the enumeration, failing with an error that names
// what was read when it lies outside first to last.
template <typename E> E gCheckedEnum(const int value, const E first, const E last, const char* what)
{
    if (value < static_cast<int>(first) || value > static_cast<int>(last))
        RuntimeThrow(QString("Invalid %1 %2").arg(what).arg(value));
    return static_cast<E>(value);
}

#endif // PAINTTYPE_H
