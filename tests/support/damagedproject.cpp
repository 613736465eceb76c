/*
 * Cuts and patches the bytes of ".kl" files and rewrites zip archives entry by entry. The ".kl"
 * helpers measure from the end of the file: the footer has a fixed size, and the count just before
 * it gives the length of the future table. The archive copies share one loop, which reads each
 * entry whole, lets a callback change or drop it, and saves the rest under their old names.
 */
#include "damagedproject.h"

#include <functional>

#include "zipfilesaver.h"

#include <QIODevice>
#include <QtEndian>
#include <gtest/gtest.h>
#include <quazip5/quazip.h>
#include <quazip5/quazipfile.h>

namespace {

constexpr int kFooter = 49;
constexpr int kFutureEntry = 16;
constexpr int kCheckpoint = 8;

// the future table with its count, and the footer
int tailSize(const QByteArray& bytes)
{
    // The count is the 32-bit integer right before the footer, so the input must hold at least 53
    // bytes. A count of 2 makes the tail 49 + 4 + 2 * 16 = 85 bytes.
    const int count = qFromLittleEndian<qint32>(bytes.constData() + bytes.size() - kFooter - 4);
    return kFooter + 4 + count * kFutureEntry;
}

} // namespace

QByteArray kelotest::withInt(QByteArray bytes, const int pos, const qint32 value)
{
    // data() detaches the by-value copy, so the caller's array keeps its bytes. The four bytes
    // from pos on must lie inside the array.
    qToLittleEndian(value, bytes.data() + pos);
    return bytes;
}

QList<int> kelotest::klCheckpoints(const QByteArray& bytes, const int layoutsEnd)
{
    // With 1000 bytes and an empty future table the tail is 53, so last is 939 and the checkpoint
    // before it 939 - 4 - 8 = 927. That step back holds only for an empty render queue, where
    // nothing but the count lies between the two.
    const int last = bytes.size() - tailSize(bytes) - kCheckpoint;
    // the render queue's count sits between the last two
    return {0, layoutsEnd, last - 4 - kCheckpoint, last};
}

QByteArray kelotest::klCutAt(const QByteArray& bytes, const int checkpoint)
{
    // The tail is measured on the whole input, before the cut. The checkpoint's own bytes are left
    // out, and a cut at 0 leaves the tail alone.
    return bytes.left(checkpoint) + bytes.right(tailSize(bytes));
}

int kelotest::klVersionAt(const QByteArray& bytes)
{
    return bytes.size() - kFooter;
}

QByteArray kelotest::archiveEntry(const QString& archive, const QString& name)
{
    QuaZip source(archive);
    if (!source.open(QuaZip::mdUnzip) || !source.setCurrentFile(name))
        return QByteArray();
    QuaZipFile entry(&source);
    if (!entry.open(QIODevice::ReadOnly))
        return QByteArray();
    return entry.readAll();
}

QByteArray kelotest::archiveText(const QString& archive)
{
    QByteArray text;
    QuaZip source(archive);
    if (!source.open(QuaZip::mdUnzip))
        return text;
    for (bool more = source.goToFirstFile(); more; more = source.goToNextFile()) {
        QuaZipFile entry(&source);
        if (entry.open(QIODevice::ReadOnly))
            text += entry.readAll();
    }
    return text;
}

namespace {

// Copies the archive's entries, each through edit, which may drop it by returning false.
void copyArchiveEdited(const QString& from, const QString& to,
                       const std::function<bool(const QString&, QByteArray&)>& edit)
{
    QuaZip source(from);
    // A failed assertion returns from this function only: the test is marked as failed, but the
    // calling helper still runs to its end.
    ASSERT_TRUE(source.open(QuaZip::mdUnzip));
    ZipFileSaver saver;
    saver.setZipPath(to);
    for (bool more = source.goToFirstFile(); more; more = source.goToNextFile()) {
        const QString name = source.getCurrentFileName();
        QuaZipFile entry(&source);
        ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
        QByteArray data = entry.readAll();
        if (!edit(name, data))
            continue;
        saver.process(
            name, [&data](QIODevice* device) { device->write(data); }, true);
    }
    saver.close();
}

} // namespace

void kelotest::copyArchive(const QString& from, const QString& to, const QString& leftOut,
                           const QString& layouts)
{
    copyArchiveEdited(from, to, [&](const QString& name, QByteArray& data) {
        if (name == leftOut)
            return false;
        // A string that is empty but not null passes this check and leaves the entry with no
        // bytes.
        if (name == "UI/layouts.xml" && !layouts.isNull())
            data = layouts.toUtf8();
        return true;
    });
}

void kelotest::copyArchiveReplacing(const QString& from, const QString& to, const QString& name,
                                    const QByteArray& bytes)
{
    copyArchiveEdited(from, to, [&](const QString& entryName, QByteArray& data) {
        if (entryName == name)
            data = bytes;
        return true;
    });
}

int kelotest::copyArchiveReplacingText(const QString& from, const QString& to,
                                       const QByteArray& before, const QByteArray& after)
{
    int replaced = 0;
    copyArchiveEdited(from, to, [&](const QString&, QByteArray& data) {
        // Counting has to come first, since the next step takes away the places it counts.
        replaced += data.count(before);
        data.replace(before, after);
        return true;
    });
    return replaced;
}
