/*
 * Paints small pictures through kCanvas onto QImages and checks the pixels read back. The blend
 * test compares them with expected(), which works in premultiplied doubles from the formulas alone
 * and so shares no arithmetic with the canvas. The remaining tests use shapes whose coverage can
 * be worked out by hand, then check clipping, image shrinking, blur, inverse fill, hairlines and
 * restore. Most tests keep the canvas in an inner block, so it is destroyed before the image is
 * read; the last one reads while its canvas is alive.
 */
#include "Graphics/kcanvas.h"
#include "skia/skqtconversions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace {

using Rgba = std::array<double, 4>; // premultiplied, 0 to 1

// QColor holds plain components, so each is scaled by alpha here to match the pixel format of the
// images.
Rgba premul(const QColor& c)
{
    const double a = c.alphaF();
    return {c.redF() * a, c.greenF() * a, c.blueF() * a, a};
}

// The weights add up to 1, so adding d to all three channels raises the result by exactly d.
// setLum() relies on this.
double lum(const Rgba& c)
{
    return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2];
}
double sat(const Rgba& c)
{
    return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]});
}

// Pulls channels that left 0 to 1 back towards the luminosity l, which stays the same. For (1.2,
// 0.2, 0.2), l is 0.5 and x is 1.2: red becomes 0.5 + 0.7 * 0.5 / 0.7 = 1, the others 0.5 - 0.3 *
// 0.5 / 0.7 = 0.286, and the luminosity is still 0.5.
Rgba clipColor(Rgba c)
{
    // These are taken once, before the loop changes c. Recomputing them inside it would scale
    // later channels by a different factor than earlier ones.
    const double l = lum(c), n = std::min({c[0], c[1], c[2]}), x = std::max({c[0], c[1], c[2]});
    for (int i = 0; i < 3; i++) {
        if (n < 0)
            c[i] = l + (c[i] - l) * l / (l - n);
        if (x > 1)
            c[i] = l + (c[i] - l) * (1 - l) / (x - l);
    }
    return c;
}

// The shift keeps the differences between channels, and with them the hue, but it can push a
// channel out of range, so clipColor() has to come last.
Rgba setLum(Rgba c, double l)
{
    const double d = l - lum(c);
    for (int i = 0; i < 3; i++)
        c[i] += d;
    return clipColor(c);
}

// Stretches the channels so that the smallest becomes 0 and the largest s, with the middle one in
// proportion. (0.2, 0.6, 0.4) with s = 0.5 gives (0, 0.5, 0.25).
Rgba setSat(Rgba c, double s)
{
    int idx[3] = {0, 1, 2};
    // Indices are sorted instead of values, so each result can be written back to the channel it
    // came from.
    std::sort(idx, idx + 3, [&](int a, int b) { return c[a] < c[b]; });
    const double mn = c[idx[0]], mid = c[idx[1]], mx = c[idx[2]];
    Rgba r = c;
    if (mx > mn) {
        r[idx[1]] = (mid - mn) * s / (mx - mn);
        r[idx[2]] = s;
    } else {
        // A grey has no spread to stretch, and the division above would be by zero.
        r[idx[1]] = r[idx[2]] = 0;
    }
    r[idx[0]] = 0;
    return r;
}

// The first argument picks the branch: up to one half it multiplies, above that it screens. At cs
// = 0.5 both branches give cd, so there is no jump.
double hardLight(double cs, double cd)
{
    return cs <= 0.5 ? cd * 2 * cs : cd + (2 * cs - 1) - cd * (2 * cs - 1);
}

