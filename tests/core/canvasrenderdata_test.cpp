/*
 * Checks the image rectangle and background that a scene's render data produces, and the values a
 * canvas hands to that data for a given frame. The first tests fill the data by hand, call
 * dataSet() and then compute the rectangle or render. The last one lets the canvas fill it, for a
 * frame other than the current one.
 */
#include "canvasrenderdata.h"

#include "Animators/coloranimator.h"
#include "Animators/qrealanimator.h"
#include "Animators/qrealkey.h"
#include "canvas.h"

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

// Sets by hand the fields the rendering reads, with no box behind the data. The resolution is
// stored both as a number and as a matrix, and the two have to agree.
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
    // A far-off rectangle and a margin would enlarge the bounds if they counted; the image has to
    // stay exactly the scene.
    data->fOtherGlobalRects << QRectF(-500, -500, 50, 50);
    data->fBaseMargin = QMargins(2, 2, 2, 2);
    data->dataSet();
    data->updateGlobalRect();
    EXPECT_EQ(data->fGlobalRect, c.expected);
}

// A QRect made from two points includes both corners, so (959, 539) means 960 by 540 pixels. The
// odd size gives 50.5, and the image gets 51 pixels to cover the last half.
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
        // The pixel (39, 29) is the last one of a 40 by 30 image, so a fill that stops short shows
        // up here.
        for (const QPoint p : {QPoint(0, 0), QPoint(39, 29), QPoint(20, 15)})
            EXPECT_EQ(data->fRenderedImage.pixel(p), background);
    }
}

TEST(CanvasRenderData, SceneRenderTakesTheBackgroundAtTheFrameItRenders)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto background = scene->getBgColorAnimator();
    // Red at frame 0, blue from frame 10 on.
    const auto key = [](QrealAnimator* channel, qreal value, int frame) {
        channel->anim_appendKey(StdSelfRef::sCreate<QrealKey>(value, frame, channel));
    };
    key(background->getVal1Animator(), 1, 0);
    key(background->getVal1Animator(), 0, 10);
    key(background->getVal2Animator(), 0, 0);
    key(background->getVal3Animator(), 0, 0);
    key(background->getVal3Animator(), 1, 10);
    // The current frame stays at 0, where the background is red, so a blue result can only come
    // from the frame passed in.
    scene->anim_setAbsFrame(0);
    ASSERT_EQ(background->getColor(), QColor(255, 0, 0));

    // A frame rendered ahead of the current one.
    const auto data = std::static_pointer_cast<CanvasRenderData>(scene->createRenderData());
    ASSERT_TRUE(data);
    data->fRelFrame = 10;
    scene->setupRenderData(10, QMatrix(), data.get(), scene.get());
    EXPECT_EQ(data->eraseColor(), qRgb(0, 0, 255));
    EXPECT_EQ(data->fSceneWidth, scene->getCanvasWidth());
    EXPECT_EQ(data->fSceneHeight, scene->getCanvasHeight());
}
