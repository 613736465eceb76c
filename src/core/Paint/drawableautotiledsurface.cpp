/*
 * Keeps a tiled picture together with a grid of ready-made images, one per tile, that drawing
 * uses. The tiles may be in memory, held by a running save task or in a temporary file, and
 * reading, copying and writing pick the source accordingly. Changes to pixels only mark tiles as
 * dirty, and replaced tiles only set mBitmapsWait; updateDirtyBitmaps must then run before
 * drawing, which shows the images as they are. The grid has its own origin, zeroColumn and
 * zeroRow, which must move with each column or row added or removed in front.
 */
#include "drawableautotiledsurface.h"

#include "Graphics/kcanvas.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "surfaceloader.h"
#include "surfacesaver.h"

#include <QFile>
#include <QHash>

#include <vector>

namespace {

// Side of a tile in pixels, and so of its bitmap.
constexpr int S = Tile::sSize;

// Rounds down for negative values too, where plain division goes towards zero: were S 64, -1 and
// -64 would give -1, and -65 would give -2. Without it the tiles on both sides of the origin would
// fall together.
int floorDiv(int v)
{
    return v >= 0 ? v / S : -((-v + S - 1) / S);
}

// Rounds up: were S 64, 64 would give 1, 65 would give 2 and -65 would give -1.
int ceilDiv(int v)
{
    return v > 0 ? (v + S - 1) / S : -(-v / S);
}

} // namespace

DrawableAutoTiledSurface::DrawableAutoTiledSurface()
{
    afterDataReplaced();
}

DrawableAutoTiledSurface::DrawableAutoTiledSurface(const DrawableAutoTiledSurface& other)
{
    copyDataFrom(other);
    afterDataReplaced();
}

DrawableAutoTiledSurface& DrawableAutoTiledSurface::operator=(const DrawableAutoTiledSurface& other)
{
    if (&other == this)
        return *this;
    copyDataFrom(other);
    afterDataReplaced();
    return *this;
}

// With the tiles in memory, the bitmaps come along with the dirty area and the wait flag, since
// these say how far the bitmaps lag behind the tiles. QImage and QList share their contents until
// one side writes, so this costs little. With the tiles elsewhere only the picture is taken: undo
// tiles of the old content are dropped and the bitmaps are left for later.
void DrawableAutoTiledSurface::copyDataFrom(const DrawableAutoTiledSurface& other)
{
    if (other.storesDataInMemory()) {
        mSurface = other.mSurface;
        mTileBitmaps = other.mTileBitmaps;
        mDirtyTiles = other.mDirtyTiles;
        mBitmapsWait = other.mBitmapsWait;
        return;
    }
    // a copy of a frame on disk is its picture, not an empty one
    mSurface.pendingUndoTiles().clear();
    other.withTiles([this](const AutoTilesData& tiles) { tilesData() = tiles; });
    clearBitmaps();
    mBitmapsWait = true;
}

// Hands the tiles to `use` from wherever they are, without bringing them back into this surface.
// The reference may be to a local object, so `use` must copy what it wants to keep beyond the
// call.
void DrawableAutoTiledSurface::withTiles(const std::function<void(const AutoTilesData&)>& use) const
{
    if (storesDataInMemory())
        return use(tilesData());
    // The saver holds the tiles now and only reads them, as the caller does.
    if (const auto saver = dynamic_cast<const SurfaceSaver*>(savingTask()))
        return use(saver->surface().getAutoTilesData());
    // A separate object, since this surface must go on counting as not in memory. With neither a
    // saver nor a file, `use` gets it just as copied.
    AutoTilesData tiles(tilesData());
    if (storesDataInTmpFile()) {
        // a file object of its own: a loader on the disk thread may read the file
        QFile file(tmpFile()->fileName());
        if (!file.open(QIODevice::ReadOnly))
            RuntimeThrow("Could not open temporary file for reading.");
        kReadStream src(&file);
        tiles.read(src);
    }
    use(tiles);
}

DrawableAutoTiledSurface::~DrawableAutoTiledSurface() = default;

qint64 DrawableAutoTiledSurface::getByteCount()
{
    return tilesData().dataBytes();
}

