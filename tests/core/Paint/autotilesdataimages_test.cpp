#include "Paint/autotilesdata.h"

#include "support/kelotest.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

AutoTilesData newGrid()
{
    return AutoTilesData([](const size_t& count) { return std::make_shared<Tile>(count); });
}

// The four tile values of surface pixel (x, y), which must lie on a tile with data.
std::array<int, 4> tilePixel(const AutoTilesData& grid, int x, int y)
{
    const auto tile = grid.getTile(x / Tile::sSize, y / Tile::sSize);
    const uint16_t* p = tile->data() + 4 * ((y % Tile::sSize) * Tile::sSize + x % Tile::sSize);
    return {p[0], p[1], p[2], p[3]};
}

} // namespace

TEST(TileGridImages, ChannelConversions)
{
    const struct
    {
        uint32_t in, out;
    } from8[] = {{0, 0}, {1, 129}, {128, 16448}, {254, 32639}, {255, 32768}},
      from16[] = {{0, 0}, {1, 1}, {2, 1}, {32768, 16384}, {65535, 32768}},
      to8[] = {{0, 0}, {16384, 128}, {32768, 255}},
      to16[] = {{0, 0}, {16384, 32768}, {32768, 65535}};
    for (const auto& c : from8)
        EXPECT_EQ(gTileValueFrom8(c.in), c.out) << c.in;
    for (const auto& c : from16)
        EXPECT_EQ(gTileValueFrom16(c.in), c.out) << c.in;
    for (const auto& c : to8) {
        const unsigned short in = c.in;
        unsigned char out;
        premul_15_to_permul_8(&out, &in);
        EXPECT_EQ(out, c.out) << c.in;
    }
    for (const auto& c : to16) {
        const unsigned short in = c.in;
        unsigned short out;
        premul_15_to_permul_16(&out, &in);
        EXPECT_EQ(out, c.out) << c.in;
    }
}

TEST(TileGridImages, LoadsPixelsByLayoutAndAlphaType)
{
    const struct
    {
        const char* what;
        QImage::Format format;
        std::array<unsigned char, 4> bytes;
        std::array<int, 4> tile;
    } cases[] = {
        {"unpremultiplied red", QImage::Format_RGBA8888, {255, 0, 0, 128}, {16448, 0, 0, 16448}},
        {"unpremultiplied grey",
         QImage::Format_RGBA8888,
         {200, 200, 200, 64},
         {6450, 6450, 6450, 8224}},
        {"premultiplied",
         QImage::Format_RGBA8888_Premultiplied,
         {128, 0, 0, 128},
         {16448, 0, 0, 16448}},
        {"BGRA memory order",
         QImage::Format_ARGB32_Premultiplied,
         {10, 20, 30, 255},
         {3855, 2570, 1285, 32768}},
    };
    for (const auto& c : cases) {
        QImage image(1, 1, c.format);
        std::memcpy(image.bits(), c.bytes.data(), 4);
        auto grid = newGrid();
        grid.loadPixmap(image);
        EXPECT_EQ(tilePixel(grid, 0, 0), c.tile) << c.what;
    }
    const unsigned char opaque[4] = {10, 20, 30, 0};
    auto grid = newGrid();
    grid.loadPixmap8(opaque, 1, 1, kAlphaType::opaque, false);
    EXPECT_EQ(tilePixel(grid, 0, 0), (std::array<int, 4>{1285, 2570, 3855, 32768}));

    QImage indexed(3, 3, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(255, 255, 255)});
    indexed.fill(0);
    grid.loadPixmap(indexed);
    EXPECT_EQ(tilePixel(grid, 2, 2), (std::array<int, 4>{32768, 32768, 32768, 32768}));
}

TEST(TileGridImages, AnUnknownAlphaTypeLeavesTheGridAsItWas)
{
    auto grid = newGrid();
    grid.requestTile(2, 2);
    const unsigned char pixel[4] = {1, 2, 3, 4};
    EXPECT_THROW(grid.loadPixmap8(pixel, 1, 1, kAlphaType::unknown, false), std::exception);
    EXPECT_EQ(grid.tileBoundingRect(), QRect(2, 2, 1, 1));
}

