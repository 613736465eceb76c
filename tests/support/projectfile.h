#ifndef KELOTEST_PROJECTFILE_H
#define KELOTEST_PROJECTFILE_H

#include <QString>

class Document;
class QIODevice;

// Both project formats without the application's part: no workspace layouts, an empty
// render queue and no thumbnail, so that core tests and benchmarks need no window.
namespace kelotest {

void saveKl(const Document& document, const QString& path);
void loadKl(Document& document, const QString& path);
// The same on a device open for writing or reading.
void writeKl(const Document& document, QIODevice* device);
void readKl(Document& document, QIODevice* device);

void saveXkl(const Document& document, const QString& path);
void loadXkl(Document& document, const QString& path);

// Either format, by the path's suffix ("kl" or "xkl").
void saveProject(const Document& document, const QString& path);
void loadProject(Document& document, const QString& path);

} // namespace kelotest

#endif // KELOTEST_PROJECTFILE_H
