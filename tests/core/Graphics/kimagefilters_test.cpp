/*
 * Checks the blur, drop shadow and colour matrix filters on premultiplied images. The blur is
 * compared with referenceBlur(), a slow convolution in doubles, on a picture made by shapes(), and
 * the largest channel difference decides. The other tests use single pixels or one square, where
 * the result can be worked out by hand.
 */
#include "Graphics/kimagefilters.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Hard-edged shapes of several colours and opacities: the worst case for a blur
// that only approximates the Gaussian.
QImage shapes(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    // The fixed seed gives the same picture on each call within a run, so a failing sigma can be
    // repeated.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pos(0, std::max(w, h)), ch(0, 255);
    for (int i = 0; i < 12; i++) {
        // The remainders keep the corner inside the image and the sides at least 5 pixels long. A
        // shape may still run over the right or bottom edge, where the painter cuts it off.
        p.fillRect(
            QRect(pos(rng) % w, pos(rng) % h, 5 + pos(rng) % (w / 2), 5 + pos(rng) % (h / 2)),
            QColor(ch(rng), ch(rng), ch(rng), ch(rng)));
    }
    return img;
}

// Direct separable convolution in double with a kernel reaching 5 sigma, transparent outside.
QImage referenceBlur(const QImage& src, double sigma)
{
    const int w = src.width(), h = src.height();
    const int r = static_cast<int>(std::ceil(5 * sigma));
    std::vector<double> k(2 * r + 1);
    double sum = 0;
    for (int i = -r; i <= r; i++)
        sum += k[i + r] = std::exp(-0.5 * i * i / (sigma * sigma));
    // The weights are scaled to add up to 1 over the whole kernel, before any fall outside the
    // image. Near an edge the missing ones count as transparent, so colour fades there instead of
    // being made up from the inside pixels.
    for (auto& v : k)
        v /= sum;
    // Both passes work in doubles and rounding happens once, when the pixels are written. Rounding
    // between the passes would use up part of the two levels the test allows.
    std::vector<double> a(size_t(w) * h * 4), b(a.size());
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const QRgb p = reinterpret_cast<const QRgb*>(src.constScanLine(y))[x];
            const double c[4] = {double(qRed(p)), double(qGreen(p)), double(qBlue(p)),
                                 double(qAlpha(p))};
            for (int i = 0; i < 4; i++)
                a[(size_t(y) * w + x) * 4 + i] = c[i];
        }
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            for (int i = 0; i < 4; i++) {
                double s = 0;
                for (int j = -r; j <= r; j++)
                    if (x + j >= 0 && x + j < w)
                        s += k[j + r] * a[(size_t(y) * w + x + j) * 4 + i];
                b[(size_t(y) * w + x) * 4 + i] = s;
            }
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            double c[4];
            for (int i = 0; i < 4; i++) {
                double s = 0;
                for (int j = -r; j <= r; j++)
                    if (y + j >= 0 && y + j < h)
                        s += k[j + r] * b[(size_t(y + j) * w + x) * 4 + i];
                c[i] = s;
            }
            reinterpret_cast<QRgb*>(out.scanLine(y))[x] =
                qRgba(std::lround(c[0]), std::lround(c[1]), std::lround(c[2]), std::lround(c[3]));
        }
    return out;
}

// Compares the stored premultiplied bytes. The loops follow the size of a, so b must be at least
// as large.
int maxChannelDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); y++)
        for (int x = 0; x < a.width(); x++) {
            const QRgb p = reinterpret_cast<const QRgb*>(a.constScanLine(y))[x];
            const QRgb q = reinterpret_cast<const QRgb*>(b.constScanLine(y))[x];
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

} // namespace

TEST(gGaussianBlurTest, MatchesDirectConvolutionWithinTwoLevels)
{
    for (const float sigma : {0.8f, 2.f, 5.5f, 6.f, 9.f, 24.f}) {
        SCOPED_TRACE(sigma);
        const QImage src = shapes(160, 120);
        // The filter works in place, so it gets a copy and src stays as input for the reference.
        QImage blurred = src;
        gGaussianBlur(blurred, sigma, sigma);
        EXPECT_LE(maxChannelDifference(blurred, referenceBlur(src, sigma)), 2);
    }
}

TEST(gGaussianBlurTest, KeepsPremultipliedPixelsAndBlursOneAxis)
{
    QImage img(41, 41, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    img.setPixel(20, 20, qRgba(255, 128, 0, 255));
    // A vertical sigma of 0 must leave that direction alone.
    gGaussianBlur(img, 3, 0);
    // Only the middle row receives colour.
    EXPECT_EQ(qAlpha(img.pixel(20, 19)), 0);
    EXPECT_GT(qAlpha(img.pixel(23, 20)), 0);
    for (int x = 0; x < 41; x++) {
        const QRgb p = reinterpret_cast<const QRgb*>(img.constScanLine(20))[x];
        // Red equals alpha at the start, so rounding the two differently could lift red above
        // alpha, which is not a valid premultiplied pixel.
        EXPECT_LE(qRed(p), qAlpha(p));
    }
}

TEST(gDropShadowTest, ShadowIsTintedMovedAndUnderTheSource)
{
    QImage src(40, 40, QImage::Format_ARGB32_Premultiplied);
    src.fill(Qt::transparent);
    // The painter is a temporary and ends with this statement, so src is no longer being painted
    // on when the filter reads it.
    QPainter(&src).fillRect(QRect(5, 5, 10, 10), Qt::white);
    // The square covers 5 to 14 and its shadow 20 to 29. The pixel (25, 25) lies deep enough
    // inside for the small blur to leave the tint's full alpha of 128, and blue is 128 as well
    // because it is premultiplied.
    const QImage shadow = gDropShadow(src, 15, 15, 0.5f, 0.5f, QColor(0, 0, 255, 128), false);
    EXPECT_EQ(shadow.pixel(10, 10), qRgba(255, 255, 255, 255));
    const QRgb s = reinterpret_cast<const QRgb*>(shadow.constScanLine(25))[25];
    EXPECT_NEAR(qAlpha(s), 128, 1);
    EXPECT_NEAR(qBlue(s), 128, 1);
    EXPECT_EQ(qRed(s), 0);
    // With the last argument true the source is left out, so its old place is empty.
    const QImage only = gDropShadow(src, 15, 15, 0.5f, 0.5f, Qt::black, true);
    EXPECT_EQ(qAlpha(only.pixel(10, 10)), 0);
}

TEST(gApplyColorMatrixTest, WorksOnUnpremultipliedColours)
{
    QImage img(1, 1, QImage::Format_ARGB32_Premultiplied);
    img.setPixel(0, 0, qRgba(100, 50, 0, 128)); // unpremultiplied (199, 100, 0)
    // The shadow tint: colour only from the alpha column, alpha halved.
    const kColorMatrix m = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0.5f, 0};
    // Rows are red, green, blue and alpha. Alpha 0.5 is halved to 0.25, or 64. Blue comes from the
    // constant in the fifth column, so it is 1 before premultiplying and 64 after.
    gApplyColorMatrix(img, m);
    const QRgb p = img.pixel(0, 0);
    EXPECT_NEAR(qAlpha(p), 64, 1);
    EXPECT_NEAR(qRed(p), 32, 1); // red = source alpha 0.5, premultiplied by 0.25
    EXPECT_EQ(qGreen(p), 0);
    EXPECT_NEAR(qBlue(p), 64, 1);
}
