/*
 * Checks the CPU passes of four colour and transition effects, by exact pixel values where these
 * can be worked out and by ranges elsewhere. A caller is built directly from its numbers, or taken
 * from an effect whose animators were set first; runCpuPass then applies it to a small image and
 * rawPixel reads the result. Pixels go in and come out premultiplied, so expected colours are
 * already scaled by their alpha. The last test runs the four callers over the same noise in one
 * piece and in several and asks for identical bytes.
 */
#include "RasterEffects/brightnesscontrasteffect.h"
#include "RasterEffects/colorizeeffect.h"
#include "RasterEffects/noisefadeeffect.h"
#include "RasterEffects/wipeeffect.h"

#include "Animators/qrealanimator.h"
#include "cpupasses.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr auto kCpu = HardwareSupport::cpuOnly;

// At alpha 255 the premultiplied and the plain colour are the same, so what a fade or wipe removed
// can be read from the alpha alone.
QImage opaque(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgba(200, 120, 40, 255));
    return image;
}

template <class E> qsptr<E> effectWith(const QList<qreal>& values)
{
    const auto effect = SelfRef::sCreate<E>();
    // The place in the list is the child index, so the values must come in the order of the
    // effect's animators: {0.5, 1} sets child 0 to 0.5 and child 1 to 1.
    for (int i = 0; i < values.count(); i++)
        effect->template ca_getChildAt<QrealAnimator>(i)->setCurrentBaseValue(values.at(i));
    return effect;
}

QRgb brightnessContrast(qreal brightness, qreal contrast, QRgb pixel)
{
    BrightnessContrastEffectCaller caller(kCpu, brightness, contrast);
    return rawPixel(runCpuPass(caller, onePixel(pixel), 1), 0, 0);
}

} // namespace

