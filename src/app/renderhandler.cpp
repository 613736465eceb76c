/*
 * Renders the current scene either into a file through the video encoder or into a preview that is
 * then played with sound. Both advance one uncached frame at a time and return while tasks are
 * pending; the scheduler's callbacks bring control back. They share the current scene, the frame
 * counters, the saved frame and the scheduler's callbacks, so a run has to clear the callbacks and
 * put the scene back when it ends.
 */
#include "renderhandler.h"

#include "CacheHandlers/samples.h"
#include "CacheHandlers/sceneframecontainer.h"
#include "Private/Tasks/taskscheduler.h"
#include "Sound/soundcomposition.h"
#include "audiohandler.h"
#include "canvas.h"
#include "document.h"
#include "memoryhandler.h"
#include "renderinstancesettings.h"
#include "simplemath.h"
#include "videoencoder.h"

#include <QAudioOutput>
#include <QTimer>

#include <cmath>

RenderHandler* RenderHandler::sInstance = nullptr;

namespace {

// Null when nothing is cached at the frame. One container can cover a range of frames, so callers
// step on from its range end and not by one.
SceneFrameContainer* cachedFrame(Canvas& scene, int frame)
{
    return static_cast<SceneFrameContainer*>(
        scene.getSceneFramesHandler().getContainerAtFrame(frame));
}

} // namespace

RenderHandler::RenderHandler(Document& document, VideoEncoder& encoder, MemoryHandler* memory)
    : mDocument(document), mEncoder(encoder), mPreviewTimer(new QTimer(this))
{
    sInstance = this;
    mPreviewTimer->setTimerType(Qt::PreciseTimer);
    connect(mPreviewTimer, &QTimer::timeout, this, &RenderHandler::nextPreviewFrame);
    // Slots run in the order they were connected, so at each tick the picture advances before
    // sound is pushed.
    connect(mPreviewTimer, &QTimer::timeout, this, &RenderHandler::pushToAudioOutput);
    if (memory)
        connect(memory, &MemoryHandler::allMemoryUsed, this, &RenderHandler::outOfMemory);
    VideoEncoderEmitter* const emitter = encoder.getEmitter();
    // All four endings, the successful one included, lead to the same clean-up.
    connect(emitter, &VideoEncoderEmitter::encodingFinished, this, &RenderHandler::encodingStopped);
    connect(emitter, &VideoEncoderEmitter::encodingInterrupted, this,
            &RenderHandler::encodingStopped);
    connect(emitter, &VideoEncoderEmitter::encodingFailed, this, &RenderHandler::encodingStopped);
    connect(emitter, &VideoEncoderEmitter::encodingStartFailed, this,
            &RenderHandler::encodingStopped);
}

RenderHandler::~RenderHandler()
{
    if (sInstance == this)
        sInstance = nullptr;
}

void RenderHandler::setCurrentScene(Canvas* const scene)
{
    mCurrentScene = scene;
    mCurrentSoundComposition = scene ? scene->getSoundComposition() : nullptr;
}

void RenderHandler::setAudioHandler(AudioHandler* const audio)
{
    // Otherwise the notify signal of the previous output would go on pushing sound.
    disconnect(mAudioNotify);
    mAudioHandler = audio;
    if (audio && audio->output())
        mAudioNotify = connect(audio->output(), &QAudioOutput::notify, this,
                               &RenderHandler::pushToAudioOutput);
}

// The output is started first, then the composition is set to the current preview frame, and a
// first push fills the output without waiting for a tick. Callers set mCurrentPreviewFrame before
// this.
void RenderHandler::startAudio()
{
    if (mAudioHandler)
        mAudioHandler->startAudio();
    if (mCurrentSoundComposition)
        mCurrentSoundComposition->start(mCurrentPreviewFrame);
    pushToAudioOutput();
}

void RenderHandler::stopAudio()
{
    if (mAudioHandler)
        mAudioHandler->stopAudio();
    if (mCurrentSoundComposition)
        mCurrentSoundComposition->stop();
}

void RenderHandler::pushToAudioOutput()
{
    if (!mCurrentSoundComposition || !mAudioHandler)
        return;
    QAudioOutput* const output = mAudioHandler->output();
    QByteArray& buffer = mAudioHandler->buffer();
    while (output && output->state() != QAudio::StoppedState) {
        // Sound goes out in blocks no larger than the buffer: a period of 4096 bytes with a buffer
        // of 3000 reads 3000. The loop ends when the output has no room for a whole block.
        const int period = qMin(output->periodSize(), buffer.size());
        if (period <= 0 || output->bytesFree() < period)
            return;
        const qint64 read = mCurrentSoundComposition->read(buffer.data(), period);
        // a second not mixed yet: the next tick tries again
        if (read <= 0)
            return;
        QIODevice* const device = mAudioHandler->pushDevice();
        if (!device)
            return;
        device->write(buffer.constData(), read);
    }
}

