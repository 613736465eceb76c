#ifndef KELOTEST_IMAGEBYTES_H
#define KELOTEST_IMAGEBYTES_H

#include <QByteArray>
#include <QSize>

namespace kelotest {

// A valid PNG of one red pixel whose header declares the size instead; its pixel data
// is never enough for that size.
QByteArray pngDeclaring(QSize size);

} // namespace kelotest

#endif // KELOTEST_IMAGEBYTES_H
