#include "Boxes/rendercontainer.h"
#include "Boxes/renderdatahandler.h"
#include "Graphics/kcanvas.h"
#include "filltestrenderdata.h"

#include <gtest/gtest.h>

namespace {

// A finished green render of the 10 x 10 scene square at the origin.
std::shared_ptr<FillTestRenderData> renderedSquare(qreal resolution)
{
    const auto data =
        StdSelfRef::sCreate<FillTestRenderData>(QRectF(0, 0, 10, 10), QColor(0, 255, 0));
    data->fResolution = resolution;
    data->fResolutionScale = QMatrix().scale(resolution, resolution);
    data->dataSet();
    data->process();
    return data;
}

// The scene area the container covers when drawn on a 30 x 30 canvas.
QRect drawnArea(const RenderContainer& container)
{
    QImage target(30, 30, QImage::Format_ARGB32_Premultiplied);
    target.fill(0);
    {
        kCanvas canvas(&target);
        container.drawSk(&canvas, kFilterQuality::none);
    }
    QRect area;
    for (int y = 0; y < target.height(); y++) {
        for (int x = 0; x < target.width(); x++) {
            if (qAlpha(target.pixel(x, y)) > 128)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

} // namespace

TEST(RenderContainer, HalfResolutionRenderCoversTheSameSceneArea)
{
    const auto data = renderedSquare(0.5);
    ASSERT_EQ(data->fRenderedImage.size(), QSize(5, 5));
    RenderContainer container;
    container.setSrcRenderData(data.get());
    EXPECT_EQ(drawnArea(container), QRect(0, 0, 10, 10));
    container.updatePaintTransformGivenNewTotalTransform(QMatrix());
    EXPECT_EQ(drawnArea(container), QRect(0, 0, 10, 10));
}

TEST(RenderContainer, MovedBoxShowsTheOldRenderAtItsNewPlace)
{
    const auto data = renderedSquare(1);
    RenderContainer container;
    container.setSrcRenderData(data.get());
    container.updatePaintTransformGivenNewTotalTransform(QMatrix().translate(10, 0));
    EXPECT_EQ(drawnArea(container), QRect(10, 0, 10, 10));
    container.updatePaintTransformGivenNewTotalTransform(QMatrix().scale(2, 2));
    EXPECT_EQ(drawnArea(container), QRect(0, 0, 20, 20));
}

TEST(RenderContainer, ClearedContainerDrawsNothing)
{
    const auto data = renderedSquare(1);
    RenderContainer container;
    container.setSrcRenderData(data.get());
    container.clear();
    EXPECT_EQ(container.getSrcRenderData(), nullptr);
    EXPECT_TRUE(drawnArea(container).isNull());
}

TEST(RenderContainer, UnownedRenderKeepsTheEarlierSource)
{
    const auto data = renderedSquare(1);
    RenderContainer container;
    container.setSrcRenderData(data.get());
    FillTestRenderData unowned(QRectF(0, 0, 4, 4), Qt::red);
    unowned.fResolution = 0.25;
    EXPECT_THROW(container.setSrcRenderData(&unowned), std::exception);
    EXPECT_EQ(container.getSrcRenderData(), data.get());
    EXPECT_EQ(container.resolution(), 0.25);
}

namespace {

struct KeyCase
{
    double relFrame;
    int key;
};

class RenderDataKeyTest : public ::testing::TestWithParam<KeyCase>
{
};

} // namespace

TEST_P(RenderDataKeyTest, FramesAreToldApartToAThousandth)
{
    EXPECT_EQ(RenderDataHandler::sKey(GetParam().relFrame), GetParam().key);
}

INSTANTIATE_TEST_SUITE_P(RenderDataHandler, RenderDataKeyTest,
                         ::testing::Values(KeyCase{1.9996, 2000}, KeyCase{2.0004, 2000},
                                           KeyCase{0.0025, 3}, KeyCase{-0.0025, -2},
                                           KeyCase{-0.0005, 0}, KeyCase{5.2, 5200}));

TEST(RenderDataHandler, HoldsOneRenderPerFrameFoundByExactFrameOnly)
{
    RenderDataHandler handler;
    const auto first = StdSelfRef::sCreate<FillTestRenderData>(QRectF(), Qt::red);
    const auto second = StdSelfRef::sCreate<FillTestRenderData>(QRectF(), Qt::red);
    const auto other = StdSelfRef::sCreate<FillTestRenderData>(QRectF(), Qt::red);
    first->fRelFrame = second->fRelFrame = 3;
    other->fRelFrame = 5.2;
    handler.addItemAtRelFrame(first);
    handler.addItemAtRelFrame(second);
    handler.addItemAtRelFrame(other);
    EXPECT_EQ(handler.count(), 2);
    EXPECT_EQ(first.use_count(), 1);
    EXPECT_EQ(handler.getItemAtRelFrame(3.0002), second.get());
    EXPECT_EQ(handler.getItemAtRelFrame(5.0), nullptr);
    EXPECT_FALSE(handler.removeItemIfStored(first.get()));
    EXPECT_FALSE(handler.removeItemAtRelFrame(4));
    EXPECT_TRUE(handler.removeItem(first));
    EXPECT_EQ(handler.getItemAtRelFrame(3), nullptr);
    EXPECT_TRUE(handler.removeItemIfStored(other.get()));
    EXPECT_TRUE(handler.isEmpty());
}