void RenderHandler::setFrameAction(const int frame)
{
    if (!mCurrentScene)
        return;
    mCurrentScene->anim_setAbsFrame(frame);
    mDocument.actionFinished();
}

void RenderHandler::renderFromSettings(RenderInstanceSettings* const job)
{
    Canvas* const scene = job->getTargetCanvas();
    setCurrentScene(scene);
    if (scene) {
        // Saved before the encoder starts, because a failed start can lead to encodingStopped,
        // which puts these values back.
        mSavedFrame = scene->getCurrentFrame();
        mSavedResolution = scene->getResolution();
    }
    if (!VideoEncoder::sStartEncoding(job))
        return;
    mCurrentJob = job;
    const RenderSettings& settings = job->getRenderSettings();
    // a scene no window shows renders too while its job runs
    scene->anim_setAbsFrame(settings.minFrame);
    // Remembered apart from mCurrentScene, so that encodingStopped takes back the scene added here
    // even if another has become current.
    mKeptVisible = scene;
    mDocument.addVisibleScene(scene);
    mFirstRenderFrame = settings.minFrame;
    mLastRenderFrame = settings.maxFrame;
    const auto next = [this]() { nextSaveOutputFrame(); };
    TaskScheduler::sSetTaskUnderflowFunc(next);
    TaskScheduler::sSetAllTasksFinishedFunc(next);
    mCurrentRenderFrame = mNextEncodeFrame = settings.minFrame;
    // Whole seconds of sound, up to the one holding the end of the last frame: sound past
    // the pictures is cut by the encoder, sound short of them would end the file early.
    const qreal fps = scene->getFps();
    mFirstSoundSecond = mNextSoundSecond = int(std::floor(settings.minFrame / fps));
    // At 24 frames a second, frames 30 to 72 need the seconds 1 to 3: floor(30 / 24) is 1 and
    // ceil(73 / 24) - 1 is 3. With 71 as the last frame, ceil(72 / 24) - 1 gives 2.
    mLastSoundSecond = int(std::ceil((settings.maxFrame + 1) / fps)) - 1;
    // A last second below the first makes the range empty, so handOverSound reports the sound
    // complete at once and nextSaveOutputFrame does not wait for any.
    if (!VideoEncoder::sEncodeAudio())
        mLastSoundSecond = mFirstSoundSecond - 1;
    scene->getSceneFramesUsedRange().setRangeMin(mCurrentRenderFrame);
    if (mCurrentSoundComposition) {
        mCurrentSoundComposition->setMinFrameUseRange(mCurrentRenderFrame);
        mCurrentSoundComposition->scheduleFrameRange({mCurrentRenderFrame, mCurrentRenderFrame});
    }
    scene->anim_setAbsFrame(mCurrentRenderFrame);
    scene->setOutputRendering(true);
    TaskScheduler::sInstance->setAlwaysQue(true);
    if (!isZero6Dec(settings.resolution - mSavedResolution)) {
        scene->setResolution(settings.resolution);
        mDocument.actionFinished();
    } else {
        // With the resolution unchanged there may be no task whose end would call back, so the
        // first step is made here.
        nextCurrentRenderFrame();
        if (TaskScheduler::sAllQuedCpuTasksFinished())
            nextSaveOutputFrame();
    }
}

// Moves to the next frame that needs rendering. From frame 10, with one cached picture covering 11
// to 14, next becomes 15. If the last frame is 12, the current frame stops at 12 and only the
// action is closed, as nothing is left to render.
void RenderHandler::nextCurrentRenderFrame()
{
    Canvas* const scene = mCurrentScene.data();
    int next = mCurrentRenderFrame + 1;
    // frames rendered already, or sharing a rendered picture, are skipped
    while (const auto cached = cachedFrame(*scene, next))
        next = cached->getRangeMax() + 1;
    const int last = qMin(next, mLastRenderFrame);
    if (mCurrentSoundComposition) {
        // The range includes the frames skipped above: their pictures are ready, but their sound
        // may not be.
        mCurrentSoundComposition->scheduleFrameRange({mCurrentRenderFrame, last});
        mCurrentSoundComposition->setMaxFrameUseRange(last);
    }
    scene->getSceneFramesUsedRange().setRangeMax(last);
    mCurrentRenderFrame = last;
    if (next > mLastRenderFrame)
        mDocument.actionFinished();
    else
        setFrameAction(last);
}

