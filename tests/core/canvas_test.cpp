#include "Animators/coloranimator.h"
#include "canvas.h"

#include "signalcounter.h"

#include <gtest/gtest.h>

namespace {

TEST(Canvas, NewSceneDefaults)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    EXPECT_EQ(scene->getBgColorAnimator()->getColor(), QColor(75, 75, 75, 255));
    EXPECT_EQ(scene->getResolution(), 0.5);
    EXPECT_EQ(scene->getFrameRange(), (iValueRange{0, 200}));
    EXPECT_EQ(scene->getCurrentGroup(), scene.get());
    EXPECT_FALSE(scene->getClipToCanvas());
    EXPECT_TRUE(scene->getRasterEffectsVisible());
    EXPECT_TRUE(scene->getPathEffectsVisible());
}

TEST(Canvas, SizeFrameRangeAndFrameSignals)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto dimensions = countOf(scene.get(), &Canvas::dimensionsChanged);
    const auto range = countOf(scene.get(), &Canvas::newFrameRange);
    const auto frame = countOf(scene.get(), &Canvas::currentFrameChanged);
    scene->setCanvasSize(1920, 1080);
    EXPECT_EQ(*dimensions, 0);
    scene->setCanvasSize(800, 1080);
    EXPECT_EQ(*dimensions, 1);
    // an equal range is announced all the same
    scene->setFrameRange({0, 200});
    EXPECT_EQ(*range, 1);
    scene->anim_setAbsFrame(0);
    EXPECT_EQ(*frame, 0);
    scene->anim_setAbsFrame(7);
    EXPECT_EQ(*frame, 1);
    EXPECT_EQ(scene->getUndoRedoStack()->currentFrame(), 7);
}

TEST(Canvas, ByteCountPerFrameRoundsEachSideUp)
{
    struct Case
    {
        qreal resolution;
        int bytes;
    };
    const Case cases[] = {{0.5, 960 * 540 * 4}, {0.333, 640 * 360 * 4}, {1, 1920 * 1080 * 4}};
    const auto scene = SelfRef::sCreate<Canvas>();
    for (const auto& c : cases) {
        scene->setResolution(c.resolution);
        EXPECT_EQ(scene->getByteCountPerFrame(), c.bytes) << c.resolution;
    }
}

TEST(Canvas, ScalingTimeScalesTheFrameRange)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    scene->setFrameRange({3, 25});
    scene->anim_scaleTime(0, 1.5);
    EXPECT_EQ(scene->getFrameRange(), (iValueRange{5, 38}));
}

TEST(Canvas, NullObjectsAreListedOncePerAddition)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto obj = reinterpret_cast<NullObject*>(0x10);
    scene->addNullObject(obj);
    scene->addNullObject(obj);
    scene->removeNullObject(reinterpret_cast<NullObject*>(0x20));
    scene->removeNullObject(obj);
    EXPECT_EQ(scene->getNullObjects().count(), 1);
    scene->removeNullObject(obj);
    EXPECT_TRUE(scene->getNullObjects().isEmpty());
}

} // namespace
