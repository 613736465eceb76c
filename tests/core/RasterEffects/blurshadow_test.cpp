#include "RasterEffects/blureffect.h"
#include "RasterEffects/shadoweffect.h"

#include "Animators/coloranimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "cpupasses.h"

#include <gtest/gtest.h>

namespace {

constexpr auto kCpu = HardwareSupport::cpuOnly;
constexpr auto kFormat = QImage::Format_ARGB32_Premultiplied;

qsptr<BlurEffect> blurOf(qreal radius)
{
    const auto blur = SelfRef::sCreate<BlurEffect>();
    blur->ca_getChildAt<QrealAnimator>(0)->setCurrentBaseValue(radius);
    return blur;
}

qsptr<ShadowEffect> shadowOf(qreal radius, const QPointF& translation,
                             const QColor& color = Qt::black, qreal opacity = 1)
{
    const auto shadow = SelfRef::sCreate<ShadowEffect>();
    shadow->ca_getChildAt<QrealAnimator>(0)->setCurrentBaseValue(radius);
    shadow->ca_getChildAt<QPointFAnimator>(1)->setBaseValue(translation);
    shadow->ca_getChildAt<ColorAnimator>(2)->setColor(color);
    shadow->ca_getChildAt<QrealAnimator>(3)->setCurrentBaseValue(opacity);
    return shadow;
}

} // namespace

TEST(BlurEffect, CallerFollowsRadiusResolutionAndInfluence)
{
    struct Case
    {
        qreal radius;
        qreal resolution;
        qreal influence;
        int margin; // -1: no caller
    };
    const Case cases[] = {{10, 1, 1, 10}, {10, 0.25, 0.5, 2}, {0, 1, 1, -1}, {10, 1, 0.000009, -1}};
    for (const auto& c : cases) {
        const auto caller =
            blurOf(c.radius)->getEffectCaller(0, c.resolution, c.influence, nullptr);
        if (c.margin < 0) {
            EXPECT_FALSE(caller) << c.radius;
            continue;
        }
        ASSERT_TRUE(caller);
        EXPECT_TRUE(caller->fForceMargin);
        EXPECT_EQ(caller->fMargin, QMargins(c.margin, c.margin, c.margin, c.margin));
        // a new blur runs on the GPU only, until its button is pressed
        EXPECT_EQ(caller->fHwSupport, HardwareSupport::gpuOnly);
    }
    // the list's margin: the radius now, whatever the resolution
    EXPECT_EQ(blurOf(12.2)->getMargin(), QMargins(13, 13, 13, 13));
}

TEST(BlurEffect, PiecesGiveTheSameBytesAsOne)
{
    for (const double radius : {10., 100.}) {
        const QImage image = shapes(3 * int(radius) + 37, 2 * int(radius) + 23);
        BlurEffectCaller caller(kCpu, radius);
        const QImage one = runCpuPass(caller, image, 1);
        for (const int pieces : {2, 5, 16})
            EXPECT_EQ(runCpuPass(caller, image, pieces), one) << radius << " in " << pieces;
    }
}

TEST(ShadowEffect, MarginFollowsRadiusAndTranslation)
{
    struct Case
    {
        qreal radius;
        QPointF translation;
        qreal resolution;
        QMargins margin;
    };
    const Case cases[] = {
        {10, {0, 0}, 1, QMargins(10, 10, 10, 10)},
        // moved right further than it spreads: no room on the left
        {5, {20, -8}, 1, QMargins(0, 13, 25, 0)},
        {10, {6, 0}, 0.5, QMargins(2, 5, 8, 5)},
    };
    for (const auto& c : cases) {
        const auto caller =
            shadowOf(c.radius, c.translation)->getEffectCaller(0, c.resolution, 1, nullptr);
        ASSERT_TRUE(caller);
        EXPECT_TRUE(caller->fForceMargin);
        EXPECT_EQ(caller->fMargin, c.margin) << c.radius;
    }
    // forced, but with no margin of its own: its room comes from each frame
    EXPECT_TRUE(shadowOf(10, {0, 0})->forceMargin());
    EXPECT_EQ(shadowOf(10, {0, 0})->getMargin(), QMargins());
}

TEST(ShadowEffect, AlphaOfTheShadowAndTheTintOfItsFringe)
{
    // an opaque square on the left, its shadow moved clear of it to the right
    QImage image(60, 20, kFormat);
    image.fill(Qt::transparent);
    for (int y = 5; y < 15; y++) {
        for (int x = 5; x < 15; x++)
            image.setPixel(x, y, qRgba(255, 255, 255, 255));
    }
    // colour alpha 128 at opacity 0.5: a quarter; opacity 0 shows the box alone
    const auto sharp = shadowOf(0, {30, 0}, QColor(0, 0, 255, 128), 0.5);
    const auto sharpCaller = sharp->getEffectCaller(0, 1, 1, nullptr);
    const QImage out = runCpuPass(*sharpCaller, image, 1);
    EXPECT_EQ(rawPixel(out, 40, 10), qRgba(0, 0, 64, 64));
    EXPECT_EQ(rawPixel(out, 10, 10), qRgba(255, 255, 255, 255));
    const auto none = shadowOf(4, {30, 0}, Qt::black, 0)->getEffectCaller(0, 1, 1, nullptr);
    EXPECT_EQ(runCpuPass(*none, image, 1), image);
    // at influence 0.5 the opacity halves
    const auto halved = sharp->getEffectCaller(0, 1, 0.5, nullptr);
    EXPECT_EQ(rawPixel(runCpuPass(*halved, image, 1), 40, 10), qRgba(0, 0, 32, 32));

    // The matrix tints unpremultiplied colour: a fringe pixel of blurred alpha A gets the
    // colour times A at alpha A, that is colour times A squared premultiplied.
    const auto soft = shadowOf(6, {30, 0}, QColor(255, 0, 0))->getEffectCaller(0, 1, 1, nullptr);
    const QImage fringe = runCpuPass(*soft, image, 1);
    int fringes = 0;
    for (int x = 30; x < 60; x++) {
        const QRgb p = rawPixel(fringe, x, 10);
        const int a = qAlpha(p);
        if (a == 0 || a == 255)
            continue;
        fringes++;
        EXPECT_NEAR(qRed(p), a * a / 255., 1) << x;
        EXPECT_EQ(qGreen(p), 0);
    }
    EXPECT_GT(fringes, 4);
}

TEST(ShadowEffect, ShowsUnderPartialAlphaAndJoinsAcrossPieces)
{
    // radius 0 and no move: the shadow lies under the box, seen where the box lets it
    QImage half(4, 4, kFormat);
    half.fill(qRgba(100, 100, 100, 100));
    const auto under = shadowOf(0, {0, 0})->getEffectCaller(0, 1, 1, nullptr);
    EXPECT_EQ(rawPixel(runCpuPass(*under, half, 1), 1, 1), qRgba(100, 100, 100, 161));
    // a move up and left across piece boundaries: each piece shows the shadow of what
    // lies beyond it
    const QImage image = shapes(150, 90);
    const auto moved =
        shadowOf(7, {-23, -11}, QColor(10, 200, 30, 200), 0.8)->getEffectCaller(0, 1, 1, nullptr);
    const QImage one = runCpuPass(*moved, image, 1);
    for (const int pieces : {2, 6, 13})
        EXPECT_EQ(runCpuPass(*moved, image, pieces), one) << pieces;
    // the shadow really moved: it shows up and left of the disc
    EXPECT_GT(qAlpha(rawPixel(one, 52 - 23, 45 - 11 - 25)), 0);
}
