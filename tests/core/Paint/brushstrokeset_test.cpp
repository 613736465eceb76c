/*
 * These tests turn paths into brush strokes, paint them with libmypaint and check the resulting
 * pixels and undo records. A path goes through one of the BrushStrokeSet builders, and each
 * resulting set is executed with a brush on a tiled surface, whose tiles are then read back as an
 * image. An undoable surface also gathers a record for each tile a stroke touches, holding the
 * tile's earlier content until the pending list is cleared. Brushes and surfaces are made afresh
 * for each painting, so that no stroke state carries over between runs that are compared.
 */
#include "Paint/autotiledsurface.h"
#include "Paint/brushstrokeset.h"
#include "Paint/undoableautotiledsurface.h"

#include "Graphics/kpath.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <thread>

namespace {

// Four equal control values make a curve constant, so the settings are the same wherever along a
// run they are read.
const qCubicSegment1D sOne(1, 1, 1, 1);
const qCubicSegment1D sWidth(3, 3, 3, 3);
const qCubicSegment1D sSpacing(2, 2, 2, 2);

// A fresh brush from the installed collection, owned by the caller's unique_ptr.
using BrushPtr = std::unique_ptr<MyPaintBrush, void (*)(MyPaintBrush*)>;
BrushPtr penBrush()
{
    QFile file(KELO_BRUSHES_DIR "/classic/pen.myb");
    BrushPtr brush(mypaint_brush_new(), mypaint_brush_unref);
    // Without the installed file the library's default brush stands in, so the tests still paint
    // something.
    if (file.open(QIODevice::ReadOnly)) {
        mypaint_brush_from_string(brush.get(), file.readAll().constData());
    } else {
        mypaint_brush_from_defaults(brush.get());
    }
    return brush;
}

kPath square(float x, float y, float side)
{
    kPath path;
    path.addRect(kRect(x, y, x + side, y + side));
    return path;
}

QImage brushed(const kPath& path, const QRect& clamp)
{
    // The clamp has to be set before any stroke is executed, as it limits which tiles the painting
    // may reach. Surface and brush are local, which lets two threads run this function at once.
    AutoTiledSurface surface;
    surface.setPixelClamp(clamp);
    const auto brush = penBrush();
    for (const auto& set :
         BrushStrokeSet::sOutlineStrokesForSkPath(path, sOne, sOne, sWidth, sSpacing, 5, 5))
        set.execute(brush.get(), surface.getMyPaintSurface(), 5);
    return surface.getAutoTilesData().toBitmap(QMargins());
}

double totalLength(const BrushStrokeSet& set)
{
    double length = 0;
    for (const auto& stroke : set.fStrokes)
        length += stroke.fStroke.length();
    return length;
}

} // namespace

TEST(BrushStrokeSet, BuildsOneRunPerContourRunningOnPastAClosedStart)
{
    const auto sets = BrushStrokeSet::sFromSkPath(square(0, 0, 100), sOne, sOne, sWidth, sSpacing);
    ASSERT_EQ(sets.count(), 1);
    // The square's perimeter is 4 * 100 = 400, and the run goes on 10 past its closed start,
    // giving 410.
    EXPECT_NEAR(totalLength(sets.first()), 410, 0.5);
    // The curves run over the whole run by length.
    EXPECT_NEAR(sets.first().fStrokes.first().fWidthCurve.p0(), 3, 1e-9);

    // A contour of about 0.00001 in length is too short to give a run, so no set comes back at
    // all.
    kPath dot;
    dot.moveTo(5, 5);
    dot.lineTo(5.00001f, 5);
    EXPECT_TRUE(BrushStrokeSet::sFromSkPath(dot, sOne, sOne, sWidth, sSpacing).isEmpty());
    // An empty set returns a null rectangle without touching the brush or the surface, which is
    // why null pointers will do here.
    EXPECT_TRUE(BrushStrokeSet().execute(nullptr, nullptr, 5).isNull());
}

TEST(BrushStrokeSet, OffsetAndFillBuilders)
{
    const auto outline = BrushStrokeSet::sOutlineStrokesForSkPath(square(0, 0, 100), sOne, sOne,
                                                                  sWidth, sSpacing, 2, 10);
    // The path itself, then solidified by -4, -3, ..., 3.
    EXPECT_EQ(outline.count(), 9);
    // With the last two arguments equal there is no room for further outlines, and only the path
    // itself remains.
    EXPECT_EQ(BrushStrokeSet::sOutlineStrokesForSkPath(square(0, 0, 100), sOne, sOne, sWidth,
                                                       sSpacing, 5, 5)
                  .count(),
              1);

    kPath wide;
    wide.addRect(kRect(0, 0, 100, 40));
    const auto fill = BrushStrokeSet::sFillStrokesForSkPath(wide, sOne, sOne, sWidth, sSpacing, 10);
    ASSERT_FALSE(fill.isEmpty());
    EXPECT_EQ(fill.count() % 10, 0);

    // At y = 50, for example, the three edges are met at x = 15, 45 and 75. An odd number of
    // crossings cannot all be paired, and each hatch set must still hold exactly one stroke.
    kPath zigzag; // a line across it meets the contour three times
    zigzag.moveTo(0, 0);
    zigzag.lineTo(30, 100);
    zigzag.lineTo(60, 0);
    zigzag.lineTo(90, 100);
    const auto hatch =
        BrushStrokeSet::sLineFillStrokesForSkPath(zigzag, sOne, sOne, sWidth, sSpacing, 0, 50);
    ASSERT_FALSE(hatch.isEmpty());
    for (const auto& set : hatch)
        EXPECT_EQ(set.fStrokes.count(), 1);
}

