/*
 * Checks that a painted surface can hand its tiles to a background saver, drop them from memory
 * and get them back from the temporary file unchanged. The fixture owns the memory handler and the
 * scheduler that runs the saver and loader tasks, so tests ask for a swap and then poll until the
 * surface reports the state they need. Pictures are compared as rendered images and contents as
 * serialized records, so the checks do not depend on how tiles are held. The later tests take the
 * less regular paths: overlapping requests, a surface destroyed while loading, painting between
 * swaps, a failing write, copies and tiles that share pixels.
 */
#include "CacheHandlers/memorydatahandler.h"
#include "Paint/drawableautotiledsurface.h"
#include "Private/Tasks/ktask.h"
#include "Private/Tasks/taskscheduler.h"
#include "painttestsupport.h"
#include "support/kelotest.h"
#include "support/streams.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using kelotest::waitUntil;

// Points the system temporary directory somewhere else for one test.
class TmpDirOverride
{
public:
    // The old value is taken in the initializer list, before the body replaces it. The override
    // lasts as long as the object, so its scope has to cover the whole run of the saver it is
    // meant for.
    explicit TmpDirOverride(const QString& dir) : mOld(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", dir.toUtf8());
    }
    ~TmpDirOverride() { qputenv("TMPDIR", mOld); }

private:
    const QByteArray mOld;
};

// The test framework builds a new fixture for each test, so no task or swapped surface carries
// over from one to the next.
class SurfaceSwapping : public ::testing::Test
{
protected:
    // Messages are collected outside the fixture; clearing them lets a test count only those it
    // caused itself.
    SurfaceSwapping() { kelotest::clearShownMessages(); }
    ~SurfaceSwapping() override
    {
        // This runs before the members are destroyed, so tasks still queued when a test ends, or
        // when an ASSERT leaves it early, finish while the scheduler and the memory handler exist.
        waitUntil([this]() { return mScheduler.allQuedTasksFinished(); });
    }

    // three columns and two rows of painted tiles
    std::shared_ptr<DrawableAutoTiledSurface> painted()
    {
        // Made through sCreate because scheduling a load needs a surface that is owned through its
        // reference.
        const auto surface = StdSelfRef::sCreate<DrawableAutoTiledSurface>();
        surface->loadPixmap(painttest::pattern(150, 90));
        // After the move the 150 x 90 picture covers x from -40 to 109 and y from -30 to 59. With
        // tiles of 64 pixels that is columns -1 to 1 and rows -1 to 0.
        surface->move(-40, -30);
        return surface;
    }

    // Serializes into memory, so two states of a surface can be compared byte for byte.
    static QByteArray record(const DrawableAutoTiledSurface& surface)
    {
        return kelotest::written([&surface](kWriteStream& dst) { surface.write(dst); });
    }

    static bool waitSaved(DrawableAutoTiledSurface& surface)
    {
        return waitUntil([&surface]() { return surface.storesDataInTmpFile(); });
    }

    // Loading is asynchronous: the call only queues the task, and the result tells whether the
    // tiles arrived before the wait gave up.
    static bool loadBack(DrawableAutoTiledSurface& surface)
    {
        surface.scheduleLoadFromTmpFile();
        return waitUntil([&surface]() { return surface.storesDataInMemory(); });
    }

    // Declared before the scheduler, so it is built first and destroyed last.
    MemoryDataHandler mMemory;
    TaskScheduler mScheduler{1};
};

} // namespace

TEST_F(SurfaceSwapping, SwapsOutAndBackWithTheSameRecordAndPicture)
{
    const auto surface = painted();
    ASSERT_EQ(surface->tileBitmaps().columnCount, 3);
    ASSERT_EQ(surface->tileBitmaps().rowCount, 2);
    const QByteArray before = record(*surface);
    const QImage shown = painttest::shown(surface->tilesData());
    const QRect pixels = surface->pixelBoundingRect();

    // Six tiles of 64 x 64 pixels, four values a pixel and two bytes a value: 6 * 32768 = 196608.
    EXPECT_EQ(surface->free_RAM_k(), 196608);
    // The grid is empty as soon as the call returns, before the file is known to be written; until
    // then the saver holds the tiles.
    EXPECT_EQ(surface->tilesData().columnCount(), 0);
    EXPECT_EQ(surface->tileBitmaps().columnCount, 0);
    // the grid's geometry outlives its tiles: pivots and render rectangles use it
    EXPECT_EQ(surface->pixelBoundingRect(), pixels);
    // The grid starts one column left of and one row above tile (0, 0), so that tile lies 64
    // pixels in from the corner both ways.
    EXPECT_EQ(surface->zeroTilePos(), QPoint(64, 64));
    ASSERT_TRUE(waitSaved(*surface));
    EXPECT_EQ(record(*surface), before) << "the file is the record, copied byte for byte";

    ASSERT_TRUE(loadBack(*surface));
    EXPECT_EQ(painttest::shown(surface->tilesData()), shown);
    // the bitmaps come back when the surface is drawn
    surface->updateDirtyBitmaps();
    EXPECT_EQ(surface->tileBitmaps().columnCount, 3);
    EXPECT_EQ(record(*surface), before);

    // unchanged since the load, the file still holds the tiles: nothing is written
    ASSERT_TRUE(surface->storesDataInTmpFile());
    surface->free_RAM_k();
    EXPECT_EQ(surface->savingTask(), nullptr);
    ASSERT_TRUE(loadBack(*surface));
    EXPECT_EQ(painttest::shown(surface->tilesData()), shown);
}

