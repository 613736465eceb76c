#include "Paint/autotiledsurface.h"
#include "Paint/brushstrokeset.h"
#include "Paint/undoableautotiledsurface.h"

#include "Graphics/kpath.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

#include <thread>

namespace {

const qCubicSegment1D sOne(1, 1, 1, 1);
const qCubicSegment1D sWidth(3, 3, 3, 3);
const qCubicSegment1D sSpacing(2, 2, 2, 2);

// A fresh brush from the installed collection, owned by the caller's unique_ptr.
using BrushPtr = std::unique_ptr<MyPaintBrush, void (*)(MyPaintBrush*)>;
BrushPtr penBrush()
{
    QFile file(KELO_BRUSHES_DIR "/classic/pen.myb");
    BrushPtr brush(mypaint_brush_new(), mypaint_brush_unref);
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
    EXPECT_NEAR(totalLength(sets.first()), 410, 0.5);
    // The curves run over the whole run by length.
    EXPECT_NEAR(sets.first().fStrokes.first().fWidthCurve.p0(), 3, 1e-9);

    kPath dot;
    dot.moveTo(5, 5);
    dot.lineTo(5.00001f, 5);
    EXPECT_TRUE(BrushStrokeSet::sFromSkPath(dot, sOne, sOne, sWidth, sSpacing).isEmpty());
    EXPECT_TRUE(BrushStrokeSet().execute(nullptr, nullptr, 5).isNull());
}

TEST(BrushStrokeSet, OffsetAndFillBuilders)
{
    const auto outline = BrushStrokeSet::sOutlineStrokesForSkPath(square(0, 0, 100), sOne, sOne,
                                                                  sWidth, sSpacing, 2, 10);
    // The path itself, then solidified by -4, -3, ..., 3.
    EXPECT_EQ(outline.count(), 9);
    EXPECT_EQ(BrushStrokeSet::sOutlineStrokesForSkPath(square(0, 0, 100), sOne, sOne, sWidth,
                                                       sSpacing, 5, 5)
                  .count(),
              1);

    kPath wide;
    wide.addRect(kRect(0, 0, 100, 40));
    const auto fill = BrushStrokeSet::sFillStrokesForSkPath(wide, sOne, sOne, sWidth, sSpacing, 10);
    ASSERT_FALSE(fill.isEmpty());
    EXPECT_EQ(fill.count() % 10, 0);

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
    EXPECT_EQ(image.pixelColor(120, 70).alpha(), 0);
    EXPECT_EQ(image.height(), 3 * Tile::sSize);
    EXPECT_EQ(image.width() % Tile::sSize, 0);
}

TEST(BrushStrokeSet, TwoSurfacesBrushedAtOnceMatchOneAfterTheOther)
{
    const kPath a = square(10, 10, 80);
    const kPath b = square(30, 20, 50);
    const QRect clamp(0, 0, 200, 200);
    const QImage firstAlone = brushed(a, clamp);
    const QImage secondAlone = brushed(b, clamp);
    QImage first, second;
    std::thread one([&] { first = brushed(a, clamp); });
    std::thread two([&] { second = brushed(b, clamp); });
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
    auto& pending = surface.pendingUndoTiles();
    ASSERT_FALSE(pending.isEmpty());
    QSet<QPair<int, int>> seen;
    for (const auto& record : pending) {
        EXPECT_FALSE(seen.contains({record.tileX, record.tileY}));
        seen.insert({record.tileX, record.tileY});
        EXPECT_FALSE(record.oldValue()->data());
    }
    const int touched = pending.count();
    surface.triggerAllChange();
    EXPECT_GT(pending.count(), touched);
    const int all = pending.count();
    surface.triggerAllChange();
    EXPECT_EQ(pending.count(), all);

    // A copy has its own tiles.
    UndoableAutoTiledSurface copy(surface);
    copy.getAutoTilesData().getTile(0, 0)->zeroData();
    EXPECT_FALSE(surface.getAutoTilesData().getTile(0, 0)->dataTransparent());
}
