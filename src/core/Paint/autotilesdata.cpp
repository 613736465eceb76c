/*
 * Keeps a picture as columns of 64-pixel tiles that can grow, shift, be trimmed, saved and loaded.
 * Lookups add the zero tile to tile coordinates to get list indexes, so whatever adds or drops
 * tiles in front of it must change that offset together with the counts. Requests for a tile grow
 * the grid within the clamp and the size limit; moves and crops shift pixels between neighbouring
 * tiles and then trim. Trimming goes by whether a tile has a buffer, so transparent buffers have
 * to be discarded first. Tiles may share a buffer, which counting, shifting, writing and reading
 * take into account. Reading builds a new grid aside and takes it over at the end.
 */
#include "autotilesdata.h"

#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "exceptions.h"
#include "memorybudget.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace {

// Has to stay a power of two: move() uses S - 1 as a bit mask to find moves by a part of a tile.
constexpr int S = Tile::sSize;

// Pixel (x, y) of a tile's buffer.
template <class T> T* pixel(T* data, int x, int y)
{
    // Rows follow each other without gaps, four values to a pixel: (2, 1) is 4 * (64 + 2) = 264
    // values in. moveY relies on this to move many rows in one call.
    return data + 4 * (y * S + x);
}

// The smallest tile record: value count and the has-data byte.
constexpr qint64 sMinTileRecord = 8 + 1;
// Files from this version on hold pixel blocks compressed.
constexpr int sFirstSharedVersion = 16;
// The largest compressed pixel block that a read looks for again: a tile of one colour, or
// nearly, compresses to a few dozen bytes.
constexpr qint32 sMaxSharedBlock = 1024;

// What the program makes of its own stays within what a grid from a file may be, and the pixel
// coordinates of any grid within int, with half as much again to spare.
static_assert(ImageLimits::sMaxSide <= AutoTilesData::sMaxTiles * S, "a loaded image past it");
static_assert(2 * AutoTilesData::sDefaultClamp + 1 <= AutoTilesData::sMaxTiles, "painting");
// 2^24 tiles of 64 pixels with half as much again come to 1,610,612,736, below the 2,147,483,647
// an int holds; the product is taken in qint64 as its steps would pass int.
static_assert((qint64(AutoTilesData::sFarthestTile) + AutoTilesData::sMaxTiles) * S * 3 / 2 <
                  std::numeric_limits<int>::max(),
              "pixels past int");

// The count a grid's count of columns (rows) grows to for index at, which may lie before it.
int grownCount(const int at, const int count)
{
    // With 5 columns, index -3 needs three more in front and index 7 three more behind, so both
    // give 8; an index already inside leaves the count at 5.
    return at < 0 ? count - at : std::max(count, at + 1);
}

} // namespace

AutoTilesData::AutoTilesData(const Tile::Creator& creator) : mCreator(creator) {}

// Makes new tiles through the other grid's creator and fills them with copyFrom, so the two grids
// hold no tile object in common and a tile handed out by one never belongs to the other.
AutoTilesData::AutoTilesData(const AutoTilesData& other)
    : mZeroTileCol(other.mZeroTileCol), mZeroTileRow(other.mZeroTileRow),
      mColumnCount(other.mColumnCount), mRowCount(other.mRowCount), mCreator(other.mCreator)
{
    for (const auto& column : other.mColumns) {
        QList<std::shared_ptr<Tile>> copy;
        for (const auto& tile : column) {
            const auto mine = other.mCreator(Tile::sValueCount);
            mine->copyFrom(*tile);
            copy << mine;
        }
        mColumns << copy;
    }
}

// The copy is complete before anything here changes, so a failure while copying leaves this grid
// as it was, and assigning a grid to itself works.
AutoTilesData& AutoTilesData::operator=(const AutoTilesData& other)
{
    AutoTilesData copy(other);
    swap(copy);
    return *this;
}

// The creator is copied, not taken, because the other grid ends up empty but still needs one to
// make tiles when it grows again.
AutoTilesData::AutoTilesData(AutoTilesData&& other) : mCreator(other.mCreator)
{
    swap(other);
}