TEST(TileGridImages, ImageSizesGiveTilesWithTransparentOverhang)
{
    QImage image(100, 70, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::white);
    auto grid = newGrid();
    grid.loadPixmap(image);
    EXPECT_EQ(grid.tileBoundingRect(), QRect(0, 0, 2, 2));
    EXPECT_EQ(tilePixel(grid, 99, 69)[3], 32768);
    EXPECT_EQ(tilePixel(grid, 100, 10)[3], 0);
    EXPECT_EQ(tilePixel(grid, 10, 70)[3], 0);

    const struct
    {
        int w, h, columns, rows;
    } sizes[] = {{0, 0, 0, 0}, {0, 70, 0, 2}, {100, 0, 2, 0}, {64, 64, 1, 1}};
    for (const auto& s : sizes) {
        std::vector<unsigned char> pixels(size_t(4) * s.w * s.h, 255);
        auto sized = newGrid();
        sized.loadPixmap8(pixels.data(), s.w, s.h, kAlphaType::premul, false);
        EXPECT_EQ(sized.columnCount(), s.columns) << s.w << "x" << s.h;
        EXPECT_EQ(sized.rowCount(), s.rows) << s.w << "x" << s.h;
    }
    grid.loadPixmap(QImage());
    EXPECT_EQ(grid.columnCount(), 0);
}

TEST(TileGridImages, ImagesWithMarginsAndUnpremultipliedDrawing)
{
    auto grid = newGrid();
    EXPECT_EQ(grid.toBitmap(QMargins(10, 10, 10, 10)).size(), QSize(20, 20));
    const QImage empty = grid.toBitmap(QMargins(10, 10, 10, 10));
    for (int y = 0; y < 20; y++)
        EXPECT_EQ(empty.pixel(5, y), 0u);

    QImage image(128, 64, QImage::Format_RGBA8888_Premultiplied);
    image.fill(QColor(0, 0, 0, 0));
    for (int y = 0; y < 64; y++)
        image.setPixelColor(70, y, QColor(255, 0, 0, 255));
    grid.loadPixmap(image);
    const QImage cut = grid.toBitmap(QMargins(-64, 0, 5, 0));
    EXPECT_EQ(cut.size(), QSize(69, 64));
    EXPECT_EQ(cut.pixelColor(6, 3), QColor(255, 0, 0));
    EXPECT_EQ(cut.pixelColor(7, 3).alpha(), 0);
    const QImage deep = grid.toImage(true, QMargins());
    EXPECT_EQ(deep.format(), QImage::Format_RGBA64_Premultiplied);
    EXPECT_EQ(deep.pixelColor(70, 0), QColor(255, 0, 0));

    // A colour without alpha draws as nothing; a half-covered pixel comes out whole.
    uint16_t* const pixels = grid.getTile(0, 0)->requestData();
    pixels[0] = 500;
    pixels[4 * 1 + 0] = 16384;
    pixels[4 * 1 + 3] = 16384;
    QImage target(4, 4, QImage::Format_RGBA8888);
    target.fill(QColor(1, 2, 3, 4));
    EXPECT_TRUE(grid.drawOnPixmap(target, 0, 0));
    EXPECT_EQ(target.pixelColor(0, 0), QColor(0, 0, 0, 0));
    EXPECT_EQ(target.pixelColor(1, 0), QColor(255, 0, 0, 128));
    QImage outside(4, 4, QImage::Format_RGBA8888);
    outside.fill(QColor(1, 2, 3, 4));
    EXPECT_TRUE(grid.drawOnPixmap(outside, 500, 500));
    EXPECT_EQ(outside.pixelColor(0, 0), QColor(1, 2, 3, 4));
}

namespace {

QByteArray pngOf(const QImage& image)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return buffer.data();
}

void writeToBuffer(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<QBuffer*>(png_get_io_ptr(png))
        ->write(reinterpret_cast<const char*>(data), qint64(length));
}

