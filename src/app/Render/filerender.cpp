#include "filerender.h"

#include "CacheHandlers/samples.h"
#include "CacheHandlers/sceneframecontainer.h"
#include "Private/Tasks/taskscheduler.h"
#include "Sound/soundcomposition.h"
#include "canvas.h"
#include "document.h"
#include "exceptions.h"
#include "renderinstancesettings.h"
#include "simplemath.h"
#include "videoencoder.h"

#include <cmath>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

SceneFrameContainer* cachedFrame(Canvas& scene, int frame)
{
    return static_cast<SceneFrameContainer*>(
        scene.getSceneFramesHandler().getContainerAtFrame(frame));
}

} // namespace

// Everything a job's render changes outside the file render, in place from before its first
// frame is asked for until the render ends, however it ends: the scene renders at the job's
// resolution in output-rendering mode among the visible scenes, the scheduler queues always
// and calls the render's step, and the caches keep what the job still needs. The scene goes
// back to its frame last, shown again once rendering is over.
class FileRender::Run
{
public:
    Run(Document& document, FrameStepper& stepper, Canvas& scene, const RenderSettings& settings,
        const std::function<void()>& step);
    ~Run();
    Q_DISABLE_COPY(Run)

private:
    Document& mDocument;
    FrameStepper& mStepper;
    QPointer<Canvas> mScene;
    const qreal mSavedResolution;
};

FileRender::Run::Run(Document& document, FrameStepper& stepper, Canvas& scene,
                     const RenderSettings& settings, const std::function<void()>& step)
    : mDocument(document), mStepper(stepper), mScene(&scene),
      mSavedResolution(scene.getResolution())
{
    stepper.setCurrentScene(&scene);
    stepper.saveFrame();
    scene.setOutputRendering(true);
    TaskScheduler::sInstance->setAlwaysQue(true);
    stepper.driveBy(step);
    // a scene no window shows renders too while its job runs
    document.addVisibleScene(&scene);
    if (!isZero6Dec(settings.resolution - mSavedResolution))
        scene.setResolution(settings.resolution);
    scene.getSceneFramesUsedRange().setRangeMin(settings.minFrame);
    if (SoundComposition* const sound = stepper.sound())
        sound->setMinFrameUseRange(settings.minFrame);
}

FileRender::Run::~Run()
{
    if (SoundComposition* const sound = mStepper.sound())
        sound->clearUseRange();
    if (TaskScheduler* const scheduler = TaskScheduler::sInstance) {
        scheduler->setTaskUnderflowFunc(nullptr);
        scheduler->setAllTasksFinishedFunc(nullptr);
        scheduler->setAlwaysQue(false);
    }
    if (Canvas* const scene = mScene.data()) {
        mDocument.removeVisibleScene(scene);
        scene->setOutputRendering(false);
        if (!isZero4Dec(scene->getResolution() - mSavedResolution))
            scene->setResolution(mSavedResolution);
    }
    mStepper.restoreSavedFrame();
}

FileRender::FileRender(Document& document, VideoEncoder& encoder, QObject* const parent)
    : QObject(parent), mDocument(document), mEncoder(encoder), mStepper(document)
{
    VideoEncoderEmitter* const emitter = encoder.getEmitter();
    connect(emitter, &VideoEncoderEmitter::encodingStarted, this, [this] { encodingStarted(); });
    connect(emitter, &VideoEncoderEmitter::encodingFinished, this,
            [this] { encodingStopped(End::finished); });
    connect(emitter, &VideoEncoderEmitter::encodingInterrupted, this,
            [this] { encodingStopped(End::interrupted); });
    for (const auto signal :
         {&VideoEncoderEmitter::encodingFailed, &VideoEncoderEmitter::encodingStartFailed})
        connect(emitter, signal, this, [this] { encodingStopped(End::failed); });
    // looked at once the removal is over, with everything else the document told of it
    connect(
        &document, qOverload<int>(&Document::sceneRemoved), this, [this] { failIfGone(); },
        Qt::QueuedConnection);
}

FileRender::~FileRender() = default;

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
    mCurrentJob = job;
    mFailure.clear();
    mStopping = false;
    mSceneName = scene->prp_getName();
    mStepper.setCurrentScene(scene);
    setRunning(true);
    // a job deleted leaves the render nothing to report to
    mJobGone = connect(
        job, &QObject::destroyed, this, [this] { failIfGone(); }, Qt::QueuedConnection);
    // a scene the document let go of may live on a while: it is not rendered
    if (mStepper.sceneLost()) {
        endRun(End::failed, sceneDeletedText());
        return true;
    }
    // the encoder's start, now or once its checks answered, goes on in encodingStarted
    mAwaitingStart = true;
    // A failure was reported and has ended this render: a next one may be starting already,
    // and awaits its own start. An encoding of another caller reports nothing, so it ends here.
    if (!mEncoder.startNewEncoding(job) && mRunning && mCurrentJob == job)
        encodingStopped(End::failed);
    return true;
}

