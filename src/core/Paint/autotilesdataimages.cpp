// Conversions between the tile grid and packed 8-bit and 16-bit pixels.
#include "autotilesdata.h"

#include "exceptions.h"
#include "memorybudget.h"

#include <QHash>

#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

// Moves pictures between packed pixel rows and a grid of S by S tiles that hold premultiplied
// 16-bit values, where 32768 stands for one. Loading runs through loadBands, which asks its source
// for one band of tile rows at a time, converts each pixel and replaces the grid only once every
// band is in. Going out, toPacked copies the grid with margins added or cropped, the level
// overload of toBitmap shrinks tiles through TileReduction, and drawOnPixmap writes
// unpremultiplied pixels into an existing image. A tile without a buffer counts as transparent
// throughout.
constexpr int S = Tile::sSize;

// Writes one tile pixel from a source pixel whose four values are already in R, G, B, A
// order, by the alpha type.
template <kAlphaType alpha, uint32_t (*from)(uint32_t)>
inline void convertPixel(const uint32_t v[4], uint16_t* out)
{
    // The source's fourth value is ignored here, so whatever an opaque picture holds there cannot
    // make a tile see-through.
    if (alpha == kAlphaType::opaque) {
        out[0] = uint16_t(from(v[0]));
        out[1] = uint16_t(from(v[1]));
        out[2] = uint16_t(from(v[2]));
        out[3] = 32768;
    } else if (alpha == kAlphaType::premul) {
        for (int i = 0; i < 4; i++)
            out[i] = uint16_t(from(v[i]));
    } else {
        // Colour is multiplied by alpha in 15-bit fixed point, and 16384 is the half that rounds
        // the shift. A colour and an alpha of 16384 each give (16384 * 16384 + 16384) >> 15 =
        // 8192. The largest product, 32768 * 32768 plus the half, still fits in 32 bits.
        const uint32_t a = from(v[3]);
        for (int i = 0; i < 3; i++)
            out[i] = uint16_t((from(v[i]) * a + 16384) >> 15);
        out[3] = uint16_t(a);
    }
}

template <class T, bool bgra, kAlphaType alpha, uint32_t (*from)(uint32_t)> struct PixelReader
{
    void operator()(const T* in, uint16_t* out) const
    {
        // Only the first and third values trade places for B, G, R, A input; green and alpha sit
        // at the same index in both orders.
        const uint32_t v[4] = {bgra ? in[2] : in[0], in[1], bgra ? in[0] : in[2], in[3]};
        convertPixel<alpha, from>(v, out);
    }
};

// Zeroes the border that positive margins add and leaves the pixels inside it untouched, since
// toPacked fills those afterwards. A negative margin crops instead of adding, so it counts as zero
// here.
template <class T> void clearMarginPixels(const QMargins& m, int width, int height, T* data)
{
    const int l = qMax(0, m.left());
    const int t = qMax(0, m.top());
    const int r = qMax(0, m.right());
    const int b = qMax(0, m.bottom());
    for (int y = 0; y < height; y++) {
        T* row = data + size_t(y) * width * 4;
        if (y < t || y >= height - b) {
            std::memset(row, 0, sizeof(T) * 4 * width);
            continue;
        }
        std::memset(row, 0, sizeof(T) * 4 * qMin(l, width));
        if (width - r > 0)
            std::memset(row + 4 * (width - r), 0, sizeof(T) * 4 * qMin(r, width));
    }
}

} // namespace

namespace {

// Whether the rows pixels from x, cols wide, of a band of that width all hold the same values:
// each row is compared whole with the first pixel repeated.
template <class T>
bool oneColour(const T* const band, const int width, const int x, const int cols, const int rows)
{
    constexpr size_t kPixel = 4 * sizeof(T);
    // The pattern has room for one tile's width, so cols must not be above S; loadBands clips it
    // to that.
    T pattern[4 * S];
    const T* const first = band + 4 * size_t(x);
    for (int i = 0; i < cols; i++)
        std::memcpy(pattern + 4 * i, first, kPixel);
    // Rows are width pixels apart although only cols of them are compared, and the first row that
    // differs ends the search.
    for (int y = 0; y < rows; y++) {
        if (std::memcmp(band + 4 * (size_t(y) * width + x), pattern, kPixel * cols) != 0)
            return false;
    }
    return true;
}

// Views the four 16-bit values as one integer, to serve as a hash key and to test for full
// transparency in one comparison. The byte order does not matter, as the number is only compared
// with others made the same way and with zero.
quint64 packedPixel(const uint16_t* const pixel)
{
    quint64 packed;
    std::memcpy(&packed, pixel, sizeof(packed));
    return packed;
}

} // namespace

