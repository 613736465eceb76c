/*
 * Checks how onion skins, the tinted images of neighbouring frames, are put together from painted
 * surfaces and drawn. Each side collects surfaces with weights, builds one image from their tiles
 * when it is set up, and that image is reused on later draws until the skin is cleared. White
 * squares serve as surfaces, so the colour of a result comes from the tint and its alpha from
 * weight and opacity.
 */
#include "Graphics/kcanvas.h"
#include "Paint/drawableautotiledsurface.h"
#include "Paint/onionskin.h"
#include "Private/Tasks/taskscheduler.h"
#include "painttestsupport.h"

#include <gtest/gtest.h>

namespace {

// An opaque white square of side pixels at pos.
std::shared_ptr<DrawableAutoTiledSurface> square(const QPoint& pos, int side = 10)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const auto surface = StdSelfRef::sCreate<DrawableAutoTiledSurface>();
    surface->loadPixmap(image);
    surface->move(pos.x(), pos.y());
    return surface;
}

// Drawing also sets up the side images that are still missing, so the skin is changed by it.
QImage drawn(OnionSkin& skin)
{
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    kCanvas canvas(&image);
    skin.draw(&canvas);
    return image;
}

} // namespace

TEST(OnionSkin, SidesAreTintedByTheirColourAndFadedByWeight)
{
    const auto before = square({0, 0});
    const auto after = square({100, 0});
    const auto far = square({200, 0});
    OnionSkin skin;
    skin.fPrev.fSkins << OnionSkin::Skin(before.get(), 0.75f);
    skin.fNext.fSkins << OnionSkin::Skin(after.get(), 0.f) << OnionSkin::Skin(far.get(), 1.f);
    const QImage image = drawn(skin);
    // red at three quarters, drawn at half opacity
    // premultiplied pixels
    const QRgb red = image.pixel(5, 5);
    EXPECT_EQ(qRed(red), qAlpha(red));
    EXPECT_EQ(qGreen(red), 0);
    EXPECT_NEAR(qAlpha(red), 0.75 * 0.5 * 255, 1);
    EXPECT_EQ(qAlpha(image.pixel(105, 5)), 0) << "weight 0 is not visible";
    const QRgb blue = image.pixel(205, 5);
    EXPECT_EQ(qRed(blue), 0);
    EXPECT_EQ(qBlue(blue), qAlpha(blue));
    // The tint has green at half strength, and in premultiplied pixels that is half the alpha, not
    // half of 255.
    EXPECT_NEAR(qGreen(blue), qAlpha(blue) / 2., 1);
    EXPECT_NEAR(qAlpha(blue), 0.5 * 255, 1);
    EXPECT_EQ(qAlpha(image.pixel(50, 50)), 0);
}

TEST(OnionSkin, TheSideImageCoversEveryPixelOfItsTiles)
{
    const auto a = square({-64, 0});
    const auto b = square({64, 64});
    OnionSkin::SkinsSide side(Qt::red);
    side.fSkins << OnionSkin::Skin(a.get(), 1) << OnionSkin::Skin(b.get(), 1);
    // The squares are 10 pixels wide, but the rectangle covers their whole tiles: (-1, 0) and (1,
    // 1) together reach from -64 to 127 across and from 0 to 127 down.
    EXPECT_EQ(side.boundingRect(), QRect(QPoint(-64, 0), QPoint(127, 127)));
    side.setupImage();
    EXPECT_EQ(side.fImage.size(), QSize(192, 128));
    EXPECT_EQ(side.fImagePos, QPoint(-64, 0));
    // the last column and row of the last tile are there
    EXPECT_GT(qAlpha(side.fImage.pixel(128, 64)), 0);
    EXPECT_EQ(qAlpha(side.fImage.pixel(191, 127)), 0);
}

TEST(OnionSkin, ImagesAreBuiltOncePerSetUpAndGoneSurfacesSkipped)
{
    auto gone = square({0, 0});
    const auto kept = square({30, 30});
    OnionSkin skin;
    skin.fPrev.fSkins << OnionSkin::Skin(gone.get(), 1) << OnionSkin::Skin(kept.get(), 1);
    // The skin doesn't keep its surface alive. It must notice that this one is gone when it is
    // drawn.
    gone.reset();
    const QImage first = drawn(skin);
    EXPECT_EQ(qAlpha(first.pixel(5, 5)), 0);
    EXPECT_GT(qAlpha(first.pixel(35, 35)), 0);
    // The key changes when an image is rebuilt or written to, so an equal key shows that the
    // second draw did neither.
    const qint64 key = skin.fPrev.fImage.cacheKey();
    drawn(skin);
    EXPECT_EQ(skin.fPrev.fImage.cacheKey(), key) << "drawn again from the same image";

    skin.clear();
    EXPECT_TRUE(skin.fPrev.fImage.isNull());
    OnionSkin none;
    EXPECT_EQ(drawn(skin), drawn(none));
    // A surface without tiles gives an empty rectangle, and no image is made for it.
    const auto empty = StdSelfRef::sCreate<DrawableAutoTiledSurface>();
    skin.fNext.fSkins << OnionSkin::Skin(empty.get(), 1);
    EXPECT_TRUE(skin.fNext.boundingRect().isEmpty());
    drawn(skin);
    EXPECT_TRUE(skin.fNext.fImage.isNull());
}

// A side of many tiles, tinted in pieces by the scheduler's threads and by the calling thread
// alone: each tile once, whichever thread takes it, for a colour with a full component
// (coverage planes) and one without (blended tiles).
TEST(OnionSkin, EveryTileIsTintedOnceWhicheverThreadTakesIt)
{
    // Reaches from -70 to 629 across and from 10 to 709 down, which touches 12 by 12 = 144 tiles.
    const QRect painted(-70, 10, 700, 700);
    const auto surface = square(painted.topLeft(), painted.width());
    for (const QColor& colour : {QColor(255, 0, 0), QColor(180, 60, 90, 200)}) {
        SCOPED_TRACE(colour.name(QColor::HexArgb).toStdString());
        const auto tinted = [&]() {
            OnionSkin::SkinsSide side(colour);
            // The same surface twice, with different weights, so that each tile has two layers to
            // blend.
            side.fSkins << OnionSkin::Skin(surface.get(), 0.8f)
                        << OnionSkin::Skin(surface.get(), 0.5f);
            side.setupImage();
            EXPECT_GT(side.fImage.width() / 64 * (side.fImage.height() / 64), 100);
            // the same pixel wherever the square is, nothing around it
            const QRect inside = painted.translated(-side.fImagePos);
            const QRgb expected = side.fImage.pixel(inside.topLeft());
            EXPECT_GT(qAlpha(expected), 0);
            // Counted rather than checked one by one, so a failure gives one number instead of a
            // message for each pixel.
            int wrong = 0;
            for (int y = 0; y < side.fImage.height(); y++) {
                for (int x = 0; x < side.fImage.width(); x++)
                    wrong += side.fImage.pixel(x, y) != (inside.contains(x, y) ? expected : 0u);
            }
            EXPECT_EQ(wrong, 0);
            return side.fImage;
        };
        // Has to come before the scheduler is made, as this is the run on the calling thread
        // alone. The scheduler ends with each pass of the loop, so the next colour starts without
        // one too.
        const QImage alone = tinted();
        TaskScheduler scheduler(4);
        EXPECT_EQ(tinted(), alone);
    }
}
