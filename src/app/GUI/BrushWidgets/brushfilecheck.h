#ifndef BRUSHFILECHECK_H
#define BRUSHFILECHECK_H

#include <QByteArray>
#include <QString>

// Checks a brush file before libmypaint reads it: the library aborts the whole program on a
// curve it cannot take, reads a null pointer where it expects an object, and settings that
// alone or together make far more dabs, or far larger ones, than real brushes can make one
// stroke take minutes (BrushCost, read from the brush the library makes of the checked text,
// which the checks before make safe for it). Returns the text for the library to read, the checked
// document written again: the library must read what was checked, not its own reading of the
// bytes (of a key held twice it takes another copy). Throws naming the file, the setting or
// input and why. Settings and inputs the library does not know are left to it, which skips
// them. Says in readable whether the library reads the text as a brush.
[[nodiscard]] QByteArray gCheckedBrushFile(const QString& path, const QByteArray& whole,
                                           bool* readable = nullptr);

#endif // BRUSHFILECHECK_H