TEST_F(SurfaceSwapping, ASecondSwapWaitsForTheFirstSaverAndALoadAfterIt)
{
    const auto surface = painted();
    const QImage shown = painttest::shown(surface->tilesData());
    const QByteArray before = record(*surface);
    surface->free_RAM_k();
    kTask* const saver = surface->savingTask();
    ASSERT_NE(saver, nullptr);
    // Called again without waiting, so the surface has no tiles of its own left to hand to a
    // second saver.
    surface->free_RAM_k();
    EXPECT_EQ(surface->savingTask(), saver) << "one saver holds the tiles";
    // a project saved now writes what the saver holds
    EXPECT_EQ(record(*surface), before);
    // Also requested without a wait, so the load may have to follow a save still in progress.
    // Asking once more must return the queued loader, not add another.
    kTask* const loader = surface->scheduleLoadFromTmpFile();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(surface->scheduleLoadFromTmpFile(), loader);
    ASSERT_TRUE(waitUntil([&surface]() { return surface->storesDataInMemory(); }));
    EXPECT_EQ(painttest::shown(surface->tilesData()), shown);
}

TEST_F(SurfaceSwapping, ASurfaceGoneDuringItsLoadIsLeftAlone)
{
    auto surface = painted();
    surface->free_RAM_k();
    ASSERT_TRUE(waitSaved(*surface));
    // The test keeps its own reference to the task, because it has to watch it after the surface
    // is gone.
    const auto loader = surface->scheduleLoadFromTmpFile()->ref<kTask>();
    surface.reset();
    // The loader only has to come to an end; any state from FINISHED on will do.
    EXPECT_TRUE(waitUntil([&loader]() { return loader->getState() >= kTaskBase::FINISHED; }));
}

TEST_F(SurfaceSwapping, PaintingAfterALoadMakesTheNextSwapWriteANewFile)
{
    const auto surface = painted();
    surface->free_RAM_k();
    ASSERT_TRUE(waitSaved(*surface));
    ASSERT_TRUE(loadBack(*surface));
    // The name is read now, since painting makes the surface give up this file.
    const QString oldFile = surface->tmpFile()->fileName();
    const auto brush = painttest::loadBrush("classic", "pen");
    // The library paints straight into the tiles; pixelRectChanged is what tells the surface about
    // it and makes the file out of date.
    surface->pixelRectChanged(painttest::stroke(brush->getBrush(),
                                                surface->surface().getMyPaintSurface(),
                                                painttest::line({0, 0}, {100, 60})));
    EXPECT_FALSE(surface->storesDataInTmpFile());
    EXPECT_TRUE(waitUntil([&oldFile]() { return !QFile::exists(oldFile); }));
    const QImage shown = painttest::shown(surface->tilesData());
    surface->free_RAM_k();
    ASSERT_NE(surface->savingTask(), nullptr);
    ASSERT_TRUE(waitSaved(*surface));
    ASSERT_TRUE(loadBack(*surface));
    EXPECT_EQ(painttest::shown(surface->tilesData()), shown);
}

TEST_F(SurfaceSwapping, AFileThatCannotBeWrittenGivesTheTilesBackAndIsReportedOnce)
{
    const auto surface = painted();
    const QImage shown = painttest::shown(surface->tilesData());
    {
        QTemporaryDir dir;
        // The temporary directory exists but its "missing" subdirectory was never created, so no
        // file can be opened there.
        const TmpDirOverride gone(dir.path() + "/missing");
        surface->free_RAM_k();
        // Waiting inside the scope keeps the override in force until the saver has failed and
        // returned the tiles.
        ASSERT_TRUE(waitUntil([&surface]() { return !surface->savingTask(); }));
    }
    EXPECT_TRUE(surface->storesDataInMemory());
    EXPECT_FALSE(surface->storesDataInTmpFile());
    EXPECT_EQ(painttest::shown(surface->tilesData()), shown);
    surface->updateDirtyBitmaps();
    EXPECT_EQ(surface->tileBitmaps().columnCount, 3);
    EXPECT_EQ(kelotest::shownMessages().count(), 1);
    // and it swaps out normally once the directory is back
    surface->free_RAM_k();
    ASSERT_TRUE(waitSaved(*surface));
    ASSERT_TRUE(loadBack(*surface));
    EXPECT_EQ(painttest::shown(surface->tilesData()), shown);
}

