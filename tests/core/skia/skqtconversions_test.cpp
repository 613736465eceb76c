/*
 * Pins the conversions between Qt's types and the drawing types: geometry, stroke styles, colours,
 * fonts, paths, half floats and image bytes. Several are not exact inverses of each other, and the
 * tests fix the result each direction gives, so a change that makes a round trip tidier can fail
 * here. Each test stands alone.
 */
#include "skia/skqtconversions.h"

#include "exceptions.h"

#include <gtest/gtest.h>

TEST(SkQtConversions, RectanglesKeepPixelsOrLoseTheLastOne)
{
    EXPECT_EQ(toQRect(kIRect(0, 0, 10, 10)), QRect(0, 0, 10, 10));
    // Qt's right() is the last pixel column: the exclusive edge comes out one short.
    EXPECT_EQ(toSkIRect(QRect(0, 0, 10, 10)), kIRect(0, 0, 9, 9));
    // The edges are 5 + 3 - 1 = 7 and 7 + 2 - 1 = 8.
    EXPECT_EQ(toSkIRect(QRect(5, 7, 3, 2)), kIRect(5, 7, 7, 8));
    // One type holds two corners, the other a corner and a size: 4 - 1 = 3 wide and 8 - 2 = 6
    // high.
    EXPECT_EQ(toQRectF(kRect(1, 2, 4, 8)), QRectF(1, 2, 3, 6));
    EXPECT_EQ(toSkRect(QRectF(1.5, 2, 3, 6)), kRect(1.5f, 2, 4.5f, 8));
}

TEST(SkQtConversions, MatricesRoundTrip)
{
    // The six elements all differ, so swapping two of them shows.
    const QTransform m(1.5, 0.25, -0.5, 2, 10, -20);
    EXPECT_EQ(toSkMatrix(toQMatrix(m)), m);
    const QMatrix q = toQMatrix(m);
    EXPECT_EQ(q.m21(), -0.5);
    EXPECT_EQ(q.dy(), -20);
}

TEST(SkQtConversions, CapsJoinsAndColours)
{
    EXPECT_EQ(QCapToSkCap(Qt::SquareCap), kStrokeStyle::Cap::square);
    // The number is pinned as well as the name, so reordering the enumerators fails here.
    EXPECT_EQ(static_cast<int>(QCapToSkCap(Qt::SquareCap)), 2);
    EXPECT_EQ(QCapToSkCap(Qt::RoundCap), kStrokeStyle::Cap::round);
    EXPECT_EQ(QCapToSkCap(Qt::FlatCap), kStrokeStyle::Cap::butt);
    EXPECT_EQ(QJoinToSkJoin(Qt::SvgMiterJoin), kStrokeStyle::Join::miter);
    EXPECT_EQ(QJoinToSkJoin(Qt::BevelJoin), kStrokeStyle::Join::bevel);
    // Alpha is the top byte, followed by red, green and blue.
    EXPECT_EQ(toSkColor(QColor(1, 2, 3, 4)), 0x04010203u);
}

TEST(SkQtConversions, FontWeightTables)
{
    struct Case
    {
        int from;
        int to;
    };
    // Beside the table's own steps there are weights between them, such as 450, and weights beyond
    // its ends: 50 gives 0 and 1000 gives 100.
    for (const Case c : {Case{100, 0}, Case{400, 50}, Case{700, 75}, Case{900, 87}, Case{450, 55},
                         Case{150, 5}, Case{50, 0}, Case{1000, 100}, Case{620, 62}}) {
        EXPECT_EQ(SkFontWeightToQFontWeight(c.from), c.to) << c.from;
    }
    // The way back lands on whole hundreds, so it does not undo the first table: 150 becomes 5,
    // and 5 comes back as 200.
    for (const Case c : {Case{0, 100}, Case{50, 400}, Case{75, 700}, Case{47, 400}, Case{5, 200},
                         Case{30, 300}, Case{99, 900}, Case{87, 900}}) {
        EXPECT_EQ(QFontWeightToSkFontWeight(c.from), c.to) << c.from;
    }
    EXPECT_EQ(toQStyle(2), QFont::StyleOblique);
    // A number that stands for no slant falls back to normal.
    EXPECT_EQ(toQStyle(7), QFont::StyleNormal);
    EXPECT_EQ(toSkSlant(QFont::StyleItalic), 1);
}

