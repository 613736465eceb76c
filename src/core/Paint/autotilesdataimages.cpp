// Conversions between the tile grid and packed 8-bit and 16-bit pixels.
#include "autotilesdata.h"

#include "exceptions.h"

#include <cstring>

namespace {

constexpr int S = Tile::sSize;

// Writes one tile pixel from a source pixel whose four values are already in R, G, B, A
// order, by the alpha type.
template <kAlphaType alpha, uint32_t (*from)(uint32_t)>
inline void convertPixel(const uint32_t v[4], uint16_t* out)
{
    if (alpha == kAlphaType::opaque) {
        out[0] = uint16_t(from(v[0]));
        out[1] = uint16_t(from(v[1]));
        out[2] = uint16_t(from(v[2]));
        out[3] = 32768;
    } else if (alpha == kAlphaType::premul) {
        for (int i = 0; i < 4; i++)
            out[i] = uint16_t(from(v[i]));
    } else {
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
        const uint32_t v[4] = {bgra ? in[2] : in[0], in[1], bgra ? in[0] : in[2], in[3]};
        convertPixel<alpha, from>(v, out);
    }
};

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

template <class T, class Convert>
void AutoTilesData::loadPacked(const T* data, int width, int height, const Convert& convert)
{
    const int nc = (width + S - 1) / S;
    const int nr = (height + S - 1) / S;
    QList<QList<std::shared_ptr<Tile>>> columns;
    for (int i = 0; i < nc; i++) {
        QList<std::shared_ptr<Tile>> column;
        for (int j = 0; j < nr; j++) {
            const auto tile = newTile();
            // Only the last column and row may stick out of the image.
            if (j == nr - 1 || i == nc - 1)
                tile->zeroData();
            uint16_t* buffer = tile->requestData();
            const int x1 = qMin(width, S * i + S);
            const int y1 = qMin(height, S * j + S);
            for (int y = S * j; y < y1; y++) {
                const T* src = data + (size_t(y) * width + S * i) * 4;
                uint16_t* dst = buffer + 4 * (y - S * j) * S;
                for (int x = S * i; x < x1; x++, src += 4, dst += 4)
                    convert(src, dst);
            }
            column << tile;
        }
        columns << column;
    }
    clear();
    mColumns.swap(columns);
    mColumnCount = nc;
    mRowCount = nr;
}

void AutoTilesData::loadPixmap8(const unsigned char* data, int width, int height, kAlphaType alpha,
                                bool bgra)
{
    using T = unsigned char;
    constexpr auto f = gTileValueFrom8;
    switch (alpha) {
    case kAlphaType::opaque:
        return bgra ? loadPacked(data, width, height, PixelReader<T, true, kAlphaType::opaque, f>())
                    : loadPacked(data, width, height,
                                 PixelReader<T, false, kAlphaType::opaque, f>());
    case kAlphaType::premul:
        return bgra ? loadPacked(data, width, height, PixelReader<T, true, kAlphaType::premul, f>())
                    : loadPacked(data, width, height,
                                 PixelReader<T, false, kAlphaType::premul, f>());
    case kAlphaType::unpremul:
        return bgra ? loadPacked(data, width, height,
                                 PixelReader<T, true, kAlphaType::unpremul, f>())
                    : loadPacked(data, width, height,
                                 PixelReader<T, false, kAlphaType::unpremul, f>());
    default:
        RuntimeThrow("Unsupported alpha type");
    }
}

void AutoTilesData::loadPixmap16(const unsigned short* data, int width, int height,
                                 kAlphaType alpha)
{
    using T = unsigned short;
    constexpr auto f = gTileValueFrom16;
    switch (alpha) {
    case kAlphaType::opaque:
        return loadPacked(data, width, height, PixelReader<T, false, kAlphaType::opaque, f>());
    case kAlphaType::premul:
        return loadPacked(data, width, height, PixelReader<T, false, kAlphaType::premul, f>());
    case kAlphaType::unpremul:
        return loadPacked(data, width, height, PixelReader<T, false, kAlphaType::unpremul, f>());
    default:
        RuntimeThrow("Unsupported alpha type");
    }
}

void AutoTilesData::loadPixmap(const QImage& image)
{
    if (image.isNull()) {
        clear();
        return;
    }
    const bool premul = image.pixelFormat().premultiplied() == QPixelFormat::Premultiplied;
    const auto alpha = premul ? kAlphaType::premul : kAlphaType::unpremul;
    switch (image.format()) {
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
        break;
    default:
        return loadPixmap(image.convertToFormat(QImage::Format_RGBA64_Premultiplied));
    }
    // Rows of four 8-bit or 16-bit values are packed in these formats at every width.
    if (image.format() == QImage::Format_RGBA64 ||
        image.format() == QImage::Format_RGBA64_Premultiplied) {
        return loadPixmap16(reinterpret_cast<const unsigned short*>(image.constBits()),
                            image.width(), image.height(), alpha);
    }
    const bool bgra = image.format() == QImage::Format_ARGB32 ||
                      image.format() == QImage::Format_ARGB32_Premultiplied;
    loadPixmap8(image.constBits(), image.width(), image.height(), alpha, bgra);
}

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
    return tile ? tileToBitmap(*tile, bitmap) : false;
}

QImage AutoTilesData::tileToBitmap(int tx, int ty) const
{
    const auto tile = getTile(tx, ty);
    if (!tile || !tile->data())
        return QImage();
    QImage bitmap(S, S, QImage::Format_RGBA8888_Premultiplied);
    tileToBitmap(*tile, bitmap);
    return bitmap;
}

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
            const int x0 = qMax(gx0, col * S);
            const int x1 = qMin(gx1, col * S + S - 1);
            const int y0 = qMax(gy0, row * S);
            const int y1 = qMin(gy1, row * S + S - 1);
            for (int gy = y0; gy <= y1; gy++) {
                T* out = dst + (size_t(gy + m.top()) * width + x0 + m.left()) * 4;
                const int count = 4 * (x1 - x0 + 1);
                if (!in) {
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

QImage AutoTilesData::toImage(bool sixteen, const QMargins& m) const
{
    const int w = m.left() + width() + m.right();
    const int h = m.top() + height() + m.bottom();
    if (w <= 0 || h <= 0)
        return QImage();
    if (sixteen) {
        QImage image(w, h, QImage::Format_RGBA64_Premultiplied);
        toPacked(reinterpret_cast<unsigned short*>(image.bits()), m, w, h, premul_15_to_permul_16);
        return image;
    }
    QImage image(w, h, QImage::Format_RGBA8888_Premultiplied);
    toPacked(image.bits(), m, w, h, premul_15_to_permul_8);
    return image;
}

bool AutoTilesData::drawOnPixmap(QImage& pixmap, int x, int y) const
{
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
            if (a == 0) {
                std::memset(o, 0, 4);
                continue;
            }
            for (int i = 0; i < 3; i++) {
                const uint32_t u = qMin<uint32_t>(32768, (uint32_t(p[i]) * 32768 + a / 2) / a);
                o[i] = static_cast<unsigned char>((u * 255 + 16384) >> 15);
            }
            o[3] = static_cast<unsigned char>((a * 255 + 16384) >> 15);
        }
    }
    return true;
}
