#include "importkra.h"
#include "zipfilesaver.h"

#include "support/imagebytes.h"
#include "support/kelotest.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class KritaMergedImage : public ::testing::Test
{
protected:
    // a Krita archive holding the entries
    QString archive(const QList<QPair<QString, QByteArray>>& entries)
    {
        const QString path = dir.path() + "/picture.kra";
        ZipFileSaver saver;
        saver.setZipPath(path);
        for (const auto& [name, bytes] : entries)
            saver.process(
                name, [&](QIODevice* dst) { dst->write(bytes); }, true);
        saver.close();
        return path;
    }

    static QByteArray png(const QImage& image)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    QTemporaryDir dir;
};

TEST_F(KritaMergedImage, ReadsTheStoredMergedImagePremultiplied)
{
    QImage merged(3, 2, QImage::Format_ARGB32);
    merged.fill(QColor(200, 100, 50, 128));
    const QString path =
        archive({{"mimetype", "application/x-krita"}, {"mergedimage.png", png(merged)}});
    const QImage image = ImportKRA::loadMergedKRAFile(path, true);
    ASSERT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(image, merged.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

TEST_F(KritaMergedImage, WithoutTheEntryFailsWithTheArchivesMessage)
{
    const QString path = archive({{"mimetype", "application/x-krita"}});
    const std::string failure =
        kelotest::failureOf([&]() { ImportKRA::loadMergedKRAFile(path, true); });
    EXPECT_NE(failure.find("No mergedimage.png found in"), std::string::npos) << failure;
}

TEST_F(KritaMergedImage, WithoutTheFlagReturnsNullWithoutOpeningTheFile)
{
    EXPECT_TRUE(ImportKRA::loadMergedKRAFile(dir.path() + "/none.kra", false).isNull());
}

TEST_F(KritaMergedImage, RefusesAnAbsurdDeclaredSizeBeforeDecoding)
{
    const QString path = archive({{"mergedimage.png", kelotest::pngDeclaring({30000, 30000})}});
    const std::string failure =
        kelotest::failureOf([&]() { ImportKRA::loadMergedKRAFile(path, true); });
    EXPECT_NE(failure.find("picture.kra' is 30000 x 30000 pixels"), std::string::npos) << failure;
}

} // namespace
