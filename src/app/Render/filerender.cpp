#include "filerender.h"

#include "CacheHandlers/samples.h"
#include "CacheHandlers/sceneframecontainer.h"
#include "Private/Tasks/taskscheduler.h"
#include "Sound/soundcomposition.h"
#include "canvas.h"
#include "document.h"
#include "renderinstancesettings.h"
#include "simplemath.h"
#include "videoencoder.h"

#include <cmath>

namespace {

SceneFrameContainer* cachedFrame(Canvas& scene, int frame)
{
    return static_cast<SceneFrameContainer*>(
        scene.getSceneFramesHandler().getContainerAtFrame(frame));
}

} // namespace

FileRender::FileRender(Document& document, VideoEncoder& encoder, QObject* const parent)
    : QObject(parent), mDocument(document), mEncoder(encoder), mStepper(document)
{
    VideoEncoderEmitter* const emitter = encoder.getEmitter();
    connect(emitter, &VideoEncoderEmitter::encodingFinished, this,
            [this] { encodingStopped(End::finished); });
    connect(emitter, &VideoEncoderEmitter::encodingInterrupted, this,
            [this] { encodingStopped(End::interrupted); });
    for (const auto signal :
         {&VideoEncoderEmitter::encodingFailed, &VideoEncoderEmitter::encodingStartFailed})
        connect(emitter, signal, this, [this] { encodingStopped(End::failed); });
}

void FileRender::setRunning(const bool running)
{
    if (mRunning == running)
        return;
    mRunning = running;
    emit runningChanged(running);
}

bool FileRender::renderFromSettings(RenderInstanceSettings* const job)
{
    Canvas* const scene = job ? job->getTargetCanvas() : nullptr;
    if (mRunning || !scene)
        return false;
    mStepper.setCurrentScene(scene);
    mStepper.saveFrame();
    mSavedResolution = scene->getResolution();
    mCurrentJob = job;
    setRunning(true);
    if (!mEncoder.startNewEncoding(job)) {
        // A failure was reported and has ended this render (a next one may run already);
        // an encoding of another caller reports nothing, so it ends here.
        if (mRunning && mCurrentJob == job)
            encodingStopped(End::failed);
        return true;
    }
    emit started();
    const RenderSettings& settings = job->getRenderSettings();
    // a scene no window shows renders too while its job runs
    scene->anim_setAbsFrame(settings.minFrame);
    mKeptVisible = scene;
    mDocument.addVisibleScene(scene);
    mStepper.setRange(settings.minFrame, settings.maxFrame);
    mStepper.driveBy([this]() { nextSaveOutputFrame(); });
    mNextEncodeFrame = settings.minFrame;
    // Whole seconds of sound, up to the one holding the end of the last frame: sound past
    // the pictures is cut by the encoder, sound short of them would end the file early.
    const qreal fps = scene->getFps();
    mFirstSoundSecond = mNextSoundSecond = int(std::floor(settings.minFrame / fps));
    mLastSoundSecond = int(std::ceil((settings.maxFrame + 1) / fps)) - 1;
    if (!mEncoder.encodeAudio())
        mLastSoundSecond = mFirstSoundSecond - 1;
    const int first = mStepper.currentRenderFrame();
    scene->getSceneFramesUsedRange().setRangeMin(first);
    if (SoundComposition* const sound = mStepper.sound()) {
        sound->setMinFrameUseRange(first);
        sound->scheduleFrameRange({first, first});
    }
    scene->anim_setAbsFrame(first);
    scene->setOutputRendering(true);
    TaskScheduler::sInstance->setAlwaysQue(true);
    if (!isZero6Dec(settings.resolution - mSavedResolution)) {
        scene->setResolution(settings.resolution);
        mDocument.actionFinished();
    } else {
        mStepper.nextCurrentRenderFrame();
        if (TaskScheduler::sAllQuedCpuTasksFinished())
            nextSaveOutputFrame();
    }
    return true;
}