template <class T, class Convert, class Band>
void AutoTilesData::loadBands(const int width, const int height, const Convert& convert,
                              const Band& band)
{
    // Rounds up so that a partly covered last column gets a tile: a width of S + 1 gives 2S / S =
    // 2 columns, and a width of 0 gives none.
    const int nc = (width + S - 1) / S;
    const int nr = (height + S - 1) / S;
    const QString what = "A painted picture of " + QString::number(width) + " x " +
                         QString::number(height) + " pixels";
    // The new grid grows in this local list, so the members still describe the old picture while
    // bands are being read.
    QList<QList<std::shared_ptr<Tile>>> columns;
    for (int i = 0; i < nc; i++) {
        columns << QList<std::shared_ptr<Tile>>();
        columns.last().reserve(nr);
    }
    // what the picture's buffers take, charged before they are made
    qint64 charged = 0;
    const auto charge = [&](const int buffers) {
        // Widened to 64 bits before multiplying, as the bytes of a big band could overflow an int.
        // The running total in charged goes along with each request and grows only after sCharge
        // has returned.
        const qint64 bytes = qint64(buffers) * qint64(Tile::sValueCount) * 2;
        MemoryBudget::sCharge(bytes, what, charged);
        charged += bytes;
    };
    // the tiles of one colour share a buffer, made once per colour
    QHash<quint64, std::shared_ptr<Tile>> oneColourTiles;
    const auto oneColourTile = [&](const uint16_t* const pixel) {
        // The key is the converted pixel, not the source one, so different source values that
        // convert alike, such as unpremultiplied colours with zero alpha, end in the same entry.
        // The reference stays good because nothing else is inserted before the return.
        auto& tile = oneColourTiles[packedPixel(pixel)];
        if (!tile) {
            charge(1);
            tile = newTile();
            uint16_t* const data = tile->requestData();
            for (int i = 0; i < S * S; i++)
                std::memcpy(data + 4 * i, pixel, 4 * sizeof(uint16_t));
        }
        return tile;
    };
    for (int j = 0; j < nr; j++) {
        const int y0 = S * j;
        const int rows = qMin(S, height - y0);
        // Bands are asked for once each, from top to bottom, which a source that decodes rows in
        // sequence depends on. The pointer is used only until the next request, so a source may
        // reuse its buffer.
        const T* const rowsIn = band(y0, rows);
        // the band's tiles of their own
        int own = 0;
        std::vector<bool> shared(size_t(nc), false);
        // A first pass over the band decides which tiles can share, so that the buffers of the
        // rest are charged together before any of them is made. For an opaque white picture S + 6
        // wide, a full tile in column 0 shares, while column 1, covered for 6 pixels only, needs
        // its own buffer.
        for (int i = 0; i < nc; i++) {
            const int x0 = S * i;
            const int cols = qMin(S, width - x0);
            if (oneColour(rowsIn, width, x0, cols, rows)) {
                uint16_t pixel[4];
                convert(rowsIn + 4 * size_t(x0), pixel);
                // a tile the picture covers in part is transparent past it
                shared[size_t(i)] = (cols == S && rows == S) || packedPixel(pixel) == 0;
            }
            own += shared[size_t(i)] ? 0 : 1;
        }
        charge(own);
        for (int i = 0; i < nc; i++) {
            const int x0 = S * i;
            const int cols = qMin(S, width - x0);
            const auto tile = newTile();
            columns[i] << tile;
            if (shared[size_t(i)]) {
                uint16_t pixel[4];
                convert(rowsIn + 4 * size_t(x0), pixel);
                // Each cell keeps a Tile object of its own, and only the cached one is filled
                // pixel by pixel.
                tile->copyFrom(*oneColourTile(pixel));
                continue;
            }
            // Only the last column and row may stick out of the image.
            if (j == nr - 1 || i == nc - 1)
                tile->zeroData();
            // The loops below write cols by rows pixels. In the last column or row the remainder
            // keeps the zeros just set; other tiles are overwritten whole and need no clearing.
            uint16_t* const buffer = tile->requestData();
            for (int y = 0; y < rows; y++) {
                const T* src = rowsIn + (size_t(y) * width + x0) * 4;
                uint16_t* dst = buffer + 4 * y * S;
                for (int x = 0; x < cols; x++, src += 4, dst += 4)
                    convert(src, dst);
            }
        }
    }
    // Comes after the last call that can fail for want of budget or input: an exception from
    // charge or band leaves earlier, with the old grid intact.
    clear();
    mColumns.swap(columns);
    mColumnCount = nc;
    mRowCount = nr;
}