void RenderHandler::handOverFrames()
{
    Canvas* const scene = mCurrentScene.data();
    // strictly in order: a frame still rendering holds back the ones after it
    while (mNextEncodeFrame <= mLastRenderFrame) {
        SceneFrameContainer* const cached = cachedFrame(*scene, mNextEncodeFrame);
        if (!cached)
            break;
        VideoEncoder::sAddContainer(cached->ref<SceneFrameContainer>());
        // A picture covering frames 5 to 8 is handed over once, and the next one looked for is
        // frame 9. Past the last frame, this counter tells nextSaveOutputFrame that the pictures
        // are complete.
        mNextEncodeFrame = cached->getRangeMax() + 1;
    }
}

void RenderHandler::handOverSound()
{
    // strictly in order, as the frames
    while (mNextSoundSecond <= mLastSoundSecond) {
        SoundComposition* const sound = mCurrentSoundComposition.data();
        std::shared_ptr<Samples> block;
        if (sound && !sound->sounds().isEmpty()) {
            block = sound->mixedSecond(mNextSoundSecond);
            if (!block) {
                // not mixed yet, or swapped out: its task calls back when done
                sound->scheduleSecond(mNextSoundSecond);
                return;
            }
        } else {
            // the sounds went while the job ran: silence keeps the stream going
            const kSoundSettingsData& format = kSoundSettings::sData();
            const qint64 rate = format.sampleRate;
            // Both ends of the sample range belong to it: at 48000 samples a second, second 2 is
            // 96000 to 143999.
            block = Samples::sCreateSilent(
                {int(mNextSoundSecond * rate), int((mNextSoundSecond + 1) * rate - 1)},
                format.sampleRate, format.sampleFormat, format.channelLayout);
        }
        qint64 first = 0;
        if (mNextSoundSecond == mFirstSoundSecond) {
            // the job's first frame may start within the second; a sample rounding past the
            // block's end leaves nothing of it
            const qint64 start =
                qRound64(double(block->sampleRate()) * mFirstRenderFrame / mCurrentScene->getFps());
            // At 24 frames and 48000 samples a second, a job from frame 30 starts at sample 60000.
            // Its first block, second 1, begins at 48000, so 12000 samples are skipped. Later
            // blocks are used from their start.
            first = start - block->sampleRange().min;
        }
        VideoEncoder::sAddSamples(block, first);
        mNextSoundSecond++;
    }
    // Each later step of the render comes through here again, so this call has to bear repetition.
    VideoEncoder::sAllAudioProvided();
}

// One step of the file render, called by the scheduler and, at the start, directly. It hands over
// what is ready, then moves on until a frame queues tasks. A late callback after the job has ended
// finds no job and returns.
void RenderHandler::nextSaveOutputFrame()
{
    if (!mCurrentScene || !mCurrentJob)
        return;
    handOverSound();
    // a loop, not a call back into itself: a cached run of frames queues nothing
    while (true) {
        handOverFrames();
        if (mCurrentRenderFrame >= mLastRenderFrame)
            break;
        mCurrentJob->setCurrentRenderFrame(mCurrentRenderFrame);
        // the report may have stopped the render
        if (!mCurrentJob)
            return;
        nextCurrentRenderFrame();
        if (!TaskScheduler::sAllTasksFinished())
            return;
    }
    // Something is still being rendered or mixed; the callbacks stay set, and the end of those
    // tasks leads back here.
    if (mNextEncodeFrame <= mLastRenderFrame || mNextSoundSecond <= mLastSoundSecond)
        return;
    mCurrentJob->setCurrentRenderFrame(mLastRenderFrame);
    // The last actionFinished may queue tasks. They should not start another step, so the
    // underflow callback goes first and the end of all tasks leads to finishEncoding instead.
    TaskScheduler::sSetTaskUnderflowFunc(nullptr);
    mDocument.actionFinished();
    if (TaskScheduler::sAllTasksFinished())
        finishEncoding();
    else
        TaskScheduler::sSetAllTasksFinishedFunc([this]() { finishEncoding(); });
}

