/*
 * Composites one image onto another at a given position under a chosen blend mode, optionally
 * weighted by the alpha of a coverage image. Modes that QPainter offers are translated and painted
 * by Qt; the others are computed pixel by pixel in floating point. Both routes work on
 * premultiplied 32-bit pixels, and partial coverage mixes the finished blend with the old
 * destination. A mode added to the enum needs a case either in the Qt mapping or in blendPixel.
 */
#include "kblendmode.h"

#include <algorithm>
#include <cmath>

kBlendMode gBlendModeFromCode(int code)
{
    // Codes outside the range, negative ones included, fall back to kSrcOver; the test relies on
    // kLastMode having the highest value.
    if (code < 0 || code > static_cast<int>(kBlendMode::kLastMode))
        return kBlendMode::kSrcOver;
    return static_cast<kBlendMode>(code);
}

bool gQtCompositionMode(kBlendMode mode, QPainter::CompositionMode* qtMode)
{
    QPainter::CompositionMode m = QPainter::CompositionMode_SourceOver;
    switch (mode) {
    case kBlendMode::kClear:
        m = QPainter::CompositionMode_Clear;
        break;
    case kBlendMode::kSrc:
        m = QPainter::CompositionMode_Source;
        break;
    case kBlendMode::kDst:
        m = QPainter::CompositionMode_Destination;
        break;
    case kBlendMode::kSrcOver:
        m = QPainter::CompositionMode_SourceOver;
        break;
    case kBlendMode::kDstOver:
        m = QPainter::CompositionMode_DestinationOver;
        break;
    case kBlendMode::kSrcIn:
        m = QPainter::CompositionMode_SourceIn;
        break;
    case kBlendMode::kDstIn:
        m = QPainter::CompositionMode_DestinationIn;
        break;
    case kBlendMode::kSrcOut:
        m = QPainter::CompositionMode_SourceOut;
        break;
    case kBlendMode::kDstOut:
        m = QPainter::CompositionMode_DestinationOut;
        break;
    case kBlendMode::kSrcATop:
        m = QPainter::CompositionMode_SourceAtop;
        break;
    case kBlendMode::kDstATop:
        m = QPainter::CompositionMode_DestinationAtop;
        break;
    case kBlendMode::kXor:
        m = QPainter::CompositionMode_Xor;
        break;
    case kBlendMode::kPlus:
        m = QPainter::CompositionMode_Plus;
        break;
    case kBlendMode::kScreen:
        m = QPainter::CompositionMode_Screen;
        break;
    case kBlendMode::kOverlay:
        m = QPainter::CompositionMode_Overlay;
        break;
    case kBlendMode::kDarken:
        m = QPainter::CompositionMode_Darken;
        break;
    case kBlendMode::kLighten:
        m = QPainter::CompositionMode_Lighten;
        break;
    case kBlendMode::kColorDodge:
        m = QPainter::CompositionMode_ColorDodge;
        break;
    case kBlendMode::kColorBurn:
        m = QPainter::CompositionMode_ColorBurn;
        break;
    case kBlendMode::kHardLight:
        m = QPainter::CompositionMode_HardLight;
        break;
    case kBlendMode::kSoftLight:
        m = QPainter::CompositionMode_SoftLight;
        break;
    case kBlendMode::kDifference:
        m = QPainter::CompositionMode_Difference;
        break;
    case kBlendMode::kExclusion:
        m = QPainter::CompositionMode_Exclusion;
        break;
    case kBlendMode::kMultiply:
        m = QPainter::CompositionMode_Multiply;
        break;
    // The caller's variable is left untouched here, so it may be read only after a true result. A
    // null qtMode merely asks whether Qt has the mode.
    default:
        return false;
    }
    if (qtMode)
        *qtMode = m;
    return true;
}