// Turns the run-time alpha type and channel order into template arguments, so the choices inside
// PixelReader and convertPixel rest on constants instead of being made anew for each pixel. The
// value type T also picks the function that scales to tile values.
template <class T, class Band>
void AutoTilesData::loadBandsAs(const int width, const int height, const kAlphaType alpha,
                                const bool bgra, const Band& band)
{
    constexpr auto f = sizeof(T) == 1 ? gTileValueFrom8 : gTileValueFrom16;
    switch (alpha) {
    case kAlphaType::opaque:
        return bgra ? loadBands<T>(width, height, PixelReader<T, true, kAlphaType::opaque, f>(),
                                   band)
                    : loadBands<T>(width, height, PixelReader<T, false, kAlphaType::opaque, f>(),
                                   band);
    case kAlphaType::premul:
        return bgra ? loadBands<T>(width, height, PixelReader<T, true, kAlphaType::premul, f>(),
                                   band)
                    : loadBands<T>(width, height, PixelReader<T, false, kAlphaType::premul, f>(),
                                   band);
    case kAlphaType::unpremul:
        return bgra ? loadBands<T>(width, height, PixelReader<T, true, kAlphaType::unpremul, f>(),
                                   band)
                    : loadBands<T>(width, height, PixelReader<T, false, kAlphaType::unpremul, f>(),
                                   band);
    default:
        RuntimeThrow("Unsupported alpha type");
    }
}

// The rows must be packed, width * 4 bytes each without padding, because a band is found by plain
// offset from data. The buffer is read in place and must last until the call returns.
void AutoTilesData::loadPixmap8(const unsigned char* data, int width, int height, kAlphaType alpha,
                                bool bgra)
{
    loadBands8(width, height, alpha, bgra,
               [data, width](int firstRow, int) { return data + size_t(firstRow) * width * 4; });
}

void AutoTilesData::loadPixmap16(const unsigned short* data, int width, int height,
                                 kAlphaType alpha)
{
    // The offset counts 16-bit values rather than bytes, and the cast to size_t keeps the product
    // from overflowing an int in large pictures.
    loadBands16(width, height, alpha,
                [data, width](int firstRow, int) { return data + size_t(firstRow) * width * 4; });
}

// The callback gets a first row and a row count, and returns the first value of that row, with the
// following rows packed behind it. On each call the count is S, or less for the last band.
void AutoTilesData::loadBands8(int width, int height, kAlphaType alpha, bool bgra,
                               const Band8& band)
{
    loadBandsAs<unsigned char>(width, height, alpha, bgra, band);
}

void AutoTilesData::loadBands16(int width, int height, kAlphaType alpha, const Band16& band)
{
    // The false means 16-bit input is always taken in R, G, B, A order.
    loadBandsAs<unsigned short>(width, height, alpha, false, band);
}

void AutoTilesData::loadPixmap(const QImage& image)
{
    // A null image empties the grid instead of being an error.
    if (image.isNull()) {
        clear();
        return;
    }
    const bool premul = image.pixelFormat().premultiplied() == QPixelFormat::Premultiplied;
    const auto alpha = premul ? kAlphaType::premul : kAlphaType::unpremul;
    const int width = image.width();
    const int height = image.height();
    switch (image.format()) {
    // Rows of four 8-bit or 16-bit values are packed in these formats at every width.
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied: {
        // Qt keeps the ARGB32 formats as 32-bit words, whose bytes lie as B, G, R, A on a
        // little-endian machine, while the RGBA8888 formats are defined by byte order.
        const bool bgra = image.format() == QImage::Format_ARGB32 ||
                          image.format() == QImage::Format_ARGB32_Premultiplied;
        return loadPixmap8(image.constBits(), width, height, alpha, bgra);
    }
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
        return loadPixmap16(reinterpret_cast<const unsigned short*>(image.constBits()), width,
                            height, alpha);
    default:
        break;
    }
    // Other formats go through 16 bits a band at a time: a picture of a bit a pixel would
    // otherwise be copied whole at 64.
    QImage converted;
    // The converted band lives outside the lambda because the returned pointer must outlast the
    // call; the next band replaces it. The conversion delivers premultiplied values whatever the
    // source had, hence the fixed alpha type.
    loadBands16(width, height, kAlphaType::premul, [&](int firstRow, int rows) {
        converted = image.copy(0, firstRow, width, rows)
                        .convertToFormat(QImage::Format_RGBA64_Premultiplied);
        return reinterpret_cast<const unsigned short*>(converted.constBits());
    });
}

