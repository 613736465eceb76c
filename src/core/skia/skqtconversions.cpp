/*
 * Maps geometry, pens, fonts, colours and images between Qt and the drawing layer, without keeping
 * state. Several mappings lose information, so a round trip need not return the starting value:
 * integer rectangles shrink, perspective is dropped, and font weights and widths are fitted to
 * tables. The font conversions are built from the weight, width and slant helpers, and clamp what
 * those return.
 */
#include "skqtconversions.h"

#include "exceptions.h"

#include <cstring>

QRect toQRect(const kIRect& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

kIRect toSkIRect(const QRect& r)
{
    // QRect(0, 0, 10, 10) has right() 9 and gives the edges 0, 0, 9, 9, which toQRect turns into a
    // 9 x 9 rectangle.
    return kIRect(r.left(), r.top(), r.right(), r.bottom());
}

QRectF toQRectF(const kRect& r)
{
    return QRectF(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

kRect toSkRect(const QRectF& r)
{
    const float x = static_cast<float>(r.x()), y = static_cast<float>(r.y());
    return kRect(x, y, x + static_cast<float>(r.width()), y + static_cast<float>(r.height()));
}

QMatrix toQMatrix(const QTransform& m)
{
    // Only the affine part is carried over; perspective in m13, m23 or m33 is dropped.
    return QMatrix(m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy());
}

QTransform toSkMatrix(const QMatrix& m)
{
    return QTransform(m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy());
}

void switchSkQ(const QPointF& src, kPoint& dst)
{
    dst = kPoint::fromQPointF(src);
}
void switchSkQ(const kPoint& src, QPointF& dst)
{
    dst = src.toQPointF();
}
void switchSkQ(double src, float& dst)
{
    dst = static_cast<float>(src);
}
void switchSkQ(float src, double& dst)
{
    dst = src;
}

QRgb toSkColor(const QColor& c)
{
    // Widened to unsigned before shifting, because alpha 255 shifted by 24 does not fit a signed
    // int.
    return (quint32(c.alpha()) << 24) | (quint32(c.red()) << 16) | (quint32(c.green()) << 8) |
           quint32(c.blue());
}

kStrokeStyle::Cap QCapToSkCap(const Qt::PenCapStyle& cap)
{
    if (cap == Qt::RoundCap)
        return kStrokeStyle::Cap::round;
    if (cap == Qt::SquareCap)
        return kStrokeStyle::Cap::square;
    return kStrokeStyle::Cap::butt;
}

kStrokeStyle::Join QJoinToSkJoin(const Qt::PenJoinStyle& join)
{
    if (join == Qt::RoundJoin)
        return kStrokeStyle::Join::round;
    if (join == Qt::BevelJoin)
        return kStrokeStyle::Join::bevel;
    return kStrokeStyle::Join::miter;
}

// A Qt path records a closed contour only as a line back to its start, so every contour
// ending within 0.001 of its start is closed, not only the last one: open ones would be
// stroked with caps instead of a join at their first corner.
kPath toSkPath(const QPainterPath& qPath)
{
    return kPath::fromQPainterPath(qPath);
}

QPainterPath toQPainterPath(const kPath& path)
{
    return path.toQPainterPath();
}

QFont::Style toQStyle(int slant)
{
    if (slant == kFontStyle::italic)
        return QFont::StyleItalic;
    if (slant == kFontStyle::oblique)
        return QFont::StyleOblique;
    return QFont::StyleNormal;
}

int toSkSlant(const QFont::Style& style)
{
    if (style == QFont::StyleItalic)
        return kFontStyle::italic;
    if (style == QFont::StyleOblique)
        return kFontStyle::oblique;
    return kFontStyle::upright;
}

namespace {
// The two weight tables are paired by index, so 400 matches 50; change them together.
const int kSkWeights[] = {100, 200, 300, 400, 500, 600, 700, 800, 900};
const int kQWeights[] = {0, 12, 25, 50, 57, 63, 75, 81, 87};

// Stretch percentages for widths 1 to 8; 9 and anything else is 200.
const int kStretches[] = {56, 68, 81, 94, 106, 118, 137, 175};

int stretchForWidth(int width)
{
    return width >= 1 && width <= 8 ? kStretches[width - 1] : 200;
}

int widthForStretch(int stretch)
{
    // Takes the first entry not below the stretch: 100 passes 94, stops at 106 and gives width 5,
    // which stretchForWidth turns back into 106.
    for (int i = 0; i < 8; i++)
        if (stretch <= kStretches[i])
            return i + 1;
    return 9;
}
} // namespace

int SkFontWeightToQFontWeight(int weight)
{
    for (int i = 0; i < 9; i++)
        if (weight == kSkWeights[i])
            return kQWeights[i];
    // A weight outside the table becomes its tenth, shifted by 10 in two ranges: 350 gives 35, but
    // 450 gives 45 and returns 55.
    const int q = qRound(weight / 10.0);
    if (q >= 0 && q <= 29)
        return std::max(0, q - 10);
    if (q >= 45 && q <= 49)
        return q + 10;
    return std::max(0, q);
}

int QFontWeightToSkFontWeight(int weight)
{
    for (int i = 0; i < 9; i++)
        if (weight == kQWeights[i])
            return kSkWeights[i];
    int v = weight;
    if (weight >= 0 && weight <= 29)
        v = weight + 10;
    else if (weight >= 45 && weight <= 49)
        v = weight - 10;
    // Weights outside the table end on whole hundreds: 20 becomes 30 and then 300. The cap matters
    // for 99, which would otherwise give 1000.
    return std::min(900, qRound(v / 10.0) * 100);
}

QFont toQFont(const kFont& font, int a, int b)
{
    const kFontStyle style = font.resolvedStyle();
    QFont result;
    result.setFamily(font.resolvedFamily());
    result.setStretch(stretchForWidth(style.width));
    // A weight of 1000 comes out of the helper as 100, above the 99 that QFont accepts here.
    result.setWeight(std::clamp(SkFontWeightToQFontWeight(style.weight), 0, 99));
    result.setStyle(toQStyle(style.slant));
    result.setPointSizeF(static_cast<float>(font.size() * a / b));
    return result;
}

QFont toQFont(const kFont& font)
{
    return toQFont(font, 72, 72);
}

kFont toSkFont(const QFont& font, int a, int b)
{
    kFontStyle style;
    style.weight = std::clamp(QFontWeightToSkFontWeight(font.weight()), 0, 1000);
    style.width = widthForStretch(font.stretch());
    style.slant = std::clamp(toSkSlant(font.style()), 0, 2);
    // Multiplying before dividing keeps this in floating point: 12 points with a = 96 and b = 72
    // give 16, whereas a / b alone would be the integer 1. The font must be sized in points, as
    // pointSizeF is -1 for one sized in pixels.
    return kFont(font.family(), static_cast<float>(font.pointSizeF() * a / b), style);
}

kFont toSkFont(const QFont& font)
{
    return toSkFont(font, 72, 72);
}

quint16 floatToHalfFloat(float f)
{
    quint32 bits;
    std::memcpy(&bits, &f, sizeof(bits));
    const quint32 sign = bits >> 31;
    const quint32 exponent = (bits >> 23) & 0xff;
    const quint32 mantissa = bits & 0x7fffff;
    // 112 is the difference between the exponent biases, 127 and 15. For 1.0 the exponent 127
    // becomes 15, the mantissa is 0 and the result is 0x3c00.
    const quint32 halfExponent = exponent > 112 ? (exponent - 112) % 32 : 0;
    return static_cast<quint16>((sign << 15) | (halfExponent << 10) | (mantissa >> 13));
}

quint16 uint16ToHalfFloat(unsigned short v)
{
    return floatToHalfFloat(static_cast<float>(v) / 65535.f);
}

QImage toSkImage(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_ARGB32:
        return image.convertToFormat(QImage::Format_RGBA8888);
    case QImage::Format_ARGB32_Premultiplied:
        return image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied: {
        QImage copy = image;
        // Until this call the copy shares its pixels with the source; afterwards it has its own
        // buffer.
        copy.detach();
        return copy;
    }
    // A null image ends up here as well, since its format is Format_Invalid.
    default:
        RuntimeThrow("Unsupported format");
    }
}