TEST(BrushStrokeSet, ARealBrushMarksPixelsAlongTheOutlineWithinTheClamp)
{
    // The clamp takes whole tiles: pixel rows up to 99 allow tile rows 0 to 2.
    const QImage image = brushed(square(40, 40, 200), QRect(0, 0, 300, 100));
    ASSERT_FALSE(image.isNull());
    // Painted along the left edge, nothing in the middle, nothing below tile row 2.
    EXPECT_GT(image.pixelColor(40, 70).alpha(), 0);
    // This point is 80 pixels in from the left edge and 30 below the top one, far beyond what a
    // stroke of width 3 covers.
    EXPECT_EQ(image.pixelColor(120, 70).alpha(), 0);
    EXPECT_EQ(image.height(), 3 * Tile::sSize);
    EXPECT_EQ(image.width() % Tile::sSize, 0);
}

TEST(BrushStrokeSet, TwoSurfacesBrushedAtOnceMatchOneAfterTheOther)
{
    const kPath a = square(10, 10, 80);
    const kPath b = square(30, 20, 50);
    const QRect clamp(0, 0, 200, 200);
    // The reference images are painted before any thread starts, so they show each path brushed
    // with nothing else running.
    const QImage firstAlone = brushed(a, clamp);
    const QImage secondAlone = brushed(b, clamp);
    QImage first, second;
    std::thread one([&] { first = brushed(a, clamp); });
    std::thread two([&] { second = brushed(b, clamp); });
    // Both threads write to locals of this test, so they must be joined before the images are
    // compared.
    one.join();
    two.join();
    EXPECT_EQ(first, firstAlone);
    EXPECT_EQ(second, secondAlone);
}

TEST(UndoableAutoTiledSurface, RecordsEachTouchedTileOnceAndTheRestOnRequest)
{
    UndoableAutoTiledSurface surface;
    surface.requestTile(3, 3); // an untouched tile to be recorded by the trigger
    const auto brush = penBrush();
    kPath line;
    line.moveTo(5, 5);
    line.lineTo(60, 5);
    for (const auto& set : BrushStrokeSet::sFromSkPath(line, sOne, sOne, sWidth, sSpacing))
        set.execute(brush.get(), surface.getMyPaintSurface(), 5);
    // This is a reference to the surface's own list, so the counts below follow what
    // triggerAllChange() adds.
    auto& pending = surface.pendingUndoTiles();
    ASSERT_FALSE(pending.isEmpty());
    QSet<QPair<int, int>> seen;
    for (const auto& record : pending) {
        EXPECT_FALSE(seen.contains({record.tileX, record.tileY}));
        seen.insert({record.tileX, record.tileY});
        // The surface was blank before the stroke, so the old tile has no pixel data.
        EXPECT_FALSE(record.oldValue()->data());
    }
    const int touched = pending.count();
    // The first call records the tiles the stroke left alone, such as (3, 3). The second finds
    // every tile recorded and adds nothing.
    surface.triggerAllChange();
    EXPECT_GT(pending.count(), touched);
    const int all = pending.count();
    surface.triggerAllChange();
    EXPECT_EQ(pending.count(), all);

    // A copy has its own tiles.
    UndoableAutoTiledSurface copy(surface);
    // Wiping the copy's tile must leave the paint in the original's tile, which the stroke
    // crossed.
    copy.getAutoTilesData().getTile(0, 0)->zeroData();
    EXPECT_FALSE(surface.getAutoTilesData().getTile(0, 0)->dataTransparent());
}