// Reads into a separate object first: if the reading throws, the surface still has its old tiles
// and bitmaps.
void DrawableAutoTiledSurface::read(kReadStream& src)
{
    AutoTilesData tiles(tilesData());
    tiles.read(src);
    setTiles(std::move(tiles));
}

// The shared last step of read and loadPixmap. Bitmaps of the old tiles must go, or drawing would
// show the former picture; the flag makes the next updateDirtyBitmaps build the whole grid.
void DrawableAutoTiledSurface::setTiles(AutoTilesData&& tiles)
{
    tilesData() = std::move(tiles);
    afterDataReplaced();
    // A picture or a file of thousands of tiles is drawn through its frame images; the
    // bitmaps are made when it is painted on or shown in an onion skin.
    clearBitmaps();
    mBitmapsWait = true;
}

// The temporary file holds the tiles in the form that reading takes, so it is passed on as it is,
// without being decoded.
void DrawableAutoTiledSurface::write(kWriteStream& dst) const
{
    if (storesDataInMemory())
        return tilesData().write(dst);
    if (storesDataInTmpFile()) {
        // a file object of its own: a loader on the disk thread may read the file
        QFile file(tmpFile()->fileName());
        dst.writeFile(&file);
        return;
    }
    // Checked here because withTiles does not fail in this case: it would pass on whatever
    // tilesData() holds, and a picture could be written out empty.
    if (!savingTask())
        RuntimeThrow("No tmp file, and no data in memory");
    withTiles([&dst](const AutoTilesData& tiles) { tiles.write(dst); });
}

void DrawableAutoTiledSurface::loadPixmap(const QImage& image)
{
    AutoTilesData tiles(tilesData());
    tiles.loadPixmap(image);
    setTiles(std::move(tiles));
}

// Unlike setTiles, this refreshes the bitmaps at once, over the whole grid, as tiles may vanish at
// any side.
void DrawableAutoTiledSurface::crop(const QRect& rect)
{
    mSurface.crop(rect);
    dataChanged();
    updateTileBitmaps();
}

// Every bitmap is converted again, since a shift need not be a whole number of tiles.
void DrawableAutoTiledSurface::move(int dx, int dy)
{
    mSurface.move(dx, dy);
    dataChanged();
    updateTileBitmaps();
}

// Works on the tiles in memory alone; withTiles is the way to those in a saver or file.
QImage DrawableAutoTiledSurface::toImage(bool sixteen, const QMargins& margins) const
{
    return tilesData().toImage(sixteen, margins);
}

void DrawableAutoTiledSurface::dataChanged()
{
    // the file no longer holds these tiles
    scheduleDeleteTmpFile();
}

// The dirty area is one rectangle, so two distant changes also mark what lies between: tiles (0,
// 0) and (9, 9) make 100 tiles to convert.
void DrawableAutoTiledSurface::pixelRectChanged(const QRect& pixRect)
{
    dataChanged();
    // Input comes many times faster than frames are drawn: the tiles of a stroke
    // are converted once per drawn frame, not once per step.
    mDirtyTiles = mDirtyTiles.united(pixRectToTileRect(pixRect));
}

// To be called before drawing. Waiting bitmaps need the whole grid, which covers any dirty area as
// well.
void DrawableAutoTiledSurface::updateDirtyBitmaps()
{
    if (mBitmapsWait)
        return updateTileBitmaps();
    if (mDirtyTiles.isNull())
        return;
    const QRect dirty = mDirtyTiles;
    // Emptied before the work, so that the next frame does not convert the same tiles again.
    mDirtyTiles = QRect();
    updateTileRecBitmaps(dirty);
}

