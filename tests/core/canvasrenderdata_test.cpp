#include "canvasrenderdata.h"

#include <gtest/gtest.h>

namespace {

struct SceneRectCase
{
    int width;
    int height;
    qreal resolution;
    QRect expected;
};

class SceneRectTest : public ::testing::TestWithParam<SceneRectCase>
{
};

std::shared_ptr<CanvasRenderData> sceneRender(int width, int height, qreal resolution,
                                              QRgb background)
{
    const auto data = StdSelfRef::sCreate<CanvasRenderData>(nullptr);
    data->fSceneWidth = width;
    data->fSceneHeight = height;
    data->fBgColor = background;
    data->fOpacity = 100;
    data->fResolution = resolution;
    data->fResolutionScale = QMatrix().scale(resolution, resolution);
    return data;
}

} // namespace

TEST_P(SceneRectTest, ImageIsTheScaledSceneRectangle)
{
    const auto& c = GetParam();
    const auto data = sceneRender(c.width, c.height, c.resolution, 0);
    data->fOtherGlobalRects << QRectF(-500, -500, 50, 50);
    data->fBaseMargin = QMargins(2, 2, 2, 2);
    data->dataSet();
    data->updateGlobalRect();
    EXPECT_EQ(data->fGlobalRect, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    CanvasRenderData, SceneRectTest,
    ::testing::Values(SceneRectCase{1920, 1080, 0.5, QRect(QPoint(0, 0), QPoint(959, 539))},
                      SceneRectCase{101, 101, 0.5, QRect(QPoint(0, 0), QPoint(50, 50))},
                      SceneRectCase{640, 480, 1, QRect(0, 0, 640, 480)}));

TEST(CanvasRenderData, EmptySceneIsAFullImageOfTheBackground)
{
    for (const QRgb background : {qRgba(75, 75, 75, 255), qRgba(0, 0, 0, 0)}) {
        const auto data = sceneRender(40, 30, 1, background);
        data->dataSet();
        data->process();
        ASSERT_EQ(data->fRenderedImage.size(), QSize(40, 30));
        for (const QPoint p : {QPoint(0, 0), QPoint(39, 29), QPoint(20, 15)})
            EXPECT_EQ(data->fRenderedImage.pixel(p), background);
    }
}