TEST(BrightnessContrastEffect, PixelTable)
{
    struct Case
    {
        const char* name;
        qreal brightness;
        qreal contrast;
        QRgb in;
        QRgb out;
    };
    // Contrast scales by 1 + contrast around half the alpha, then brightness times alpha is added,
    // and the sum is cut to 0..alpha and truncated. Contrast -1 at alpha 128 with brightness 0.2
    // gives 64 + 25.6 = 89.6, stored as 89. In the last row blue becomes (60 - 50) * 2 + 50 = 70,
    // while red reaches 150 and is cut to 100.
    const Case cases[] = {
        {"initial values keep the pixel", 0, 0, qRgba(90, 30, 7, 120), qRgba(90, 30, 7, 120)},
        {"white at brightness 1: 510 stored as 255", 1, 0, qRgba(255, 255, 255, 255),
         qRgba(255, 255, 255, 255)},
        {"black at brightness -1: -255 stored as 0", -1, 0, qRgba(0, 0, 0, 255),
         qRgba(0, 0, 0, 255)},
        {"contrast -1 is a grey of the coverage", 0, -1, qRgba(200, 100, 0, 255),
         qRgba(127, 127, 127, 255)},
        {"contrast -1 at half coverage", 0.2, -1, qRgba(100, 10, 0, 128), qRgba(89, 89, 89, 128)},
        // premultiplied colour stays within its alpha
        {"brightened partial alpha clamps to alpha", 1, 0, qRgba(100, 50, 0, 100),
         qRgba(100, 100, 100, 100)},
        {"contrast raised partial alpha clamps to alpha", 0, 1, qRgba(100, 0, 60, 100),
         qRgba(100, 0, 70, 100)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(brightnessContrast(c.brightness, c.contrast, c.in), c.out) << c.name;
}

TEST(BrightnessContrastEffect, InfluenceScalesTheContrastOnly)
{
    const auto effect = effectWith<BrightnessContrastEffect>({0.5, 1});
    const auto caller = effect->getEffectCaller(0, 1, 0.5, nullptr);
    ASSERT_TRUE(caller);
    // brightness in full (+127.5), contrast at half strength (x 1.5 around mid-grey)
    const QImage out = runCpuPass(*caller, onePixel(qRgba(100, 100, 100, 255)), 1);
    // (100 - 127.5) * 1.5 + 127.5 is 86.25, and 127.5 more makes 213.75, truncated to 213.
    // Brightness added before the contrast would give 277.5, cut to 255, so this value also pins
    // the order of the two.
    EXPECT_EQ(rawPixel(out, 0, 0), qRgba(213, 213, 213, 255));
    // runCpuPass calls processCpu itself, which is why the CPU pass could run above although the
    // caller prefers the GPU.
    EXPECT_EQ(caller->hardwareSupport(), HardwareSupport::gpuPreffered);
}

TEST(ColorizeEffect, PixelTable)
{
    const auto colorize = [](qreal influence, qreal hue, qreal saturation, qreal lightness,
                             QRgb pixel) {
        ColorizeEffectCaller caller(kCpu, influence, hue, saturation, lightness);
        return rawPixel(runCpuPass(caller, onePixel(pixel), 1), 0, 0);
    };
    // opaque red turned green, half-covered red turned green at its coverage
    EXPECT_EQ(colorize(1, 120, 1, 0, qRgba(255, 0, 0, 255)), qRgba(0, 255, 0, 255));
    EXPECT_EQ(colorize(1, 120, 1, 0, qRgba(128, 0, 0, 128)), qRgba(0, 128, 0, 128));
    // hues a turn apart are the same hue
    const QRgb at180 = colorize(1, 180, 0.7, 0.1, qRgba(30, 90, 200, 230));
    // 540 is 180 + 360 and -180 is 180 - 360; the negative hue catches a remainder that keeps its
    // sign.
    EXPECT_EQ(colorize(1, 540, 0.7, 0.1, qRgba(30, 90, 200, 230)), at180);
    EXPECT_EQ(colorize(1, -180, 0.7, 0.1, qRgba(30, 90, 200, 230)), at180);
    // Lightness must not add colour where there is no coverage: a fully transparent pixel stays
    // all zero.
    EXPECT_EQ(colorize(1, 180, 0.7, 0.1, 0), 0u);

    // no influence gives every pixel back exactly
    const QImage noise = premultipliedNoise(40, 30);
    ColorizeEffectCaller none(kCpu, 0, 77, 0.9, 0.4);
    // The comparison is exact, so a conversion to hue and back that lost one level in one pixel
    // would fail here.
    EXPECT_EQ(runCpuPass(none, noise, 1), noise);
    // and no result leaves a colour above its alpha
    ColorizeEffectCaller full(kCpu, 1, 77, 0.9, 0.4);
    const QImage out = runCpuPass(full, noise, 3);
    for (int y = 0; y < out.height(); y++) {
        for (int x = 0; x < out.width(); x++) {
            const QRgb p = rawPixel(out, x, y);
            ASSERT_LE(std::max({qRed(p), qGreen(p), qBlue(p)}), qAlpha(p));
        }
    }
}

TEST(NoiseFadeEffect, NoiseStaysInItsRangeAndTheFadeFollowsTime)
{
    NoiseFadeEffectCaller probe(kCpu, 12.5, 1, 0, 0);
    QRandomGenerator random(5);
    for (int i = 0; i < 2000; i++) {
        // Points are drawn from 0 to 0.4 on both axes, the same span that the pixel loop below
        // maps the image onto.
        const QPointF p(random.generateDouble() * 0.4, random.generateDouble() * 0.4);
        const double v = probe.noise(p);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 0.9625);
    }
    const QImage image = opaque(48, 32);
    // time 0: only pixels whose noise lies under b = 0.1875 change
    NoiseFadeEffectCaller start(kCpu, 12.5, 1, 0, 0);
    const QImage atStart = runCpuPass(start, image, 4);
    // time 1: everything goes at sharpness 0.81 and above; at 0 what lies above 0.8125 stays
    NoiseFadeEffectCaller sharpEnd(kCpu, 12.5, 1, 0.81, 1);
    const QImage sharp = runCpuPass(sharpEnd, image, 4);
    NoiseFadeEffectCaller softEnd(kCpu, 12.5, 1, 0, 1);
    const QImage soft = runCpuPass(softEnd, image, 4);
    for (int y = 0; y < image.height(); y++) {
        for (int x = 0; x < image.width(); x++) {
            // The noise is looked up by the pixel's place in the whole image, though the pass ran
            // in four pieces; the last column lies at 47 / 48 * 0.4, about 0.39.
            const double v = probe.noise(QPointF(x / 48. * 0.4, y / 32. * 0.4));
            // Just the kept side is asserted at time 0. How far a pixel under the bound has faded
            // is left open.
            if (v >= 0.1875) {
                ASSERT_EQ(rawPixel(atStart, x, y), rawPixel(image, x, y)) << x << "," << y;
            }
            ASSERT_EQ(rawPixel(sharp, x, y), 0u) << x << "," << y;
            if (v < 0.8125) {
                ASSERT_EQ(rawPixel(soft, x, y), 0u) << x << "," << y;
            } else {
                ASSERT_GT(qAlpha(rawPixel(soft, x, y)), 0) << x << "," << y;
            }
        }
    }
}

TEST(NoiseFadeEffect, SizeNearZeroCountsAsTheLeastSizeOfItsSign)
{
    const QImage image = opaque(24, 16);
    const auto fade = [&](qreal size) {
        NoiseFadeEffectCaller caller(kCpu, 3, size, 0.3, 0.4);
        return runCpuPass(caller, image, 2);
    };
    const QImage least = fade(1e-4);
    EXPECT_EQ(fade(0), least);
    EXPECT_EQ(fade(3e-5), least);
    // The sign survives the raising: -3e-5 counts as -1e-4, not as 1e-4.
    EXPECT_EQ(fade(-3e-5), fade(-1e-4));
    // the same seed and size give the same pattern again
    EXPECT_EQ(fade(0.7), fade(0.7));
}

namespace {

QImage wipe(qreal sharpness, qreal direction, qreal time, const QImage& image, int pieces = 1)
{
    WipeEffectCaller caller(kCpu, sharpness, direction, time);
    return runCpuPass(caller, image, pieces);
}

// the columns or rows of a hard wipe that are cleared
QString clearedEdge(const QImage& out)
{
    // Reads the middle of each side, so the wipe must stay short of half the image: at time 0.3
    // from the left, column 0 is cleared, but column 20 of 40, where top and bottom are read, is
    // still there.
    const bool left = qAlpha(rawPixel(out, 0, out.height() / 2)) == 0;
    const bool right = qAlpha(rawPixel(out, out.width() - 1, out.height() / 2)) == 0;
    const bool top = qAlpha(rawPixel(out, out.width() / 2, 0)) == 0;
    const bool bottom = qAlpha(rawPixel(out, out.width() / 2, out.height() - 1)) == 0;
    return QString("%1%2%3%4")
        .arg(left ? "L" : "")
        .arg(top ? "T" : "")
        .arg(right ? "R" : "")
        .arg(bottom ? "B" : "");
}

} // namespace

TEST(WipeEffect, DirectionsRemoveTheImageFromTheirEdge)
{
    const QImage image = opaque(40, 40);
    struct Case
    {
        qreal direction;
        const char* cleared;
    };
    // 180 and 181 stand on the two sides of a jump: at 180 the image still goes from the left, one
    // degree further it goes from the right.
    const Case cases[] = {{0, "L"}, {90, "T"}, {180, "L"}, {181, "R"}, {270, "B"}};
    for (const auto& c : cases)
        EXPECT_EQ(clearedEdge(wipe(1, c.direction, 0.3, image)), c.cleared) << c.direction;
    // at 180 neither the mirror nor the flip applies: exactly the image of 0
    EXPECT_EQ(wipe(0.4, 180, 0.5, image), wipe(0.4, 0, 0.5, image));
    EXPECT_EQ(wipe(0.4, 360, 0.5, image), wipe(0.4, 0, 0.5, image));
}

TEST(WipeEffect, EndsKeepAndClearAndNoPixelTurnsNonFinite)
{
    const QImage image = opaque(32, 24);
    for (const qreal direction : {0., 45., 130., 200., 300.}) {
        // 0.9979 * 255 is about 254.5, which truncates to 254; hence the bound below is not 255.
        const QImage start = wipe(0, direction, 0, image, 3);
        const QImage end = wipe(0.6, direction, 1, image, 3);
        for (int y = 0; y < image.height(); y++) {
            for (int x = 0; x < image.width(); x++) {
                // a factor of at least 0.9979: an opaque 255 keeps 254 at least
                ASSERT_GE(qAlpha(rawPixel(start, x, y)), 254) << direction;
                ASSERT_EQ(rawPixel(end, x, y), 0u) << direction;
            }
        }
    }
    // The first pixel lies at distance 0 whatever the direction; with sharpness 1 at time
    // 0 it sits on the edge of no width and is cleared, everything else kept.
    for (const qreal direction : {0., 45., 90.}) {
        WipeEffectCaller caller(kCpu, 1, direction, 0);
        EXPECT_EQ(caller.factor(0, 0), 0.f) << direction;
        EXPECT_EQ(caller.factor(0.5, 0.5), 1.f) << direction;
        const QImage out = runCpuPass(caller, image, 1);
        EXPECT_EQ(rawPixel(out, 0, 0), 0u) << direction;
        EXPECT_EQ(rawPixel(out, 1, 0), rawPixel(image, 1, 0)) << direction;
    }
    // the edges' ends differ by a rounding error there: no smooth width to divide by
    WipeEffectCaller hard(kCpu, 1, 0, 0.3);
    // nextafter gives the first double above 0.3, a distance as close to the edge as it can be
    // without being equal to it.
    EXPECT_EQ(hard.factor(std::nextafter(0.3, 1.), 0), 0.f);
    WipeEffectCaller soft(kCpu, 0.5, 30, 0.3);
    EXPECT_TRUE(std::isfinite(soft.factor(0, 0)));
}

TEST(RasterEffectPieces, ColourAndTransitionPassesGiveTheSameBytesInOneAndManyPieces)
{
    // 61 and 47 are primes, so the pieces cannot all be equal. Noise and wipe depend on a pixel's
    // place in the whole image; a piece counting from its own corner would differ from the single
    // run.
    const QImage image = premultipliedNoise(61, 47);
    BrightnessContrastEffectCaller bc(kCpu, 0.2, 0.6);
    ColorizeEffectCaller colorize(kCpu, 0.8, 200, 0.5, -0.2);
    NoiseFadeEffectCaller noise(kCpu, 7, 0.5, 0.2, 0.5);
    WipeEffectCaller wipe(kCpu, 0.3, 33, 0.5);
    // The same caller object does all four runs, so state carried over from one run to the next
    // would show as a difference too.
    for (RasterEffectCaller* caller :
         std::initializer_list<RasterEffectCaller*>{&bc, &colorize, &noise, &wipe}) {
        const QImage one = runCpuPass(*caller, image, 1);
        for (const int pieces : {2, 7, 16})
            EXPECT_EQ(runCpuPass(*caller, image, pieces), one) << pieces;
    }
}
