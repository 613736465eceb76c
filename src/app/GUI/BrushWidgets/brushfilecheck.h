#ifndef BRUSHFILECHECK_H
#define BRUSHFILECHECK_H

#include <QByteArray>
#include <QString>

// Checks a brush file before libmypaint reads it: the library aborts the whole program on a
// curve it cannot take, reads a null pointer where it expects an object, and settings that
// alone or together make far more dabs, or far larger ones, than real brushes can make one
// stroke take minutes (BrushCost, read from the brush the library makes of the checked text,
// which the checks before make safe for it). Returns the text for the library to read, the
// checked document written again: the library must read what was checked, not its own reading
// of the bytes (of a key held twice it takes another copy), and it must read the same names
// (it ends a key at a NUL). What the library skips, reading the rest (settings and inputs it
// does not know, as a newer library's brush holds, a setting without a base value), is left out
// of the text; a file of which it would read no setting is refused: what returns, it reads as a
// brush. Throws naming the file, the setting, input or key and why.
[[nodiscard]] QByteArray gCheckedBrushFile(const QString& path, const QByteArray& whole);

#endif // BRUSHFILECHECK_H
