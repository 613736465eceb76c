/*
 * Exercises a tiled painting surface together with the bitmaps it keeps for display, checking that
 * the bitmaps stay in step with the tiles. Pixels are written into the tiles first, by hand, by
 * brush strokes or by loading a picture; a changed rectangle or an explicit refresh then brings
 * the bitmaps up to date. Pending changes are only turned into bitmaps by a later update call, so
 * the helpers that compare or draw depend on that order. Results are judged by comparing grids,
 * drawn images, byte counts and buffer addresses, often against a second surface built another
 * way.
 */
#include "Graphics/kcanvas.h"
#include "Paint/drawableautotiledsurface.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "painttestsupport.h"
#include "support/resourcewatch.h"
#include "support/streams.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

std::shared_ptr<DrawableAutoTiledSurface> newSurface()
{
    return StdSelfRef::sCreate<DrawableAutoTiledSurface>();
}

// Gives tile (tx, ty) data with one opaque pixel in its top-left corner.
void markTile(DrawableAutoTiledSurface& surface, int tx, int ty, uint16_t value = 32768)
{
    // Writes straight into the tile, which tells the surface nothing. The caller has to report the
    // pixels with pixelRectChanged() or refresh the bitmaps itself before it looks at them.
    uint16_t* const data = surface.tilesData().requestTile(tx, ty)->requestZeroedData();
    // Four values are the four channels of one pixel, so only the first pixel is filled and its
    // colour channels equal its alpha.
    std::fill_n(data, 4, value);
}

// True also for an image without pixels, since neither loop then runs.
bool transparent(const QImage& image)
{
    for (int y = 0; y < image.height(); y++) {
        for (int x = 0; x < image.width(); x++) {
            if (qAlpha(image.pixel(x, y)))
                return false;
        }
    }
    return true;
}

// Every bitmap mirrors its tile, and the bitmap grid has the tile grid's extent.
void expectInStep(DrawableAutoTiledSurface& surface, const char* step)
{
    // Pending changes have to be worked off first, or the comparison would see bitmaps from before
    // the last step.
    surface.updateDirtyBitmaps();
    const AutoTilesData& tiles = surface.tilesData();
    // Empty rectangles can differ in their coordinates and then compare unequal, so an empty tile
    // extent is turned into QRect() first. A failed ASSERT leaves only this helper; the calling
    // test goes on with its next step.
    ASSERT_EQ(surface.tileBoundingRect(),
              tiles.tileBoundingRect().isEmpty() ? QRect() : tiles.tileBoundingRect())
        << step;
    const QRect rect = surface.tileBoundingRect();
    for (int tx = rect.left(); tx <= rect.right(); tx++) {
        for (int ty = rect.top(); ty <= rect.bottom(); ty++) {
            const QImage& bitmap = surface.bitmapForTile(tx, ty);
            // Converted afresh from the tile's data, so it doesn't depend on what the surface has
            // cached. It is null for a tile without data.
            const QImage expected = tiles.tileToBitmap(tx, ty);
            if (expected.isNull()) {
                // a bitmap that had pixels stays, cleared
                EXPECT_TRUE(bitmap.isNull() || transparent(bitmap))
                    << step << " tile " << tx << "," << ty;
            } else {
                EXPECT_EQ(bitmap, expected) << step << " tile " << tx << "," << ty;
            }
        }
    }
}

// Draws onto a blank image of fixed size, so that two results can be compared whole. Surface pixel
// (0, 0) lands at dst, and what falls outside 400 by 400 is lost. Bring the bitmaps up to date
// before calling this.
QImage drawn(const DrawableAutoTiledSurface& surface, const QPointF& dst, const QRect* pixRect)
{
    QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    kCanvas canvas(&image);
    surface.drawOnCanvas(&canvas, dst, pixRect, nullptr);
    return image;
}

} // namespace

