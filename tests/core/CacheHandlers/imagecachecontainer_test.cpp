/*
 * Checks how an image is held together with spare copies for reuse, and how it is turned into a
 * byte record and back. The ImageDataHandler tests put copies into the pool and take them out
 * while watching the byte count. The record tests send images through writeRecord and readRecord,
 * which run the saver and loader on an in-memory buffer, so exact bytes and failures can be
 * checked without a file.
 */
#include "CacheHandlers/imgloader.h"
#include "CacheHandlers/imgsaver.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "cachetestsupport.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

QByteArray writeRecord(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope ends the stream before bytes is returned, so no output is still waiting
        // in it.
        kWriteStream dst(&buffer);
        ImgSaver::sWriteImage(image, dst);
        dst.flush();
    }
    return bytes;
}

QImage readRecord(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    kReadStream src(&buffer);
    return ImgLoader::sReadImage(src);
}

TEST(ImageDataHandlerTest, CountsTheImageAndItsCopies)
{
    ImageDataHandler data(cachetest::patternImage(100, 50));
    EXPECT_EQ(data.getImageByteCount(), 20000);
    // The first request finds an empty pool and gets a new copy; the next two take out the one
    // just put back. The pool stays at one until the separate image makes it two: 3 x 20000 =
    // 60000 bytes with the image itself.
    data.addImageCopy(data.requestImageCopy());
    data.addImageCopy(data.requestImageCopy());
    data.addImageCopy(data.requestImageCopy());
    data.addImageCopy(cachetest::patternImage(100, 50));
    EXPECT_EQ(data.imageCopyCount(), 2);
    EXPECT_EQ(data.getImageByteCount(), 60000);
    EXPECT_EQ(data.clearImageMemory(), 60000);
    EXPECT_EQ(data.getImageByteCount(), 0);
    EXPECT_TRUE(data.requestImageCopy().isNull());
}

TEST(ImageDataHandlerTest, CountsPastTwoGigabytes)
{
    // 64 MiB of pixels, never touched, with 40 pooled references to them.
    QImage big(4096, 4096, QImage::Format_RGBA8888_Premultiplied);
    ASSERT_FALSE(big.isNull());
    ImageDataHandler data(big);
    for (int i = 0; i < 40; i++)
        data.addImageCopy(big);
    // Shared pixels count once per reference: 67108864 x 41 = 2751463424, more than a 32-bit int
    // holds, hence qint64 from the first factor on.
    EXPECT_EQ(data.getImageByteCount(), qint64(4096) * 4096 * 4 * 41);
}

TEST(ImageDataHandlerTest, PoolGivesBackTheLastCopyAndIsEmptiedOnReplace)
{
    const QImage image = cachetest::patternImage(3, 3);
    ImageDataHandler data(image);
    const QImage first = cachetest::patternImage(3, 3, 1);
    const QImage second = cachetest::patternImage(3, 3, 2);
    data.addImageCopy(first);
    data.addImageCopy(second);
    EXPECT_EQ(data.requestImageCopy(), second);
    data.replaceImage(image);
    EXPECT_EQ(data.imageCopyCount(), 0);
    EXPECT_EQ(data.getImage(), image);
    // A fresh copy owns its pixels: painting it leaves the image alone.
    QImage copy = data.requestImageCopy();
    copy.setPixel(0, 0, qRgba(1, 2, 3, 255));
    EXPECT_EQ(data.getImage(), image);
}

TEST(ImageRecordTest, RoundTripsWithExactSize)
{
    struct Case
    {
        int width;
        int height;
        QImage::Format format;
    };
    const Case cases[] = {{1, 1, QImage::Format_RGBA8888_Premultiplied},
                          {13, 7, QImage::Format_RGBA8888_Premultiplied},
                          {5, 3, QImage::Format_ARGB32_Premultiplied},
                          {3, 2, QImage::Format_RGB888}};
    for (const auto& c : cases) {
        const QImage image = cachetest::patternImage(c.width, c.height, 3, c.format);
        const QByteArray bytes = writeRecord(image);
        // Eight bytes of size, then four per pixel whatever the source format: the 3x2 RGB888
        // image gives 8 + 24 = 32.
        ASSERT_EQ(bytes.size(), 8 + c.width * c.height * 4);
        const QImage back = readRecord(bytes);
        ASSERT_EQ(back.format(), QImage::Format_RGBA8888_Premultiplied);
        EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32),
                  image.convertToFormat(QImage::Format_ARGB32))
            << c.width << "x" << c.height;
    }
}

TEST(ImageRecordTest, BytesAreWidthHeightAndRgbaRows)
{
    QImage image(2, 1, QImage::Format_ARGB32_Premultiplied);
    image.setPixel(0, 0, qRgba(10, 20, 30, 255));
    image.setPixel(1, 0, qRgba(0, 0, 0, 0));
    const QByteArray bytes = writeRecord(image);
    // The length is given because the zero bytes would end a plain C string. Both sizes are
    // little-endian, and the pixel bytes run red, green, blue, alpha.
    const QByteArray expected("\x02\0\0\0\x01\0\0\0\x0a\x14\x1e\xff\0\0\0\0", 16);
    EXPECT_EQ(bytes, expected);
}

TEST(ImageRecordTest, EmptyAndDamagedRecords)
{
    EXPECT_TRUE(readRecord(writeRecord(QImage())).isNull());
    EXPECT_EQ(writeRecord(QImage()).size(), 8);
    QByteArray truncated = writeRecord(cachetest::patternImage(8, 8));
    truncated.chop(5);
    EXPECT_THROW(readRecord(truncated), std::runtime_error);
    // A huge size must fail before allocating.
    QByteArray huge("\xff\xff\x00\x00\xff\xff\x00\x00", 8);
    // The header asks for 65535 x 65535 pixels, about 16 GiB at four bytes each.
    EXPECT_THROW(readRecord(huge), std::runtime_error);
}

} // namespace