// The published formulas, written out independently of the layer.
Rgba expected(int mode, const Rgba& s, const Rgba& d)
{
    const double sa = s[3], da = d[3];
    Rgba r{};
    // Weighs source and destination with one factor each, alpha included. Mode 3 uses 1 and 1 -
    // sa, so an opaque source leaves nothing of the destination.
    auto pd = [&](double fs, double fd) {
        for (int i = 0; i < 4; i++)
            r[i] = s[i] * fs + d[i] * fd;
        return r;
    };
    switch (mode) {
    case 0:
        return {0, 0, 0, 0};
    case 1:
        return s;
    case 2:
        return d;
    case 3:
        return pd(1, 1 - sa);
    case 4:
        return pd(1 - da, 1);
    case 5:
        return pd(da, 0);
    case 6:
        return pd(0, sa);
    case 7:
        return pd(1 - da, 0);
    case 8:
        return pd(0, 1 - sa);
    case 9:
        return pd(da, 1 - sa);
    case 10:
        return pd(1 - da, sa);
    case 11:
        return pd(1 - da, 1 - sa);
    case 12:
        // The sum of two premultiplied channels can pass 1, hence the cap: alphas of 0.6 and 0.8
        // give 1, not 1.4.
        for (int i = 0; i < 4; i++)
            r[i] = std::min(1.0, s[i] + d[i]);
        return r;
    case 13:
        for (int i = 0; i < 4; i++)
            r[i] = s[i] * d[i];
        return r;
    default:
        break;
    }
    // The modes from 14 on blend plain colours, so alpha is divided out first. Both alphas must be
    // above zero, which holds for the pairs used below.
    const Rgba cs{s[0] / sa, s[1] / sa, s[2] / sa, 1};
    const Rgba cd{d[0] / da, d[1] / da, d[2] / da, 1};
    Rgba b{};
    std::function<double(double, double)> f;
    switch (mode) {
    case 14:
        f = [](double x, double y) { return x + y - x * y; };
        break;
    case 15:
        // The arguments are swapped, so here the destination decides between multiplying and
        // screening.
        f = [](double x, double y) { return hardLight(y, x); };
        break;
    case 16:
        f = [](double x, double y) { return std::min(x, y); };
        break;
    case 17:
        f = [](double x, double y) { return std::max(x, y); };
        break;
    case 18:
        // The order of the tests matters: a black destination stays black even under a full
        // source, and x >= 1 is caught before it would divide by zero.
        f = [](double x, double y) { return y == 0 ? 0 : x >= 1 ? 1 : std::min(1.0, y / (1 - x)); };
        break;
    case 19:
        f = [](double x, double y) {
            return y >= 1 ? 1 : x <= 0 ? 0 : 1 - std::min(1.0, (1 - y) / x);
        };
        break;
    case 20:
        f = hardLight;
        break;
    case 21:
        f = [](double x, double y) {
            if (x <= 0.5)
                return y - (1 - 2 * x) * y * (1 - y);
            // The two curves meet at y = 0.25, where both give 0.5.
            const double dd = y <= 0.25 ? ((16 * y - 12) * y + 4) * y : std::sqrt(y);
            return y + (2 * x - 1) * (dd - y);
        };
        break;
    case 22:
        f = [](double x, double y) { return std::abs(x - y); };
        break;
    case 23:
        f = [](double x, double y) { return x + y - 2 * x * y; };
        break;
    case 24:
        f = [](double x, double y) { return x * y; };
        break;
    case 25:
        // Modes 25 to 28 need all three channels at once, so they fill b directly and leave f
        // empty. The luminosity is set last because setSat() changes it.
        b = setLum(setSat(cs, sat(cd)), lum(cd));
        break;
    case 26:
        b = setLum(setSat(cd, sat(cs)), lum(cd));
        break;
    case 27:
        b = setLum(cs, lum(cd));
        break;
    case 28:
        b = setLum(cd, lum(cs));
        break;
    }
    if (f)
        for (int i = 0; i < 3; i++)
            b[i] = f(cs[i], cd[i]);
    // Adds three parts: source where there is no destination, destination where there is no
    // source, and the blended colour where they overlap. With both alphas at 1 only b remains.
    for (int i = 0; i < 3; i++)
        r[i] = s[i] * (1 - da) + d[i] * (1 - sa) + sa * da * b[i];
    r[3] = sa + da - sa * da;
    return r;
}

// Takes the stored bytes as they are, so the channels stay premultiplied and can be compared with
// expected() directly.
Rgba readPremul(const QImage& img, int x, int y)
{
    const QRgb p = reinterpret_cast<const QRgb*>(img.constScanLine(y))[x];
    return {qRed(p) / 255.0, qGreen(p) / 255.0, qBlue(p) / 255.0, qAlpha(p) / 255.0};
}

QImage filled(int w, int h, const QColor& c)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(c);
    return img;
}

} // namespace