AutoTilesData& AutoTilesData::operator=(AutoTilesData&& other)
{
    // Going through a temporary means the tiles held here until now are released at the end of
    // this call instead of lingering in the other grid.
    AutoTilesData taken(std::move(other));
    swap(taken);
    return *this;
}

AutoTilesData::~AutoTilesData()
{
    clear();
}

// Leaves the creators where they are: after a swap or an assignment each grid goes on making new
// tiles with its own.
void AutoTilesData::swap(AutoTilesData& other)
{
    mColumns.swap(other.mColumns);
    std::swap(mMinTileX, other.mMinTileX);
    std::swap(mMaxTileX, other.mMaxTileX);
    std::swap(mMinTileY, other.mMinTileY);
    std::swap(mMaxTileY, other.mMaxTileY);
    std::swap(mZeroTileCol, other.mZeroTileCol);
    std::swap(mZeroTileRow, other.mZeroTileRow);
    std::swap(mColumnCount, other.mColumnCount);
    std::swap(mRowCount, other.mRowCount);
}

// Drops the tiles and resets offsets and counts together, as lookups use them as one; the clamp
// and the creator stay.
void AutoTilesData::clear()
{
    mColumns.clear();
    mZeroTileCol = 0;
    mZeroTileRow = 0;
    mColumnCount = 0;
    mRowCount = 0;
}

qint64 AutoTilesData::dataBytes() const
{
    qint64 own = 0;
    // Only buffers that report being shared go through the set; the others belong to one tile and
    // are simply counted.
    QSet<const uint16_t*> shared;
    for (const auto& column : mColumns) {
        for (const auto& tile : column) {
            if (!tile->data())
                continue;
            if (tile->sharesData())
                shared.insert(tile->data());
            else
                own++;
        }
    }
    return (own + shared.count()) * qint64(Tile::sValueCount) * qint64(sizeof(uint16_t));
}

// Stops at the first tile with something visible; a tile without a buffer counts as transparent.
bool AutoTilesData::anyVisible() const
{
    // a buffer many tiles share is looked at once
    QSet<const uint16_t*> seen;
    for (const auto& column : mColumns) {
        for (const auto& tile : column) {
            if (!tile->data() || seen.contains(tile->data()))
                continue;
            if (!tile->dataTransparent())
                return true;
            if (tile->sharesData())
                seen.insert(tile->data());
        }
    }
    return false;
}

// The inverse of the lookup in getTile: with the zero tile in column 2 of 5, the grid spans tiles
// -2 to 2.
QRect AutoTilesData::tileBoundingRect() const
{
    return QRect(-mZeroTileCol, -mZeroTileRow, mColumnCount, mRowCount);
}

QRect AutoTilesData::pixelBoundingRect() const
{
    return tileRectToPixRect(tileBoundingRect());
}

QRect AutoTilesData::tileRectToPixRect(const QRect& tileRect)
{
    return QRect(tileRect.x() * S, tileRect.y() * S, tileRect.width() * S, tileRect.height() * S);
}

QRect AutoTilesData::pixRectToTileRect(const QRect& pixRect)
{
    const auto up = [](int v) { return v / S + (v % S != 0 ? 1 : 0); };
    return QRect(pixRect.x() / S, pixRect.y() / S, up(pixRect.width()), up(pixRect.height()));
}

// Rounds outwards to whole tiles: pixels -10 to 70 let the grid grow over tiles -1 to 2. Tiles
// already outside a new clamp stay, as only growth looks at it.
void AutoTilesData::setPixelClamp(const QRect& pixels)
{
    mMinTileX = int(std::floor(pixels.left() / double(S)));
    mMaxTileX = int(std::ceil(pixels.right() / double(S)));
    mMinTileY = int(std::floor(pixels.top() / double(S)));
    mMaxTileY = int(std::ceil(pixels.bottom() / double(S)));
}

QRect AutoTilesData::pixelClampRect() const
{
    // The two corner points are both inside the rectangle, so tiles -1 to 2 count as four and give
    // the pixels -64 to 191.
    return tileRectToPixRect(QRect(QPoint(mMinTileX, mMinTileY), QPoint(mMaxTileX, mMaxTileY)));
}

