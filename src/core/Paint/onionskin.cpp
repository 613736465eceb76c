#include "onionskin.h"

#include "Graphics/kcanvas.h"
#include "Private/Tasks/cpupieces.h"
#include "cpuvectorstate.h"
#include "drawableautotiledsurface.h"

#include <cstring>
#include <vector>

namespace {

constexpr int S = Tile::sSize;

inline uint32_t div255(uint32_t v)
{
    return (v + 128 + ((v + 128) >> 8)) >> 8;
}

// The side's tint as 8-bit factors, destination channels in the byte order of a
// premultiplied ARGB32 pixel in memory: blue, green, red, alpha.
struct Tint
{
    uint32_t colour[3]; // c of R' = s R + c A, per destination byte 0 to 2
    uint32_t keep;      // s
    uint32_t alpha;     // a w
};

// Source-over of one tinted 64 x 64 tile bitmap (premultiplied RGBA8888) into the
// side image at dst.
void blendTile(const QImage& bitmap, const Tint& tint, uchar* dst, qsizetype dstStride)
{
    for (int y = 0; y < S; y++) {
        const uchar* in = bitmap.constScanLine(y);
        uchar* out = dst + y * dstStride;
        for (int x = 0; x < S; x++, in += 4, out += 4) {
            const uint32_t a = in[3];
            const uint32_t aa = div255(a * a);
            const uint32_t tinted = div255(tint.alpha * a);
            const uint32_t left = 255 - tinted;
            // source bytes R, G, B against destination bytes B, G, R
            const uint32_t src[3] = {in[2], in[1], in[0]};
            for (int c = 0; c < 3; c++) {
                const uint32_t v =
                    div255(tint.alpha * div255(tint.keep * src[c] + tint.colour[c] * aa));
                out[c] = uchar(v + div255(out[c] * left));
            }
            out[3] = uchar(tinted + div255(out[3] * left));
        }
    }
}

// The common case of a side colour with a full component (s = 0): every pixel of a
// tinted skin is the side's colour times A a w A, with coverage a w A, so two
// planes per tile carry the whole side: the colour factor and the coverage,
// composited skin over skin. Planar and branch-free, the loops vectorize.
struct Planes
{
    uint16_t colour[S * S];
    uint16_t coverage[S * S];
};

// Products of two bytes fit 16 bits, and so does the rounding below: kept in 16-bit
// lanes, the loops run on twice the pixels per vector and multiply natively.
inline uint16_t mul8(uint16_t a, uint16_t b)
{
    const uint16_t v = uint16_t(a * b + 128);
    return uint16_t((v + (v >> 8)) >> 8);
}

void accumulateTile(const QImage& bitmap, uint16_t alpha, Planes& planes)
{
    const uchar* const in = bitmap.constBits(); // 64 x 64 packed RGBA
    for (int i = 0; i < S * S; i++) {
        const uint16_t a = in[4 * i + 3];
        const uint16_t tinted = mul8(alpha, a);
        const uint16_t left = uint16_t(255 - tinted);
        planes.coverage[i] = uint16_t(tinted + mul8(planes.coverage[i], left));
        planes.colour[i] = uint16_t(mul8(tinted, a) + mul8(planes.colour[i], left));
    }
}

void writeTile(const Planes& planes, const Tint& tint, uchar* dst, qsizetype dstStride)
{
    const uint16_t blue = uint16_t(tint.colour[0]);
    const uint16_t green = uint16_t(tint.colour[1]);
    const uint16_t red = uint16_t(tint.colour[2]);
    for (int y = 0; y < S; y++) {
        uint32_t* const out = reinterpret_cast<uint32_t*>(dst + y * dstStride);
        for (int x = 0; x < S; x++) {
            // drawn at half opacity, built into the pixels
            const uint16_t k = uint16_t((planes.colour[y * S + x] + 1u) >> 1);
            const uint32_t a = (planes.coverage[y * S + x] + 1u) >> 1;
            out[x] = (a << 24) | (uint32_t(mul8(red, k)) << 16) | (uint32_t(mul8(green, k)) << 8) |
                     mul8(blue, k);
        }
    }
}

// The side is drawn at half its opacity: the halving is built into the pixels so
// that drawing is a plain source-over.
void halveTile(uchar* dst, qsizetype dstStride)
{
    for (int y = 0; y < S; y++) {
        uchar* out = dst + y * dstStride;
        for (int i = 0; i < 4 * S; i++)
            out[i] = uchar((out[i] + 1) >> 1);
    }
}

// Small enough that the threads end together, large enough that taking a piece costs
// little beside tinting it.
constexpr int sTilesPerPiece = 16;

uint32_t to8(float v)
{
    return uint32_t(qBound(0.f, v, 1.f) * 255.f + 0.5f);
}

} // namespace

OnionSkin::Skin::Skin(DrawableAutoTiledSurface* const surface, const float weight)
    : fSurface(surface), fWeight(weight)
{
}

