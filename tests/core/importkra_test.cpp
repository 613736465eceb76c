/*
 * Checks how the merged picture is read out of a Krita archive. Each test writes a small zip file
 * into a temporary directory, entry by entry, and hands its path to ImportKRA::loadMergedKRAFile.
 * Archives that cannot be read and pictures that declare too large a size must throw with a
 * message naming the file, while picture data that does not decode gives a null image.
 */
#include "importkra.h"
#include "zipfilesaver.h"

#include "support/imagebytes.h"
#include "support/kelotest.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class KritaMergedImage : public ::testing::Test
{
protected:
    // a Krita archive holding the entries
    QString archive(const QList<QPair<QString, QByteArray>>& entries)
    {
        // Each call writes to this same path, so a test has to load one archive before it makes
        // the next.
        const QString path = dir.path() + "/picture.kra";
        ZipFileSaver saver;
        saver.setZipPath(path);
        for (const auto& entry : entries)
            saver.process(
                entry.first, [&](QIODevice* dst) { dst->write(entry.second); }, true);
        // Closed before the path is returned, because the callers read the file at once.
        saver.close();
        return path;
    }

    // Encodes in memory. PNG is lossless, so the loaded picture can be compared with the source
    // pixel by pixel.
    static QByteArray png(const QImage& image)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    // One directory per test, deleted with its files when the fixture goes.
    QTemporaryDir dir;
};

TEST_F(KritaMergedImage, ReadsTheStoredMergedImagePremultiplied)
{
    QImage merged(3, 2, QImage::Format_ARGB32);
    // Half transparent on purpose: premultiplying by 128/255 turns 200, 100, 50 into about 100,
    // 50, 25, whereas an opaque colour would look the same with or without the conversion.
    merged.fill(QColor(200, 100, 50, 128));
    const QString path =
        archive({{"mimetype", "application/x-krita"}, {"mergedimage.png", png(merged)}});
    const QImage image = ImportKRA::loadMergedKRAFile(path, true);
    ASSERT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(image, merged.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

// What cannot be read fails with the archive's message naming the file.
TEST_F(KritaMergedImage, DamagedArchivesFailNamingTheFile)
{
    // A readable archive that lacks the picture entry, unlike the other two cases, which fail on
    // opening.
    const QString noEntry = archive({{"mimetype", "application/x-krita"}});
    const QString notZip = dir.path() + "/text.kra";
    QFile text(notZip);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not an archive\n");
    // Closed so that the text is on disk before the file is loaded.
    text.close();
    const struct
    {
        QString path;
        std::string cause;
    } cases[] = {
        {noEntry, "No mergedimage.png found in"},
        {notZip, "Could not open"},
        {dir.path() + "/missing.kra", "Could not open"},
    };
    for (const auto& c : cases) {
        const std::string failure =
            kelotest::failureOf([&]() { ImportKRA::loadMergedKRAFile(c.path, true); });
        EXPECT_NE(failure.find(c.cause), std::string::npos) << failure;
        EXPECT_NE(failure.find(QFileInfo(c.path).fileName().toStdString()), std::string::npos)
            << failure;
    }
}

// A merged image that cannot be decoded gives no image rather than a failure.
TEST_F(KritaMergedImage, UndecodableMergedImageGivesNone)
{
    QImage merged(40, 30, QImage::Format_ARGB32);
    merged.fill(Qt::red);
    const QByteArray whole = png(merged);
    // One entry is no PNG from its first byte, the other starts as a valid PNG and breaks off
    // halfway.
    const QByteArray cases[] = {"not a picture", whole.left(whole.size() / 2)};
    for (const QByteArray& bytes : cases) {
        const QString path = archive({{"mergedimage.png", bytes}});
        EXPECT_TRUE(ImportKRA::loadMergedKRAFile(path, true).isNull());
    }
}

TEST_F(KritaMergedImage, WithoutTheFlagReturnsNullWithoutOpeningTheFile)
{
    // The file does not exist, and with the flag set a missing file throws, so a null image
    // without a failure shows that it was not opened.
    EXPECT_TRUE(ImportKRA::loadMergedKRAFile(dir.path() + "/none.kra", false).isNull());
}

TEST_F(KritaMergedImage, RefusesAnAbsurdDeclaredSizeBeforeDecoding)
{
    // 30000 x 30000 is 900 million pixels, or 3.6 GB at four bytes each, so the size has to be
    // judged from the header.
    const QString path = archive({{"mergedimage.png", kelotest::pngDeclaring({30000, 30000})}});
    const std::string failure =
        kelotest::failureOf([&]() { ImportKRA::loadMergedKRAFile(path, true); });
    EXPECT_NE(failure.find("picture.kra' is 30000 x 30000 pixels"), std::string::npos) << failure;
}

} // namespace