TEST(DrawableAutoTiledSurface, BitmapsGrowAsFarAsTheChangedRectangleReaches)
{
    const auto surface = newSurface();
    EXPECT_TRUE(surface->tileBoundingRect().isEmpty());
    // A second surface without tiles gives the blank image to compare with.
    EXPECT_EQ(drawn(*surface, {0, 0}, nullptr), drawn(*newSurface(), {0, 0}, nullptr));

    for (const auto& [tx, ty] : {std::pair{0, -1}, {1, -1}, {0, 0}, {1, 0}})
        markTile(*surface, tx, ty);
    // Columns 60 to 80 cross the tile border at 64 and rows -20 to 0 cross the one at 0, so this
    // small rectangle touches all four marked tiles.
    surface->pixelRectChanged(QRect(QPoint(60, -20), QPoint(80, 0)));
    EXPECT_EQ(surface->tileBitmaps().columnCount, 0) << "refreshed when next needed";
    surface->updateDirtyBitmaps();
    const TileBitmaps& bitmaps = surface->tileBitmaps();
    EXPECT_EQ(bitmaps.columnCount, 2);
    EXPECT_EQ(bitmaps.rowCount, 2);
    EXPECT_EQ(bitmaps.zeroColumn, 0);
    // The index of the row that holds tile row 0. The rows start at tile row -1, which takes index
    // 0, so tile row 0 comes at index 1.
    EXPECT_EQ(bitmaps.zeroRow, 1);
    EXPECT_EQ(surface->tileBoundingRect(), QRect(QPoint(0, -1), QPoint(1, 0)));
    // tile (1, -1) lands at dst + (64, -64)
    const QImage image = drawn(*surface, {100, 100}, nullptr);
    EXPECT_EQ(qAlpha(image.pixel(164, 36)), 255);
    EXPECT_EQ(qAlpha(image.pixel(165, 36)), 0);
}

