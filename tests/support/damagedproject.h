#ifndef KELOTEST_DAMAGEDPROJECT_H
#define KELOTEST_DAMAGEDPROJECT_H

#include <QByteArray>
#include <QList>
#include <QString>

// Damaged copies of valid project files, for the tests of failing reads.
namespace kelotest {

// The bytes with the little-endian 32-bit integer at pos replaced.
QByteArray withInt(QByteArray bytes, int pos, qint32 value);

// The offsets of a ".kl"'s four top-level checkpoints: the file's start, the end of the
// layout section (given), after the document and after the render queue.
QList<int> klCheckpoints(const QByteArray& bytes, int layoutsEnd);
// The bytes up to the checkpoint, then the file's future table and footer.
QByteArray klCutAt(const QByteArray& bytes, int checkpoint);
// The offset of the footer's version.
int klVersionAt(const QByteArray& bytes);

// An entry of an archive; empty when it has none.
QByteArray archiveEntry(const QString& archive, const QString& name);
// Every entry of an archive, one after another.
QByteArray archiveText(const QString& archive);
// A copy of the archive without the left-out entry and with "UI/layouts.xml" replaced,
// unless layouts is null.
void copyArchive(const QString& from, const QString& to, const QString& leftOut,
                 const QString& layouts = QString());
// A copy of the archive with the named entry's bytes replaced.
void copyArchiveReplacing(const QString& from, const QString& to, const QString& name,
                          const QByteArray& bytes);
// A copy of the archive with every before in its entries replaced by after; the count of
// places replaced.
int copyArchiveReplacingText(const QString& from, const QString& to, const QByteArray& before,
                             const QByteArray& after);

} // namespace kelotest

#endif // KELOTEST_DAMAGEDPROJECT_H
