#ifndef BRUSHFILECHECK_H
#define BRUSHFILECHECK_H

#include <QByteArray>
#include <QString>

// Checks a brush file against libmypaint's own table before the library reads it: the
// library aborts the whole program on a curve it cannot take, and a setting far beyond its
// range can make one stroke take minutes. Throws naming the setting or input and why.
// Settings and inputs the library does not know are left to it, which skips them.
void gCheckBrushFile(const QString& path, const QByteArray& whole);

#endif // BRUSHFILECHECK_H
