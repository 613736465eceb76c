/*
 * Exercises the image, stream, drawing and text helpers on pictures small enough to work out by
 * hand. Bitmap records are written to a byte array with kWriteStream, compared byte for byte and
 * read back with kReadStream; damaged ones are put together from a header and too few bytes.
 * Drawing is judged by single pixels, saving by loading the file again.
 */
#include "skia/skiahelpers.h"

#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "support/kelotest.h"
#include "support/streams.h"

#include <QBuffer>
#include <QDir>

#include <gtest/gtest.h>

namespace {

using kelotest::written;

} // namespace

TEST(SkiaHelpers, TransferHandsPixelsOverWithoutCopy)
{
    QImage empty;
    EXPECT_TRUE(SkiaHelpers::transferDataToSkImage(empty).isNull());
    QImage bitmap = SkiaHelpers::getPremulRGBAInfo(3, 2).makeImage();
    bitmap.fill(Qt::red);
    // The address is noted before the transfer; the same address afterwards shows that the pixels
    // were not copied. constBits() is used because bits() may detach a shared image.
    const uchar* pixels = bitmap.constBits();
    const QImage image = SkiaHelpers::transferDataToSkImage(bitmap);
    EXPECT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(image.constBits(), pixels);
    // The source gives its pixels up, so nobody can go on drawing into the transferred image
    // through it.
    EXPECT_TRUE(bitmap.isNull());

    QImage copy = SkiaHelpers::makeCopy(image);
    // Filling the copy must leave the source red, so the copy needs pixels of its own.
    copy.fill(Qt::blue);
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_TRUE(SkiaHelpers::makeCopy(QImage()).isNull());
}

TEST(SkiaHelpers, BitmapRecordRoundTripsInRgbaByteOrder)
{
    QImage bitmap = SkiaHelpers::getPremulRGBAInfo(2, 1).makeImage();
    // Half-transparent red already multiplied by its alpha, hence 128 and not 255 in the red
    // channel.
    bitmap.setPixel(0, 0, qRgba(128, 0, 0, 128));
    bitmap.setPixel(1, 0, qRgba(0, 255, 0, 255));
    const QByteArray bytes = written([&](kWriteStream& s) {
        s << 7; // something buffered before the record
        SkiaHelpers::writeBitmap(bitmap, s);
    });
    // The leading int takes 4 bytes. The record takes 16: width and height at 4 bytes each, then
    // two pixels of 4.
    ASSERT_EQ(bytes.size(), 4 + 16);
    // The sizes are little-endian and the pixels go out as red, green, blue, alpha, whatever their
    // order in memory.
    EXPECT_EQ(bytes.mid(4), QByteArray::fromHex("02000000"
                                                "01000000"
                                                "80000080"
                                                "00ff00ff"));

    QByteArray in = bytes;
    QBuffer buffer(&in);
    buffer.open(QIODevice::ReadOnly);
    kReadStream stream(&buffer);
    int seven = 0;
    // The int has to be taken first, since the record is read from wherever the stream stands.
    stream >> seven;
    const QImage back = SkiaHelpers::readBitmap(stream);
    EXPECT_EQ(seven, 7);
    ASSERT_EQ(back.size(), QSize(2, 1));
    EXPECT_EQ(back.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(back.pixel(1, 0), qRgba(0, 255, 0, 255));
    // The row is read directly to compare the pixel as it is stored, still premultiplied.
    EXPECT_EQ(reinterpret_cast<const QRgb*>(back.constScanLine(0))[0], qRgba(128, 0, 0, 128));
}

TEST(SkiaHelpers, DamagedRecordsFailBeforeAllocating)
{
    struct Case
    {
        int width;
        int height;
    };
    // The first header asks for 10,000,000,000 pixels, more than a 32-bit count holds and about 40
    // GB at 4 bytes each; the second has a negative side.
    for (const Case c : {Case{100000, 100000}, Case{-1, 4}, Case{2, 2}}) {
        SCOPED_TRACE(c.width);
        // A header claiming more pixels than follow (the 2 x 2 case has 4 bytes of 16).
        QByteArray bytes = written([&](kWriteStream& s) { s << c.width << c.height; });
        bytes += QByteArray(4, '\0');
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        kReadStream stream(&buffer);
        EXPECT_THROW(SkiaHelpers::readBitmap(stream), std::runtime_error);
    }
    // A zero side is no damage: it reads back as a null image without throwing.
    QByteArray zero = written([](kWriteStream& s) { s << 0 << 5; });
    QBuffer buffer(&zero);
    buffer.open(QIODevice::ReadOnly);
    kReadStream stream(&buffer);
    EXPECT_TRUE(SkiaHelpers::readImg(stream).isNull());
}

TEST(SkiaHelpers, OutlineOverlayDrawsBlackUnderColourAtScreenWidth)
{
    QImage img(40, 40, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        kCanvas canvas(&img);
        canvas.scale(4, 4); // zoom 4: invScale 0.25 keeps 1.5 and 0.75 pixel strokes
        kPath line;
        line.moveTo(0, 5).lineTo(10, 5);
        SkiaHelpers::drawOutlineOverlay(&canvas, line, 0.25f, QColor(255, 0, 0));
    }
    int covered = 0;
    // Scaled by 4 the line lies at y 20. A stroke 1.5 pixels wide covers 19.25 to 20.75, which is
    // two rows, or three at most; scaled along with the canvas it would be 6 pixels wide.
    for (int y = 0; y < 40; y++)
        covered += qAlpha(img.pixel(20, y)) > 0;
    EXPECT_LE(covered, 3);
    const QRgb middle = img.pixel(20, 20);
    // Red has to stand out at the centre, where the coloured stroke lies over the black one.
    EXPECT_GT(qRed(middle), qGreen(middle) + 60);
}

TEST(SkiaHelpers, SaveImageWritesOrNamesThePath)
{
    QImage img(4, 4, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::green);
    const QString file = kelotest::homeDir() + "/saved.png";
    SkiaHelpers::saveImage(file, img, "png", 100);
    EXPECT_EQ(QImage(file).pixel(1, 1), qRgb(0, 255, 0));
    const QString bad = kelotest::homeDir() + "/missing/dir/x.png";
    try {
        SkiaHelpers::saveImage(bad, img, "png", 100);
        // Reached only when nothing was thrown, so a silent failure to save fails the test.
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find(("Could not open file " + bad).toStdString()),
                  std::string::npos);
    }
}

TEST(SkiaHelpers, TextToPathLaysOutFromThePoint)
{
    kPath path;
    SkiaHelpers::textToPath(kFont("DejaVu Sans", 20), 10, 30, "Hi", path);
    const kRect r = path.computeTightBounds();
    // The point is the start of the baseline. The H begins a little to the right of 10, and as
    // neither letter goes below the baseline, the bottom stays at 30 within half a pixel.
    EXPECT_GT(r.left, 10);
    EXPECT_LE(r.bottom, 30.5f);
}