// Converts the tiles of the rectangle that exist, in three steps: grow the grid, gather the work
// on this thread, then convert in parallel. The grid is only ever enlarged here;
// updateTileDimensions is what shrinks it.
void DrawableAutoTiledSurface::updateTileRecBitmaps(QRect tileRect)
{
    // all of them come at once when needed
    if (mBitmapsWait)
        return;
    tileRect = tileRect.intersected(tilesData().tileBoundingRect());
    if (tileRect.isEmpty())
        return;
    // Two opposite corners are enough, as the grid is a full rectangle. This has to precede the
    // gathering, because growing rebuilds the lists and would leave the gathered pointers
    // dangling.
    stretchBitmapsToTile(tileRect.left(), tileRect.top());
    stretchBitmapsToTile(tileRect.right(), tileRect.bottom());
    // Gathered first: the threads below change the bitmaps in place and must not
    // detach the lists that hold them.
    struct Job
    {
        QImage* bitmap;
        Tile* tile;
    };
    std::vector<Job> jobs;
    jobs.reserve(size_t(tileRect.width()) * size_t(tileRect.height()));
    // tiles that share pixels share their bitmap too, made once
    std::vector<std::pair<QImage*, const QImage*>> sharing;
    QHash<const uint16_t*, const QImage*> made;
    const AutoTilesData& tiles = tilesData();
    for (int x = tileRect.left(); x <= tileRect.right(); x++) {
        auto& column = mTileBitmaps.columns[x + mTileBitmaps.zeroColumn];
        for (int y = tileRect.top(); y <= tileRect.bottom(); y++) {
            QImage& bitmap = column[y + mTileBitmaps.zeroRow];
            const auto tile = tiles.getTile(x, y);
            if (tile->data() && tile->sharesData()) {
                // Keyed by the address of the pixels. The first tile with them enters its bitmap
                // here and becomes a job; later ones only note whose bitmap to take.
                const QImage*& first = made[tile->data()];
                if (first) {
                    sharing.emplace_back(&bitmap, first);
                    continue;
                }
                first = &bitmap;
            }
            // Tiles that once shared pixels may still share a bitmap. Once detached, each job
            // writes to a buffer of its own and the threads do not meet.
            if (!bitmap.isNull())
                bitmap.bits(); // detaches a bitmap shared with a drawn image
            jobs.push_back({&bitmap, tile.get()});
        }
    }
    const int count = int(jobs.size());
    const auto refresh = [&jobs](int i) {
        const Job& job = jobs[size_t(i)];
        if (!job.bitmap->isNull()) {
            AutoTilesData::tileToBitmap(*job.tile, *job.bitmap);
            return;
        }
        // A tile without pixels keeps its null bitmap, which takes no memory and which
        // drawOnCanvas skips.
        if (!job.tile->data())
            return;
        QImage bitmap(S, S, QImage::Format_RGBA8888_Premultiplied);
        AutoTilesData::tileToBitmap(*job.tile, bitmap);
        *job.bitmap = bitmap;
    };
    // a few tiles are not worth waking a team of threads
#pragma omp parallel for schedule(static) if (count > 4)
    for (int i = 0; i < count; i++)
        refresh(i);
    // Only now are the first bitmaps finished. The assignment shares their pixels, it does not
    // copy them.
    for (const auto& share : sharing)
        *share.first = *share.second;
}

// Fits the grid to the tiles' bounding rectangle and keeps the bitmaps of tiles in both. For
// example, a grid over columns 0 to 3 with tiles now at 2 to 5 gets 2 columns at the end and loses
// 2 in front, and zeroColumn becomes -2. The contents are not converted here; updateTileBitmaps
// does that next.
void DrawableAutoTiledSurface::updateTileDimensions()
{
    if (mBitmapsWait)
        return;
    const QRect r = tilesData().tileBoundingRect();
    const int L = r.left();
    const int T = r.top();
    if (!r.intersects(tileBoundingRect())) {
        // no bitmap stays: the grid is made where the tiles are, however far from where it was
        mTileBitmaps.clear();
        mTileBitmaps.zeroColumn = -L;
        mTileBitmaps.zeroRow = -T;
        // Rows before columns: with no columns yet this only sets the count, from which the new
        // columns take their height. An empty rectangle adds nothing, and the grid stays empty.
        appendBitmapRows(r.height());
        appendBitmapColumns(r.width());
        return;
    }
    const int R = L + r.width() - 1;
    const int B = T + r.height() - 1;
    const int zc = mTileBitmaps.zeroColumn;
    const int zr = mTileBitmaps.zeroRow;
    const int nc = mTileBitmaps.columnCount;
    const int nr = mTileBitmaps.rowCount;
    // Each side has one signed difference, used once to add and once, negated, to remove; the call
    // that gets zero or less does nothing.
    prependBitmapColumns(-zc - L);
    prependBitmapRows(-zr - T);
    // The old zc and nc still serve after prepending, which raises both by the same amount and
    // leaves their difference as it was.
    const int d = zc + R - nc + 1;
    const int e = zr + B - nr + 1;
    appendBitmapColumns(d);
    appendBitmapRows(e);
    removeFirstColumns(L + zc);
    removeFirstRows(T + zr);
    removeLastColumns(-d);
    removeLastRows(-e);
}

