#include "drawableautotiledsurface.h"

#include "Graphics/kcanvas.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "surfaceloader.h"
#include "surfacesaver.h"

#include <QFile>

#include <vector>

namespace {

constexpr int S = Tile::sSize;

int floorDiv(int v)
{
    return v >= 0 ? v / S : -((-v + S - 1) / S);
}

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

void DrawableAutoTiledSurface::copyDataFrom(const DrawableAutoTiledSurface& other)
{
    if (other.storesDataInMemory()) {
        mSurface = other.mSurface;
        mTileBitmaps = other.mTileBitmaps;
        mDirtyTiles = other.mDirtyTiles;
        return;
    }
    // a copy of a frame on disk is its picture, not an empty one
    mSurface.pendingUndoTiles().clear();
    other.withTiles([this](const AutoTilesData& tiles) { tilesData() = tiles; });
    clearBitmaps();
    updateTileBitmaps();
}

void DrawableAutoTiledSurface::withTiles(const std::function<void(const AutoTilesData&)>& use) const
{
    if (storesDataInMemory())
        return use(tilesData());
    // The saver holds the tiles now and only reads them, as the caller does.
    if (const auto saver = dynamic_cast<const SurfaceSaver*>(savingTask()))
        return use(saver->surface().getAutoTilesData());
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
    return qint64(mTileBitmaps.columnCount) * mTileBitmaps.rowCount * qint64(Tile::sValueCount) *
           qint64(sizeof(uint16_t));
}

void DrawableAutoTiledSurface::read(kReadStream& src)
{
    tilesData().read(src);
    afterDataReplaced();
    updateTileBitmaps();
}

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
    if (!savingTask())
        RuntimeThrow("No tmp file, and no data in memory");
    withTiles([&dst](const AutoTilesData& tiles) { tiles.write(dst); });
}

void DrawableAutoTiledSurface::loadPixmap(const QImage& image)
{
    mSurface.loadPixmap(image);
    afterDataReplaced();
    updateTileBitmaps();
}

void DrawableAutoTiledSurface::crop(const QRect& rect)
{
    mSurface.crop(rect);
    dataChanged();
    updateTileBitmaps();
}

void DrawableAutoTiledSurface::move(int dx, int dy)
{
    mSurface.move(dx, dy);
    dataChanged();
    updateTileBitmaps();
}

QImage DrawableAutoTiledSurface::toImage(bool sixteen, const QMargins& margins) const
{
    return tilesData().toImage(sixteen, margins);
}

void DrawableAutoTiledSurface::dataChanged()
{
    // the file no longer holds these tiles
    scheduleDeleteTmpFile();
}

void DrawableAutoTiledSurface::pixelRectChanged(const QRect& pixRect)
{
    dataChanged();
    // Input comes many times faster than frames are drawn: the tiles of a stroke
    // are converted once per drawn frame, not once per step.
    mDirtyTiles = mDirtyTiles.united(pixRectToTileRect(pixRect));
}

void DrawableAutoTiledSurface::updateDirtyBitmaps()
{
    if (mDirtyTiles.isNull())
        return;
    const QRect dirty = mDirtyTiles;
    mDirtyTiles = QRect();
    updateTileRecBitmaps(dirty);
}