// Writes one tile into the top left S by S pixels of the bitmap, which must be at least that large
// with four bytes a pixel. The result tells whether the tile had a buffer; without one the area is
// still overwritten with transparent pixels.
bool AutoTilesData::tileToBitmap(const Tile& tile, QImage& bitmap)
{
    const uint16_t* in = tile.data();
    for (int y = 0; y < S; y++) {
        unsigned char* out = bitmap.scanLine(y);
        if (!in) {
            std::memset(out, 0, 4 * S);
            continue;
        }
        const uint16_t* row = in + 4 * S * y;
        for (int i = 0; i < 4 * S; i++)
            premul_15_to_permul_8(out + i, row + i);
    }
    return in;
}

bool AutoTilesData::tileToBitmap(int tx, int ty, QImage& bitmap) const
{
    const auto tile = getTile(tx, ty);
    Q_ASSERT(tile);
    // Where there is no tile, the bitmap is left as it was, unlike for a tile without a buffer.
    return tile ? tileToBitmap(*tile, bitmap) : false;
}

// Returns a null image both for a missing tile and for one without a buffer, so no transparent
// bitmap is made for an empty place.
QImage AutoTilesData::tileToBitmap(int tx, int ty) const
{
    const auto tile = getTile(tx, ty);
    if (!tile || !tile->data())
        return QImage();
    QImage bitmap(S, S, QImage::Format_RGBA8888_Premultiplied);
    tileToBitmap(*tile, bitmap);
    return bitmap;
}

// Grid pixel (gx, gy) lands at (gx + left, gy + top) in dst, which must hold width * height * 4
// values. Negative margins crop: for a grid 150 high, a top of -64 and a bottom of -22 leave grid
// rows 64 to 127. writePng cuts its bands this way, and its last band may have a positive bottom
// margin that pads it with transparent rows.
template <class T, class Convert>
void AutoTilesData::toPacked(T* dst, const QMargins& m, int width, int height,
                             const Convert& convert) const
{
    clearMarginPixels(m, width, height, dst);
    const int gx0 = qMax(0, -m.left());
    const int gx1 = this->width() - 1 + qMin(0, m.right());
    const int gy0 = qMax(0, -m.top());
    const int gy1 = this->height() - 1 + qMin(0, m.bottom());
    if (gx0 > gx1 || gy0 > gy1)
        return;
    for (int col = gx0 / S; col <= gx1 / S; col++) {
        for (int row = gy0 / S; row <= gy1 / S; row++) {
            const auto tile = getTileByIndex(col, row);
            const uint16_t* in = tile ? tile->data() : nullptr;
            // The bounds are inclusive and clip the tile to the part kept by the margins, so the
            // destination offset below cannot turn negative.
            const int x0 = qMax(gx0, col * S);
            const int x1 = qMin(gx1, col * S + S - 1);
            const int y0 = qMax(gy0, row * S);
            const int y1 = qMin(gy1, row * S + S - 1);
            for (int gy = y0; gy <= y1; gy++) {
                T* out = dst + (size_t(gy + m.top()) * width + x0 + m.left()) * 4;
                const int count = 4 * (x1 - x0 + 1);
                if (!in) {
                    // The zeros must be written, as toImage hands over a new image whose pixels
                    // are not initialised.
                    std::memset(out, 0, sizeof(T) * count);
                    continue;
                }
                const uint16_t* src = in + 4 * ((gy - row * S) * S + (x0 - col * S));
                for (int i = 0; i < count; i++)
                    convert(out + i, src + i);
            }
        }
    }
}

QImage AutoTilesData::toBitmap(const QMargins& margins) const
{
    return toImage(false, margins);
}

