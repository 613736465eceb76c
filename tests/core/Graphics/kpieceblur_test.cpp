#include "Graphics/kpieceblur.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <cmath>

namespace {

constexpr auto kFormat = QImage::Format_ARGB32_Premultiplied;

QImage blurred(const kPieceBlur& blur, const QImage& src, const kIRect& area)
{
    QImage dst(area.width(), area.height(), kFormat);
    dst.fill(Qt::green);
    blur.blur(src, area, dst);
    return dst;
}

// premultiplied noise, some pixels with every channel at its alpha
QImage noise(int width, int height, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage image(width, height, kFormat);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const int a = random.bounded(256);
            const bool full = random.bounded(4) == 0;
            const auto c = [&]() { return full ? a : random.bounded(a + 1); };
            image.setPixel(x, y, qRgba(c(), c(), c(), a));
        }
    }
    return image;
}

// The step edge's expected level at x: white left of the edge, a sampled Gaussian of
// four sigma each side.
double expectedStep(double sigma, int x, int edge)
{
    const int k = int(std::ceil(4 * sigma));
    double inside = 0;
    double total = 0;
    for (int i = -k; i <= k; i++) {
        const double w = std::exp(-0.5 * i * i / (sigma * sigma));
        total += w;
        if (x + i < edge)
            inside += w;
    }
    return 255 * inside / total;
}

} // namespace

TEST(kPieceBlur, StepEdgeFollowsASampledGaussian)
{
    // the sampled kernel, the boxes from sigma 2 on, and a large sigma
    for (const float sigma : {0.4f, 2.f, 3.3f, 33.f}) {
        const kPieceBlur blur(sigma);
        const int reach = blur.reach();
        // far enough from the image's own edges that only the step shows
        const int width = 8 * reach + 64;
        const int height = 4 * reach + 8;
        const int edge = width / 2;
        QImage src(width, height, kFormat);
        src.fill(Qt::transparent);
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < edge; x++)
                src.setPixel(x, y, qRgba(255, 255, 255, 255));
        }
        const int row = height / 2;
        const QImage out = blurred(blur, src, kIRect(0, row, width, row + 1));
        for (int x = edge - 2 * reach; x < edge + 2 * reach; x++) {
            const double expected = expectedStep(sigma, x, edge);
            const QRgb p = out.pixel(x, 0);
            EXPECT_NEAR(qAlpha(p), expected, 4) << "sigma " << sigma << " at " << x;
            EXPECT_NEAR(qRed(p), expected, 4) << "sigma " << sigma << " at " << x;
        }
    }
}

TEST(kPieceBlur, PiecesJoinIntoTheWholeImageAndReadNothingFurtherThanTheReach)
{
    const QImage src = noise(97, 61, 7);
    for (const float sigma : {0.9f, 2.5f, 7.f}) {
        const kPieceBlur blur(sigma);
        const int r = blur.reach();
        // the whole image and a margin of the reach around it in one piece
        const kIRect whole(-r, -r, src.width() + r, src.height() + r);
        const QImage one = blurred(blur, src, whole);
        // the same area in pieces of every odd shape, some wholly outside the image
        for (int top = whole.top; top < whole.bottom; top += 13) {
            for (int left = whole.left; left < whole.right; left += 29) {
                const kIRect piece(left, top, std::min(left + 29, whole.right),
                                   std::min(top + 13, whole.bottom));
                const QImage part = blurred(blur, src, piece);
                const QImage expected =
                    one.copy(left - whole.left, top - whole.top, part.width(), part.height());
                ASSERT_EQ(part, expected)
                    << "sigma " << sigma << " piece at " << left << "," << top;
            }
        }
        // pixels beyond the reach of an area change nothing in it
        QImage changed = src;
        const kIRect area(40, 20, 60, 40);
        for (int y = 0; y < changed.height(); y++) {
            for (int x = 0; x < changed.width(); x++) {
                if (x < area.left - r || x >= area.right + r || y < area.top - r ||
                    y >= area.bottom + r)
                    changed.setPixel(x, y, qRgba(255, 255, 255, 255));
            }
        }
        EXPECT_EQ(blurred(blur, changed, area), blurred(blur, src, area)) << "sigma " << sigma;
    }
}

TEST(kPieceBlur, ColourNeverExceedsAlphaAndAZeroSigmaCopies)
{
    const QImage src = noise(64, 48, 11);
    for (const float sigma : {0.5f, 3.f, 20.f}) {
        const QImage out = blurred(kPieceBlur(sigma), src, kIRect(-10, -10, 74, 58));
        for (int y = 0; y < out.height(); y++) {
            for (int x = 0; x < out.width(); x++) {
                const QRgb p = out.pixel(x, y);
                ASSERT_LE(std::max({qRed(p), qGreen(p), qBlue(p)}), qAlpha(p))
                    << "sigma " << sigma << " at " << x << "," << y;
            }
        }
    }
    const kIRect all(0, 0, src.width(), src.height());
    EXPECT_EQ(blurred(kPieceBlur(0.f), src, all), src);
    EXPECT_EQ(blurred(kPieceBlur(0.0001f), src, all), src);
}

TEST(kPieceBlur, BandsInAnyOrderGiveTheBlurOfTheWholeImage)
{
    struct Case
    {
        float sigma;
        int width;
        int height;
    };
    // the sampled kernel and the boxes; one pixel; sides just past a band; an image
    // smaller than the reach
    const Case cases[] = {{0.9f, 97, 61}, {3.f, 1, 1},    {3.f, 33, 17},
                          {7.f, 65, 49},  {33.f, 40, 30}, {33.f, 230, 150}};
    for (const auto& c : cases) {
        const kPieceBlur blur(c.sigma);
        const QImage src = noise(c.width, c.height, 5);
        const QImage whole = blurred(blur, src, kIRect(0, 0, c.width, c.height));
        // whatever the memory held is overwritten
        QImage banded(src.size(), kFormat);
        banded.fill(Qt::green);
        uchar* const bits = banded.bits();
        const qsizetype stride = banded.bytesPerLine();
        // last band first: no band may rely on one before it
        for (int band = kPieceBlur::sRowBands(c.height) - 1; band >= 0; band--)
            blur.blurRowBand(src, band, bits, stride);
        for (int band = kPieceBlur::sColumnBands(c.width) - 1; band >= 0; band--)
            blur.blurColumnBand(bits, stride, c.width, c.height, band);
        EXPECT_EQ(banded, whole) << "sigma " << c.sigma << ", " << c.width << " x " << c.height;
    }
}
