#include "Paint/autotilesdata.h"

#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "memorybudget.h"

#include "support/kelotest.h"
#include "support/streams.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <cmath>

namespace {

constexpr int S = Tile::sSize;
// The record of a grid: six int32 counts before the tiles.
constexpr int sGridHeader = 6 * 4;

struct Grid
{
    int created = 0;
    AutoTilesData data{[this](const size_t& count) {
        created++;
        return std::make_shared<Tile>(count);
    }};
};

int allocatedTiles(const AutoTilesData& grid)
{
    int n = 0;
    for (int c = 0; c < grid.columnCount(); c++) {
        for (int r = 0; r < grid.rowCount(); r++)
            n += grid.getTileByIndex(c, r)->data() ? 1 : 0;
    }
    return n;
}

// Surface pixel (x, y): its alpha, or -1 where the grid has no tile.
int alphaAt(const AutoTilesData& grid, int x, int y)
{
    const auto tile = grid.getTile(int(std::floor(x / double(S))), int(std::floor(y / double(S))));
    if (!tile)
        return -1;
    if (!tile->data())
        return 0;
    const int px = x - S * int(std::floor(x / double(S)));
    const int py = y - S * int(std::floor(y / double(S)));
    return tile->data()[4 * (py * S + px) + 3];
}

// Every pixel of the tile opaque, its red value the pixel's column plus one.
void paintOpaque(AutoTilesData& grid, int tx, int ty)
{
    uint16_t* data = grid.requestTile(tx, ty)->requestData();
    for (int y = 0; y < S; y++) {
        for (int x = 0; x < S; x++) {
            uint16_t* p = data + 4 * (y * S + x);
            p[0] = uint16_t(x + 1);
            p[1] = p[2] = 0;
            p[3] = 32768;
        }
    }
}

QByteArray written(const AutoTilesData& grid)
{
    return kelotest::written([&grid](kWriteStream& dst) { grid.write(dst); });
}

void readInto(AutoTilesData& grid, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    kReadStream src(&buffer);
    grid.read(src);
}

// Every pixel of the tile the one colour.
void fillOneColour(AutoTilesData& grid, int tx, int ty, uint16_t red)
{
    uint16_t* const data = grid.requestTile(tx, ty)->requestData();
    for (int i = 0; i < S * S; i++) {
        const uint16_t pixel[4] = {red, 0, 0, 32768};
        std::copy(pixel, pixel + 4, data + 4 * i);
    }
}

// Sets the budget of the test's reads for as long as it lives.
struct TestBudget
{
    explicit TestBudget(qint64 bytes) { MemoryBudget::sSetForTests(2 * bytes); }
    ~TestBudget() { MemoryBudget::sSetForTests(0); }
};

} // namespace

TEST(AutoTilesData, ANewGridIsEmptyAndGrowsToTheFirstRequestedTile)
{
    Grid g;
    EXPECT_EQ(g.data.width(), 0);
    EXPECT_EQ(g.data.height(), 0);
    EXPECT_TRUE(g.data.pixelBoundingRect().isEmpty());
    EXPECT_EQ(written(g.data), QByteArray(sGridHeader, '\0'));

    ASSERT_TRUE(g.data.requestTile(5, -3));
    EXPECT_EQ(g.data.zeroTile(), QPoint(-5, 3));
    EXPECT_EQ(g.data.tileBoundingRect(), QRect(5, -3, 1, 1));
    EXPECT_EQ(g.data.pixelBoundingRect(), QRect(320, -192, 64, 64));
    EXPECT_EQ(allocatedTiles(g.data), 0);
}

