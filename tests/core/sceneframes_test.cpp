/*
 * Checks which finished render a scene shows, caches or drops as its current frame, contents and
 * resolution change. The fixture tests take the whole path: move to a frame, let the document's
 * pass start the render, wait for the scheduler, then compare containers by pointer, range or
 * pixel. The RenderFinished cases instead hand made-up render data straight to renderDataFinished,
 * so that state and frame can be chosen freely. Moving with anim_setAbsFrame alone only plans a
 * render; it waits for actionFinished.
 */
#include "CacheHandlers/sceneframecontainer.h"
#include "canvasrenderdata.h"
#include "core/Private/Tasks/tasktestutils.h"
#include "scenefixture.h"

#include <optional>

namespace {

using SceneFrames = SceneFixture;

TEST_F(SceneFrames, APassRendersTheShownSceneWithItsBackground)
{
    // The fixture's constructor already ran a pass at frame 0, so a render exists without moving.
    // The 40 by 30 scene gives a 20 by 15 image, half its size each way, and the red key at frame
    // 0 is 0.
    const auto shown = scene->getSceneFrame();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getStateId(), scene->getStateId());
    EXPECT_EQ(shown->getImage().size(), QSize(20, 15));
    EXPECT_EQ(QColor(shown->getImage().pixel(3, 3)), QColor(0, 75, 75));
    EXPECT_FALSE(scene->isSceneFrameOutdated());
    EXPECT_EQ(cachedAt(0), shown);
    EXPECT_TRUE(shown->inUse());
}

TEST_F(SceneFrames, MovingOntoAFrameShowsItsCachedRenderOrRendersIt)
{
    showFrame(3);
    SceneFrameContainer* const third = scene->getSceneFrame();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->getRange(), (iValueRange{3, 3}));
    showFrame(25);
    SceneFrameContainer* const late = scene->getSceneFrame();
    // The last key is at 20, so the render made for frame 25 covers frame 20 and onwards, 28 among
    // them.
    EXPECT_EQ(late->getRangeMin(), 20);
    EXPECT_TRUE(late->inRange(28));
    EXPECT_FALSE(third->inUse());

    // in memory: shown at once, nothing planned
    scene->anim_setAbsFrame(3);
    EXPECT_EQ(scene->getSceneFrame(), third);
    EXPECT_FALSE(scene->isSceneFrameOutdated());
    // one render stands for every frame of its range
    scene->anim_setAbsFrame(28);
    EXPECT_EQ(scene->getSceneFrame(), late);

    // swapped out: the shown frame stays until the image is read back
    ASSERT_NE(third->scheduleSaveToTmpFile(), nullptr);
    // The save runs as a task, so the test waits for it to end before freeing the memory; the
    // image has to be in the file by then to be read back below.
    ASSERT_TRUE(taskstest::waitUntil([&]() { return !third->savingTask(); }));
    third->free_RAM_k();
    ASSERT_FALSE(third->storesDataInMemory());
    scene->anim_setAbsFrame(3);
    EXPECT_EQ(scene->getSceneFrame(), late);
    EXPECT_EQ(scene->getLoadingSceneFrame(), third);
    EXPECT_TRUE(scene->isSceneFrameOutdated());
    ASSERT_TRUE(taskstest::waitUntil([&]() { return scene->getSceneFrame() == third; }));
    EXPECT_EQ(scene->getLoadingSceneFrame(), nullptr);

    // not cached: the scene plans its own render
    scene->anim_setAbsFrame(7);
    EXPECT_EQ(scene->getSceneFrame(), third);
    EXPECT_TRUE(scene->isSceneFrameOutdated());
    EXPECT_TRUE(scene->isUpdatePlanned());
    document.actionFinished();
    scheduler.waitTillFinished();
    EXPECT_EQ(scene->getSceneFrame()->getRange(), (iValueRange{7, 7}));
}