// The picture as an interlaced PNG of 8-bit RGBA, which Qt does not write.
QByteArray interlacedPngOf(const QImage& image)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &buffer, &writeToBuffer, nullptr);
    png_set_IHDR(png, info, png_uint_32(rgba.width()), png_uint_32(rgba.height()), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_bytep> rows;
    for (int y = 0; y < rgba.height(); y++)
        rows.push_back(const_cast<png_bytep>(rgba.constScanLine(y)));
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return buffer.data();
}

// The largest difference of a channel of the two grids' 8-bit pictures.
int largestDifference(const AutoTilesData& a, const AutoTilesData& b)
{
    const QImage p = a.toBitmap(QMargins());
    const QImage q = b.toBitmap(QMargins());
    if (p.size() != q.size())
        return 256;
    int largest = 0;
    for (int y = 0; y < p.height(); y++) {
        for (int x = 0; x < 4 * p.width(); x++)
            largest = qMax(largest, std::abs(p.constScanLine(y)[x] - q.constScanLine(y)[x]));
    }
    return largest;
}

void loadPng(AutoTilesData& grid, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    grid.loadPng(&buffer, "frame.png");
}

// A picture with a part of one colour, a varied part and transparent pixels, 200 x 150.
QImage mixedPicture()
{
    QImage image(200, 150, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); y++) {
        for (int x = 0; x < image.width(); x++) {
            image.setPixel(x, y,
                           x < 128 ? qRgba(30, 60, 90, 200)
                                   : qRgba(x & 255, (y * 3) & 255, (x + y) & 255, (x * y) % 256));
        }
    }
    return image;
}

} // namespace