QRect OnionSkin::Skin::boundingRect() const
{
    const auto surface = fSurface.get();
    if (!surface)
        return QRect();
    const QRect tiles = surface->tileBoundingRect();
    if (tiles.isEmpty())
        return QRect();
    return DrawableAutoTiledSurface::tileRectToPixRect(tiles);
}

QRect OnionSkin::SkinsSide::boundingRect() const
{
    QRect rect;
    for (const auto& skin : fSkins)
        rect = rect.united(skin.boundingRect());
    return rect;
}

void OnionSkin::SkinsSide::clear()
{
    fSkins.clear();
    fImage = QImage();
}

void OnionSkin::SkinsSide::setupImage()
{
    fImage = QImage();
    for (const auto& skin : qAsConst(fSkins)) {
        if (const auto surface = skin.fSurface.get())
            surface->updateDirtyBitmaps();
    }
    const QRect rect = boundingRect();
    if (rect.isEmpty())
        return;
    fImagePos = rect.topLeft();
    if (mStorage.size() != rect.size() || mStorage.isDetached() == false)
        mStorage = QImage(rect.size(), QImage::Format_ARGB32_Premultiplied);
    if (mStorage.isNull())
        return;
    gClearUpperVectorState();

    const float s = 1.f - qMax(fColor.redF(), qMax(fColor.greenF(), fColor.blueF()));
    struct Layer
    {
        const DrawableAutoTiledSurface* surface;
        Tint tint;
    };
    std::vector<Layer> layers;
    for (const auto& skin : qAsConst(fSkins)) {
        const auto surface = skin.fSurface.get();
        if (!surface)
            continue;
        const Tint tint{{to8(fColor.blueF()), to8(fColor.greenF()), to8(fColor.redF())},
                        to8(s),
                        to8(float(fColor.alphaF()) * skin.fWeight)};
        layers.push_back({surface, tint});
    }

    const int columns = rect.width() / S;
    const int count = columns * (rect.height() / S);
    const int tx0 = rect.left() / S;
    const int ty0 = rect.top() / S;
    uchar* const bits = mStorage.bits();
    const qsizetype stride = mStorage.bytesPerLine();
    const bool coverageOnly = qFuzzyIsNull(s);
    const auto tintTile = [&](const int i) {
        const int column = i % columns;
        const int row = i / columns;
        const int tx = tx0 + column;
        const int ty = ty0 + row;
        uchar* const dst = bits + row * S * stride + column * S * 4;
        Planes planes;
        bool any = false;
        for (const auto& layer : layers) {
            if (!layer.surface->tileBoundingRect().contains(tx, ty))
                continue;
            const QImage& bitmap = layer.surface->bitmapForTile(tx, ty);
            if (bitmap.isNull())
                continue;
            if (!any) {
                any = true;
                if (coverageOnly) {
                    std::memset(&planes, 0, sizeof(planes));
                } else {
                    for (int y = 0; y < S; y++)
                        std::memset(dst + y * stride, 0, 4 * S);
                }
            }
            if (coverageOnly)
                accumulateTile(bitmap, uint16_t(layer.tint.alpha), planes);
            else
                blendTile(bitmap, layer.tint, dst, stride);
        }
        if (!any) {
            for (int y = 0; y < S; y++)
                std::memset(dst + y * stride, 0, 4 * S);
        } else if (coverageOnly) {
            writeTile(planes, layers.front().tint, dst, stride);
        } else {
            halveTile(dst, stride);
        }
    };
    // Tiles are independent of each other; within a tile the skins go in order. Pieces of
    // tiles go to the scheduler's CPU threads, with the calling thread taking its share:
    // a team sized by the machine's load would leave the tint to one thread when it is busy.
    const int pieces = (count + sTilesPerPiece - 1) / sTilesPerPiece;
    // the calling thread is not one of the scheduler's: every one of them may help
    CpuPieces::sRun(pieces, CpuPieces::sThreads(), [&](const int piece) {
        const int end = qMin(count, (piece + 1) * sTilesPerPiece);
        for (int i = piece * sTilesPerPiece; i < end; i++)
            tintTile(i);
    });
    fImage = mStorage;
}

void OnionSkin::SkinsSide::draw(kCanvas* const canvas)
{
    if (fSkins.isEmpty())
        return;
    if (fImage.isNull())
        setupImage();
    if (fImage.isNull())
        return;
    canvas->drawImage(fImage, fImagePos.x(), fImagePos.y());
}

OnionSkin::OnionSkin() : fPrev(QColor::fromRgbF(1, 0, 0, 1)), fNext(QColor::fromRgbF(0, 0.5, 1, 1))
{
}

void OnionSkin::clear()
{
    fPrev.clear();
    fNext.clear();
}

void OnionSkin::draw(kCanvas* const canvas)
{
    fPrev.draw(canvas);
    fNext.draw(canvas);
}