TEST(kCanvasTest, EveryBlendModeFollowsItsFormula)
{
    struct Pair
    {
        QColor src;
        QColor dst;
    };
    const Pair pairs[] = {
        {QColor(200, 100, 50, 153), QColor(60, 120, 240, 204)},
        {QColor(30, 200, 120), QColor(180, 90, 40)},
        {QColor(250, 20, 140, 90), QColor(10, 230, 100, 255)},
    };
    // The range matches the cases in expected(). A further mode needs its own case there, since
    // otherwise b would stay black.
    for (int mode = 0; mode <= 28; mode++) {
        for (const auto& pair : pairs) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " src "
                                            << pair.src.name(QColor::HexArgb).toStdString());
            // A fresh image for each mode and pair keeps one blend from becoming the destination
            // of the next. The rectangle covers exactly the pixel (1, 1), which leaves a border to
            // check.
            QImage img = filled(3, 3, pair.dst);
            {
                kCanvas canvas(&img);
                kPaint paint(pair.src);
                paint.setBlendMode(gBlendModeFromCode(mode));
                canvas.drawRect(kRect(1, 1, 2, 2), paint);
            }
            const Rgba want = expected(mode, premul(pair.src), premul(pair.dst));
            const Rgba got = readPremul(img, 1, 1);
            for (int i = 0; i < 4; i++)
                EXPECT_NEAR(got[i], want[i], 3.5 / 255) << "channel " << i;
            // Pixels outside the rectangle keep the destination, whatever the mode.
            const Rgba outside = readPremul(img, 0, 0);
            for (int i = 0; i < 4; i++)
                EXPECT_NEAR(outside[i], premul(pair.dst)[i], 1.0 / 255);
        }
    }
}

TEST(kCanvasTest, OwnBlendModesRespectClipAndEdgeCoverage)
{
    QImage img = filled(10, 1, QColor(200, 200, 200));
    {
        kCanvas canvas(&img);
        canvas.clipRect(kRect(0, 0, 5, 1));
        kPaint paint(QColor(0, 0, 255));
        paint.setBlendMode(kBlendMode::kLuminosity);
        paint.setAntiAlias(true);
        // The left edge at 2.5 half covers pixel 2, and the clip ends at 5, so pixel 7 must stay
        // grey although the rectangle reaches 8.
        canvas.drawRect(kRect(2.5f, 0, 8, 1), paint);
    }
    EXPECT_EQ(img.pixel(1, 0), qRgb(200, 200, 200));
    EXPECT_EQ(img.pixel(7, 0), qRgb(200, 200, 200)); // clipped away
    // Full luminosity of pure blue is 0.11: a dark grey.
    EXPECT_NEAR(qRed(img.pixel(3, 0)), 28, 2);
    // Half covered: halfway between.
    EXPECT_NEAR(qRed(img.pixel(2, 0)), (200 + 28) / 2, 3);
}

TEST(kCanvasTest, FilterQualityChoosesHowImagesShrink)
{
    // One-pixel checkerboard shrunk eight times.
    QImage checker(64, 64, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++)
            checker.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    struct Case
    {
        kFilterQuality quality;
        bool averaged;
    };
    for (const Case c : {Case{kFilterQuality::none, false}, Case{kFilterQuality::medium, true},
                         Case{kFilterQuality::high, true}}) {
        SCOPED_TRACE(static_cast<int>(c.quality));
        QImage img = filled(8, 8, Qt::transparent);
        {
            kCanvas canvas(&img);
            kPaint paint;
            paint.setFilterQuality(c.quality);
            // One target pixel stands for 8 by 8 source pixels, 32 black and 32 white. Averaging
            // gives about 128, while picking a single source pixel can only give 0 or 255.
            canvas.scale(0.125f, 0.125f);
            canvas.drawImage(checker, 0, 0, &paint);
        }
        const int red = qRed(img.pixel(4, 4));
        if (c.averaged)
            EXPECT_NEAR(red, 128, 16);
        else
            EXPECT_TRUE(red == 0 || red == 255) << red;
    }
}