// The frame pictures of .xkl files, decoded a band of rows at a time straight into tiles, in
// every layout a PNG may have: the tiles hold what the picture decoded by Qt gives, and tiles
// of one colour share their pixels.
TEST(AutoTilesData, PngPicturesLoadABandAtATimeAsTheirPicturesDo)
{
    const QImage mixed = mixedPicture();
    // the part of one colour stays one colour
    constexpr auto kUndithered = Qt::ThresholdDither | Qt::ThresholdAlphaDither | Qt::AvoidDither;
    const struct
    {
        const char* layout;
        QByteArray png;
    } cases[] = {
        {"1 bit", pngOf(mixed.convertToFormat(QImage::Format_Mono, kUndithered))},
        {"a palette with alpha",
         pngOf(mixed.convertToFormat(QImage::Format_Indexed8, kUndithered))},
        {"8-bit grey", pngOf(mixed.convertToFormat(QImage::Format_Grayscale8))},
        {"16-bit grey", pngOf(mixed.convertToFormat(QImage::Format_Grayscale16))},
        {"8-bit colour", pngOf(mixed.convertToFormat(QImage::Format_RGB32))},
        {"8-bit colour and alpha", pngOf(mixed)},
        {"16-bit colour and alpha", pngOf(mixed.convertToFormat(QImage::Format_RGBA64))},
        {"interlaced", interlacedPngOf(mixed)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        AutoTilesData expected = newGrid();
        expected.loadPixmap(QImage::fromData(c.png, "PNG"));
        AutoTilesData grid = newGrid();
        loadPng(grid, c.png);
        EXPECT_EQ(grid.tileBoundingRect(), QRect(0, 0, 4, 3));
        EXPECT_LE(largestDifference(grid, expected), 1);
        // the two columns of one colour share a tile's pixels
        EXPECT_EQ(grid.getTile(0, 0)->data(), grid.getTile(1, 1)->data());
        EXPECT_EQ(grid.dataBytes(), (12 - 4 + 1) * qint64(Tile::sValueCount) * 2);
    }
}

// A PNG whose header states more than a surface holds is refused before anything is decoded, a
// damaged one when its damage is met: either way with the reason, the grid as it was.
TEST(AutoTilesData, PngPicturesPastTheirLimitsOrDamagedAreRefused)
{
    QImage wide(AutoTilesData::sMaxTiles * Tile::sSize + 1, 1, QImage::Format_Mono);
    wide.fill(0);
    const QByteArray whole = pngOf(mixedPicture());
    QByteArray corrupt = whole;
    corrupt[corrupt.size() / 2] = char(corrupt[corrupt.size() / 2] ^ 0x55);
    const struct
    {
        const char* name;
        QByteArray png;
        const char* told;
    } cases[] = {
        {"wider than a surface", pngOf(wide), "frame.png is 32769 x 1 pixels"},
        {"cut short", whole.left(whole.size() / 2), "Failed to load frame.png: "},
        {"damaged", corrupt, "Failed to load frame.png: "},
        {"not a PNG", QByteArray(100, 'x'), "Failed to load frame.png: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AutoTilesData grid = newGrid();
        grid.requestTile(2, 3)->requestZeroedData()[3] = 7;
        const std::string told = kelotest::failureChainOf([&] { loadPng(grid, c.png); });
        EXPECT_NE(told.find(c.told), std::string::npos) << told;
        EXPECT_EQ(grid.tileBoundingRect(), QRect(2, 3, 1, 1));
    }
}

// What a render takes of a grid larger than it shows: a part, at a level of detail of 1, 2 or
// 256, each pixel the mean of the grid's pixels it stands for.
TEST(AutoTilesData, PartsAtACoarserLevelAreTheMeanOfTheirPixels)
{
    AutoTilesData grid = newGrid();
    grid.loadPixmap(mixedPicture());
    grid.move(-64, 64);
    const QImage whole = grid.toBitmap(QMargins());
    const QPoint origin = grid.pixelBoundingRect().topLeft();
    const QRect part(-40, 70, 190, 100);
    EXPECT_EQ(grid.toBitmap(part, 1), whole.copy(part.translated(-origin)));
    const QImage half = grid.toBitmap(part, 2);
    ASSERT_EQ(half.size(), QSize(95, 50));
    for (const QPoint at : {QPoint(0, 0), QPoint(30, 20), QPoint(94, 49)}) {
        for (int c = 0; c < 4; c++) {
            int sum = 0;
            for (const QPoint d : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)}) {
                const QPoint p = part.topLeft() + 2 * at + d - origin;
                sum += whole.constScanLine(p.y())[4 * p.x() + c];
            }
            EXPECT_NEAR(half.constScanLine(at.y())[4 * at.x() + c], sum / 4., 1.5)
                << at.x() << "," << at.y();
        }
    }
    // one pixel for 256 x 256: the mean of the whole picture, where it lies
    const QImage coarse = grid.toBitmap(QRect(-512, 0, 768, 256), 256);
    ASSERT_EQ(coarse.size(), QSize(3, 1));
    EXPECT_EQ(qAlpha(coarse.pixel(0, 0)), 0);
    // of the sixteen tiles it stands for, two hold the picture's part of alpha 200 and one
    // holds 22 of its rows
    EXPECT_NEAR(qAlpha(coarse.pixel(1, 0)), (2 + 22 / 64.) * 200 / 16, 1.5);
    EXPECT_GT(qAlpha(coarse.pixel(2, 0)), 0);
}

// A grid written as a frame picture of an .xkl, a band of rows at a time, decodes to the pixels
// Qt writes for the grid's whole picture, and reads back as the same tiles; a device that takes
// nothing fails the write with the reason.
TEST(AutoTilesData, PngPicturesWrittenABandAtATimeDecodeToTheGridsPixels)
{
    AutoTilesData grid = newGrid();
    grid.loadPixmap(mixedPicture());
    grid.move(-70, 33);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    grid.writePng(&buffer, "frame.png");
    const QImage written = QImage::fromData(buffer.data(), "PNG");
    EXPECT_EQ(written.convertToFormat(QImage::Format_RGBA64),
              grid.toImage(true, {}).convertToFormat(QImage::Format_RGBA64));
    AutoTilesData back = newGrid();
    loadPng(back, buffer.data());
    EXPECT_LE(largestDifference(back, grid), 1);

    QBuffer closed;
    const std::string told = kelotest::failureChainOf([&] { grid.writePng(&closed, "frame.png"); });
    EXPECT_NE(told.find("Could not write frame.png: "), std::string::npos) << told;
}