// Gives null for an index outside the grid instead of failing, which the shifts use to notice its
// edge.
std::shared_ptr<Tile> AutoTilesData::getTileByIndex(int column, int row) const
{
    if (column < 0 || column >= mColumns.count() || row < 0 || row >= mRowCount)
        return nullptr;
    const auto& col = mColumns.at(column);
    return row < col.count() ? col.at(row) : nullptr;
}

std::shared_ptr<Tile> AutoTilesData::getTile(int tx, int ty) const
{
    return getTileByIndex(tx + mZeroTileCol, ty + mZeroTileRow);
}

// Grows just far enough to hold the tile, filling the gap with tiles in between, so that the grid
// remains a full rectangle. Both refusals come before the first change.
bool AutoTilesData::stretchToTile(int tx, int ty)
{
    if (tx < mMinTileX || tx > mMaxTileX || ty < mMinTileY || ty > mMaxTileY)
        return false;
    // The first tile becomes column 0 and row 0: for tile (5, -3) the zero tile is set to (-5, 3),
    // which getTile adds back to reach index 0.
    if (mColumns.isEmpty()) {
        // the rows a trim of every column left count again only where they fit
        if (mRowCount + 1 > sMaxTiles)
            mRowCount = 0;
        mZeroTileCol = -tx;
        mZeroTileRow = -ty;
        appendRows(1);
        appendColumns(1);
        return true;
    }
    const int r = ty + mZeroTileRow;
    const int c = tx + mZeroTileCol;
    // Both sides are tested before either grows; otherwise a refused column could leave rows
    // already added.
    if (grownCount(r, mRowCount) > sMaxTiles || grownCount(c, mColumnCount) > sMaxTiles)
        return false;
    if (r < 0)
        prependRows(-r);
    else if (r >= mRowCount)
        appendRows(r - mRowCount + 1);
    if (c < 0)
        prependColumns(-c);
    else if (c >= mColumnCount)
        appendColumns(c - mColumnCount + 1);
    return true;
}

std::shared_ptr<Tile> AutoTilesData::requestTile(int tx, int ty)
{
    // The result is ignored on purpose: a tile outside the clamp may already be in the grid and is
    // then returned. The caller gets null only when the tile is neither there nor allowed to be
    // made.
    stretchToTile(tx, ty);
    return getTile(tx, ty);
}

// Pixels for a tile that the grid neither holds nor may grow to are dropped without an error.
void AutoTilesData::replaceTile(int tx, int ty, const std::shared_ptr<Tile>& tile)
{
    stretchToTile(tx, ty);
    if (const auto mine = getTile(tx, ty))
        mine->copyFrom(*tile);
}

// A new column must have exactly mRowCount tiles, since row loops index each column up to that
// count.
QList<std::shared_ptr<Tile>> AutoTilesData::newColumn() const
{
    QList<std::shared_ptr<Tile>> column;
    for (int i = 0; i < mRowCount; i++)
        column << newTile();
    return column;
}

// Existing tiles slide n columns along, so the zero tile moves by n as well and their tile
// coordinates stay the same. Appending needs no such step.
void AutoTilesData::prependColumns(int n)
{
    for (int i = 0; i < n; i++)
        mColumns.prepend(newColumn());
    mColumnCount += n;
    mZeroTileCol += n;
}

void AutoTilesData::appendColumns(int n)
{
    for (int i = 0; i < n; i++)
        mColumns.append(newColumn());
    mColumnCount += n;
}

// Without any column this only changes the count and the offset; the tiles come when a column is
// made from that count.
void AutoTilesData::prependRows(int n)
{
    for (auto& column : mColumns) {
        for (int i = 0; i < n; i++)
            column.prepend(newTile());
    }
    mRowCount += n;
    mZeroTileRow += n;
}

void AutoTilesData::appendRows(int n)
{
    for (auto& column : mColumns) {
        for (int i = 0; i < n; i++)
            column.append(newTile());
    }
    mRowCount += n;
}