RenderInstanceSettings* FileRender::currentJob() const
{
    return mCurrentJob.data();
}

void FileRender::interrupt()
{
    if (mRunning)
        mEncoder.interruptEncoding();
}

void FileRender::handOverFrames()
{
    Canvas* const scene = mStepper.scene();
    const int last = mStepper.lastRenderFrame();
    // strictly in order: a frame still rendering holds back the ones after it
    while (mNextEncodeFrame <= last) {
        SceneFrameContainer* const cached = cachedFrame(*scene, mNextEncodeFrame);
        if (!cached)
            break;
        mEncoder.addContainer(cached->ref<SceneFrameContainer>());
        mNextEncodeFrame = cached->getRangeMax() + 1;
    }
}

void FileRender::handOverSound()
{
    // strictly in order, as the frames
    while (mNextSoundSecond <= mLastSoundSecond) {
        SoundComposition* const sound = mStepper.sound();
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
            block = Samples::sCreateSilent(
                {int(mNextSoundSecond * rate), int((mNextSoundSecond + 1) * rate - 1)},
                format.sampleRate, format.sampleFormat, format.channelLayout);
        }
        qint64 first = 0;
        if (mNextSoundSecond == mFirstSoundSecond) {
            // the job's first frame may start within the second; a sample rounding past the
            // block's end leaves nothing of it
            const qint64 start = qRound64(double(block->sampleRate()) *
                                          mStepper.firstRenderFrame() / mStepper.scene()->getFps());
            first = start - block->sampleRange().min;
        }
        mEncoder.addSamples(block, first);
        mNextSoundSecond++;
    }
    mEncoder.allAudioProvided();
}

void FileRender::nextSaveOutputFrame()
{
    if (!mStepper.scene() || !mCurrentJob)
        return;
    handOverSound();
    const int last = mStepper.lastRenderFrame();
    // a loop, not a call back into itself: a cached run of frames queues nothing
    while (true) {
        handOverFrames();
        if (mStepper.rangeDone())
            break;
        mCurrentJob->setCurrentRenderFrame(mStepper.currentRenderFrame());
        // the report may have stopped the render
        if (!mCurrentJob)
            return;
        mStepper.nextCurrentRenderFrame();
        if (!TaskScheduler::sAllTasksFinished())
            return;
    }
    if (mNextEncodeFrame <= last || mNextSoundSecond <= mLastSoundSecond)
        return;
    mCurrentJob->setCurrentRenderFrame(last);
    mStepper.endAfterAllTasks([this]() { finishEncoding(); });
}

void FileRender::finishEncoding()
{
    TaskScheduler::sClearAllFinishedFuncs();
    mCurrentJob = nullptr;
    if (Canvas* const scene = mStepper.scene())
        scene->setOutputRendering(false);
    TaskScheduler::sInstance->setAlwaysQue(false);
    restoreScene();
    if (SoundComposition* const sound = mStepper.sound())
        sound->clearUseRange();
    mEncoder.finishEncoding();
}

void FileRender::encodingStopped(const End end)
{
    // the encoder's other callers' renders are not this one's
    if (!mRunning)
        return;
    mCurrentJob = nullptr;
    if (Canvas* const scene = mStepper.scene())
        scene->setOutputRendering(false);
    TaskScheduler::sInstance->setAlwaysQue(false);
    TaskScheduler::sClearAllFinishedFuncs();
    restoreScene();
    mStepper.restoreSavedFrame();
    if (SoundComposition* const sound = mStepper.sound())
        sound->clearUseRange();
    if (mKeptVisible)
        mDocument.removeVisibleScene(mKeptVisible);
    mKeptVisible = nullptr;
    setRunning(false);
    emit ended(end);
}

void FileRender::restoreScene()
{
    Canvas* const scene = mStepper.scene();
    if (!scene)
        return;
    if (!isZero4Dec(scene->getResolution() - mSavedResolution))
        scene->setResolution(mSavedResolution);
    mStepper.setFrameAction(mStepper.savedFrame());
}