void RenderHandler::finishEncoding()
{
    // Cleared before the scene is restored, because restoring sets a frame and may queue tasks
    // whose end would call back into a finished render.
    TaskScheduler::sClearAllFinishedFuncs();
    mCurrentJob = nullptr;
    if (mCurrentScene)
        mCurrentScene->setOutputRendering(false);
    TaskScheduler::sInstance->setAlwaysQue(false);
    restoreScene();
    if (mCurrentSoundComposition)
        mCurrentSoundComposition->clearUseRange();
    // Comes last, when the scene is restored. The encoder's closing signal then runs
    // encodingStopped, which also releases the visible scene.
    VideoEncoder::sFinishEncoding();
}

// Runs after a normal finish as well as after a failure or an interruption, so its steps have to
// be harmless when finishEncoding has done them already.
void RenderHandler::encodingStopped()
{
    mCurrentJob = nullptr;
    if (mCurrentScene)
        mCurrentScene->setOutputRendering(false);
    TaskScheduler::sInstance->setAlwaysQue(false);
    TaskScheduler::sClearAllFinishedFuncs();
    restoreScene();
    if (mCurrentSoundComposition)
        mCurrentSoundComposition->clearUseRange();
    stopPreview();
    if (mKeptVisible)
        mDocument.removeVisibleScene(mKeptVisible);
    mKeptVisible = nullptr;
}

void RenderHandler::restoreScene()
{
    if (!mCurrentScene)
        return;
    if (!isZero4Dec(mCurrentScene->getResolution() - mSavedResolution))
        mCurrentScene->setResolution(mSavedResolution);
    // Set after the resolution, so that the one action closed here covers both changes.
    setFrameAction(mSavedFrame);
}

void RenderHandler::stopPreview()
{
    if (mCurrentScene) {
        mCurrentScene->getSceneFramesUsedRange().clearRange();
        setFrameAction(mSavedFrame);
        mCurrentScene->setSceneFrame(mSavedFrame);
        emit mCurrentScene->currentFrameChanged(mSavedFrame);
        emit mCurrentScene->requestUpdate();
    }
    mPreviewTimer->stop();
    stopAudio();
    // Sent before the state changes: a slot that runs at once still finds the old preview state.
    emit previewFinished();
    setPreviewState(PreviewState::stopped);
}

void RenderHandler::setPreviewState(const PreviewState state)
{
    if (state == mPreviewState)
        return;
    const bool wasRendering = mPreviewState == PreviewState::rendering;
    const bool rendering = state == PreviewState::rendering;
    const bool previewing = state == PreviewState::playing || state == PreviewState::paused;
    mPreviewState = state;
    // From rendering to playing, the scene's rendering flag and the scheduler's queueing mode are
    // switched off. From playing to paused neither is touched, and only the previewing flag is set
    // again.
    if (wasRendering != rendering) {
        if (mCurrentScene)
            mCurrentScene->setRenderingPreview(rendering);
        TaskScheduler::sInstance->setAlwaysQue(rendering);
    }
    if (mCurrentScene)
        mCurrentScene->setPreviewing(previewing);
}

int RenderHandler::previewInterval() const
{
    const qreal fps = mCurrentScene ? mCurrentScene->getFps() : 24;
    // Whole milliseconds: 24 frames a second give 41.67, rounded to 42.
    return qRound(1000.0 / fps);
}

void RenderHandler::renderPreview()
{
    setCurrentScene(mDocument.getActiveScene());
    Canvas* const scene = mCurrentScene.data();
    if (!scene)
        return;
    const auto next = [this]() { nextPreviewRenderFrame(); };
    TaskScheduler::sSetTaskUnderflowFunc(next);
    TaskScheduler::sSetAllTasksFinishedFunc(next);
    mSavedFrame = scene->getCurrentFrame();
    const iValueRange range = scene->getFrameRange();
    // Rendering begins at the frame after the start, so a loop over 0 to 99 starts at -1 to have
    // frame 0 rendered too. Without a loop, the saved frame is the start.
    const int start = mLoop ? range.min - 1 : mSavedFrame;
    mFirstRenderFrame = mCurrentRenderFrame = start;
    mLastRenderFrame = range.max;
    scene->getSceneFramesUsedRange().setRangeMin(start);
    if (mCurrentSoundComposition) {
        mCurrentSoundComposition->setMinFrameUseRange(mCurrentRenderFrame);
        // the frames rendered are those after the start; the sound starts at the saved frame
        mCurrentSoundComposition->scheduleFrame(mSavedFrame);
    }
    setPreviewState(PreviewState::rendering);
    emit previewBeingRendered();
    // With no CPU task queued, no callback might come, so the first step is made directly.
    if (TaskScheduler::sAllQuedCpuTasksFinished())
        nextPreviewRenderFrame();
}