// Moves the zero tile back by one so that the remaining tiles keep their coordinates: tile 0 in
// column 2 is found in column 1 afterwards.
void AutoTilesData::removeFirstColumn()
{
    Q_ASSERT(!mColumns.isEmpty());
    mColumns.removeFirst();
    mColumnCount--;
    mZeroTileCol--;
}

void AutoTilesData::removeLastColumn()
{
    Q_ASSERT(!mColumns.isEmpty());
    mColumns.removeLast();
    mColumnCount--;
}

// The caller makes sure that there is a row; removing from an empty column is not allowed.
void AutoTilesData::removeFirstRow()
{
    for (auto& column : mColumns)
        column.removeFirst();
    mRowCount--;
    mZeroTileRow--;
}

void AutoTilesData::removeLastRow()
{
    for (auto& column : mColumns)
        column.removeLast();
    mRowCount--;
}

// Needs at least one column. crop() calls it just before the column is removed, so a caller that
// still holds one of its tiles sees it zeroed.
void AutoTilesData::zeroFirstColumn()
{
    for (const auto& tile : mColumns.first())
        tile->zeroData();
}

void AutoTilesData::zeroLastColumn()
{
    for (const auto& tile : mColumns.last())
        tile->zeroData();
}

// Needs at least one row in each column, as the first tile is taken without a check.
void AutoTilesData::zeroFirstRow()
{
    for (const auto& column : mColumns)
        column.first()->zeroData();
}

void AutoTilesData::zeroLastRow()
{
    for (const auto& column : mColumns)
        column.last()->zeroData();
}

// Empty means that no tile has a buffer. A buffer full of transparent pixels still counts as
// content here, which is why autoCrop discards those first.
bool AutoTilesData::columnEmpty(int column) const
{
    for (const auto& tile : mColumns.at(column)) {
        if (tile->data())
            return false;
    }
    return true;
}

bool AutoTilesData::rowEmpty(int row) const
{
    for (const auto& column : mColumns) {
        if (column.at(row)->data())
            return false;
    }
    return true;
}

bool AutoTilesData::cropFirstColumnIfEmpty()
{
    if (mColumns.isEmpty() || !columnEmpty(0))
        return false;
    removeFirstColumn();
    return true;
}

bool AutoTilesData::cropLastColumnIfEmpty()
{
    if (mColumns.isEmpty() || !columnEmpty(mColumnCount - 1))
        return false;
    removeLastColumn();
    return true;
}

// Tests the row count too, because columns can exist without rows, as when moveX extends an empty
// grid, and rowEmpty would then index past their end.
bool AutoTilesData::cropFirstRowIfEmpty()
{
    if (mColumns.isEmpty() || mRowCount == 0 || !rowEmpty(0))
        return false;
    removeFirstRow();
    return true;
}

bool AutoTilesData::cropLastRowIfEmpty()
{
    if (mColumns.isEmpty() || mRowCount == 0 || !rowEmpty(mRowCount - 1))
        return false;
    removeLastRow();
    return true;
}

// Releases the buffers only; the tiles stay in place and the grid keeps its size until it is
// cropped.
void AutoTilesData::discardTransparentTiles()
{
    for (const auto& column : mColumns) {
        for (const auto& tile : column) {
            if (tile->dataTransparent())
                tile->removeData();
        }
    }
}

// The order matters: buffers go first, as the crop steps look at nothing else. If every column
// goes, the row steps stop at once and the row count stays behind, a state that stretchToTile and
// write allow for.
void AutoTilesData::autoCrop()
{
    discardTransparentTiles();
    while (cropFirstColumnIfEmpty()) {
    }
    while (cropLastColumnIfEmpty()) {
    }
    while (cropFirstRowIfEmpty()) {
    }
    while (cropLastRowIfEmpty()) {
    }
}

std::shared_ptr<Tile> AutoTilesData::spareZeroedTile() const
{
    const auto spare = newTile();
    spare->requestZeroedData();
    return spare;
}