void FileRender::encodingStarted()
{
    if (!std::exchange(mAwaitingStart, false) || !mRunning)
        return;
    emit started();
    // whoever heard of the start may have stopped the render, or deleted what it renders
    RenderInstanceSettings* const job = mCurrentJob.data();
    if (!job || failIfGone())
        return;
    Canvas* const scene = mStepper.scene();
    const RenderSettings& settings = job->getRenderSettings();
    mNextEncodeFrame = settings.minFrame;
    // Whole seconds of sound, up to the one holding the end of the last frame: sound past
    // the pictures is cut by the encoder, sound short of them would end the file early.
    const qreal fps = scene->getFps();
    mFirstSoundSecond = mNextSoundSecond = int(std::floor(settings.minFrame / fps));
    mLastSoundSecond = int(std::ceil((settings.maxFrame + 1) / fps)) - 1;
    if (!mEncoder.encodeAudio())
        mLastSoundSecond = mFirstSoundSecond - 1;
    mRun = std::make_unique<Run>(mDocument, mStepper, *scene, settings,
                                 [this]() { nextSaveOutputFrame(); });
    if (SoundComposition* const sound = mStepper.sound())
        sound->scheduleFrameRange({settings.minFrame, settings.minFrame});
    mStepper.renderFrom(settings.minFrame, settings.maxFrame);
    nextSaveOutputFrame();
}

RenderInstanceSettings* FileRender::currentJob() const
{
    return mCurrentJob.data();
}

void FileRender::interrupt()
{
    if (!mRunning)
        return;
    mStopping = true;
    mEncoder.interruptEncoding();
}

void FileRender::handOverFrames()
{
    Canvas* const scene = mStepper.scene();
    if (!scene)
        return;
    const int last = mStepper.lastRenderFrame();
    // strictly in order: a frame still rendering holds back the ones after it
    while (mNextEncodeFrame <= last) {
        SceneFrameContainer* const cached = cachedFrame(*scene, mNextEncodeFrame);
        if (!cached)
            break;
        mEncoder.addContainer(cached->ref<SceneFrameContainer>());
        mNextEncodeFrame = cached->getRangeMax() + 1;
    }
    mStepper.doneBefore(mNextEncodeFrame);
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
    if (!mRun || failIfGone())
        return;
    // the encoder's failure to take what it is handed ends the render at once
    handOverSound();
    if (!mCurrentJob)
        return;
    // a loop, not a call back into itself: a cached run of frames queues nothing
    while (true) {
        handOverFrames();
        if (!mCurrentJob)
            return;
        if (mStepper.rangeDone()) {
            mStepper.askAgainForMissedFrame();
            break;
        }
        mCurrentJob->setCurrentRenderFrame(mStepper.currentRenderFrame());
        // the report may have stopped the render, or deleted what it renders
        if (!mCurrentJob || failIfGone())
            return;
        mStepper.nextCurrentRenderFrame();
        if (!TaskScheduler::sAllTasksFinished())
            break;
    }
    // the encoder takes the frames in order: it would wait for ever
    if (const std::optional<int> lost = mStepper.lostFrame())
        return fail(QString("Frame %1 could not be rendered").arg(*lost));
    const int last = mStepper.lastRenderFrame();
    if (!mStepper.rangeDone() || mNextEncodeFrame <= last || mNextSoundSecond <= mLastSoundSecond)
        return;
    mCurrentJob->setCurrentRenderFrame(last);
    if (mCurrentJob)
        mStepper.endAfterAllTasks([this]() { finishEncoding(); });
}

// The encoder writes the file's end and reports it; the scene is put back then.
void FileRender::finishEncoding()
{
    if (mRun)
        mEncoder.finishEncoding();
}

// A stop asked for first ends the render as stopped.
void FileRender::fail(const QString& why)
{
    if (!mRunning || mStopping || !mFailure.isEmpty())
        return;
    mFailure = why;
    // the encoder encodes from the start of a render to the end it reports
    Q_ASSERT(mEncoder.encoding());
    if (!mEncoder.encoding())
        return endRun(End::failed, why);
    mEncoder.interruptEncoding();
}

QString FileRender::sceneDeletedText() const
{
    return QString("The scene \"%1\" was deleted while it rendered").arg(mSceneName);
}

bool FileRender::failIfGone()
{
    if (!mRunning)
        return false;
    if (mStepper.sceneLost())
        fail(sceneDeletedText());
    else if (!mCurrentJob)
        fail("The render job was deleted while it rendered");
    else
        return false;
    return true;
}

void FileRender::encodingStopped(const End end)
{
    // the encoder's other callers' renders are not this one's
    if (!mRunning)
        return;
    if (end == End::interrupted && !mFailure.isEmpty())
        return endRun(End::failed, mFailure);
    endRun(end);
}

void FileRender::endRun(const End end, const QString& why)
{
    mAwaitingStart = false;
    RenderInstanceSettings* const job = mCurrentJob.data();
    mCurrentJob = nullptr;
    disconnect(mJobGone);
    std::exception_ptr failure;
    if (!why.isEmpty()) {
        failure = std::make_exception_ptr(
            std::runtime_error(gFailureText(__LINE__, __FILE__, __func__, why.toStdString())));
        if (job)
            job->setCurrentState(RenderState::error, gInnermostMessage(failure));
    }
    mRun.reset();
    setRunning(false);
    emit ended(end);
    // last: whoever heard of the end has gone on, and the box's own loop holds nobody up
    gPrintExceptionCriticalLater(failure);
}
