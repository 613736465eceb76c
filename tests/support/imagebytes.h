#ifndef KELOTEST_IMAGEBYTES_H
#define KELOTEST_IMAGEBYTES_H

#include <QByteArray>
#include <QSize>
#include <QString>

class QImage;

namespace kelotest {

// A valid PNG of one red pixel whose header declares the size instead; its pixel data
// is never enough for that size.
QByteArray pngDeclaring(QSize size);
// The picture encoded as PNG.
QByteArray pngOf(const QImage& image);
// Writes the bytes to the path, making its folders; returns the path.
QString writeFile(const QString& path, const QByteArray& bytes);

} // namespace kelotest

#endif // KELOTEST_IMAGEBYTES_H