namespace {

struct Rgb
{
    float r, g, b;
};

float lum(const Rgb& c)
{
    // The weights add up to 1, so adding the same amount to each channel moves the luminosity by
    // exactly that amount; setLum depends on this.
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

float sat(const Rgb& c)
{
    return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
}

// Brings a colour whose luminosity was moved back into the range 0 to a.
Rgb clipColor(Rgb c, float a)
{
    // Luminosity and extremes are taken once, before a channel changes, so the three channels
    // shrink toward the same grey by the same factor. With a = 1, (1.2, 0.5, 0.5) has l = 0.71 and
    // becomes about (1, 0.586, 0.586), still at 0.71. The tests on l - n and x - l prevent a
    // division by zero.
    const float l = lum(c);
    const float n = std::min({c.r, c.g, c.b});
    const float x = std::max({c.r, c.g, c.b});
    auto fix = [&](float& v) {
        if (n < 0.f && l - n > 0.f)
            v = l + (v - l) * l / (l - n);
        if (x > a && x - l > 0.f)
            v = l + (v - l) * (a - l) / (x - l);
    };
    fix(c.r);
    fix(c.g);
    fix(c.b);
    return c;
}

Rgb setLum(Rgb c, float a, float l)
{
    // The shift can push channels below 0 or above a; clipColor pulls them in while keeping the
    // luminosity.
    const float d = l - lum(c);
    return clipColor({c.r + d, c.g + d, c.b + d}, a);
}

Rgb setSat(Rgb c, float s)
{
    // Sorting pointers instead of values lets the writes below land in the right channels of c.
    float* v[3] = {&c.r, &c.g, &c.b};
    std::sort(v, v + 3, [](float* x, float* y) { return *x < *y; });
    float& mn = *v[0];
    float& mid = *v[1];
    float& mx = *v[2];
    if (mx > mn) {
        // The middle channel is computed while the old extremes are still there. For (0.2, 0.6,
        // 0.4) and s = 0.2 it becomes 0.2 * 0.2 / 0.4 = 0.1, giving (0, 0.2, 0.1). A grey has no
        // spread to scale and turns black.
        mid = (mid - mn) * s / (mx - mn);
        mx = s;
    } else {
        mid = mx = 0.f;
    }
    mn = 0.f;
    return c;
}

// One premultiplied pixel, channels 0 to 1, of a mode Qt does not have.
void blendPixel(kBlendMode mode, const float s[4], const float d[4], float out[4])
{
    const float sa = s[3], da = d[3];
    // Alpha is multiplied like the colours, so two half-transparent pixels give 0.25, and the
    // result is empty wherever either input is.
    if (mode == kBlendMode::kModulate) {
        for (int i = 0; i < 4; i++)
            out[i] = s[i] * d[i];
        return;
    }
    // The non-separable modes work on colours scaled by both alphas, so that
    // the unpremultiplied formula times sa * da needs no division.
    const Rgb sc{s[0] * da, s[1] * da, s[2] * da};
    const Rgb dc{d[0] * sa, d[1] * sa, d[2] * sa};
    // Premultiplied channels do not exceed their own alpha, so both scaled colours lie between 0
    // and this product, which is therefore the upper limit for clipping.
    const float a = sa * da;
    Rgb b{0, 0, 0};
    switch (mode) {
    // In these four cases the mode's name says what comes from the source; the remaining
    // properties come from the destination.
    case kBlendMode::kHue:
        b = setLum(setSat(sc, sat(dc)), a, lum(dc));
        break;
    case kBlendMode::kSaturation:
        b = setLum(setSat(dc, sat(sc)), a, lum(dc));
        break;
    case kBlendMode::kColor:
        b = setLum(sc, a, lum(dc));
        break;
    case kBlendMode::kLuminosity:
        b = setLum(dc, a, lum(sc));
        break;
    default:
        break;
    }
    // Adds the source where the destination is transparent, the destination where the source is,
    // and the blend where both cover. For two opaque pixels only b remains; two alphas of 0.5 give
    // 0.75.
    out[0] = s[0] * (1 - da) + d[0] * (1 - sa) + b.r;
    out[1] = s[1] * (1 - da) + d[1] * (1 - sa) + b.g;
    out[2] = s[2] * (1 - da) + d[2] * (1 - sa) + b.b;
    out[3] = sa + da - sa * da;
}

inline quint32 toPixel(const float c[4])
{
    auto ch = [](float v) {
        return static_cast<quint32>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
    };
    // Alpha is rounded first because it caps the colour channels below.
    const quint32 a = ch(c[3]);
    // Rounding may push a channel past alpha; premultiplied pixels must not.
    return (a << 24) | (std::min(ch(c[0]), a) << 16) | (std::min(ch(c[1]), a) << 8) |
           std::min(ch(c[2]), a);
}

inline void fromPixel(quint32 p, float c[4])
{
    // Colours stay premultiplied. The array order is red, green, blue, alpha, though alpha is the
    // top byte of the pixel.
    constexpr float k = 1.f / 255.f;
    c[0] = ((p >> 16) & 0xff) * k;
    c[1] = ((p >> 8) & 0xff) * k;
    c[2] = (p & 0xff) * k;
    c[3] = (p >> 24) * k;
}

} // namespace

void gCompositeImage(const QImage& src, QImage& dst, const QPoint& pos, kBlendMode mode,
                     const QImage* coverage)
{
    // This may replace the caller's image with a converted one, even when nothing overlaps
    // afterwards.
    if (dst.format() != QImage::Format_ARGB32_Premultiplied)
        dst = dst.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Only this overlap is touched. With pos.x = -3, a source 10 wide and a destination 5 wide, x
    // runs from 0 to 4 and reads source columns 3 to 7.
    const QRect area = QRect(pos, src.size()).intersected(dst.rect());
    if (area.isEmpty())
        return;
    QPainter::CompositionMode qtMode;
    if (gQtCompositionMode(mode, &qtMode)) {
        if (!coverage) {
            QPainter p(&dst);
            p.setCompositionMode(qtMode);
            p.drawImage(pos, src);
            return;
        }
        // Blend a copy, then keep only the covered share of it.
        QImage blended = dst.copy(area);
        {
            // The inner scope ends the painter before the pixels are read below. Fading the source
            // instead of the result would not do for kClear, which erases whatever the source
            // holds.
            QPainter p(&blended);
            p.setCompositionMode(qtMode);
            // The copy starts at the overlap's corner, so the source position is shifted by it.
            p.drawImage(pos - area.topLeft(), src);
        }
        for (int y = area.top(); y <= area.bottom(); y++) {
            const quint32* bl =
                reinterpret_cast<const quint32*>(blended.constScanLine(y - area.top()));
            // Coverage is addressed with source coordinates and read as 32-bit pixels with alpha
            // on top, so it must have such a format and span the source's size.
            const quint32* cl =
                reinterpret_cast<const quint32*>(coverage->constScanLine(y - pos.y()));
            quint32* dl = reinterpret_cast<quint32*>(dst.scanLine(y));
            for (int x = area.left(); x <= area.right(); x++) {
                const quint32 c = cl[x - pos.x()] >> 24;
                // Skipping keeps uncovered pixels bit for bit, without a round trip through
                // floats.
                if (c == 0)
                    continue;
                float b[4], d[4], out[4];
                fromPixel(bl[x - area.left()], b);
                fromPixel(dl[x], d);
                const float cf = c / 255.f;
                // Coverage 51 gives 0.2, so the result is a fifth of the blend and four fifths of
                // the old pixel, alpha included.
                for (int i = 0; i < 4; i++)
                    out[i] = cf * b[i] + (1 - cf) * d[i];
                dl[x] = toPixel(out);
            }
        }
        return;
    }
    const QImage s = src.format() == QImage::Format_ARGB32_Premultiplied
                         ? src
                         : src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = area.top(); y <= area.bottom(); y++) {
        const quint32* sl = reinterpret_cast<const quint32*>(s.constScanLine(y - pos.y()));
        const quint32* cl =
            coverage ? reinterpret_cast<const quint32*>(coverage->constScanLine(y - pos.y()))
                     : nullptr;
        quint32* dl = reinterpret_cast<quint32*>(dst.scanLine(y));
        for (int x = area.left(); x <= area.right(); x++) {
            // Without a coverage image each pixel counts as fully covered.
            const quint32 c = cl ? cl[x - pos.x()] >> 24 : 255;
            if (c == 0)
                continue;
            float sc[4], dc[4], out[4];
            fromPixel(sl[x - pos.x()], sc);
            fromPixel(dl[x], dc);
            blendPixel(mode, sc, dc, out);
            // The mix uses dc, the destination as read before blending; at full coverage it would
            // change nothing and is left out.
            if (c < 255) {
                const float cf = c / 255.f;
                for (int i = 0; i < 4; i++)
                    out[i] = cf * out[i] + (1 - cf) * dc[i];
            }
            dl[x] = toPixel(out);
        }
    }
}