// The far edge behaves as if taken one pixel further on and then rounded down to a tile. Right
// edge 63 gives 64 / 64 = 1, a tile more than the pixels touch, while bottom edge 200 gives 201 /
// 64 = 3, the tile it lies in anyway. Negative pixels round down too: -65 lies in tile -2, not -1.
TEST(DrawableAutoTiledSurface, PixelToTileRectanglesTakeOneTileMore)
{
    const struct
    {
        QRect pixels;
        QRect tiles;
    } cases[] = {
        {QRect(QPoint(0, 0), QPoint(63, 63)), QRect(QPoint(0, 0), QPoint(1, 1))},
        {QRect(QPoint(-1, -1), QPoint(-1, -1)), QRect(QPoint(-1, -1), QPoint(0, 0))},
        {QRect(QPoint(-65, 10), QPoint(-64, 200)), QRect(QPoint(-2, 0), QPoint(-1, 3))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DrawableAutoTiledSurface::pixRectToTileRect(c.pixels), c.tiles) << c.pixels.x();
    // The way back is exact: tile -1 starts at pixel -64 and tile 0 ends at 63, with nothing
    // added.
    EXPECT_EQ(DrawableAutoTiledSurface::tileRectToPixRect(QRect(QPoint(-1, 0), QPoint(0, 0))),
              QRect(QPoint(-64, 0), QPoint(63, 63)));
}

TEST(DrawableAutoTiledSurface, BitmapsFollowPaintUndoCropMoveAndReload)
{
    // One surface goes through all the steps, so each starts from the tiles and bitmaps the one
    // before left behind.
    const auto surface = newSurface();
    const auto brush = painttest::loadBrush("classic", "pen");
    ASSERT_TRUE(brush);
    const QRect changed =
        painttest::stroke(brush->getBrush(), surface->surface().getMyPaintSurface(),
                          painttest::line({-70, 10}, {150, 120}));
    surface->pixelRectChanged(changed);
    expectInStep(*surface, "paint");

    // a painted tile that loses its data keeps a cleared bitmap
    const QRect tiles = surface->tilesData().tileBoundingRect();
    const auto tile = surface->tilesData().getTile(0, 0);
    ASSERT_TRUE(tile && tile->data());
    // The tile stays in the grid but has no data, so its place still needs a bitmap.
    tile->removeData();
    // No pixel rectangle was reported for the removal, so the tiles are refreshed by name.
    surface->updateTileRecBitmaps(tiles);
    const QImage& cleared = surface->bitmapForTile(0, 0);
    ASSERT_FALSE(cleared.isNull());
    EXPECT_TRUE(transparent(cleared));
    expectInStep(*surface, "undo");

    surface->crop(QRect(QPoint(-10, 0), QPoint(100, 90)));
    expectInStep(*surface, "crop");
    // Neither distance is a multiple of 64, so pixels pass from one tile into another and the
    // bitmaps can't just be renumbered.
    surface->move(37, -70);
    expectInStep(*surface, "move");

    const QByteArray bytes =
        kelotest::written([&surface](kWriteStream& dst) { surface->write(dst); });
    const auto reloaded = newSurface();
    kelotest::readFrom(bytes, FileFooter::sCurrentVersion,
                       [&reloaded](kReadStream& src) { reloaded->read(src); });
    expectInStep(*reloaded, "reload");
    // The bitmaps of the reloaded surface were only checked against its own tiles, so its pixels
    // are still to be compared with those written.
    EXPECT_EQ(painttest::shown(reloaded->tilesData()), painttest::shown(surface->tilesData()));
}

TEST(DrawableAutoTiledSurface, SmallAndLargeRefreshesGiveTheSameBitmaps)
{
    // Four tiles are refreshed on the calling thread, five or more by a team.
    const auto surface = newSurface();
    // Each tile gets a value of its own, from 1000 at (0, 0) to 1000 * (2 + 3 * 2 + 1) = 9000 at
    // (2, 2), so a bitmap made from the wrong tile shows up.
    for (int tx = 0; tx < 3; tx++) {
        for (int ty = 0; ty < 3; ty++)
            markTile(*surface, tx, ty, uint16_t(1000 * (tx + 3 * ty + 1)));
    }
    // All nine tiles in one go, which is enough for the team.
    surface->updateTileBitmaps();
    const TileBitmaps byTeam = surface->tileBitmaps();
    surface->clearBitmaps();
    // Clearing leaves no grid to put bitmaps in, so it gets its extent back before single columns
    // are refreshed.
    surface->updateTileDimensions();
    // Three tiles a call keeps each refresh below the limit for the team.
    for (int tx = 0; tx < 3; tx++)
        surface->updateTileRecBitmaps(QRect(tx, 0, 1, 3));
    const TileBitmaps alone = surface->tileBitmaps();
    ASSERT_EQ(alone.columns.count(), byTeam.columns.count());
    for (int c = 0; c < alone.columns.count(); c++)
        EXPECT_EQ(alone.columns.at(c), byTeam.columns.at(c)) << c;
    expectInStep(*surface, "refresh");
}

TEST(DrawableAutoTiledSurface, CropKeepsOnlyTheRemainingColumnsAtTheGridsZero)
{
    const auto surface = newSurface();
    for (int tx = -2; tx <= 3; tx++)
        markTile(*surface, tx, 0);
    surface->updateTileBitmaps();
    // Pixels -64 to 127 are exactly tiles -1 to 1. The extra tile that pixRectToTileRect() would
    // add at the right edge must not survive the crop, so columns -2, 2 and 3 go.
    surface->crop(QRect(QPoint(-64, 0), QPoint(127, 63)));
    EXPECT_EQ(surface->tileBitmaps().columnCount, surface->tilesData().columnCount());
    // With columns lost on the left, the index of tile column 0 shifts. Bitmaps that kept the old
    // index would be shown in the wrong place.
    EXPECT_EQ(surface->tileBitmaps().zeroColumn, surface->tilesData().zeroTile().x());
    EXPECT_EQ(surface->tileBoundingRect(), QRect(QPoint(-1, 0), QPoint(1, 0)));
}

TEST(DrawableAutoTiledSurface, DrawingSkipsTilesOutsideTheAskedPixels)
{
    const auto surface = newSurface();
    markTile(*surface, 0, 0);
    // Its marked pixel is at x = 3 * 64 = 192, inside the drawn image but outside the first
    // rectangle asked for below.
    markTile(*surface, 3, 0);
    surface->updateTileBitmaps();
    const QRect outside(QPoint(500, 500), QPoint(600, 600));
    EXPECT_EQ(drawn(*surface, {0, 0}, &outside), drawn(*newSurface(), {0, 0}, nullptr));
    const QRect firstOnly(QPoint(0, 0), QPoint(10, 10));
    const QImage part = drawn(*surface, {0, 0}, &firstOnly);
    EXPECT_EQ(qAlpha(part.pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(part.pixel(192, 0)), 0);
    // Drawn without a rectangle the same pixel appears, so it was the rectangle that kept it out
    // above.
    EXPECT_EQ(qAlpha(drawn(*surface, {0, 0}, nullptr).pixel(192, 0)), 255);
}

// A move by whole tiles only renumbers the tiles; the bitmaps follow where the tiles went in one
// step, however far, with or without bitmaps left where they were, rather than row by row.
TEST(DrawableAutoTiledSurface, BitmapsFollowTilesMovedFarInOneStep)
{
    // In pixels this is 64 * 20000000 = 1280000000, which still fits an int.
    constexpr int kFar = 20000000; // tiles
    const kelotest::ResourceWatch watch(30, 1000, "bitmaps following far tiles");
    const auto surface = newSurface();
    markTile(*surface, 0, 0);
    markTile(*surface, 1, 0);
    surface->updateTileBitmaps();
    surface->move(0, Tile::sSize * kFar);
    expectInStep(*surface, "moved far down");
    EXPECT_EQ(surface->tileBoundingRect(), QRect(0, kFar, 2, 1));
    // and as far up and left of there
    surface->move(-Tile::sSize * kFar, -Tile::sSize * (kFar + 1));
    expectInStep(*surface, "moved far up and left");
    EXPECT_EQ(surface->tileBoundingRect(), QRect(-kFar, -1, 2, 1));
    // Work or memory for each of the 20000000 rows passed over would break these two limits.
    EXPECT_LT(watch.seconds(), 1.);
    EXPECT_LT(watch.peakMegabytes(), 50);
}

// A picture of one colour loads as tiles that share one buffer, and so do its bitmaps. Each
// writer of a tile - a stroke through the painting library's tile requests, the move tool,
// an undo putting a tile back, a reload - gives it pixels of its own first: the same steps on a
// surface whose tiles are each their own give the same pixels, and the undo records keep theirs.
TEST(DrawableAutoTiledSurface, TilesOfOneColourStaySharedUntilEachIsWritten)
{
    // Exactly 8 by 6 tiles, so no tile at the edge is only partly covered and all 48 can hold the
    // same pixels.
    QImage grey(8 * 64, 6 * 64, QImage::Format_ARGB32_Premultiplied);
    grey.fill(qRgba(40, 80, 120, 200));
    const auto shared = newSurface();
    shared->loadPixmap(grey);
    const auto own = newSurface();
    own->loadPixmap(grey);
    const QRect tiles = own->tilesData().tileBoundingRect();
    // Asking for writable data makes each tile take a buffer of its own, although the pixels stay
    // the same.
    for (int tx = tiles.left(); tx <= tiles.right(); tx++) {
        for (int ty = tiles.top(); ty <= tiles.bottom(); ty++)
            own->tilesData().getTile(tx, ty)->requestData();
    }
    // Bytes of one tile: two for each of its 16-bit values.
    constexpr qint64 kTile = Tile::sValueCount * 2;
    EXPECT_EQ(shared->getByteCount(), kTile);
    EXPECT_EQ(own->getByteCount(), 48 * kTile);
    shared->updateDirtyBitmaps();
    // The bitmaps of opposite corner tiles have the same address, so they share one buffer.
    // constBits() is used because bits() would detach the image and hide that.
    EXPECT_EQ(shared->bitmapForTile(0, 0).constBits(), shared->bitmapForTile(7, 5).constBits());
    expectInStep(*shared, "loaded");

    // a brush each, so that each surface gets the same dabs
    const auto sharedBrush = painttest::loadBrush("classic", "pen");
    const auto ownBrush = painttest::loadBrush("classic", "pen");
    ASSERT_TRUE(sharedBrush && ownBrush);
    const auto brushOf = [&](const DrawableAutoTiledSurface& s) {
        return (&s == shared.get() ? sharedBrush : ownBrush)->getBrush();
    };
    // Filled by the undo step from the shared surface alone, and looked at after all later steps
    // have run.
    QList<UndoTile> firstStroke;
    const struct
    {
        const char* step;
        std::function<void(DrawableAutoTiledSurface&)> run;
        // whether the tiles of the other surface are each still their own (a read shares them)
        bool ownApart = true;
    } steps[] = {
        {"a stroke",
         [&](DrawableAutoTiledSurface& s) {
             s.pixelRectChanged(painttest::stroke(brushOf(s), s.surface().getMyPaintSurface(),
                                                  painttest::line({20, 30}, {100, 40})));
         }},
        {"its undo",
         [&](DrawableAutoTiledSurface& s) {
             auto& pending = s.surface().pendingUndoTiles();
             // This pass covers all the records while the surface still holds the stroke; only
             // then does the next loop put the old tiles back.
             for (auto& tile : pending)
                 tile.saveForRedoAndReset();
             for (const auto& tile : qAsConst(pending))
                 s.surface().replaceTile(tile.tileX, tile.tileY, tile.oldValue());
             // Putting tiles back may change the grid, so its extent is settled before the
             // bounding rectangle is read from it.
             s.updateTileDimensions();
             s.pixelRectChanged(s.tilesData().pixelBoundingRect());
             // Has to be copied before the list is cleared; the copy keeps its records.
             if (&s == shared.get())
                 firstStroke = pending;
             // Leaves the next stroke to start with records of its own.
             pending.clear();
         }},
        {"a stroke over the undone one",
         [&](DrawableAutoTiledSurface& s) {
             s.pixelRectChanged(painttest::stroke(brushOf(s), s.surface().getMyPaintSurface(),
                                                  painttest::line({10, 100}, {200, 20})));
         }},
        {"a move of part of a tile", [](DrawableAutoTiledSurface& s) { s.move(10, -7); }},
        {"a reload",
         [](DrawableAutoTiledSurface& s) {
             const QByteArray bytes = kelotest::written([&s](kWriteStream& dst) { s.write(dst); });
             kelotest::readFrom(bytes, FileFooter::sCurrentVersion,
                                [&s](kReadStream& src) { s.read(src); });
         },
         false},
        {"a stroke after the reload",
         [&](DrawableAutoTiledSurface& s) {
             s.pixelRectChanged(painttest::stroke(brushOf(s), s.surface().getMyPaintSurface(),
                                                  painttest::line({0, 0}, {250, 180})));
         },
         false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        step.run(*shared);
        step.run(*own);
        // One tile of margin around the 8 by 6 tiles, so paint that runs over the edge and the
        // moved picture are compared as well.
        const QRect frame(-64, -64, 10 * 64, 8 * 64);
        EXPECT_EQ(painttest::shown(shared->tilesData(), frame),
                  painttest::shown(own->tilesData(), frame));
        expectInStep(*shared, step.step);
        // what was never written still shares
        if (step.ownApart) {
            // The other surface holds separate tiles at this point, so a smaller count here means
            // that some tiles still share.
            EXPECT_LT(shared->getByteCount(), own->getByteCount());
        }
    }
    // the first stroke's records still hold the picture of one colour before it
    ASSERT_FALSE(firstStroke.isEmpty());
    QImage before(64, 64, QImage::Format_RGBA8888_Premultiplied);
    for (const auto& tile : qAsConst(firstStroke)) {
        ASSERT_TRUE(AutoTilesData::tileToBitmap(*tile.oldValue(), before));
        // Two distant pixels of the old tile are alike only if the stroke was not painted into the
        // buffer it shared.
        EXPECT_EQ(before.pixel(5, 5), before.pixel(60, 60));
        // 200 is the alpha the picture was filled with. In tile (0, 0) the stroke passes x = 33 at
        // y of about 31.6, so this pixel lies close to its path.
        EXPECT_EQ(qAlpha(before.pixel(33, 33)), 200);
    }
}
