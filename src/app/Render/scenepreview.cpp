/*
 * Takes a preview from stopped through rendering to playing, with pauses in between, and back to
 * stopped. While rendering, the stepper advances frame by frame and the scheduler's callbacks
 * resume it whenever tasks were pending. playPreview() then fixes the first, last and loop frames
 * and starts a timer whose ticks show the next frame and top up the sound. Each end passes through
 * finishPreview(), which restores the saved frame and either cuts the sound or lets it play out.
 */
#include "scenepreview.h"

#include "Private/Tasks/taskscheduler.h"
#include "Sound/soundcomposition.h"
#include "audiohandler.h"
#include "canvas.h"
#include "document.h"

#include <QTimer>

ScenePreview::ScenePreview(Document& document, QObject* const parent)
    : QObject(parent), mDocument(document), mStepper(document), mPreviewTimer(new QTimer(this))
{
    // Qt's default coarse timer may be off by about 5 %, which would show as uneven frames.
    mPreviewTimer->setTimerType(Qt::PreciseTimer);
    connect(mPreviewTimer, &QTimer::timeout, this, &ScenePreview::nextPreviewFrame);
    // Qt calls slots in the order they were connected, so the frame moves first. On the tick that
    // ends the preview the state is already stopped and nothing is pushed.
    connect(mPreviewTimer, &QTimer::timeout, this, &ScenePreview::pushToAudioOutput);
    // looked at once the removal is over, with everything else the document told of it
    connect(
        &document, qOverload<int>(&Document::sceneRemoved), this, [this] { stopIfSceneLost(); },
        Qt::QueuedConnection);
}

// True tells the caller that the preview has just ended and it must go no further.
bool ScenePreview::stopIfSceneLost()
{
    if (mPreviewState == PreviewState::stopped || !mStepper.sceneLost())
        return false;
    interruptPreview();
    return true;
}

// The old handler is disconnected first, so its requests no longer reach this preview. Null is
// accepted and leaves the preview silent.
void ScenePreview::setAudioHandler(AudioHandler* const audio)
{
    if (mAudioHandler)
        disconnect(mAudioHandler, nullptr, this, nullptr);
    mAudioHandler = audio;
    if (!audio)
        return;
    connect(audio, &AudioHandler::wantsSound, this, &ScenePreview::pushToAudioOutput);
    connect(audio, &AudioHandler::ranDry, this, &ScenePreview::soundRanDry);
}

void ScenePreview::soundRanDry()
{
    // this preview's sound, played or played out
    const bool playing = mPreviewState == PreviewState::playing;
    // A paused preview is not reported, nor is a second dry run after the first, until
    // startAudio() clears the flag.
    if (mFellBehind || !mAudioHandler || !(playing || mAudioHandler->playingOut()))
        return;
    // Told late, once more may have been written: the device ran dry before the last frame's
    // end when sound is still to come, or when some came after it had played all it held.
    const bool toCome = (playing && soundLeft() > 0) || mAudioHandler->soundPending() > 0;
    if (!toCome && !mAudioHandler->wroteLate())
        return;
    mFellBehind = true;
    emit previewFellBehind();
}

// Needs mCurrentPreviewFrame and the playing state set beforehand: the mix starts at that frame,
// and the push does nothing in another state. Pushing here fills the output without waiting for
// the first tick.
void ScenePreview::startAudio()
{
    mFellBehind = false;
    if (mAudioHandler)
        mAudioHandler->startAudio();
    if (SoundComposition* const sound = mStepper.sound())
        sound->start(mCurrentPreviewFrame);
    pushToAudioOutput();
}

void ScenePreview::stopAudio()
{
    if (mAudioHandler)
        mAudioHandler->stopAudio();
    if (SoundComposition* const sound = mStepper.sound())
        sound->stop();
}

// Reads the rest of the mix in one go and gives it to the handler, so the sound can end without
// the composition, which is stopped right after.
void ScenePreview::playOutAudio()
{
    SoundComposition* const sound = mStepper.sound();
    QByteArray tail;
    if (sound && sound->isOpen() && mAudioHandler && mAudioHandler->pushDevice()) {
        // QByteArray sizes are int here, so a longer rest is capped at INT_MAX.
        tail.resize(int(qMin(soundLeft(), qint64(INT_MAX))));
        // Shrinks the buffer to what was really read; a negative result leaves it empty.
        tail.resize(int(qMax(qint64(0), sound->read(tail.data(), tail.size()))));
    }
    if (mAudioHandler)
        mAudioHandler->playOutAudio(tail);
    if (sound)
        sound->stop();
}

