/*
 * Checks how tiles of 16 bit pixel values are stored, read back, shared and recorded for undo, and
 * how the grid of bitmaps made for drawing is copied and read. Records are written into memory and
 * read again, some with the current layout and some built by hand to imitate old or damaged files.
 * Tiles may have no pixels at all, and that state has to survive reading, copying and undo. Copies
 * share pixels until one side asks to write, so the tests compare data pointers as well as values.
 */
#include "Paint/tile.h"

#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"

#include "support/kelotest.h"
#include "support/streams.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace {

constexpr int sTileBytes = Tile::sValueCount * 2;
// A tile record without pixels: the value count and the has-data byte.
constexpr int sEmptyTileRecord = 8 + 1;

using kelotest::written;

// Reads one tile as a file of the given version would hold it. When created is given, it is raised
// by one for each tile the reader asks for.
std::shared_ptr<Tile> readTile(const QByteArray& bytes, int version, int* created = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    kReadStream src(version, &buffer);
    // The reader does not choose the tile type itself: it passes the value count to this function
    // and returns what it made, which is how callers get an UndoableTile.
    return Tile::sRead(src, [created](const size_t& count) {
        if (created)
            (*created)++;
        return std::make_shared<UndoableTile>(count);
    });
}

// Writes a run that repeats every seven values, so neighbours differ and shifted data would show:
// from 5 it goes 5, 6, up to 11, then 5 again.
void fill(Tile& tile, uint16_t value)
{
    uint16_t* data = tile.requestData();
    for (size_t i = 0; i < tile.valueCount(); i++)
        data[i] = uint16_t(value + i % 7);
}

} // namespace

TEST(Tile, RecordsWithAndWithoutPixelsReadBackThroughTheReadersCreator)
{
    Tile empty(Tile::sValueCount);
    const QByteArray emptyBytes = written([&](kWriteStream& dst) { empty.write(dst); });
    ASSERT_EQ(emptyBytes.size(), sEmptyTileRecord);
    // The byte after the eight of the value count is the has-data flag.
    EXPECT_EQ(emptyBytes.at(8), 0);
    int created = 0;
    const auto back = readTile(emptyBytes, FileFooter::sCurrentVersion, &created);
    EXPECT_EQ(created, 1);
    // A tile without pixels must come back without them, not with a zeroed block.
    EXPECT_FALSE(back->data());
    EXPECT_TRUE(std::dynamic_pointer_cast<UndoableTile>(back));

    Tile full(Tile::sValueCount);
    fill(full, 100);
    const auto fullBack =
        readTile(written([&](kWriteStream& dst) { full.write(dst); }), FileFooter::sCurrentVersion);
    ASSERT_TRUE(fullBack->data());
    EXPECT_EQ(0, memcmp(fullBack->data(), full.data(), sTileBytes));
}

TEST(Tile, OldFilesHoldRawPixelsWithoutALength)
{
    Tile full(Tile::sValueCount);
    fill(full, 7);
    // The header is written by hand and the pixels appended as they lie in memory, with neither
    // compression nor a block length.
    QByteArray raw = written(
        [](kWriteStream& dst) { dst << static_cast<unsigned long>(Tile::sValueCount) << true; });
    raw.append(reinterpret_cast<const char*>(full.data()), sTileBytes);
    // Version 15 selects the raw layout; the current version would expect a compressed block here.
    const auto back = readTile(raw, 15);
    ASSERT_TRUE(back->data());
    EXPECT_EQ(0, memcmp(back->data(), full.data(), sTileBytes));
}