void DrawableAutoTiledSurface::updateTileBitmaps()
{
    // The flag must fall first: both calls below return at once while it is set.
    mBitmapsWait = false;
    mDirtyTiles = QRect();
    updateTileDimensions();
    updateTileRecBitmaps(tilesData().tileBoundingRect());
}

// Makes sure the grid has a place for the tile. Existing bitmaps keep their tile positions: with
// zeroRow 0, tile row -2 puts 2 rows in front and zeroRow becomes 2.
void DrawableAutoTiledSurface::stretchBitmapsToTile(int tx, int ty)
{
    if (mTileBitmaps.columnCount == 0) {
        mTileBitmaps.zeroColumn = -tx;
        mTileBitmaps.zeroRow = -ty;
        // The row comes first, so that the new column is made one bitmap high.
        appendBitmapRow();
        appendBitmapColumn();
        return;
    }
    const int column = tx + mTileBitmaps.zeroColumn;
    const int row = ty + mTileBitmaps.zeroRow;
    if (row < 0)
        prependBitmapRows(-row);
    else if (row >= mTileBitmaps.rowCount)
        appendBitmapRows(row - mTileBitmaps.rowCount + 1);
    if (column < 0)
        prependBitmapColumns(-column);
    else if (column >= mTileBitmaps.columnCount)
        appendBitmapColumns(column - mTileBitmaps.columnCount + 1);
}

void DrawableAutoTiledSurface::appendBitmapColumn()
{
    appendBitmapColumns(1);
}

void DrawableAutoTiledSurface::prependBitmapColumn()
{
    prependBitmapColumns(1);
}

void DrawableAutoTiledSurface::appendBitmapRow()
{
    appendBitmapRows(1);
}

void DrawableAutoTiledSurface::prependBitmapRow()
{
    prependBitmapRows(1);
}

void DrawableAutoTiledSurface::removeLastColumn()
{
    removeLastColumns(1);
}

void DrawableAutoTiledSurface::removeFirstColumn()
{
    removeFirstColumns(1);
}

void DrawableAutoTiledSurface::removeLastRow()
{
    removeLastRows(1);
}

void DrawableAutoTiledSurface::removeFirstRow()
{
    removeFirstRows(1);
}

// Each grows or shrinks the grid by n in one step: the counts change once and every list
// is rebuilt or cut once, so the cost is that of the bitmaps made, whatever n is.
namespace {

// n copies of the value before (front) or after the list's own items
template <class T> void addCopies(QList<T>& list, const int n, const T& value, const bool front)
{
    QList<T> grown;
    grown.reserve(list.count() + n);
    if (!front)
        grown.append(list);
    for (int i = 0; i < n; i++)
        grown.append(value);
    if (front)
        grown.append(list);
    list.swap(grown);
}

// a column of bitmaps without pixels
QList<QImage> emptyColumn(const int rows)
{
    QList<QImage> column;
    addCopies(column, rows, QImage(), false);
    return column;
}

// n must not exceed the list's count, since erase does not check it.
template <class List> void cut(List& list, const int n, const bool front)
{
    if (front)
        list.erase(list.begin(), list.begin() + n);
    else
        list.erase(list.end() - n, list.end());
}

} // namespace