// Goes on through frames that queue nothing and returns as soon as tasks are pending, whose end
// calls it again. Reaching the last frame hands over to playback.
void RenderHandler::nextPreviewRenderFrame()
{
    while (mPreviewState == PreviewState::rendering) {
        if (mCurrentRenderFrame >= mLastRenderFrame)
            return playPreviewAfterAllTasksCompleted();
        nextCurrentRenderFrame();
        if (!TaskScheduler::sAllTasksFinished())
            return;
    }
}

void RenderHandler::playPreviewAfterAllTasksCompleted()
{
    if (mPreviewState != PreviewState::rendering)
        return;
    // No further frame is wanted, but closing the action may queue tasks. Playback waits for those
    // through the other callback.
    TaskScheduler::sSetTaskUnderflowFunc(nullptr);
    mDocument.actionFinished();
    if (TaskScheduler::sAllTasksFinished())
        playPreview();
    else
        TaskScheduler::sSetAllTasksFinishedFunc([this]() { playPreview(); });
}

// Plays what has been rendered, which is less than the whole range when outOfMemory calls it. With
// frame 10 saved and rendering stopped at 40 of 100, it plays 10 to 40. In a loop stopped at frame
// 5, before the saved frame, it ends the preview.
void RenderHandler::playPreview()
{
    Canvas* const scene = mCurrentScene.data();
    if (!scene)
        return;
    TaskScheduler::sClearAllFinishedFuncs();
    const int last = qMin(mCurrentRenderFrame, mLastRenderFrame);
    const int first = mSavedFrame;
    // nothing rendered past the start: no playback, and no preview left waiting
    if (first >= last)
        return stopPreview();
    mMaxPreviewFrame = last;
    // A loop plays first from the saved frame, and from the start of the scene's range only on
    // later rounds.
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

void RenderHandler::nextPreviewFrame()
{
    Canvas* const scene = mCurrentScene.data();
    if (!scene)
        return;
    mCurrentPreviewFrame++;
    if (mCurrentPreviewFrame > mMaxPreviewFrame) {
        // a loop needs frames to go back to: one that starts after the last played ends
        if (!mLoop || mLoopStartFrame > mMaxPreviewFrame)
            return stopPreview();
        // One less than the loop's start, as the call below adds one. That call goes no deeper,
        // because the start is known to be within the rendered frames.
        mCurrentPreviewFrame = mLoopStartFrame - 1;
        nextPreviewFrame();
        // the sound starts again with the pictures
        stopAudio();
        startAudio();
        return;
    }
    scene->setSceneFrame(mCurrentPreviewFrame);
    // Without a loop, frames already played leave the used range; a loop keeps them because it
    // shows them again.
    if (!mLoop)
        scene->getSceneFramesUsedRange().setRangeMin(mCurrentPreviewFrame);
    emit scene->currentFrameChanged(mCurrentPreviewFrame);
    emit scene->requestUpdate();
}

void RenderHandler::pausePreview()
{
    if (mPreviewState != PreviewState::playing)
        return;
    if (mAudioHandler)
        mAudioHandler->pauseAudio();
    // The frame counter and the sound composition are left as they are, so resumePreview goes on
    // from the same place.
    mPreviewTimer->stop();
    emit previewPaused();
    setPreviewState(PreviewState::paused);
}

void RenderHandler::resumePreview()
{
    if (mPreviewState != PreviewState::paused)
        return;
    if (mAudioHandler)
        mAudioHandler->resumeAudio();
    mPreviewTimer->start();
    emit previewBeingPlayed();
    setPreviewState(PreviewState::playing);
}

void RenderHandler::interruptPreviewRendering()
{
    // Cleared first: stopPreview sets a frame while the state is still rendering, and a callback
    // at that point would render on.
    TaskScheduler::sClearAllFinishedFuncs();
    stopPreview();
}

void RenderHandler::interruptPreview()
{
    if (mPreviewState == PreviewState::rendering)
        interruptPreviewRendering();
    else if (mPreviewState != PreviewState::stopped)
        stopPreview();
}

void RenderHandler::outOfMemory()
{
    // Ignored in every other state, so running out of memory does not end a render to a file here.
    if (mPreviewState == PreviewState::rendering)
        playPreview();
}