TEST(Tile, DamagedRecordsAreRefused)
{
    // The count must be Tile::sValueCount exactly, so 100 is refused even though the record claims
    // no pixels.
    const QByteArray badCount =
        written([](kWriteStream& dst) { dst << static_cast<unsigned long>(100) << false; });
    EXPECT_THROW(readTile(badCount, FileFooter::sCurrentVersion), std::exception);
    // The block itself is well formed, but it unpacks to ten bytes instead of a whole tile.
    const QByteArray shortBlock = written([](kWriteStream& dst) {
        dst << static_cast<unsigned long>(Tile::sValueCount) << true;
        const QByteArray few(10, 'x');
        dst.writeCompressed(few.constData(), few.size());
    });
    EXPECT_THROW(readTile(shortBlock, FileFooter::sCurrentVersion), std::exception);
    // The flag promises raw pixels and the record ends right after it.
    const QByteArray truncatedRaw = written(
        [](kWriteStream& dst) { dst << static_cast<unsigned long>(Tile::sValueCount) << true; });
    EXPECT_THROW(readTile(truncatedRaw, 15), std::exception);
}

TEST(Tile, DataRequestsAndTransparency)
{
    Tile tile(Tile::sValueCount);
    // A tile without pixels does not count as transparent; only pixels that were looked at do.
    EXPECT_FALSE(tile.dataTransparent());
    uint16_t* data = tile.requestZeroedData();
    EXPECT_TRUE(tile.dataTransparent());
    data[0] = 500; // a colour value alone leaves it transparent
    EXPECT_TRUE(tile.dataTransparent());
    // Zeroing happens only when the pixels are first made: a second request returns the same block
    // and keeps the 500.
    EXPECT_EQ(tile.requestZeroedData(), data);
    EXPECT_EQ(data[0], 500);
    // The last value belongs to an alpha, and the smallest nonzero one is enough to end
    // transparency.
    data[Tile::sValueCount - 1] = 1;
    EXPECT_FALSE(tile.dataTransparent());
    // Copying from a tile without pixels drops those held here.
    tile.copyFrom(Tile(Tile::sValueCount));
    EXPECT_FALSE(tile.data());
}

TEST(UndoTile, KeepsIndependentCopiesBeforeAndAfterTheChange)
{
    const auto live = std::make_shared<UndoableTile>(Tile::sValueCount);
    // Making the record marks the live tile as saved and keeps its present state, here no pixels,
    // as the old value.
    UndoTile record(3, -2, live);
    EXPECT_TRUE(live->savedForUndo);
    EXPECT_FALSE(record.oldValue()->data());
    fill(*live, 9);
    // Takes the present pixels as the new value, clears the mark and lets go of the live tile,
    // which the use count of 1 below confirms.
    record.saveForRedoAndReset();
    EXPECT_FALSE(live->savedForUndo);
    EXPECT_EQ(live.use_count(), 1);
    ASSERT_TRUE(record.newValue()->data());
    // Changes the live tile after the record is complete; neither recorded value may follow.
    live->zeroData();
    EXPECT_EQ(record.newValue()->data()[0], 9);
    EXPECT_FALSE(record.oldValue()->data());
}

TEST(TileBitmaps, CopiesOwnTheirPixelsAndMovesEmptyTheSource)
{
    TileBitmaps source;
    source.rowCount = 1;
    source.columnCount = 1;
    QImage bitmap(64, 64, QImage::Format_RGBA8888_Premultiplied);
    bitmap.fill(Qt::red);
    source.columns = {{bitmap}};
    TileBitmaps copy(source);
    copy.columns[0][0].fill(Qt::blue);
    EXPECT_EQ(source.columns[0][0].pixelColor(0, 0), QColor(Qt::red));

    TileBitmaps moved(std::move(source));
    EXPECT_EQ(moved.rowCount, 1);
    // The counts must be reset along with the columns, or the source would claim bitmaps it no
    // longer has.
    EXPECT_EQ(source.rowCount, 0);
    EXPECT_EQ(source.columnCount, 0);
    EXPECT_TRUE(source.columns.isEmpty());

    const QByteArray bytes = written([&](kWriteStream& dst) { moved.write(dst); });
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    kReadStream src(&buffer);
    TileBitmaps back;
    back.read(src);
    ASSERT_EQ(back.columns.count(), 1);
    EXPECT_EQ(back.columns[0][0].pixelColor(10, 10), QColor(Qt::red));
}