namespace {

// Whether every pixel of a tile's buffer is the same.
bool oneColour(const uint16_t* const data)
{
    // A pixel's four 16-bit values are compared as one 64-bit number; memcpy reads them without
    // depending on the alignment or the type of the buffer.
    uint64_t first;
    std::memcpy(&first, data, sizeof(first));
    for (int i = 1; i < S * S; i++) {
        uint64_t pixel;
        std::memcpy(&pixel, data + 4 * i, sizeof(pixel));
        if (pixel != first)
            return false;
    }
    return true;
}

// The tiles of a shift that keep their pixels: one beside a tile of the same buffer of one
// colour, or without data beside one without data, shifts onto itself and is not written, so
// that the tiles a picture or a file shares stay shared and a transparent part gets no buffer.
class UnchangedByShift
{
public:
    // Different buffers are always shifted, even if their pixels match, as comparing addresses is
    // cheap. One buffer shared by both tiles but with several colours has to be shifted too.
    bool operator()(const Tile& tile, const Tile& from)
    {
        const uint16_t* const data = tile.data();
        if (data != from.data())
            return false;
        if (!data)
            return true;
        const auto known = mOneColour.find(data);
        if (known != mOneColour.end())
            return known->second;
        // Remembered by address, so a buffer shared by hundreds of tiles is scanned once in a
        // shift.
        return mOneColour[data] = oneColour(data);
    }

private:
    std::unordered_map<const uint16_t*, bool> mOneColour;
};

} // namespace

// The reference outlives the local pointer because the grid still owns the tile; it holds as long
// as the grid is not changed.
const Tile& AutoTilesData::neighbourOrEmpty(int column, int row, const Tile& empty) const
{
    const auto tile = getTileByIndex(column, row);
    return tile ? *tile : empty;
}

// Whole tiles are moved by changing the zero tile alone, the remainder by copying pixels. For dx =
// 70 the offset drops by 1 and the pixels go 6 to the right; for -70 it rises by 1 and they go 6
// to the left. Without extend, what passes the edge of the grid is lost, which crop() makes use
// of.
void AutoTilesData::moveX(int dx, bool extend)
{
    const int q = dx / S;
    const int c = dx - S * q;
    mZeroTileCol -= q;
    if (c == 0)
        return;
    // A remainder is less than a tile, so one more column on each side can take whatever is pushed
    // over the edge.
    if (extend) {
        prependColumns(1);
        appendColumns(1);
    }
    // beyond the grid: transparent pixels
    const auto zeros = spareZeroedTile();
    const auto empty = newTile();
    UnchangedByShift unchanged;
    const auto shiftTile = [&](const std::shared_ptr<Tile>& tile, const Tile& from) {
        if (unchanged(*tile, from))
            return;
        // Has to be noted before the buffer is requested, after which each tile has one. A tile
        // that had none starts zeroed and needs only the strip from its neighbour.
        const bool had = tile->data();
        uint16_t* const dst = tile->requestZeroedData();
        const uint16_t* const src = from.data() ? from.data() : zeros->data();
        for (int y = 0; y < S; y++) {
            // For c = 6, pixels 0 to 57 of a row move to 6 to 63, and the left neighbour's pixels
            // 58 to 63 fill 0 to 5. The first copy overlaps itself and so needs memmove.
            if (c > 0) {
                if (had)
                    std::memmove(pixel(dst, c, y), pixel(dst, 0, y),
                                 4 * sizeof(uint16_t) * (S - c));
                std::memcpy(pixel(dst, 0, y), pixel(src, S - c, y), 4 * sizeof(uint16_t) * c);
            } else {
                const int k = -c;
                if (had)
                    std::memmove(pixel(dst, 0, y), pixel(dst, k, y),
                                 4 * sizeof(uint16_t) * (S - k));
                std::memcpy(pixel(dst, S - k, y), pixel(src, 0, y), 4 * sizeof(uint16_t) * k);
            }
        }
    };
    // Runs against the direction of the move, so that a tile takes its strip from a neighbour that
    // has not been shifted yet. The other order would copy pixels that have already moved.
    if (c > 0) {
        for (int col = mColumnCount - 1; col >= 0; col--) {
            for (int row = 0; row < mRowCount; row++)
                shiftTile(mColumns[col][row], neighbourOrEmpty(col - 1, row, *empty));
        }
    } else {
        for (int col = 0; col < mColumnCount; col++) {
            for (int row = 0; row < mRowCount; row++)
                shiftTile(mColumns[col][row], neighbourOrEmpty(col + 1, row, *empty));
        }
    }
}