TEST_F(SurfaceSwapping, ACopyOfASurfaceOnDiskHasItsPicture)
{
    const auto surface = painted();
    const QImage shown = painttest::shown(surface->tilesData());
    surface->free_RAM_k();
    // Copied right after the swap, without waiting for the file; the second copy is made once the
    // file is complete. Both must have their tiles in memory without a load being scheduled.
    const auto whileSaving = StdSelfRef::sCreate<DrawableAutoTiledSurface>(*surface);
    ASSERT_TRUE(waitSaved(*surface));
    const auto fromFile = StdSelfRef::sCreate<DrawableAutoTiledSurface>(*surface);
    for (const auto& copy : {whileSaving, fromFile}) {
        EXPECT_TRUE(copy->storesDataInMemory());
        EXPECT_EQ(painttest::shown(copy->tilesData()), shown);
        copy->updateDirtyBitmaps();
        EXPECT_EQ(copy->tileBitmaps().columnCount, 3);
    }
}

TEST_F(SurfaceSwapping, ALoadNeedsTheSurfaceOwnedThroughItsReference)
{
    // Lives on the stack with no shared owner, so a loader could not keep hold of it; the request
    // has to throw instead.
    DrawableAutoTiledSurface loose;
    loose.loadPixmap(painttest::pattern(10, 10));
    loose.free_RAM_k();
    const std::string failure =
        kelotest::failureOf([&loose]() { loose.scheduleLoadFromTmpFile(); });
    EXPECT_NE(failure.find("Not initialized, or already deleting"), std::string::npos);
}

// A surface whose tiles of one colour share their pixels is swapped out and back sharing them,
// and a stroke painted on it afterwards changes only the tiles it touches: each takes pixels of
// its own first, in the painting library's tile requests.
TEST_F(SurfaceSwapping, SharedTilesComeBackSharedAndAStrokeChangesOnlyItsOwn)
{
    const auto surface = StdSelfRef::sCreate<DrawableAutoTiledSurface>();
    QImage grey(6 * 64, 4 * 64, QImage::Format_ARGB32_Premultiplied);
    grey.fill(qRgba(20, 40, 60, 255));
    surface->loadPixmap(grey);
    constexpr qint64 kTile = Tile::sValueCount * 2;
    // The picture fills 6 x 4 = 24 tiles of one colour, yet only one tile's worth of bytes is
    // counted, because they all share the same pixels.
    EXPECT_EQ(surface->free_RAM_k(), kTile);
    ASSERT_TRUE(waitSaved(*surface));
    ASSERT_TRUE(loadBack(*surface));
    EXPECT_EQ(surface->getByteCount(), kTile);

    const auto brush = painttest::loadBrush("classic", "pen");
    ASSERT_TRUE(brush);
    const QRect changed =
        painttest::stroke(brush->getBrush(), surface->surface().getMyPaintSurface(),
                          painttest::line({10, 10}, {100, 30}));
    surface->pixelRectChanged(changed);
    const QImage shown = painttest::shown(surface->tilesData(), QRect(0, 0, 6 * 64, 4 * 64));
    // The changed rectangle is widened to whole tiles, since a tile is the unit that gets pixels
    // of its own.
    const QRect touched = DrawableAutoTiledSurface::tileRectToPixRect(
        DrawableAutoTiledSurface::pixRectToTileRect(changed));
    // A step of 7 does not divide 64, so the samples fall on different places within the tiles.
    for (int y = 0; y < shown.height(); y += 7) {
        for (int x = 0; x < shown.width(); x += 7) {
            if (!touched.contains(x, y)) {
                ASSERT_EQ(shown.pixel(x, y), grey.pixel(x, y)) << x << "," << y;
            }
        }
    }
    // Halfway along the line from (10, 10) to (100, 30).
    EXPECT_NE(shown.pixel(55, 20), grey.pixel(55, 20)) << "the stroke";
    // If every tile had taken its own pixels the count would be 24 * kTile; staying below shows
    // that some still share.
    EXPECT_LT(surface->getByteCount(), 24 * kTile);
}
