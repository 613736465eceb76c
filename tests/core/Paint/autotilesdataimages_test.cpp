#include "Paint/autotilesdata.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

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
    grid.getTile(0, 0)->data()[0] = 500;
    grid.getTile(0, 0)->data()[4 * 1 + 0] = 16384;
    grid.getTile(0, 0)->data()[4 * 1 + 3] = 16384;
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