// Works like moveX, but as the rows lie one after the other in a buffer, each part is a single
// copy: for dy = -10, rows 10 to 63 move up to 0 to 53 and the first 10 rows of the tile below
// fill 54 to 63.
void AutoTilesData::moveY(int dy, bool extend)
{
    const int q = dy / S;
    const int r = dy - S * q;
    mZeroTileRow -= q;
    if (r == 0)
        return;
    if (extend) {
        prependRows(1);
        appendRows(1);
    }
    const auto zeros = spareZeroedTile();
    const auto empty = newTile();
    UnchangedByShift unchanged;
    const int rowBytes = 4 * S * sizeof(uint16_t);
    const auto shiftTile = [&](const std::shared_ptr<Tile>& tile, const Tile& from) {
        if (unchanged(*tile, from))
            return;
        const bool had = tile->data();
        uint16_t* const dst = tile->requestZeroedData();
        const uint16_t* const src = from.data() ? from.data() : zeros->data();
        if (r > 0) {
            if (had)
                std::memmove(pixel(dst, 0, r), pixel(dst, 0, 0), rowBytes * (S - r));
            std::memcpy(pixel(dst, 0, 0), pixel(src, 0, S - r), rowBytes * r);
        } else {
            const int k = -r;
            if (had)
                std::memmove(pixel(dst, 0, 0), pixel(dst, 0, k), rowBytes * (S - k));
            std::memcpy(pixel(dst, 0, S - k), pixel(src, 0, 0), rowBytes * k);
        }
    };
    for (int col = 0; col < mColumnCount; col++) {
        // As in moveX, the tile that is read from must still be unshifted: from the bottom up when
        // moving down, from the top down when moving up.
        if (r > 0) {
            for (int row = mRowCount - 1; row >= 0; row--)
                shiftTile(mColumns[col][row], neighbourOrEmpty(col, row - 1, *empty));
        } else {
            for (int row = 0; row < mRowCount; row++)
                shiftTile(mColumns[col][row], neighbourOrEmpty(col, row + 1, *empty));
        }
    }
}

void AutoTilesData::move(int dx, int dy)
{
    moveX(dx, true);
    moveY(dy, true);
    // Only a part of a tile makes the shifts add columns or rows, so a move by whole tiles needs
    // no trimming. The mask also works below zero: -64 gives 0, -70 gives 58.
    if ((dx & (S - 1)) || (dy & (S - 1)))
        autoCrop();
}

void AutoTilesData::crop(const QRect& rect)
{
    const QRect b = pixelBoundingRect();
    const QRect i = rect.normalized() & b;
    if (i.isEmpty())
        return;
    // Cuts d pixels off one side: positive from the left or top, negative from the right or
    // bottom. For 70 pixels at the left, the content moves left by 6, which pushes 6 pixels out;
    // one column is removed with the next 64; moving right by 6 puts the rest back in place behind
    // 6 transparent pixels.
    const auto edge = [this](int d, bool first, bool horizontal) {
        const int q = d / S;
        const int c = d - S * q;
        const auto shift = [&](int by) { horizontal ? moveX(by, false) : moveY(by, false); };
        shift(-c);
        for (int n = 0; n < std::abs(q); n++) {
            if (horizontal) {
                first ? zeroFirstColumn() : zeroLastColumn();
                first ? removeFirstColumn() : removeLastColumn();
            } else {
                first ? zeroFirstRow() : zeroLastRow();
                first ? removeFirstRow() : removeLastRow();
            }
        }
        shift(c);
    };
    // The four distances are measured against the bounds from before the first cut. They stay
    // right because cutting one side does not move the others, and as the overlap is not empty, at
    // least one column and row remain.
    edge(i.left() - b.left(), true, true);
    edge(i.right() - b.right(), false, true);
    edge(i.top() - b.top(), true, false);
    edge(i.bottom() - b.bottom(), false, false);
    autoCrop();
}

