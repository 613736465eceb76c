/*
 * Checks the two end points of a gradient, first by painting their controls into an image and
 * counting what was drawn, then by transforming points that have keys in a scene.
 */
#include "testanimators.h"

#include "Animators/gradientpoints.h"
#include "Animators/qpointfanimator.h"
#include "Graphics/kcanvas.h"

#include <gtest/gtest.h>

namespace {

int paintedPixels(GradientPoints& points, CanvasMode mode)
{
    QImage image(60, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        kCanvas canvas(&image);
        points.prp_drawCanvasControls(&canvas, mode, 1, false);
    }
    int count = 0;
    for (int y = 0; y < image.height(); y++) {
        for (int x = 0; x < image.width(); x++)
            count += qAlpha(image.pixel(x, y)) > 0;
    }
    return count;
}

TEST(GradientPoints, DrawOnlyWhenEnabledAndEditingPoints)
{
    const auto points = SelfRef::sCreate<GradientPoints>(nullptr);
    // Both points lie inside the 60 by 20 image, so a count of zero means that nothing was drawn,
    // not that it fell outside.
    points->setPositions({10, 10}, {50, 10});
    points->setColors(Qt::red, Qt::blue);
    for (const auto mode : {CanvasMode::boxTransform, CanvasMode::pointTransform})
        EXPECT_EQ(paintedPixels(*points, mode), 0) << static_cast<int>(mode);
    points->enable();
    EXPECT_EQ(paintedPixels(*points, CanvasMode::boxTransform), 0);
    EXPECT_GT(paintedPixels(*points, CanvasMode::pointTransform), 0);
    points->disable();
    EXPECT_EQ(paintedPixels(*points, CanvasMode::pointTransform), 0);
}

TEST(GradientPoints, TransformMovesEveryKey)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto points = SelfRef::sCreate<GradientPoints>(nullptr);
    scene->ca_addChild(points);
    points->setPositions({1, 2}, {3, 4});
    points->startAnimator()->anim_setRecording(true);
    scene->anim_setAbsFrame(10);
    points->startAnimator()->anim_saveCurrentValueAsKey();
    points->setPositions({5, 6}, {3, 4});
    QMatrix move;
    move.translate(10, 0);
    // The scene stands at frame 10, yet the key at 0 has to move too: the start goes from (1, 2)
    // to (11, 2) at frame 0 and from (5, 6) to (15, 6) at frame 10.
    points->applyTransform(move);
    EXPECT_EQ(points->getStartPoint(0), QPointF(11, 2));
    EXPECT_EQ(points->getStartPoint(10), QPointF(15, 6));
    EXPECT_EQ(points->getEndPoint(0), QPointF(13, 4));
}

} // namespace