qint64 ScenePreview::soundLeft() const
{
    const SoundComposition* const sound = mStepper.sound();
    if (!sound)
        return 0;
    // The end is where the frame after the last one would begin, so the last frame keeps its full
    // sound. With the end at sample 96000, the position at 95000 and 8 bytes per sample frame,
    // 8000 bytes are left; past the end it is 0.
    const qint64 end = sound->samplePositionOf(mMaxPreviewFrame + 1);
    return qMax(qint64(0), end - sound->samplePosition()) * sound->settings().bytesPerSampleFrame();
}

void ScenePreview::pushToAudioOutput()
{
    SoundComposition* const sound = mStepper.sound();
    // a preview that ended plays out through the handler alone
    if (!sound || !mAudioHandler || mPreviewState != PreviewState::playing)
        return;
    // a second not mixed yet gives nothing: the next call tries again
    mAudioHandler->push([this, sound](char* const data, const qint64 maxSize) {
        // The limit is worked out again on each read because reading moves the position.
        return sound->read(data, qMin(maxSize, soundLeft()));
    });
}

void ScenePreview::stopPreview()
{
    finishPreview(SoundEnd::cut);
}

void ScenePreview::finishPreview(const SoundEnd sound)
{
    mStepper.restoreSavedFrame();
    mPreviewTimer->stop();
    if (sound == SoundEnd::playOut)
        playOutAudio();
    else
        stopAudio();
    // Listeners still see the old state in previewState(), as it changes only afterwards. Pausing
    // and resuming signal in the same order.
    emit previewFinished();
    setPreviewState(PreviewState::stopped);
}

void ScenePreview::setPreviewState(const PreviewState state)
{
    if (state == mPreviewState)
        return;
    const bool wasRendering = mPreviewState == PreviewState::rendering;
    const bool rendering = state == PreviewState::rendering;
    const bool previewing = state == PreviewState::playing || state == PreviewState::paused;
    mPreviewState = state;
    Canvas* const scene = mStepper.scene();
    // Only entering or leaving rendering touches these switches; going from playing to paused does
    // not.
    if (wasRendering != rendering) {
        if (scene)
            scene->setRenderingPreview(rendering);
        // Outside the scene test, so that the scheduler is switched back even when the scene is
        // gone.
        TaskScheduler::sInstance->setAlwaysQue(rendering);
    }
    if (scene)
        scene->setPreviewing(previewing);
}

int ScenePreview::previewInterval() const
{
    const Canvas* const scene = mStepper.scene();
    const qreal fps = scene ? scene->getFps() : 24;
    // Whole milliseconds: 24 fps gives 41.67, rounded to 42, and 60 fps gives 17. Without a scene
    // 24 fps is assumed.
    return qRound(1000.0 / fps);
}

void ScenePreview::renderPreview()
{
    mStepper.setCurrentScene(mDocument.getActiveScene());
    Canvas* const scene = mStepper.scene();
    if (!scene)
        return;
    cutPlayOut();
    mStepper.driveBy([this]() { nextPreviewRenderFrame(); });
    // Has to come before savedFrame() is used below for the start and the sound.
    mStepper.saveFrame();
    const iValueRange range = scene->getFrameRange();
    // A loop renders the whole range, so it starts one frame before it. With a range from 0 to 100
    // and the scene at frame 30, a loop starts at -1 and renders from 0; otherwise the start is 30
    // and the first frame rendered is 31.
    const int start = mLoop ? range.min - 1 : mStepper.savedFrame();
    mStepper.setRange(start, range.max);
    scene->getSceneFramesUsedRange().setRangeMin(start);
    if (SoundComposition* const sound = mStepper.sound()) {
        sound->setMinFrameUseRange(start);
        // the frames rendered are those after the start; the sound starts at the saved frame
        sound->scheduleFrame(mStepper.savedFrame());
    }
    setPreviewState(PreviewState::rendering);
    emit previewBeingRendered();
    if (TaskScheduler::sAllQuedCpuTasksFinished())
        nextPreviewRenderFrame();
}

void ScenePreview::nextPreviewRenderFrame()
{
    while (mPreviewState == PreviewState::rendering) {
        // no step would move on a scene that is gone
        if (stopIfSceneLost())
            return;
        if (mStepper.rangeDone())
            return playPreviewAfterAllTasksCompleted();
        mStepper.nextCurrentRenderFrame();
        // Tasks are pending, so the loop leaves and the function given to the stepper comes back
        // here. A step that left none goes straight on to the next frame.
        if (!TaskScheduler::sAllTasksFinished())
            return;
    }
}