void AutoTilesData::sCheckTiles(const qint64 left, const qint64 top, const qint64 columns,
                                const qint64 rows)
{
    // Works in qint64, so that sums with numbers straight from a file cannot overflow before they
    // are compared. The position is checked even if the count is 0.
    const auto within = [](const qint64 first, const qint64 count) {
        return count >= 0 && count <= sMaxTiles && first >= -sFarthestTile &&
               first + count <= sFarthestTile;
    };
    if (within(left, columns) && within(top, rows))
        return;
    const auto n = [](const qint64 v) { return std::to_string(v); };
    RuntimeThrow("Invalid tile grid of " + n(columns) + " x " + n(rows) + " tiles at tile (" +
                 n(left) + ", " + n(top) + "): a painted surface is at most " + n(sMaxTiles) +
                 " tiles (" + n(sMaxTiles * S) + " pixels) a side, within " + n(sFarthestTile) +
                 " tiles of its origin");
}

void AutoTilesData::sCheckPlaced(const qint64 x, const qint64 y, const QSize& size)
{
    // the tile of a pixel, rounded down also below zero
    const auto tileOf = [](const qint64 v) { return v >= 0 ? v / S : -((-v + S - 1) / S); };
    // Counts the tiles touched, not the size divided by 64: 10 pixels from pixel 60 reach 69 and
    // so take two tiles. An empty side takes none.
    const auto span = [&tileOf](const qint64 first, const int pixels) {
        return pixels > 0 ? tileOf(first + pixels - 1) - tileOf(first) + 1 : 0;
    };
    sCheckTiles(tileOf(x), tileOf(y), span(x, size.width()), span(y, size.height()));
}

QPoint AutoTilesData::boundedMove(const QPointF& by) const
{
    if (mColumns.isEmpty())
        return QPoint();
    const QRect pixels = pixelBoundingRect();
    // Both bounds are whole tiles away, as the grid's edges are: the nearest whole tile to a
    // move within them is within them.
    const auto bounded = [](const qreal by, const int first, const int last, const int tiles) {
        // Infinity counts as no move as well, and each side is judged on its own, so the other can
        // still move.
        if (!std::isfinite(by))
            return 0;
        const int reach = sFarthestTile * S;
        // halves round up, as the drag's pixels do; bounded before it becomes an int, which a
        // drag on a box scaled far down would pass
        const qreal pixel = std::floor(by + 0.5);
        const int within = int(qBound(qreal(-reach - first), pixel, qreal(reach - 1 - last)));
        // a part of a tile takes one column (row) more
        if (within % S == 0 || tiles + 1 <= sMaxTiles)
            return within;
        // In a grid already at the limit, a move by 100 pixels becomes 128 and one by 90 becomes
        // 64, as moveX then changes only the offset and adds no column.
        return int(std::lround(within / double(S))) * S;
    };
    return {bounded(by.x(), pixels.left(), pixels.right(), mColumnCount),
            bounded(by.y(), pixels.top(), pixels.bottom(), mRowCount)};
}

void AutoTilesData::write(kWriteStream& dst) const
{
    // Taken from the tiles, as a grid whose columns were all trimmed away may still have a row
    // count. read() compares both pairs of numbers and accepts a difference in rows only without
    // columns.
    const int storedRows = mColumns.isEmpty() ? 0 : mColumns.first().count();
    dst << mZeroTileCol << mZeroTileRow << mColumnCount << mRowCount;
    dst << int(mColumns.count()) << storedRows;
    // tiles that share pixels are compressed once
    QHash<const uint16_t*, QByteArray> compressed;
    for (const auto& column : mColumns) {
        for (const auto& tile : column) {
            const uint16_t* const data = tile->data();
            // A tile with a buffer of its own, or with none, cannot repeat, so its block is not
            // kept; this holds the table down to the shared ones.
            if (!data || !tile->sharesData()) {
                tile->write(dst);
                continue;
            }
            auto& block = compressed[data];
            if (block.isNull())
                block = tile->compressedData(dst);
            tile->write(dst, block);
        }
    }
}

