/*
 * Runs previews of a scene through RenderHandler and checks the states they pass, the frames they
 * show and what they leave behind. A preview renders first, then plays from the frame after the
 * current one, and on stopping puts the scene back on the frame it started from. The tests
 * therefore set the current frame before renderPreview and wait for the playing state before they
 * touch playback. Frames are observed through the scene's currentFrameChanged signal, which fires
 * during rendering as well.
 */
#include "app/renderfixture.h"

#include "Animators/coloranimator.h"
#include "CacheHandlers/hddcachablecachehandler.h"
#include "Private/Tasks/taskscheduler.h"
#include "actions.h"
#include "canvas.h"
#include "document.h"
#include "support/kelotest.h"
#include "support/questionanswer.h"
#include "support/videoclips.h"
#include "support/watchdog.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

using PreviewState = RenderHandler::PreviewState;

class PreviewTest : public RenderFixture
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        document().setActiveScene(scene);
        handler->setLoop(false);
    }
    void TearDown() override
    {
        // The preview must be stopped while the scene and handler are still in place, so this
        // comes before the base class's TearDown. The loop is switched off so that a test that set
        // it does not affect the next.
        handler->interruptPreview();
        handler->setLoop(false);
        RenderFixture::TearDown();
    }
    // frames shown while the preview plays, until it stops or count are shown
    QList<int> playedFrames(int count)
    {
        QList<int> frames;
        const auto shown = QObject::connect(scene, &Canvas::currentFrameChanged,
                                            [&frames](int f) { frames << f; });
        // Running into the timeout is no failure in itself; the caller gets the frames shown so
        // far and judges them.
        kelotest::waitUntil(
            [&] {
                return handler->previewState() == PreviewState::stopped || frames.count() >= count;
            },
            20000);
        // The slot holds a reference to the local list, so it must be gone before this function
        // returns.
        QObject::disconnect(shown);
        return frames;
    }
    bool waitForPlaying()
    {
        return kelotest::waitUntil(
            [this] { return handler->previewState() == PreviewState::playing; }, 20000);
    }
};

TEST_F(PreviewTest, PlaysFromTheCurrentFrameAtTheScenesRateAndComesBack)
{
    // The interval is 1000 / fps rounded to whole milliseconds: 41.67 becomes 42 for 24 fps and
    // 33.33 becomes 33 for 30 fps.
    const struct
    {
        qreal fps;
        int interval;
    } rates[] = {{24, 42}, {25, 40}, {30, 33}};
    for (const auto& r : rates) {
        scene->setFps(r.fps);
        scene->anim_setAbsFrame(42);
        QSignalSpy finished(handler, &RenderHandler::previewFinished);
        handler->renderPreview();
        ASSERT_TRUE(waitForPlaying()) << r.fps;
        EXPECT_EQ(handler->previewInterval(), r.interval);
        // 100 is more than the range holds, so the wait ends when the preview stops. Only the
        // first five frames are compared, since the return to frame 42 can be reported too.
        const QList<int> frames = playedFrames(100);
        EXPECT_EQ(frames.mid(0, 5), QList<int>({43, 44, 45, 46, 47})) << r.fps;
        EXPECT_EQ(handler->previewState(), PreviewState::stopped);
        EXPECT_EQ(finished.count(), 1);
        EXPECT_EQ(scene->getCurrentFrame(), 42);
    }
}