TEST_F(SceneFrames, AChangeDropsOnlyTheRendersItReaches)
{
    showFrame(3);
    showFrame(25);
    showFrame(4);
    const auto red = scene->getBgColorAnimator()->getVal1Animator();
    // the last key reaches from the key before it on
    red->anim_getKeyAtRelFrame<QrealKey>(20)->setValue(0.25);
    // Keys sit at 0, 10 and 20. Frames 3 and 4 lie between the first two, so the changed last key
    // can't alter them, while frame 25 takes its value from that key.
    EXPECT_NE(cachedAt(3), nullptr);
    EXPECT_NE(cachedAt(4), nullptr);
    EXPECT_EQ(cachedAt(25), nullptr);
    // the shown frame still stands for the current one
    EXPECT_FALSE(scene->isSceneFrameOutdated());

    showFrame(25);
    // Red is now 0.25, and 0.25 * 255 = 63.75 rounds to 64.
    EXPECT_EQ(QColor(scene->getSceneFrame()->getImage().pixel(0, 0)).red(), 64);

    // A new size changes the image at all frames, so the whole cache goes, unlike with the key
    // above.
    scene->setCanvasSize(50, 30);
    EXPECT_EQ(scene->getSceneFramesHandler().count(), 0);
    EXPECT_TRUE(scene->isSceneFrameOutdated());
    EXPECT_TRUE(scene->isUpdatePlanned());
}

TEST_F(SceneFrames, ARenderUnderwayWhenItsFrameChangesIsNotCached)
{
    showFrame(4);
    scene->anim_setAbsFrame(25);
    // Starts the render of frame 25 without waiting for it, so that the key can change before its
    // result is taken in.
    document.actionFinished();
    // back on a cached frame, then the frame being rendered changes
    scene->anim_setAbsFrame(4);
    const auto red = scene->getBgColorAnimator()->getVal1Animator();
    red->anim_getKeyAtRelFrame<QrealKey>(20)->setValue(0.25);
    scheduler.waitTillFinished();
    const auto late = cachedAt(25);
    // Whether a container exists here depends on timing, so both outcomes pass; one that exists
    // must show the new red of 64, not about 128 from the old value 0.5.
    if (late) {
        EXPECT_EQ(QColor(late->getImage().pixel(0, 0)).red(), 64);
    }
    showFrame(25);
    EXPECT_EQ(QColor(scene->getSceneFrame()->getImage().pixel(0, 0)).red(), 64);
}

TEST_F(SceneFrames, ANewResolutionRendersEveryBoxAgain)
{
    scene->setResolution(0.25);
    EXPECT_EQ(scene->getSceneFramesHandler().count(), 0);
    document.actionFinished();
    scheduler.waitTillFinished();
    // At 0.25 the 40 by 30 scene measures 10 by 7.5, and the half pixel is rounded up to 8.
    EXPECT_EQ(scene->getSceneFrame()->getImage().size(), QSize(10, 8));
    EXPECT_EQ(scene->getSceneFrame()->getResolution(), 0.25);
    // Zero, negative, infinite and NaN resolutions are ignored, and the last good one stays.
    for (const qreal bad : {0., -1., qInf(), qQNaN()}) {
        scene->setResolution(bad);
        EXPECT_EQ(scene->getResolution(), 0.25) << bad;
    }
}

// How a finished render meets the frame shown at frame 10 of a scene in state S.
struct FinishCase
{
    const char* name;
    // state offset from S and frame of a render shown before, if any
    std::optional<std::pair<int, int>> shown;
    // Offset of the finished render's state from S: 0 is the current state, a negative number an
    // older one.
    int state;
    int frame;
    bool previewing;
    bool shownAfter;
    bool cached;
    // Compared only when the render gets shown; otherwise the scene's flag must keep the value it
    // had before.
    bool outdated;
};