namespace {

// Tile pixels as 8-bit premultiplied ones at 1/level of their size, each the mean of the
// level x level it stands for; past 64, the tile's mean alone.
class TileReduction
{
public:
    // For S = 64, level 4 gives 16 pixels a side and level 256 gives one. Levels below S must
    // divide it, which powers of two do when S is one itself.
    explicit TileReduction(const int level) : mSide(qMax(1, S / level)) {}

    int side() const { return mSide; }

    // the reduced pixels of a tile's buffer, made once for a buffer several tiles share
    const uchar* reduced(const Tile& tile)
    {
        // A buffer used by one tile is reduced into mOwn, which the next such tile overwrites, so
        // the result has to be used before the next call.
        if (!tile.sharesData())
            return reduce(tile.data(), mOwn);
        // Keyed by the buffer's address, so the tiles must keep their buffers unchanged while this
        // object is in use.
        auto& pixels = mShared[tile.data()];
        if (pixels.empty())
            reduce(tile.data(), pixels);
        return pixels.data();
    }

private:
    const uchar* reduce(const uint16_t* const data, std::vector<uchar>& out) const
    {
        out.resize(size_t(mSide) * mSide * 4);
        const int block = S / mSide;
        const uint32_t count = uint32_t(block) * uint32_t(block);
        for (int by = 0; by < mSide; by++) {
            for (int bx = 0; bx < mSide; bx++) {
                uint32_t sum[4] = {0, 0, 0, 0};
                for (int y = by * block; y < by * block + block; y++) {
                    const uint16_t* p = data + 4 * (y * S + bx * block);
                    for (int x = 0; x < block; x++, p += 4) {
                        for (int c = 0; c < 4; c++)
                            sum[c] += p[c];
                    }
                }
                uchar* const o = out.data() + 4 * (by * mSide + bx);
                for (int c = 0; c < 4; c++) {
                    // Adding half the count rounds to nearest: over four pixels a sum of 2 gives
                    // (2 + 2) / 4 = 1. Since the values are premultiplied, transparent pixels add
                    // no colour of their own to the mean.
                    const unsigned short mean = (sum[c] + count / 2) / count;
                    premul_15_to_permul_8(o + c, &mean);
                }
            }
        }
        return out.data();
    }

    const int mSide;
    std::vector<uchar> mOwn;
    std::unordered_map<const uint16_t*, std::vector<uchar>> mShared;
};

} // namespace

QImage AutoTilesData::toBitmap(const QRect& part, const int level) const
{
    Q_ASSERT(level >= 1 && (level & (level - 1)) == 0);
    Q_ASSERT(part.left() % level == 0 && part.top() % level == 0);
    // A partly covered last pixel is kept: 130 pixels at level 4 give (130 + 3) / 4 = 33.
    const int w = (part.width() + level - 1) / level;
    const int h = (part.height() + level - 1) / level;
    if (w <= 0 || h <= 0)
        return QImage();
    QImage image(w, h, QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull())
        return image;
    // Places without tiles are skipped below, and at levels past S the pixels are built by adding,
    // so both need a transparent start.
    image.fill(Qt::transparent);
    TileReduction reduction(level);
    // tile pixels a reduced pixel stands for, and tiles one of them spans past 64
    const int tilesAPixel = qMax(1, level / S);
    const int side = reduction.side();
    // Rounds down for negative positions too, where plain division would round towards zero: -1
    // and -S both give tile -1, and -S - 1 gives -2.
    const auto tileOf = [](const int v) { return v >= 0 ? v / S : -((-v + S - 1) / S); };
    const QRect tiles = tileBoundingRect() & QRect(QPoint(tileOf(part.left()), tileOf(part.top())),
                                                   QPoint(tileOf(part.left() + (w * level) - 1),
                                                          tileOf(part.top() + (h * level) - 1)));
    // the reduced pixels of each tile, one of several pixels of a tile or one of its means
    for (int ty = tiles.top(); ty <= tiles.bottom(); ty++) {
        for (int tx = tiles.left(); tx <= tiles.right(); tx++) {
            const auto tile = getTile(tx, ty);
            if (!tile || !tile->data())
                continue;
            // the tile's first pixel in the picture's reduced pixels
            const qint64 px = (qint64(tx) * S - part.left());
            const qint64 py = (qint64(ty) * S - part.top());
            // Rounded down like tileOf. At level 256, a tile 64 pixels left of the part gets -((64
            // + 255) / 256) = -1 and is dropped, where plain division would add it to pixel 0.
            const qint64 ox = px >= 0 ? px / level : -((-px + level - 1) / level);
            const qint64 oy = py >= 0 ? py / level : -((-py + level - 1) / level);
            if (ox >= w || oy >= h || ox + side <= 0 || oy + side <= 0)
                continue;
            const uchar* const reduced = reduction.reduced(*tile);
            for (int y = 0; y < side; y++) {
                // A tile may straddle the edge of the picture, so its rows and columns are tested
                // singly.
                if (oy + y < 0 || oy + y >= h)
                    continue;
                uchar* const row = image.scanLine(int(oy + y));
                for (int x = 0; x < side; x++) {
                    if (ox + x < 0 || ox + x >= w)
                        continue;
                    const uchar* const in = reduced + 4 * (y * side + x);
                    uchar* const out = row + 4 * (ox + x);
                    if (tilesAPixel == 1) {
                        std::memcpy(out, in, 4);
                        continue;
                    }
                    // a share of the mean of the tiles the pixel spans
                    const int n = tilesAPixel * tilesAPixel;
                    for (int c = 0; c < 4; c++)
                        out[c] = uchar(qMin(255, out[c] + (in[c] + n / 2) / n));
                }
            }
        }
    }
    return image;
}

