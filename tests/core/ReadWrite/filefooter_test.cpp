/*
 * Checks the footer at the end of a project file and the detection of the file version from it.
 * The helpers build the expected bytes by hand: three padded text fields make the old footer, and
 * a four-byte version in front of them makes the newer one. Written footers are compared with
 * these bytes, and detection is run on files that end in intact, altered or cut footers.
 */
#include "streamtestutil.h"

#include "ReadWrite/filefooter.h"

#include <gtest/gtest.h>

using namespace streamtest;

namespace {

// Pads to 15 bytes, so "kelo kl" gets eight NULs after its seven characters. The text must not be
// longer than the field.
QByteArray field(const char* text)
{
    QByteArray bytes(text);
    return bytes + QByteArray(15 - bytes.size(), '\0'); // NUL-padded
}

// Three fields of 15 bytes make the 45 bytes of a version 1 footer.
QByteArray oldFooter(const char* appVersion)
{
    return field("kelo kl") + field("kelo") + field(appVersion);
}

// The version is copied as it lies in memory and stands before the tag, which makes 49 bytes.
QByteArray versioned(const qint32 version, const char* appVersion)
{
    return QByteArray(reinterpret_cast<const char*>(&version), 4) + oldFooter(appVersion);
}

} // namespace

// The version is the stream's: a project file's the base one, unless a record it holds needed
// a newer one; this program's own bytes the newest.
TEST(FileFooter, WritesFortyNineBytes)
{
    const auto writeFooter = [](kWriteStream& s) { FileFooter::sWrite(s); };
    const QByteArray footer = written(writeFooter, {}, FileFooter::sBaseVersion);
    EXPECT_EQ(footer.toHex(' '), versioned(FileFooter::sBaseVersion, "0.0.0c").toHex(' '));
    const QByteArray raised = written(
        [](kWriteStream& s) {
            s.requireVersion(FileFooter::sCurrentVersion);
            // Asking for a lower version afterwards must not take the raised one back.
            s.requireVersion(FileFooter::sBaseVersion);
            FileFooter::sWrite(s);
        },
        {}, FileFooter::sBaseVersion);
    EXPECT_EQ(raised.toHex(' '), versioned(FileFooter::sCurrentVersion, "0.0.0c").toHex(' '));
    EXPECT_EQ(written(writeFooter).toHex(' '),
              versioned(FileFooter::sCurrentVersion, "0.0.0c").toHex(' '));
    // Version 1 is the one without the four version bytes; the size is 49 from version 2 on.
    EXPECT_EQ(FileFooter::sSize(1), 45);
    EXPECT_EQ(FileFooter::sSize(2), 49);
    EXPECT_EQ(FileFooter::sSize(FileFooter::sCurrentVersion), 49);
}

TEST(FileFooter, DetectsTheVersion)
{
    const QByteArray body(100, 'x');
    struct Case
    {
        const char* name;
        QByteArray file;
        int version;
    };
    QByteArray tagWithGarbage = versioned(FileFooter::sCurrentVersion, "0.0.0c");
    // Offset 4 skips the version and 8 the seven letters of the tag with its NUL.
    tagWithGarbage[4 + 8] = 'z'; // after the tag's NUL: not examined
    QByteArray otherTag = versioned(FileFooter::sCurrentVersion, "0.0.0c");
    otherTag[4] = 'K';
    // An old footer has body bytes where a newer one keeps its version, and must still give 1 and
    // not those bytes. Without the tag the result is 0, not an error.
    const Case cases[] = {
        {"current footer", body + versioned(FileFooter::sCurrentVersion, "0.0.0c"),
         FileFooter::sCurrentVersion},
        {"older version", body + versioned(19, "0.0.0c"), 19},
        {"old 45-byte footer", body + oldFooter("0.0.0"), 1},
        {"old footer of a later build", body + oldFooter("0.0.0b"), 1},
        {"version field not beginning 0.0.0", body + versioned(22, "1.2"), 22},
        {"bytes after the tag's end", body + tagWithGarbage, FileFooter::sCurrentVersion},
        {"no tag", body + otherTag, 0},
        {"other content", QByteArray(60, 'k'), 0},
        {"exactly an old footer", oldFooter("0.0.0"), 1},
    };
    for (const auto& c : cases) {
        QBuffer buffer;
        buffer.setData(c.file);
        buffer.open(QIODevice::ReadOnly);
        // Any place but the start or end will do: detection must put the device back where it was.
        buffer.seek(7);
        EXPECT_EQ(FileFooter::sReadKlFileVersion(&buffer), c.version) << c.name;
        EXPECT_EQ(buffer.pos(), 7) << c.name;
    }
}

TEST(FileFooter, FilesShorterThanTheFooterFail)
{
    struct Case
    {
        const char* name;
        QByteArray file;
        const char* failure;
    };
    // The old footer's 45 bytes are the least a file can have, so 44 fail at the first seek. The
    // third case has those 45 bytes but not the four before them, and fails at the second seek.
    const Case cases[] = {
        {"empty", QByteArray(), "Failed to seek to FileFooter"},
        {"44 bytes", QByteArray(44, 0), "Failed to seek to FileFooter"},
        {"a new footer's tail only", oldFooter("0.0.0c"), "Failed to seek to kl format version"},
    };
    for (const auto& c : cases) {
        QBuffer buffer;
        buffer.setData(c.file);
        buffer.open(QIODevice::ReadOnly);
        const std::string failure = failureOf([&] { FileFooter::sReadKlFileVersion(&buffer); });
        EXPECT_NE(failure.find(c.failure), std::string::npos) << c.name << ": " << failure;
        EXPECT_EQ(buffer.pos(), 0) << c.name;
    }
}
