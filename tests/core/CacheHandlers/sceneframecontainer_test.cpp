/*
 * Checks the container that keeps one rendered scene frame: what it takes over from the render
 * data, and what happens when its image goes to a temporary file and comes back. Tests build a
 * frame from a finished render, and some then swap it out and in through the scheduler. Once
 * loaded, the frame hands itself to its scene as the shown one, provided the scene still exists.
 */
#include "CacheHandlers/sceneframecontainer.h"

#include "Private/Tasks/taskscheduler.h"
#include "cachetestsupport.h"
#include "canvas.h"
#include "core/Boxes/filltestrenderdata.h"
#include "core/Private/Tasks/tasktestutils.h"

#include <gtest/gtest.h>

namespace {

class SceneFrameTest : public ::testing::Test
{
protected:
    // A finished scene render of state 7 at half resolution.
    std::shared_ptr<FillTestRenderData> finishedRender()
    {
        // The render is run by hand on the calling thread, so its image is ready when this returns
        // and no scheduler is involved.
        const auto data =
            StdSelfRef::sCreate<FillTestRenderData>(QRectF(0, 0, 8, 6), QColor(0, 0, 255));
        data->fBoxStateId = 7;
        data->fResolution = 0.5;
        data->dataSet();
        data->process();
        return data;
    }

    // Swaps the frame's image out to its file, then asks for it back.
    void swapOutAndLoad(const std::shared_ptr<SceneFrameContainer>& frame)
    {
        // The order matters: the save must have ended before the memory is freed, as the file then
        // holds the sole copy, and loading starts from a container with no data. The ASSERT macros
        // need a function returning void.
        ASSERT_NE(frame->scheduleSaveToTmpFile(), nullptr);
        ASSERT_TRUE(taskstest::waitUntil([&]() { return !frame->savingTask(); }));
        frame->free_RAM_k();
        ASSERT_FALSE(frame->storesDataInMemory());
        ASSERT_NE(frame->scheduleLoadFromTmpFile(), nullptr);
        ASSERT_TRUE(taskstest::waitUntil([&]() { return !frame->loadingTask(); }));
    }

    TaskScheduler mScheduler{1};
};

} // namespace

TEST_F(SceneFrameTest, TakesTheRendersImageStateAndResolution)
{
    Canvas scene;
    HddCachableCacheHandler handler;
    const auto data = finishedRender();
    const auto frame =
        StdSelfRef::sCreate<SceneFrameContainer>(&scene, data.get(), iValueRange{2, 5}, &handler);
    EXPECT_EQ(frame->getImage(), data->fRenderedImage);
    EXPECT_EQ(frame->getStateId(), 7u);
    EXPECT_EQ(frame->getResolution(), 0.5);
    EXPECT_EQ(frame->getRange(), (iValueRange{2, 5}));
    // The image has 8 x 6 pixels of four bytes, 192 in all, even with a resolution of 0.5.
    EXPECT_EQ(frame->getByteCount(), 8 * 6 * 4);
    EXPECT_TRUE(frame->storesDataInMemory());
}

TEST_F(SceneFrameTest, FrameWithoutHandlerIsNeverCached)
{
    HddCachableCacheHandler handler;
    const auto other = cachetest::addImageCont(handler, {0, 9}, cachetest::patternImage(2, 2));
    const auto data = finishedRender();
    const auto frame =
        StdSelfRef::sCreate<SceneFrameContainer>(nullptr, data.get(), iValueRange{0, 9}, nullptr);
    // The frame has the same range as the container in the handler. Reporting its data as gone
    // must work with a null handler and must not remove that other container.
    frame->noDataLeft_k();
    EXPECT_EQ(handler.getContainerAtFrame(3), other);
}

TEST_F(SceneFrameTest, FrameReadBackBecomesTheScenesShownFrame)
{
    Canvas scene;
    const auto data = finishedRender();
    const auto frame =
        StdSelfRef::sCreate<SceneFrameContainer>(&scene, data.get(), iValueRange{0, 0}, nullptr);
    swapOutAndLoad(frame);
    EXPECT_TRUE(frame->storesDataInMemory());
    // The image may come back from the file in another pixel format, so it is converted before
    // comparing.
    EXPECT_EQ(frame->getImage().convertToFormat(data->fRenderedImage.format()),
              data->fRenderedImage);
    EXPECT_EQ(scene.getSceneFrame(), frame.get());
    // Being shown counts as a use, which keeps the frame from being freed while the scene displays
    // it.
    EXPECT_TRUE(frame->inUse());
}

TEST_F(SceneFrameTest, FrameReadBackAfterItsSceneClosedShowsNothing)
{
    auto scene = std::make_unique<Canvas>();
    const auto data = finishedRender();
    const auto frame = StdSelfRef::sCreate<SceneFrameContainer>(scene.get(), data.get(),
                                                                iValueRange{0, 0}, nullptr);
    // The scene goes before the save starts, so the load finishes with nobody to show the frame.
    // The container must see the scene as null instead of keeping a dangling pointer, and stay out
    // of use.
    scene.reset();
    swapOutAndLoad(frame);
    EXPECT_EQ(frame->getScene(), nullptr);
    EXPECT_EQ(frame->getImage().convertToFormat(data->fRenderedImage.format()),
              data->fRenderedImage);
    EXPECT_FALSE(frame->inUse());
}