void DrawableAutoTiledSurface::appendBitmapColumns(const int n)
{
    if (n <= 0)
        return;
    // The n new columns share one list until one is written to, which then gets its own.
    addCopies(mTileBitmaps.columns, n, emptyColumn(mTileBitmaps.rowCount), false);
    mTileBitmaps.columnCount += n;
}

void DrawableAutoTiledSurface::prependBitmapColumns(const int n)
{
    if (n <= 0)
        return;
    addCopies(mTileBitmaps.columns, n, emptyColumn(mTileBitmaps.rowCount), true);
    mTileBitmaps.columnCount += n;
    // What was column 0 is now column n, so the origin moves along and tile positions still find
    // their bitmaps.
    mTileBitmaps.zeroColumn += n;
}

// Also counts rows when there are no columns, for those added later.
void DrawableAutoTiledSurface::appendBitmapRows(const int n)
{
    if (n <= 0)
        return;
    for (auto& column : mTileBitmaps.columns)
        addCopies(column, n, QImage(), false);
    mTileBitmaps.rowCount += n;
}

void DrawableAutoTiledSurface::prependBitmapRows(const int n)
{
    if (n <= 0)
        return;
    for (auto& column : mTileBitmaps.columns)
        addCopies(column, n, QImage(), true);
    mTileBitmaps.rowCount += n;
    // As with columns in front: the origin follows the shifted rows.
    mTileBitmaps.zeroRow += n;
}

void DrawableAutoTiledSurface::removeLastColumns(const int n)
{
    if (n <= 0)
        return;
    cut(mTileBitmaps.columns, n, false);
    mTileBitmaps.columnCount -= n;
}

void DrawableAutoTiledSurface::removeFirstColumns(const int n)
{
    if (n <= 0)
        return;
    cut(mTileBitmaps.columns, n, true);
    mTileBitmaps.columnCount -= n;
    // The reverse of prepending: the remaining columns move down by n, and the origin with them.
    mTileBitmaps.zeroColumn -= n;
}

void DrawableAutoTiledSurface::removeLastRows(const int n)
{
    if (n <= 0)
        return;
    for (auto& column : mTileBitmaps.columns)
        cut(column, n, false);
    mTileBitmaps.rowCount -= n;
}

void DrawableAutoTiledSurface::removeFirstRows(const int n)
{
    if (n <= 0)
        return;
    for (auto& column : mTileBitmaps.columns)
        cut(column, n, true);
    mTileBitmaps.rowCount -= n;
    mTileBitmaps.zeroRow -= n;
}

// The area of the bitmap grid in tile positions, not that of the tiles, which may differ while
// bitmaps wait. Both corners are inclusive: zeroColumn 2 and 5 columns give -2 to 2.
QRect DrawableAutoTiledSurface::tileBoundingRect() const
{
    if (mTileBitmaps.columnCount <= 0 || mTileBitmaps.rowCount <= 0)
        return QRect();
    return QRect(QPoint(-mTileBitmaps.zeroColumn, -mTileBitmaps.zeroRow),
                 QPoint(mTileBitmaps.columnCount - mTileBitmaps.zeroColumn - 1,
                        mTileBitmaps.rowCount - mTileBitmaps.zeroRow - 1));
}

// Corners are inclusive, hence the S - 1: were S 64, tiles 0 to 1 would span pixels 0 to 127.
QRect DrawableAutoTiledSurface::tileRectToPixRect(const QRect& tileRect)
{
    return QRect(QPoint(S * tileRect.left(), S * tileRect.top()),
                 QPoint(S * tileRect.right() + S - 1, S * tileRect.bottom() + S - 1));
}

// May take in one tile too many, never one too few, wherever in its tile the rectangle starts.
// Were S 64, pixels 63 to 128 would give tiles 0 to 2, and pixels 0 to 63 would give 0 to 1. An
// empty rectangle still gives one tile.
QRect DrawableAutoTiledSurface::pixRectToTileRect(const QRect& pixRect)
{
    const int left = floorDiv(pixRect.left());
    const int top = floorDiv(pixRect.top());
    return QRect(QPoint(left, top),
                 QPoint(left + ceilDiv(pixRect.width()), top + ceilDiv(pixRect.height())));
}