// Hatch lines brushed across a square at the angle: the share of the square's
// pixels they cover, and whether any land far outside it.
static std::pair<double, bool> hatchCoverage(double angle)
{
    AutoTiledSurface surface;
    const auto brush = penBrush();
    const kPath path = square(100, 100, 60);
    for (const auto& set :
         BrushStrokeSet::sLineFillStrokesForSkPath(path, sOne, sOne, sWidth, sSpacing, angle, 8))
        set.execute(brush.get(), surface.getMyPaintSurface(), 5);
    const AutoTilesData& tiles = surface.getAutoTilesData();
    const QImage image = tiles.toBitmap(QMargins());
    // The image starts at the corner of the tiles' bounding rectangle, not at the canvas origin,
    // so this offset turns image pixels into canvas positions.
    const QPoint origin = tiles.pixelBoundingRect().topLeft();
    int covered = 0;
    bool outside = false;
    for (int y = 0; y < image.height(); y++) {
        for (int x = 0; x < image.width(); x++) {
            // Any alpha above zero counts as covered, however faint.
            if (!qAlpha(image.pixel(x, y)))
                continue;
            const QPoint p = origin + QPoint(x, y);
            // The rectangle holds pixels 100 to 159 each way, 60 * 60 = 3600 in all, the divisor
            // below. Paint up to 10 pixels outside it is put down to the brush's width and counts
            // neither as covered nor as outside.
            if (QRect(100, 100, 60, 60).contains(p))
                covered++;
            else if (!QRect(90, 90, 80, 80).contains(p))
                outside = true;
        }
    }
    return {covered / 3600., outside};
}

TEST(BrushStrokeSet, HatchLinesCoverThePathAtAnyAngle)
{
    for (const double angle : {0., 30., 90.}) {
        const auto [coverage, outside] = hatchCoverage(angle);
        // A share of 0.4 means more than 1440 of the 3600 pixels.
        EXPECT_GT(coverage, 0.4) << angle;
        EXPECT_FALSE(outside) << angle;
    }
}

// The tiles of a surface as the grid holds them, and its undo records.
static std::pair<QImage, QList<QPair<int, int>>> strokeWithThreads(int threads)
{
    // The thread count must be set before the strokes run, as it applies to the parallel regions
    // that start afterwards.
    omp_set_num_threads(threads);
    UndoableAutoTiledSurface surface;
    const auto brush = penBrush();
    kPath wave;
    // The wave swings between y = 10 and y = 90 over 600 pixels, so its strokes spread over many
    // tiles.
    wave.moveTo(0, 50);
    for (int x = 10; x <= 600; x += 10)
        wave.lineTo(x, 50 + 40 * std::sin(x / 40.));
    for (const auto& set : BrushStrokeSet::sFromSkPath(wave, sOne, sOne, sWidth, sSpacing))
        set.execute(brush.get(), surface.getMyPaintSurface(), 2);
    QList<QPair<int, int>> records;
    for (const auto& record : surface.pendingUndoTiles())
        records << qMakePair(record.tileX, record.tileY);
    // The order in which tiles are recorded is not part of the comparison, so the list is sorted
    // by x, then y.
    std::sort(records.begin(), records.end());
    // The setting outlives this function, so it goes back to the number of processors for the
    // tests that follow.
    omp_set_num_threads(omp_get_num_procs());
    return {surface.getAutoTilesData().toBitmap(QMargins()), records};
}

TEST(UndoableAutoTiledSurface, OneAndEightThreadsPaintTheSame)
{
    // The pairs compare both the painted image and the list of recorded tiles.
    EXPECT_EQ(strokeWithThreads(1), strokeWithThreads(8));
}

TEST(UndoableAutoTiledSurface, ARecordHoldsTheTileAsItWasBeforeTheStroke)
{
    UndoableAutoTiledSurface surface;
    const auto brush = penBrush();
    kPath first;
    first.moveTo(5, 20);
    first.lineTo(120, 20);
    for (const auto& set : BrushStrokeSet::sFromSkPath(first, sOne, sOne, sWidth, sSpacing))
        set.execute(brush.get(), surface.getMyPaintSurface(), 2);
    // the step is taken, as the animated surface takes it
    for (auto& record : surface.pendingUndoTiles())
        record.saveForRedoAndReset();
    // A tile is recorded only once while its record is pending, so without clearing, the second
    // stroke would leave the blank tile from before the first stroke on record.
    surface.pendingUndoTiles().clear();
    // Taken between the strokes, this is the state the second stroke's record has to hold.
    const QImage before = surface.getAutoTilesData().tileToBitmap(0, 0);
    // This line crosses the first at (20, 20), so it paints over a tile that already has paint.
    kPath second;
    second.moveTo(20, 5);
    second.lineTo(20, 60);
    for (const auto& set : BrushStrokeSet::sFromSkPath(second, sOne, sOne, sWidth, sSpacing))
        set.execute(brush.get(), surface.getMyPaintSurface(), 2);
    const auto& records = surface.pendingUndoTiles();
    const auto record0 = std::find_if(records.begin(), records.end(), [](const UndoTile& r) {
        return r.tileX == 0 && r.tileY == 0;
    });
    // The iterator is dereferenced next, so the test has to stop here if tile (0, 0) has no
    // record.
    ASSERT_NE(record0, records.end());
    const UndoTile& record = *record0;
    // QImage's comparison also looks at size and format, so this image has to match the one made
    // by the other tileToBitmap().
    QImage old(Tile::sSize, Tile::sSize, QImage::Format_RGBA8888_Premultiplied);
    AutoTilesData::tileToBitmap(*record.oldValue(), old);
    EXPECT_EQ(old, before);
}