// Goes through the tiles twice: first to add up the memory they need and charge it, then from the
// same position to make them. The new grid replaces the old one only after the last tile is read,
// so an error on the way leaves the old one untouched.
void AutoTilesData::read(kReadStream& src)
{
    int zeroCol, zeroRow, columnCount, rowCount, storedColumns, storedRows;
    src >> zeroCol >> zeroRow >> columnCount >> rowCount >> storedColumns >> storedRows;
    // A grid whose counts disagree with its tiles would be read out of bounds later.
    if (storedColumns != columnCount || (storedColumns > 0 && storedRows != rowCount) ||
        columnCount < 0 || rowCount < 0)
        RuntimeThrow("Invalid tile grid of " + std::to_string(columnCount) + " x " +
                     std::to_string(rowCount) + " tiles");
    // with no columns nothing stored bounds the rows; the zero tile is any number
    sCheckTiles(-qint64(zeroCol), -qint64(zeroRow), columnCount, rowCount);
    // Multiplied in qint64 and checked against what the stream can still hold at the smallest
    // record size, so a huge count is refused before the loops start.
    const qint64 count = qint64(storedColumns) * storedRows;
    src.checkAvailable(count, sMinTileRecord, "tiles");
    // What the tiles need, known before any is made: the same small pixel block, as a tile of
    // one colour compresses to, is made once and shared.
    const qint64 start = src.pos();
    QSet<QByteArray> sharedBlocks;
    qint64 own = 0;
    for (qint64 i = 0; i < count; i++) {
        if (!Tile::sReadHead(src))
            continue;
        if (src.klFileVersion() >= sFirstSharedVersion) {
            const qint64 at = src.pos();
            // Looks at the size first, so that only small blocks are read and kept for comparison;
            // both ways then go back, as reading or skipping a block starts at its size.
            const qint32 size = src.readCompressedSize();
            if (size <= sMaxSharedBlock) {
                src.seek(at);
                const QByteArray block = Tile::sReadBlock(src);
                if (!sharedBlocks.contains(block)) {
                    sharedBlocks.insert(block);
                    own++;
                }
                continue;
            }
            src.seek(at);
        }
        Tile::sSkipBlock(src);
        own++;
    }
    // Two bytes for each value of every buffer the second pass will make; tiles without data cost
    // nothing here.
    MemoryBudget::sCharge(own * qint64(Tile::sValueCount) * 2,
                          "A painted surface of " + QString::number(columnCount) + " x " +
                              QString::number(rowCount) + " tiles");
    src.seek(start);
    QHash<QByteArray, std::shared_ptr<Tile>> made;
    QList<QList<std::shared_ptr<Tile>>> columns;
    for (int c = 0; c < storedColumns; c++) {
        QList<std::shared_ptr<Tile>> column;
        column.reserve(storedRows);
        for (int r = 0; r < storedRows; r++) {
            const auto tile = mCreator(Tile::sValueCount);
            column << tile;
            if (!Tile::sReadHead(src))
                continue;
            const QByteArray block = Tile::sReadBlock(src);
            // Must agree with the test of the first pass, or the memory charged would differ from
            // the buffers made.
            const bool shareable =
                src.klFileVersion() >= sFirstSharedVersion && block.size() <= sMaxSharedBlock;
            if (!shareable) {
                tile->readBlock(src, block);
                continue;
            }
            // The first tile with a given block decodes it and is remembered only once that has
            // worked; later ones copy from that tile instead of decoding again.
            auto& first = made[block];
            if (first) {
                tile->copyFrom(*first);
                continue;
            }
            tile->readBlock(src, block);
            first = tile;
        }
        columns << column;
    }
    // From here on nothing reads the stream any more, so the tiles, offsets and counts change
    // together.
    clear();
    mColumns.swap(columns);
    mZeroTileCol = zeroCol;
    mZeroTileRow = zeroRow;
    mColumnCount = columnCount;
    mRowCount = rowCount;
}