TEST_F(PreviewTest, NothingToPlayStops)
{
    // Playback would begin after the current frame, and nothing follows the last one. The preview
    // must still finish, with its signal sent once.
    scene->anim_setAbsFrame(kLastFrame);
    QSignalSpy finished(handler, &RenderHandler::previewFinished);
    handler->renderPreview();
    EXPECT_TRUE(
        kelotest::waitUntil([this] { return handler->previewState() == PreviewState::stopped; }));
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(PreviewTest, PauseHoldsThePositionAndResumeGoesOn)
{
    scene->anim_setAbsFrame(20);
    handler->renderPreview();
    ASSERT_TRUE(waitForPlaying());
    // Moves playback away from its start, so that a resume that began again from frame 20 would be
    // noticed.
    playedFrames(3);
    handler->pausePreview();
    const int held = handler->currentPreviewFrame();
    // Long enough for a running preview to move on: at 24 fps, with 42 ms a frame, four more
    // frames would pass.
    QTest::qWait(200);
    EXPECT_EQ(handler->currentPreviewFrame(), held);
    EXPECT_EQ(handler->previewState(), PreviewState::paused);
    handler->resumePreview();
    const QList<int> frames = playedFrames(2);
    ASSERT_FALSE(frames.isEmpty());
    EXPECT_EQ(frames.first(), held + 1);
}

TEST_F(PreviewTest, LoopGoesBackToTheRangesStartUntilInterrupted)
{
    handler->setLoop(true);
    scene->anim_setAbsFrame(44);
    handler->renderPreview();
    ASSERT_TRUE(waitForPlaying());
    const QList<int> frames = playedFrames(6);
    // After the last frame, 47, playback wraps to frame 0, the start of the range, and not to 44
    // where the preview began.
    EXPECT_EQ(frames, QList<int>({45, 46, 47, 0, 1, 2}));
    handler->interruptPreview();
    EXPECT_EQ(handler->previewState(), PreviewState::stopped);
    EXPECT_EQ(scene->getCurrentFrame(), 44);
}

// The two never run together: a job started while a preview plays stops the preview and
// renders whole; a preview asked for while the job renders does not start.
TEST_F(PreviewTest, ARenderToAFileStopsThePreviewAndKeepsItOff)
{
    scene->anim_setAbsFrame(20);
    handler->renderPreview();
    ASSERT_TRUE(waitForPlaying());
    // Both spies are made once the preview plays, so they count only what the job and the requests
    // during it cause.
    QSignalSpy finished(handler, &RenderHandler::previewFinished);
    QSignalSpy rendered(handler, &RenderHandler::previewBeingRendered);
    RenderInstanceSettings* const job = newJob(qtrleOutput(), path("during.mov"));
    QList<PreviewState> statesWhileRendering;
    QObject::connect(job, &RenderInstanceSettings::renderFrameChanged, [&] {
        handler->renderPreview();
        statesWhileRendering << handler->previewState();
    });
    EXPECT_EQ(render(*job), RenderState::finished);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(rendered.count(), 0);
    // With no frame reported the next check would compare 0 with 0 and pass without having tried
    // anything.
    ASSERT_FALSE(statesWhileRendering.isEmpty());
    EXPECT_EQ(statesWhileRendering.count(PreviewState::stopped), statesWhileRendering.count());
    EXPECT_EQ(scene->getCurrentFrame(), 20);
    // Frames count from 0, so the file holds kLastFrame + 1 of them; the refused previews cost the
    // job none.
    EXPECT_EQ(kelotest::probedStreams(path("during.mov")).value("0.nb_read_frames"),
              QString::number(kLastFrame + 1));
}

// An edit while the preview renders drops the frames rendered and rendering for the scene's
// old state: they are rendered again before playback starts, so that none plays empty.
TEST_F(PreviewTest, FramesAnEditDroppedAreRenderedBeforePlaying)
{
    scene->anim_setAbsFrame(0);
    bool edited = false;
    const auto edit = QObject::connect(scene, &Canvas::currentFrameChanged, [&](const int f) {
        // The edit is made once, while rendering and not before frame 10, so that there are
        // finished frames for it to drop.
        if (edited || f < 10 || handler->previewState() != PreviewState::rendering)
            return;
        edited = true;
        // from the event loop, as a user's edit comes
        QTimer::singleShot(0, scene, [this] {
            scene->getBgColorAnimator()->setColor(QColor(0, 0, 255, 255));
            document().actionFinished();
        });
    });
    QList<int> missing;
    const auto played = QObject::connect(handler, &RenderHandler::previewBeingPlayed, [&] {
        // Starts at 1 because a preview from frame 0 shows frame 1 first.
        for (int f = 1; f <= kLastFrame; f++) {
            if (!scene->getSceneFramesHandler().getContainerAtFrame(f))
                missing << f;
        }
    });
    handler->renderPreview();
    const bool playing = waitForPlaying();
    // Both slots refer to locals of this test, and a failing ASSERT returns at once, so they are
    // disconnected before it.
    QObject::disconnect(edit);
    QObject::disconnect(played);
    ASSERT_TRUE(playing);
    EXPECT_TRUE(edited);
    EXPECT_EQ(missing, QList<int>());
}

// A preview whose scene is deleted with "Delete Scene", while it renders or while it plays,
// stops at once with the scheduler as it was, and the next preview runs.
TEST_F(PreviewTest, APreviewWhoseSceneIsDeletedStops)
{
    // a preview stepping on through a scene that is gone would hold the GUI thread for ever
    const kelotest::Watchdog watchdog(60, "a preview of a deleted scene held the GUI thread");
    const struct
    {
        const char* name;
        PreviewState deletedIn;
    } cases[] = {{"while it renders", PreviewState::rendering},
                 {"while it plays", PreviewState::playing}};
    Canvas* const kept = scene;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case deletes a scene of its own; the fixture's scene is kept aside and put back
        // afterwards, as the next preview and TearDown need it.
        scene = newScene({{0, 10.}, {kLastFrame, 54.}});
        document().setActiveScene(scene);
        scene->anim_setAbsFrame(0);
        QSignalSpy finished(handler, &RenderHandler::previewFinished);
        handler->renderPreview();
        ASSERT_TRUE(
            kelotest::waitUntil([&] { return handler->previewState() == c.deletedIn; }, 20000));
        {
            // The answer has to be ready before the action runs, because the confirmation is asked
            // inside execute.
            const kelotest::QuestionAnswer confirmed("Delete");
            Actions::sInstance->deleteSceneAction->execute();
        }
        EXPECT_TRUE(kelotest::waitUntil(
            [&] { return handler->previewState() == PreviewState::stopped; }, 5000));
        EXPECT_EQ(finished.count(), 1);
        // A preview changes the scheduler's queueing and callbacks while it runs; leftovers would
        // affect later tasks, so both must be back to normal.
        EXPECT_FALSE(TaskScheduler::sInstance->alwaysQue());
        EXPECT_FALSE(TaskScheduler::sInstance->hasCallbacks());
        // Interrupting once more, with the preview stopped and its scene gone, must not upset the
        // preview that follows.
        handler->interruptPreview();
        scene = kept;
        document().setActiveScene(scene);
        scene->anim_setAbsFrame(40);
        handler->renderPreview();
        EXPECT_TRUE(waitForPlaying());
        handler->interruptPreview();
    }
}

} // namespace