void ScenePreview::playPreviewAfterAllTasksCompleted()
{
    if (mPreviewState != PreviewState::rendering)
        return;
    mStepper.endAfterAllTasks([this]() { playPreview(); });
}

void ScenePreview::playPreview()
{
    // what is rendered is played once: a stopped preview has no range to play
    Canvas* const scene = mStepper.scene();
    if (!scene || mPreviewState != PreviewState::rendering)
        return;
    // Drops callbacks still registered from the rendering, so that none acts once playback has
    // begun.
    TaskScheduler::sClearAllFinishedFuncs();
    // Memory may run out before the range is done: stopped at 60 of 100, playback ends at 60. The
    // other bound keeps it within the range.
    const int last = qMin(mStepper.currentRenderFrame(), mStepper.lastRenderFrame());
    const int first = mStepper.savedFrame();
    // nothing rendered past the start: no playback, and no preview left waiting
    if (first >= last)
        return stopPreview();
    mMaxPreviewFrame = last;
    // The first pass begins at the saved frame, later ones at the range's first: saved at 30 in a
    // range from 0, a loop plays from 30, then from 0.
    mLoopStartFrame = mLoop ? scene->getFrameRange().min : first;
    mCurrentPreviewFrame = first;
    scene->setSceneFrame(first);
    setPreviewState(PreviewState::playing);
    startAudio();
    mPreviewTimer->setInterval(previewInterval());
    mPreviewTimer->start();
    emit previewBeingPlayed();
    emit scene->requestUpdate();
}

void ScenePreview::nextPreviewFrame()
{
    Canvas* const scene = mStepper.scene();
    if (stopIfSceneLost() || !scene)
        return;
    mCurrentPreviewFrame++;
    if (mCurrentPreviewFrame > mMaxPreviewFrame) {
        // a loop needs frames to go back to: one that starts after the last played ends
        if (!mLoop || mLoopStartFrame > mMaxPreviewFrame)
            return finishPreview(SoundEnd::playOut);
        // One short, because the nested call adds one: with a loop start of 0 this is -1 and frame
        // 0 is shown. The test above ensures that call does not wrap again.
        mCurrentPreviewFrame = mLoopStartFrame - 1;
        nextPreviewFrame();
        // the sound starts again with the pictures
        stopAudio();
        // Comes after the nested call, since the sound starts at the frame that call has set.
        startAudio();
        return;
    }
    scene->setSceneFrame(mCurrentPreviewFrame);
    // Frames already played are let out of the used range; a loop keeps them because it returns to
    // them.
    if (!mLoop)
        scene->getSceneFramesUsedRange().setRangeMin(mCurrentPreviewFrame);
    emit scene->currentFrameChanged(mCurrentPreviewFrame);
    emit scene->requestUpdate();
}

void ScenePreview::pausePreview()
{
    if (mPreviewState != PreviewState::playing)
        return;
    if (mAudioHandler)
        mAudioHandler->pauseAudio();
    mPreviewTimer->stop();
    emit previewPaused();
    setPreviewState(PreviewState::paused);
}

// Playback goes on from the frame it stood at: neither the frame counter nor the mix is set anew,
// and the timer keeps its interval.
void ScenePreview::resumePreview()
{
    if (mPreviewState != PreviewState::paused)
        return;
    if (mAudioHandler)
        mAudioHandler->resumeAudio();
    mPreviewTimer->start();
    emit previewBeingPlayed();
    setPreviewState(PreviewState::playing);
}

void ScenePreview::interruptPreviewRendering()
{
    // Cleared before stopping, so that no callback of the rendering runs afterwards.
    TaskScheduler::sClearAllFinishedFuncs();
    stopPreview();
}

// A stopped preview may still be heard, as playing out goes on after the state has changed; in
// that case only the sound is cut.
void ScenePreview::interruptPreview()
{
    if (mPreviewState == PreviewState::rendering)
        interruptPreviewRendering();
    else if (mPreviewState != PreviewState::stopped)
        stopPreview();
    else
        cutPlayOut();
}

void ScenePreview::cutPlayOut()
{
    if (mAudioHandler && mAudioHandler->playingOut())
        mAudioHandler->stopAudio();
}

void ScenePreview::outOfMemory()
{
    // In other states nothing is being rendered, so there is nothing to cut short.
    if (mPreviewState == PreviewState::rendering)
        playPreview();
}