TEST(kCanvasTest, BlurFilterSpreadsBeyondTheShapeAndFollowsScale)
{
    QImage img = filled(60, 20, Qt::transparent);
    {
        kCanvas canvas(&img);
        canvas.scale(2, 2);
        kPaint paint(Qt::red);
        paint.setImageFilter(kImageFilter::blur(2, 2));
        // The rectangle lands on pixels 20 to 40. If sigma stayed at 2 pixels, pixel 14 would get
        // less than one level of alpha and miss the lower bound below.
        canvas.drawRect(kRect(10, 0, 20, 10), paint);
    }
    // sigma 2 scaled to 4 pixels: 6 pixels left of the edge still gets some red.
    EXPECT_GT(qAlpha(img.pixel(14, 10)), 10);
    EXPECT_LT(qAlpha(img.pixel(14, 10)), 128);
    EXPECT_GT(qAlpha(img.pixel(30, 10)), 240);
}

TEST(kCanvasTest, InverseFillAndHairlineStroke)
{
    QImage img = filled(20, 20, Qt::transparent);
    {
        kCanvas canvas(&img);
        kPath p;
        p.addRect(kRect(5, 5, 15, 15));
        // The inverse type paints what lies outside the square, so the corner turns green and the
        // middle stays empty.
        p.setFillType(kPath::FillType::inverseWinding);
        canvas.drawPath(p, kPaint(Qt::green));
    }
    EXPECT_EQ(img.pixel(1, 1), qRgb(0, 255, 0));
    EXPECT_EQ(qAlpha(img.pixel(10, 10)), 0);

    QImage line = filled(20, 20, Qt::transparent);
    {
        kCanvas canvas(&line);
        canvas.scale(4, 4);
        kPaint paint(Qt::black);
        paint.setStyle(kPaint::Style::stroke);
        // The height 2.1 scales to 8.4, inside pixel row 8.
        canvas.drawLine(0, 2.1f, 5, 2.1f, paint);
    }
    // A hairline stays one pixel wide under scaling.
    int covered = 0;
    for (int y = 0; y < 20; y++)
        covered += qAlpha(line.pixel(10, y)) > 0;
    EXPECT_EQ(covered, 1);

    // a dashed hairline leaves its gaps, measured in the path's units
    QImage dashed = filled(40, 4, Qt::transparent);
    {
        kCanvas canvas(&dashed);
        canvas.scale(2, 2);
        kPaint paint(Qt::black);
        paint.setStyle(kPaint::Style::stroke);
        paint.setDash({5, 5}, 0);
        // Five units are ten pixels here: dashes cover 0 to 10 and 20 to 30, with gaps after each.
        // The height 1.25 scales to 2.5, the middle of row 2, which is the row sampled below.
        canvas.drawLine(0, 1.25f, 20, 1.25f, paint);
    }
    for (const int x : {2, 7, 22, 27})
        EXPECT_GT(qAlpha(dashed.pixel(x, 2)), 0) << x;
    for (const int x : {12, 17, 32, 37})
        EXPECT_EQ(qAlpha(dashed.pixel(x, 2)), 0) << x;
}

TEST(kCanvasTest, AntiAliasedDifferenceClipErasesWithASoftEdge)
{
    // a rectangle that covers seven tenths of the first pixel column
    kPath kept;
    kept.addRect(toSkRect(QRectF(0.3, 0, 20, 10)));
    for (const bool antiAlias : {true, false}) {
        SCOPED_TRACE(antiAlias ? "anti-aliased" : "hard");
        QImage image = filled(10, 10, Qt::blue);
        kCanvas canvas(&image);
        canvas.save();
        // Taking the rectangle out of the clip leaves three tenths of column 0 open. The clear
        // removes that share of the alpha, and 0.7 * 255 is about 179.
        canvas.clipPath(kept, kClipOp::difference, antiAlias);
        canvas.clear(Qt::transparent);
        canvas.restore();
        const int edge = qAlpha(image.pixel(0, 5));
        if (antiAlias)
            EXPECT_NEAR(edge, 179, 3);
        else
            EXPECT_TRUE(edge == 0 || edge == 255) << edge;
        EXPECT_EQ(qAlpha(image.pixel(5, 5)), 255);
        // a restore drops the clip
        canvas.clear(Qt::transparent);
        EXPECT_EQ(qAlpha(image.pixel(5, 5)), 0);
    }
}