class RenderFinished : public SceneFixture, public ::testing::WithParamInterface<FinishCase>
{
protected:
    // Builds render data by hand and delivers it at once, with no task run. The scene's state id
    // is read on each call, so the offset counts from the state at that moment. The pixels are not
    // checked, so a 2 by 2 image is enough.
    std::shared_ptr<CanvasRenderData> finished(int stateOffset, int frame)
    {
        const auto data = std::static_pointer_cast<CanvasRenderData>(scene->createRenderData());
        data->fBoxStateId = scene->getStateId() + stateOffset;
        data->fRelFrame = frame;
        data->fResolution = 0.5;
        data->fRenderedImage = QImage(2, 2, QImage::Format_RGBA8888_Premultiplied);
        scene->renderDataFinished(data.get());
        return data;
    }
};

TEST_P(RenderFinished, ShowsAndCachesByStateAndNearness)
{
    const auto& c = GetParam();
    // rendered edits so that older states exist, then one not rendered yet
    for (const int width : {41, 42, 43}) {
        scene->setCanvasSize(width, 30);
        document.actionFinished();
        scheduler.waitTillFinished();
    }
    scene->setCanvasSize(44, 30);
    scene->anim_setAbsFrame(10);
    // Clears the frame left shown by the loop, so that a case without an earlier render starts
    // with nothing shown.
    scene->setSceneFrame(nullptr);
    if (c.shown)
        finished(c.shown->first, c.shown->second);
    SceneFrameContainer* const before = scene->getSceneFrame();
    const bool outdatedBefore = scene->isSceneFrameOutdated();
    // Set after the earlier render, so that previewing affects only the render under test.
    scene->setPreviewing(c.previewing);

    finished(c.state, c.frame);
    SceneFrameContainer* const after = scene->getSceneFrame();
    EXPECT_EQ(after != before, c.shownAfter);
    const auto cached = cachedAt(c.frame);
    // A container found at the frame counts only if it carries the state of the render just
    // finished.
    EXPECT_EQ(cached && cached->getStateId() == scene->getStateId() + c.state, c.cached);
    EXPECT_EQ(scene->isSceneFrameOutdated(), c.shownAfter ? c.outdated : outdatedBefore);
    if (c.shownAfter) {
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->getStateId(), scene->getStateId() + c.state);
    }
}

// Nearness is the distance from frame 10. With 14 shown (4 away) a render of 11 (1 away) replaces
// it, and the reverse is refused. Frames 8 and 12 are both 2 away, so the shown one stays unless
// the other has a newer state. Only renders with offset 0 enter the cache, whether or not they are
// shown.
INSTANTIATE_TEST_SUITE_P(
    SceneFrames, RenderFinished,
    ::testing::Values(
        FinishCase{"currentAtTheFrame", std::nullopt, 0, 10, false, true, true, false},
        FinishCase{"currentForAnotherFrame", std::nullopt, 0, 12, false, true, true, true},
        FinishCase{"staleButNewest", std::nullopt, -1, 10, false, true, false, true},
        FinishCase{"olderThanTheAccepted", std::pair{-1, 10}, -2, 10, false, false, false, true},
        FinishCase{"nearerWins", std::pair{0, 14}, 0, 11, false, true, true, true},
        FinishCase{"fartherLoses", std::pair{0, 11}, 0, 14, false, false, true, true},
        FinishCase{"tieKeepsTheShown", std::pair{0, 8}, 0, 12, false, false, true, true},
        FinishCase{"tieGoesToTheNewerState", std::pair{-1, 8}, 0, 12, false, true, true, true},
        FinishCase{"previewCachesWithoutShowing", std::nullopt, 0, 10, true, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneFrames, OutputRenderingCachesWithoutShowing)
{
    showFrame(3);
    SceneFrameContainer* const shown = scene->getSceneFrame();
    scene->setOutputRendering(true);
    showFrame(5);
    EXPECT_EQ(scene->getSceneFrame(), shown);
    EXPECT_NE(cachedAt(5), nullptr);
    // the preview player shows what it rendered
    scene->setSceneFrame(5);
    EXPECT_EQ(scene->getSceneFrame(), cachedAt(5));
    // Frame 6 was not rendered, and frame 5's render stands for frame 5 alone, so there is nothing
    // to show and the shown frame becomes null.
    scene->setSceneFrame(6);
    EXPECT_EQ(scene->getSceneFrame(), nullptr);
}

} // namespace