// Takes grid indices, not tile positions, and they must lie inside the grid; bitmapForTile does
// the conversion.
const QImage& DrawableAutoTiledSurface::imageForTileId(int column, int row) const
{
    return mTileBitmaps.columns.at(column).at(row);
}

const QImage& DrawableAutoTiledSurface::bitmapForTile(int tx, int ty) const
{
    return imageForTileId(tx + mTileBitmaps.zeroColumn, ty + mTileBitmaps.zeroRow);
}

// pixRect is in the surface's own pixels, before the shift by dst. It selects whole tiles and does
// not clip, so drawing may reach beyond it.
void DrawableAutoTiledSurface::drawOnCanvas(kCanvas* canvas, const QPointF& dst,
                                            const QRect* pixRect, const kPaint* paint) const
{
    QRect tiles = tileBoundingRect();
    if (pixRect) {
        const QRect wanted = pixRectToTileRect(*pixRect);
        if (!tiles.intersects(wanted))
            return;
        tiles = tiles.intersected(wanted);
    }
    for (int x = tiles.left(); x <= tiles.right(); x++) {
        for (int y = tiles.top(); y <= tiles.bottom(); y++) {
            const QImage& bitmap = bitmapForTile(x, y);
            if (bitmap.isNull())
                continue;
            canvas->drawImage(bitmap, float(dst.x() + S * x), float(dst.y() + S * y), paint);
        }
    }
}

// Answers from the value clearMemory kept while the tiles are away, so asking does not load them.
QPoint DrawableAutoTiledSurface::zeroTilePos() const
{
    return storesDataInMemory() ? tilesData().zeroTilePos() : mKeptZeroTilePos;
}

QRect DrawableAutoTiledSurface::pixelBoundingRect() const
{
    return storesDataInMemory() ? tilesData().pixelBoundingRect() : mKeptPixelRect;
}

// The size, position and bounds are taken and the save is scheduled while the tiles are still
// here; clearing them comes after. Returns the bytes the tiles took.
qint64 DrawableAutoTiledSurface::clearMemory()
{
    const qint64 bytes = getByteCount();
    mKeptZeroTilePos = tilesData().zeroTilePos();
    mKeptPixelRect = tilesData().pixelBoundingRect();
    clearBitmaps();
    scheduleSaveToTmpFile();
    tilesData().clear();
    mSurface.pendingUndoTiles().clear();
    return bytes;
}

std::shared_ptr<kTask> DrawableAutoTiledSurface::createTmpFileDataSaver()
{
    return StdSelfRef::sCreate<SurfaceSaver>(this);
}

std::shared_ptr<kTask> DrawableAutoTiledSurface::createTmpFileDataLoader()
{
    // throws for a surface not owned through its self-reference
    const StdPointer<DrawableAutoTiledSurface> self(ref<DrawableAutoTiledSurface>().get());
    // Looks the surface up only when the loading is done: if it is gone by then, the loaded tiles
    // are dropped. The tiles must be back before the surface is told that they are.
    const auto finish = [self](UndoableAutoTiledSurface& loaded) {
        if (const auto surface = self.get()) {
            surface->takeTilesBack(loaded);
            surface->afterDataLoadedFromTmpFile();
        }
    };
    return StdSelfRef::sCreate<SurfaceLoader>(tmpFile(), this, finish);
}

// Moves the tiles and pending undo tiles out of `from`, which is not to be used for its content
// afterwards. Serves both a finished load and a failed save.
void DrawableAutoTiledSurface::takeTilesBack(UndoableAutoTiledSurface& from)
{
    tilesData() = std::move(from.getAutoTilesData());
    mSurface.pendingUndoTiles() = std::move(from.pendingUndoTiles());
    clearBitmaps();
    mBitmapsWait = true;
}

// clearMemory has already emptied this surface, so the saver's tiles are the picture itself. Once
// they are back, the flag makes the other methods read from memory again, and a surface not in use
// returns to the memory management.
void DrawableAutoTiledSurface::saveFailed(UndoableAutoTiledSurface& tiles)
{
    takeTilesBack(tiles);
    setDataInMemory(true);
    if (!inUse())
        addToMemoryManagment();
}