QImage AutoTilesData::toImage(bool sixteen, const QMargins& m) const
{
    const int w = m.left() + width() + m.right();
    const int h = m.top() + height() + m.bottom();
    if (w <= 0 || h <= 0)
        return QImage();
    // Both formats have rows that are packed at any width, 8 or 4 bytes a pixel, as toPacked
    // expects of its destination.
    if (sixteen) {
        QImage image(w, h, QImage::Format_RGBA64_Premultiplied);
        toPacked(reinterpret_cast<unsigned short*>(image.bits()), m, w, h, premul_15_to_permul_16);
        return image;
    }
    QImage image(w, h, QImage::Format_RGBA8888_Premultiplied);
    toPacked(image.bits(), m, w, h, premul_15_to_permul_8);
    return image;
}

// Replaces pixels rather than blending: within the grid's rectangle, transparent places erase what
// the image held, and pixels outside it stay. The image must have four bytes a pixel, which are
// written as unpremultiplied R, G, B, A.
bool AutoTilesData::drawOnPixmap(QImage& pixmap, int x, int y) const
{
    // The given point is where the tile at mZeroTileCol and mZeroTileRow starts, so the grid's own
    // corner lies that many tiles further left and up.
    const int ax = x - S * mZeroTileCol;
    const int ay = y - S * mZeroTileRow;
    const int px0 = qMax(0, ax);
    const int px1 = qMin(pixmap.width() - 1, ax + width() - 1);
    const int py0 = qMax(0, ay);
    const int py1 = qMin(pixmap.height() - 1, ay + height() - 1);
    for (int py = py0; py <= py1; py++) {
        unsigned char* out = pixmap.scanLine(py);
        const int gy = py - ay;
        for (int px = px0; px <= px1; px++) {
            const int gx = px - ax;
            const auto tile = getTileByIndex(gx / S, gy / S);
            const uint16_t* in = tile ? tile->data() : nullptr;
            unsigned char* o = out + 4 * px;
            if (!in) {
                std::memset(o, 0, 4);
                continue;
            }
            const uint16_t* p = in + 4 * ((gy % S) * S + gx % S);
            const uint32_t a = p[3];
            // Zero alpha is handled apart because the colours are divided by it below.
            if (a == 0) {
                std::memset(o, 0, 4);
                continue;
            }
            for (int i = 0; i < 3; i++) {
                // Undoes the premultiplication, rounding to nearest and capping at one in case a
                // colour exceeds its alpha. A value of 8192 with alpha 16384 gives 16384, which
                // becomes (16384 * 255 + 16384) >> 15 = 128.
                const uint32_t u = qMin<uint32_t>(32768, (uint32_t(p[i]) * 32768 + a / 2) / a);
                o[i] = static_cast<unsigned char>((u * 255 + 16384) >> 15);
            }
            o[3] = static_cast<unsigned char>((a * 255 + 16384) >> 15);
        }
    }
    return true;
}
