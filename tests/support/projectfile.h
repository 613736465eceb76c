#ifndef KELOTEST_PROJECTFILE_H
#define KELOTEST_PROJECTFILE_H

#include <QString>

class Document;
class QIODevice;

// The least top level of both project formats, for tests and benchmarks until the
// application writes and reads them: no workspace layouts, an empty render queue and
// no thumbnail. Failures carry the application's messages, nested around their cause;
// a failed read leaves the document as it was.
namespace kelotest {

void saveKl(const Document& document, const QString& path);
void loadKl(Document& document, const QString& path);
// The same on a device open for writing or reading.
void writeKl(const Document& document, QIODevice* device);
void readKl(Document& document, QIODevice* device);

void saveXkl(const Document& document, const QString& path);
void loadXkl(Document& document, const QString& path);

} // namespace kelotest

#endif // KELOTEST_PROJECTFILE_H