void DrawableAutoTiledSurface::updateTileRecBitmaps(QRect tileRect)
{
    tileRect = tileRect.intersected(tilesData().tileBoundingRect());
    if (tileRect.isEmpty())
        return;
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
    const AutoTilesData& tiles = tilesData();
    for (int x = tileRect.left(); x <= tileRect.right(); x++) {
        auto& column = mTileBitmaps.columns[x + mTileBitmaps.zeroColumn];
        for (int y = tileRect.top(); y <= tileRect.bottom(); y++) {
            QImage& bitmap = column[y + mTileBitmaps.zeroRow];
            const auto tile = tiles.getTile(x, y);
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
}

void DrawableAutoTiledSurface::updateTileDimensions()
{
    const QRect r = tilesData().tileBoundingRect();
    const int L = r.left();
    const int T = r.top();
    const int R = L + r.width() - 1;
    const int B = T + r.height() - 1;
    const int zc = mTileBitmaps.zeroColumn;
    const int zr = mTileBitmaps.zeroRow;
    const int nc = mTileBitmaps.columnCount;
    const int nr = mTileBitmaps.rowCount;
    prependBitmapColumns(-zc - L);
    prependBitmapRows(-zr - T);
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
    mDirtyTiles = QRect();
    updateTileDimensions();
    updateTileRecBitmaps(tilesData().tileBoundingRect());
}

void DrawableAutoTiledSurface::stretchBitmapsToTile(int tx, int ty)
{
    if (mTileBitmaps.columnCount == 0) {
        mTileBitmaps.zeroColumn = -tx;
        mTileBitmaps.zeroRow = -ty;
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
    QList<QImage> column;
    for (int i = 0; i < mTileBitmaps.rowCount; i++)
        column << QImage();
    mTileBitmaps.columns.append(column);
    mTileBitmaps.columnCount++;
}

void DrawableAutoTiledSurface::prependBitmapColumn()
{
    QList<QImage> column;
    for (int i = 0; i < mTileBitmaps.rowCount; i++)
        column << QImage();
    mTileBitmaps.columns.prepend(column);
    mTileBitmaps.columnCount++;
    mTileBitmaps.zeroColumn++;
}

void DrawableAutoTiledSurface::appendBitmapRow()
{
    for (auto& column : mTileBitmaps.columns)
        column.append(QImage());
    mTileBitmaps.rowCount++;
}

void DrawableAutoTiledSurface::prependBitmapRow()
{
    for (auto& column : mTileBitmaps.columns)
        column.prepend(QImage());
    mTileBitmaps.rowCount++;
    mTileBitmaps.zeroRow++;
}

void DrawableAutoTiledSurface::removeLastColumn()
{
    mTileBitmaps.columns.removeLast();
    mTileBitmaps.columnCount--;
}

void DrawableAutoTiledSurface::removeFirstColumn()
{
    mTileBitmaps.columns.removeFirst();
    mTileBitmaps.columnCount--;
    mTileBitmaps.zeroColumn--;
}

void DrawableAutoTiledSurface::removeLastRow()
{
    for (auto& column : mTileBitmaps.columns)
        column.removeLast();
    mTileBitmaps.rowCount--;
}

void DrawableAutoTiledSurface::removeFirstRow()
{
    for (auto& column : mTileBitmaps.columns)
        column.removeFirst();
    mTileBitmaps.rowCount--;
    mTileBitmaps.zeroRow--;
}

namespace {

template <class Step> void repeat(int n, const Step& step)
{
    for (int i = 0; i < n; i++)
        step();
}

} // namespace

void DrawableAutoTiledSurface::appendBitmapColumns(int n)
{
    repeat(n, [this] { appendBitmapColumn(); });
}

void DrawableAutoTiledSurface::prependBitmapColumns(int n)
{
    repeat(n, [this] { prependBitmapColumn(); });
}

void DrawableAutoTiledSurface::appendBitmapRows(int n)
{
    repeat(n, [this] { appendBitmapRow(); });
}

void DrawableAutoTiledSurface::prependBitmapRows(int n)
{
    repeat(n, [this] { prependBitmapRow(); });
}

void DrawableAutoTiledSurface::removeLastColumns(int n)
{
    repeat(n, [this] { removeLastColumn(); });
}

void DrawableAutoTiledSurface::removeFirstColumns(int n)
{
    repeat(n, [this] { removeFirstColumn(); });
}

void DrawableAutoTiledSurface::removeLastRows(int n)
{
    repeat(n, [this] { removeLastRow(); });
}

void DrawableAutoTiledSurface::removeFirstRows(int n)
{
    repeat(n, [this] { removeFirstRow(); });
}

QRect DrawableAutoTiledSurface::tileBoundingRect() const
{
    if (mTileBitmaps.columnCount <= 0 || mTileBitmaps.rowCount <= 0)
        return QRect();
    return QRect(QPoint(-mTileBitmaps.zeroColumn, -mTileBitmaps.zeroRow),
                 QPoint(mTileBitmaps.columnCount - mTileBitmaps.zeroColumn - 1,
                        mTileBitmaps.rowCount - mTileBitmaps.zeroRow - 1));
}

QRect DrawableAutoTiledSurface::tileRectToPixRect(const QRect& tileRect)
{
    return QRect(QPoint(S * tileRect.left(), S * tileRect.top()),
                 QPoint(S * tileRect.right() + S - 1, S * tileRect.bottom() + S - 1));
}

QRect DrawableAutoTiledSurface::pixRectToTileRect(const QRect& pixRect)
{
    const int left = floorDiv(pixRect.left());
    const int top = floorDiv(pixRect.top());
    return QRect(QPoint(left, top),
                 QPoint(left + ceilDiv(pixRect.width()), top + ceilDiv(pixRect.height())));
}

const QImage& DrawableAutoTiledSurface::imageForTileId(int column, int row) const
{
    return mTileBitmaps.columns.at(column).at(row);
}

const QImage& DrawableAutoTiledSurface::bitmapForTile(int tx, int ty) const
{
    return imageForTileId(tx + mTileBitmaps.zeroColumn, ty + mTileBitmaps.zeroRow);
}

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

QPoint DrawableAutoTiledSurface::zeroTilePos() const
{
    return storesDataInMemory() ? tilesData().zeroTilePos() : mKeptZeroTilePos;
}

QRect DrawableAutoTiledSurface::pixelBoundingRect() const
{
    return storesDataInMemory() ? tilesData().pixelBoundingRect() : mKeptPixelRect;
}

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
    const auto finish = [self](UndoableAutoTiledSurface& loaded) {
        if (const auto surface = self.get()) {
            surface->takeTilesBack(loaded);
            surface->afterDataLoadedFromTmpFile();
        }
    };
    return StdSelfRef::sCreate<SurfaceLoader>(tmpFile(), this, finish);
}

void DrawableAutoTiledSurface::takeTilesBack(UndoableAutoTiledSurface& from)
{
    tilesData() = std::move(from.getAutoTilesData());
    mSurface.pendingUndoTiles() = std::move(from.pendingUndoTiles());
    updateTileBitmaps();
}

void DrawableAutoTiledSurface::saveFailed(UndoableAutoTiledSurface& tiles)
{
    takeTilesBack(tiles);
    setDataInMemory(true);
    if (!inUse())
        addToMemoryManagment();
}