TEST(SkQtConversions, FontWidthAndSizeConversions)
{
    QFont q("DejaVu Sans");
    q.setPointSizeF(12);
    q.setStretch(100);
    q.setWeight(75);
    const kFont k = toSkFont(q);
    EXPECT_EQ(k.style().width, 5);
    EXPECT_EQ(k.style().weight, 700);
    // Points become pixels by the ratio of the two resolutions: 12 * 96 / 72 = 16.
    EXPECT_FLOAT_EQ(toSkFont(q, 96, 72).size(), 16.f);
    const QFont back = toQFont(kFont("DejaVu Sans", 24, kFontStyle::normal()));
    // A normal width comes back as stretch 106, not as the 100 that went in above.
    EXPECT_EQ(back.stretch(), 106);
    EXPECT_DOUBLE_EQ(back.pointSizeF(), 24);
    EXPECT_EQ(back.family(), QString("DejaVu Sans"));
}

TEST(SkQtConversions, QtContoursBecomeClosedPaths)
{
    QPainterPath q;
    q.addRect(0, 0, 10, 10);
    q.addRect(20, 0, 10, 10);
    int closes = 0;
    const kPath converted = toSkPath(q);
    // Qt's path has no close element, so the closes counted here were added by the conversion, one
    // for each rectangle.
    for (auto v : converted.verbs())
        closes += v == kPath::Verb::close;
    EXPECT_EQ(closes, 2);
    EXPECT_TRUE(toSkPath(QPainterPath()).isEmpty());
    kPath p;
    p.moveTo(0, 0).quadTo(5, 5, 10, 0);
    const QPainterPath back = toQPainterPath(p);
    // One element for the move and three for the cubic, as Qt stores both control points and the
    // end point separately.
    EXPECT_EQ(back.elementCount(), 4); // the quadratic becomes a cubic
}

TEST(SkQtConversions, HalfFloats)
{
    EXPECT_EQ(floatToHalfFloat(1.f), 0x3C00);
    EXPECT_EQ(floatToHalfFloat(0.5f), 0x3800);
    EXPECT_EQ(floatToHalfFloat(0.f), 0);
    EXPECT_EQ(floatToHalfFloat(-2.f), 0xC000);
    // The full 16-bit range maps to 0 through 1, so 65535 gives the same bits as 1.0.
    EXPECT_EQ(uint16ToHalfFloat(65535), 0x3C00);
    EXPECT_EQ(uint16ToHalfFloat(0), 0);
    // Truncated, not rounded: 0.7 would round up to 0x399A.
    EXPECT_EQ(floatToHalfFloat(0.7f), 0x3999);
}

TEST(SkQtConversions, ImagesBecomeRgbaBytes)
{
    QImage argb(2, 1, QImage::Format_ARGB32);
    argb.setPixel(0, 0, qRgba(255, 0, 0, 128));
    argb.setPixel(1, 0, qRgba(0, 255, 0, 255));
    const QImage rgba = toSkImage(argb);
    const uchar* b = rgba.constBits();
    // Red stays 255 beside an alpha of 128: the channels are reordered but not multiplied by
    // alpha.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(b), 8), QByteArray::fromHex("ff000080"
                                                                                   "00ff00ff"));
    QImage wide(1, 1, QImage::Format_RGBA64);
    wide.fill(QColor(0, 0, 0, 255));
    // An image with 16 bits a channel keeps its format instead of being cut down to 8.
    EXPECT_EQ(toSkImage(wide).format(), QImage::Format_RGBA64);
    EXPECT_THROW(toSkImage(QImage(2, 2, QImage::Format_Grayscale8)), std::runtime_error);
    // That it throws is settled above; this looks only at the message.
    try {
        toSkImage(QImage(2, 2, QImage::Format_Grayscale8));
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("Unsupported format"), std::string::npos);
    }
}