// Counts no record could hold are refused before anything is built, and the
// bitmaps read before stay.
TEST(TileBitmaps, DamagedCountsAreRefusedAndChangeNothing)
{
    const struct
    {
        int rows;
        int columns;
        const char* message;
    } cases[] = {
        {-1, 1, "Invalid tile bitmap row count -1"},
        {1, -1, "Invalid tile bitmap column count -1"},
        {2, 3, "Invalid tile bitmap column count 3 at position 4: 16 bytes or more each"},
        // columns of no rows would cost nothing to claim
        {0, INT_MAX, "Invalid tile bitmap column count 2147483647 at position 4: 1 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Two ints and twenty bytes follow the counts, 28 in all. For {2, 3}, three columns at 16
        // bytes or more need at least 48, so the count is refused without reading on.
        const QByteArray bytes = written([&](kWriteStream& dst) {
            dst << c.rows << c.columns << 0 << 0;
            dst.write(QByteArray(20, 0).constData(), 20);
        });
        // Filled beforehand, so a read that changed the target before failing would be noticed.
        TileBitmaps target;
        target.rowCount = 1;
        target.columnCount = 1;
        target.columns = {{QImage(4, 4, QImage::Format_RGBA8888_Premultiplied)}};
        kelotest::readFrom(bytes, FileFooter::sCurrentVersion, [&](kReadStream& src) {
            const auto failure = kelotest::failureOf([&]() { target.read(src); });
            EXPECT_NE(failure.find(c.message), std::string::npos) << failure;
        });
        EXPECT_EQ(target.rowCount, 1);
        EXPECT_EQ(target.columnCount, 1);
        EXPECT_EQ(target.columns.count(), 1);
    }
}

// A copy, an undo record's value and copyFrom share the pixels of their source until one of the
// two is written: each writer gives the tile it writes pixels of its own first, and the other
// keeps what it had, whichever of the two is written.
TEST(Tile, CopiesSharePixelsUntilEitherIsWritten)
{
    // Each entry makes a tile writable in its own way and returns the pointer to write through.
    const struct
    {
        const char* writer;
        std::function<uint16_t*(Tile&)> write;
        // whether the pixels the tile had are still there to write into
        bool keepsPixels;
    } writers[] = {
        {"requestData", [](Tile& tile) { return tile.requestData(); }, true},
        {"requestZeroedData", [](Tile& tile) { return tile.requestZeroedData(); }, true},
        {"zeroData",
         [](Tile& tile) {
             // Called for its effect on the sharing; the pointer comes from the request after it.
             tile.zeroData();
             return tile.requestData();
         },
         false},
        {"allocateData",
         [](Tile& tile) {
             tile.allocateData();
             return tile.requestData();
         },
         false},
    };
    for (const auto& w : writers) {
        for (const bool copyWritten : {true, false}) {
            SCOPED_TRACE(std::string(w.writer) + (copyWritten ? " on the copy" : " on the source"));
            Tile source(Tile::sValueCount);
            fill(source, 5);
            Tile copy(source);
            // A third holder, never written, shows that a write separates only the tile written
            // and leaves the others together.
            Tile assigned(Tile::sValueCount);
            assigned.copyFrom(source);
            EXPECT_EQ(copy.data(), source.data());
            EXPECT_EQ(assigned.data(), source.data());
            EXPECT_TRUE(copy.sharesData());
            Tile& written = copyWritten ? copy : source;
            const Tile& other = copyWritten ? source : copy;
            uint16_t* const data = w.write(written);
            EXPECT_NE(data, other.data());
            // Value 1 was filled as 5 + 1 % 7 = 6. Ways that throw the old pixels away are not
            // held to this.
            if (w.keepsPixels) {
                EXPECT_EQ(data[1], 6);
            }
            data[0] = 999;
            EXPECT_EQ(other.data()[0], 5);
            EXPECT_EQ(assigned.data()[0], 5);
            // the other two still share
            EXPECT_TRUE(other.sharesData());
            // Now the sole holder, the tile must not be copied again, so the pointer handed out
            // earlier stays valid.
            EXPECT_EQ(written.requestData(), data) << "written once, its own from then on";
        }
    }
}