TEST(AutoTilesData, GrowsRowsThenColumnsWithinTheClamp)
{
    Grid g;
    g.data.requestTile(0, 0);
    g.data.requestTile(3, 0);
    EXPECT_EQ(g.data.columnCount(), 4);
    g.data.requestTile(0, -2);
    EXPECT_EQ(g.data.rowCount(), 3);
    EXPECT_EQ(g.data.zeroTile(), QPoint(0, 2));

    EXPECT_TRUE(g.data.requestTile(100, 0));
    const QRect before = g.data.tileBoundingRect();
    EXPECT_FALSE(g.data.requestTile(101, 0));
    EXPECT_EQ(g.data.tileBoundingRect(), before);

    Grid clamped;
    clamped.data.setPixelClamp(QRect(0, 0, 640, 480));
    const struct
    {
        int tx, ty;
        bool inside;
    } cases[] = {{10, 8, true}, {0, 0, true}, {11, 0, false}, {0, 9, false}, {-1, 0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(clamped.data.stretchToTile(c.tx, c.ty), c.inside) << c.tx << "," << c.ty;
}

// Painting grows a grid no further than a surface holds a side, whatever its clamp, and a grid
// whose columns were all trimmed away grows again from one tile where its old rows would not fit.
TEST(AutoTilesData, GrowthStopsAtTheTilesASurfaceHolds)
{
    constexpr int M = AutoTilesData::sMaxTiles;
    Grid g;
    g.data.setPixelClamp(QRect(-4 * M * S, -4 * M * S, 8 * M * S, 8 * M * S));
    ASSERT_TRUE(g.data.requestTile(0, 0));
    EXPECT_TRUE(g.data.stretchToTile(M - 1, M - 1));
    const QRect whole(0, 0, M, M);
    EXPECT_EQ(g.data.tileBoundingRect(), whole);
    const struct
    {
        int tx, ty;
        bool grows;
    } cases[] = {{M, 0, false}, {0, M, false}, {-1, 0, false}, {0, -1, false}, {M - 1, 0, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(g.data.stretchToTile(c.tx, c.ty), c.grows) << c.tx << "," << c.ty;
        EXPECT_EQ(g.data.tileBoundingRect(), whole) << c.tx << "," << c.ty;
    }

    Grid trimmed;
    trimmed.data.requestTile(0, 0);
    trimmed.data.appendRows(M - 1);
    trimmed.data.autoCrop();
    ASSERT_EQ(trimmed.data.columnCount(), 0);
    ASSERT_EQ(trimmed.data.rowCount(), M);
    EXPECT_TRUE(trimmed.data.stretchToTile(3, 4));
    EXPECT_EQ(trimmed.data.tileBoundingRect(), QRect(3, 4, 1, 1));
}

TEST(AutoTilesData, MovesByWholeTilesOnlyRenumber)
{
    Grid g;
    paintOpaque(g.data, 0, 0);
    const int created = g.created;
    g.data.move(64, -128);
    EXPECT_EQ(g.data.zeroTile(), QPoint(-1, 2));
    EXPECT_EQ(g.created, created);
    EXPECT_EQ(g.data.columnCount(), 1);
    EXPECT_EQ(alphaAt(g.data, 64, -128), 32768);
}

TEST(AutoTilesData, SubTileMovesShiftPixelsAcrossTiles)
{
    Grid g;
    paintOpaque(g.data, 0, 0);
    g.data.move(10, 0);
    EXPECT_EQ(g.data.tileBoundingRect(), QRect(0, 0, 2, 1));
    EXPECT_EQ(alphaAt(g.data, 9, 5), 0);
    EXPECT_EQ(alphaAt(g.data, 10, 5), 32768);
    EXPECT_EQ(alphaAt(g.data, 73, 5), 32768);
    EXPECT_EQ(alphaAt(g.data, 74, 5), 0);
    EXPECT_EQ(g.data.getTile(1, 0)->data()[4 * (5 * S + 9)], 64); // content column 63

    Grid one;
    paintOpaque(one.data, 0, 0);
    one.data.moveX(-1, false);
    EXPECT_EQ(one.data.columnCount(), 1);
    EXPECT_EQ(one.data.getTile(0, 0)->data()[0], 2); // content column 0 is lost
    EXPECT_EQ(alphaAt(one.data, 63, 0), 0);
    EXPECT_EQ(alphaAt(one.data, 62, 0), 32768);

    Grid down;
    paintOpaque(down.data, 0, 0);
    down.data.move(0, -70);
    EXPECT_EQ(alphaAt(down.data, 0, -70), 32768);
    EXPECT_EQ(alphaAt(down.data, 0, -7), 32768);
    EXPECT_EQ(alphaAt(down.data, 0, -6), 0);
}

TEST(AutoTilesData, CropKeepsOnlyTheRectangle)
{
    Grid g;
    for (int tx = 0; tx < 4; tx++)
        paintOpaque(g.data, tx, 0);
    Grid untouched(g);
    untouched.data = g.data;
    g.data.crop(QRect(1000, 1000, 10, 10));
    EXPECT_EQ(g.data.tileBoundingRect(), QRect(0, 0, 4, 1));
    g.data.crop(QRect(100, 0, 50, 64));
    EXPECT_EQ(g.data.tileBoundingRect(), QRect(1, 0, 2, 1));
    EXPECT_EQ(alphaAt(g.data, 99, 10), 0);
    EXPECT_EQ(alphaAt(g.data, 100, 10), 32768);
    EXPECT_EQ(alphaAt(g.data, 149, 63), 32768);
    EXPECT_EQ(alphaAt(g.data, 150, 10), 0);
    EXPECT_EQ(g.data.getTile(1, 0)->data()[4 * (5 * S + 36)], 37); // pixel 100 kept in place
    // The copy owns its tiles.
    EXPECT_EQ(untouched.data.tileBoundingRect(), QRect(0, 0, 4, 1));
    EXPECT_EQ(alphaAt(untouched.data, 10, 10), 32768);
}

TEST(AutoTilesData, TrimmingATransparentGridKeepsItsRowCount)
{
    Grid g;
    g.data.requestTile(0, 0);
    g.data.requestTile(0, 1)->zeroData();
    g.data.autoCrop();
    EXPECT_EQ(g.data.width(), 0);
    EXPECT_EQ(g.data.height(), 2 * S);
    g.data.requestTile(4, 4);
    EXPECT_EQ(g.data.columnCount(), 1);
    EXPECT_EQ(g.data.rowCount(), 3);
    EXPECT_EQ(g.data.tileBoundingRect().topLeft(), QPoint(4, 4));
}

TEST(AutoTilesData, RecordsRoundTripAndDamagedOnesAreRefused)
{
    Grid g;
    paintOpaque(g.data, -1, 2);
    g.data.requestTile(1, 3);
    Grid back;
    back.data.setPixelClamp(QRect(0, 0, 64, 64));
    readInto(back.data, written(g.data));
    EXPECT_EQ(back.data.tileBoundingRect(), g.data.tileBoundingRect());
    EXPECT_EQ(alphaAt(back.data, -64, 128), 32768);
    EXPECT_FALSE(back.data.getTile(1, 3)->data());
    EXPECT_FALSE(back.data.stretchToTile(5, 0)); // its own clamp stays

    QByteArray mismatched = written(g.data);
    mismatched[8] = 9; // column count no longer the number stored
    Grid bad;
    EXPECT_THROW(readInto(bad.data, mismatched), std::exception);
    QByteArray huge = written(Grid().data);
    for (int field : {2, 3, 4, 5})
        huge[field * 4 + 3] = 0x10; // counts of hundreds of millions, no tiles behind them
    EXPECT_THROW(readInto(bad.data, huge), std::exception);
}

// A grid is read back when its tiles are no more than a surface holds a side, wherever it lies
// (a surface moved far from pixel (0, 0) is its user's work); a grid of more tiles, or one so
// far that its pixels leave int, is refused before anything is made. Nothing else stored bounds
// where a grid lies, nor its rows when it has no columns.
TEST(AutoTilesData, RecordsOfMoreTilesThanASurfaceHoldsAreRefusedBeforeAnyTileIsMade)
{
    constexpr int M = AutoTilesData::sMaxTiles;
    constexpr int F = AutoTilesData::sFarthestTile;
    const struct
    {
        const char* name;
        // the columns of one row the grid holds, 0 for a grid without columns
        int columns;
        // zero tile column and row, and the rows of a grid without columns
        int zeroColumn;
        int zeroRow;
        int rows;
        bool read;
    } cases[] = {
        {"tile moved 20,000 pixels right", 1, -313, 0, 0, true},
        {"tile moved 64e6 pixels up", 1, 0, 1000000, 0, true},
        {"tile at the farthest top left", 1, F, F, 0, true},
        {"tile at the farthest bottom right", 1, 1 - F, 1 - F, 0, true},
        {"tile one row further down", 1, 1 - F, -F, 0, false},
        {"tile one column further left", 1, F + 1, 0, 0, false},
        {"zero tile at row 2e9", 1, 0, 2000000000, 0, false},
        {"zero tile at row -2e9", 1, 0, -2000000000, 0, false},
        {"the columns of the largest surface, far away", M, -20000, 0, 0, true},
        {"one column more", M + 1, 0, 0, 0, false},
        {"no columns, the rows of the largest surface", 0, 0, 20000, M, true},
        {"no columns, one row more", 0, 0, 0, M + 1, false},
        {"no columns, 3e8 rows", 0, 0, 0, 300000000, false},
        {"no columns, zero tile at column 2e9", 0, 2000000000, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Grid source;
        if (c.columns > 0) {
            source.data.requestTile(0, 0);
            source.data.appendColumns(c.columns - 1);
        }
        QByteArray bytes = written(source.data);
        const auto put = [&bytes](int field, qint32 value) {
            memcpy(bytes.data() + 4 * field, &value, 4);
        };
        put(0, c.zeroColumn);
        put(1, c.zeroRow);
        if (c.columns == 0)
            put(3, c.rows);
        Grid read;
        const std::string failure = kelotest::failureOf([&] { readInto(read.data, bytes); });
        if (c.read) {
            EXPECT_EQ(failure, "");
            EXPECT_EQ(read.data.zeroTile(), QPoint(c.zeroColumn, c.zeroRow));
            EXPECT_EQ(read.data.columnCount(), c.columns);
            continue;
        }
        EXPECT_NE(failure.find("Invalid tile grid"), std::string::npos) << failure;
        EXPECT_EQ(read.created, 0);
        EXPECT_EQ(read.data.tileBoundingRect(), QRect());
    }
}

// Tiles whose stored pixel blocks are the same, as tiles of one colour are, are made once and
// share their pixels when read back; written again they give the same bytes as before, and as
// the same grid with every tile its own.
TEST(AutoTilesData, TilesOfTheSamePixelsAreReadOnceAndWrittenAsBefore)
{
    Grid g;
    for (int tx = 0; tx < 4; tx++) {
        for (int ty = 0; ty < 3; ty++)
            fillOneColour(g.data, tx, ty, tx == 3 ? 500 : 9000);
    }
    paintOpaque(g.data, 1, 1);
    g.data.requestTile(0, 4);
    constexpr qint64 kTile = Tile::sValueCount * 2;
    EXPECT_EQ(g.data.dataBytes(), 12 * kTile);
    const QByteArray bytes = written(g.data);
    Grid back;
    readInto(back.data, bytes);
    // the two colours and the painted tile
    EXPECT_EQ(back.data.dataBytes(), 3 * kTile);
    EXPECT_EQ(back.data.getTile(0, 0)->data(), back.data.getTile(2, 2)->data());
    EXPECT_EQ(back.data.getTile(3, 0)->data(), back.data.getTile(3, 2)->data());
    EXPECT_NE(back.data.getTile(0, 0)->data(), back.data.getTile(3, 0)->data());
    EXPECT_FALSE(back.data.getTile(0, 4)->data());
    EXPECT_EQ(back.data.toImage(true, {}), g.data.toImage(true, {}));
    EXPECT_EQ(written(back.data), bytes);
    // written twice over, through a copy sharing them all
    const AutoTilesData copy(back.data);
    EXPECT_EQ(written(copy), bytes);
}

// What a read's tiles need is added up, across the grids read under one budget, before any tile
// is made; a read past the budget is refused with the figures and leaves the grid as it was. A
// read without a budget (a surface back from its temporary file) is not counted.
TEST(AutoTilesData, AReadPastItsMemoryBudgetIsRefusedBeforeAnyTileIsMade)
{
    constexpr qint64 kTile = Tile::sValueCount * 2;
    Grid source;
    for (int tx = 0; tx < 10; tx++)
        fillOneColour(source.data, tx, 0, uint16_t(100 + tx));
    // ten tiles of their own; ten of one colour need one
    const QByteArray ten = written(source.data);
    for (int tx = 0; tx < 10; tx++)
        fillOneColour(source.data, tx, 0, 7);
    const QByteArray oneColour = written(source.data);
    const TestBudget budget(15 * kTile);
    {
        const MemoryBudget::Scope read;
        Grid first;
        readInto(first.data, ten);
        EXPECT_EQ(first.data.columnCount(), 10);
        Grid second;
        second.data.requestTile(0, 0);
        second.created = 0;
        const std::string what =
            kelotest::failureChainOf([&second, &ten] { readInto(second.data, ten); });
        EXPECT_NE(what.find("A painted surface of 10 x 1 tiles needs 0.3 MB of memory, 0.6 MB "
                            "with the rest of the project, past the 0.5 MB"),
                  std::string::npos)
            << what;
        EXPECT_EQ(second.created, 0);
        EXPECT_EQ(second.data.columnCount(), 1);
        Grid shared;
        readInto(shared.data, oneColour);
        EXPECT_EQ(shared.data.columnCount(), 10);
    }
    Grid unbudgeted;
    readInto(unbudgeted.data, ten);
    readInto(unbudgeted.data, ten);
    EXPECT_EQ(unbudgeted.data.columnCount(), 10);
}
