#include "videoencoder.h"

#include "CacheHandlers/samples.h"
#include "CacheHandlers/sceneframecontainer.h"
#include "Private/Tasks/kcustomcputask.h"
#include "Sound/soundcomposition.h"
#include "canvas.h"
#include "exceptions.h"
#include "renderinstancesettings.h"

#include <algorithm>
#include <utility>

VideoEncoder* VideoEncoder::sInstance = nullptr;

namespace {

// frames of [first, last] the container stands for; at least one
int repeatCount(const iValueRange& range, int first, int last)
{
    const int shared = qMin(range.max, last) - qMax(range.min, first) + 1;
    return qMax(1, shared);
}

} // namespace

VideoEncoder::VideoEncoder()
{
    Q_ASSERT(!sInstance);
    sInstance = this;
    // a check answers within a few milliseconds when it answers at all
    mCheckTimer.setInterval(10);
    QObject::connect(&mCheckTimer, &QTimer::timeout, &mEmitter, [this] { continueStart(); });
}

VideoEncoder::~VideoEncoder()
{
    if (sInstance == this)
        sInstance = nullptr;
}

bool VideoEncoder::sStartEncoding(RenderInstanceSettings* const job)
{
    return sInstance->startNewEncoding(job);
}

void VideoEncoder::sAddContainer(const std::shared_ptr<SceneFrameContainer>& container)
{
    sInstance->addContainer(container);
}

void VideoEncoder::sAddSamples(const std::shared_ptr<Samples>& samples, const qint64 first)
{
    sInstance->addSamples(samples, first);
}

void VideoEncoder::sAllAudioProvided()
{
    sInstance->allAudioProvided();
}

void VideoEncoder::sFinishEncoding()
{
    sInstance->finishEncoding();
}

void VideoEncoder::sInterruptEncoding()
{
    if (sInstance)
        sInstance->interruptEncoding();
}

bool VideoEncoder::sEncodeAudio()
{
    return sInstance && sInstance->encodeAudio();
}

bool VideoEncoder::sEncoding()
{
    return sInstance && sInstance->mEncoding;
}

void VideoEncoder::allAudioProvided()
{
    if (mAllAudioProvided)
        return;
    mAllAudioProvided = true;
    // the last, shorter frame of sound waits for this
    if (mEncoding && mTakesAudio)
        queTask();
}

void VideoEncoder::finishEncoding()
{
    if (!mEncoding)
        return;
    mFinishRequested = true;
    queTask();
}

void VideoEncoder::interruptEncoding()
{
    if (!mEncoding)
        return;
    // a start still waiting for its checks has nothing open
    if (idle() && !mOutput.isOpen())
        return interruptEncodingNow();
    // the file is closed by a step: an encoder may take long to end (SVT-AV1)
    mInterruptRequested = true;
    queTask();
}

bool VideoEncoder::encodeAudio() const
{
    return mEncoding && !mStarting && mTakesAudio;
}

RenderInstanceSettings* VideoEncoder::currentJob() const
{
    return mJob.data();
}

EncodingTimes VideoEncoder::times() const
{
    // the output is the step's while the encoder opens it
    if (mStarting)
        return EncodingTimes();
    EncodingTimes times = mOutput.times();
    times.renderedNs = mRenderedNs;
    return times;
}

bool VideoEncoder::idle() const
{
    const State state = getState();
    return state != QUED && state != PROCESSING;
}

bool VideoEncoder::startNewEncoding(RenderInstanceSettings* const job)
{
    if (mEncoding || !job)
        return false;
    mJob = job;
    job->renderingAboutToStart();
    mRenderSettings = job->getRenderSettings();
    mOutputSettings = job->getOutputSettings();
    mDestination = job->getOutputDestination();
    mPendingFrames.clear();
    mStepFrames.clear();
    mPendingSamples.clear();
    mStepSamples.clear();
    mFinishRequested = mInterruptRequested = mAllAudioProvided = mFinished = false;
    mFrameRepeat = 0;
    mFramesAdded = 0;
    mRenderedNs = 0;
    mStarted.start();
    try {
        checkOutput(job);
    } catch (const std::exception&) {
        failStart(std::current_exception());
        return false;
    }
    mEncoding = mStarting = true;
    continueStart();
    return mEncoding;
}

void VideoEncoder::checkOutput(RenderInstanceSettings* const job)
{
    Canvas* const scene = job->getTargetCanvas();
    if (!scene)
        RuntimeThrow("The job has no scene to render");
    // every value is checked before a file is made or the sound format switched
    EncoderOutput::sCheckSettings(mOutputSettings, mRenderSettings, mDestination);
    const SoundComposition* const sound = scene->getSoundComposition();
    mAudioWanted = EncoderOutput::sAudioWanted(mOutputSettings, mDestination) && sound &&
                   !sound->sounds().isEmpty();
    mChecks = EncoderOutput::sStartPlaybackChecks(mOutputSettings, mDestination, mAudioWanted);
}

void VideoEncoder::continueStart()
{
    if (!mStarting || mOpenRequested)
        return mCheckTimer.stop();
    // a check past its bound, begun by this start or an earlier one, is not waited for again
    const bool settled = std::all_of(mChecks.cbegin(), mChecks.cend(), [](const auto& c) {
        return c.check->done() || c.check->overdue();
    });
    if (!settled) {
        mCheckTimer.start();
        return;
    }
    mCheckTimer.stop();
    const QList<EncoderOutput::PlaybackCheck> checks = std::exchange(mChecks, {});
    try {
        if (!mJob)
            RuntimeThrow("The render job was deleted before it started");
        if (!mJob->getTargetCanvas())
            RuntimeThrow("The job has no scene to render");
        EncoderOutput::sCheckPlaysBack(checks, mOutputSettings, mDestination);
    } catch (const std::exception&) {
        mStarting = false;
        mEncoding = false;
        failStart(std::current_exception());
        return;
    }
    // an encoder may take seconds to open (SVT-AV1): the job's first step opens the file
    mOpenRequested = true;
    queTask();
}

void VideoEncoder::opened()
{
    mStarting = false;
    // no step runs until this asks for one
    mTakesAudio = mOutput.hasAudio();
    mConverter = mOutput.converter();
    if (mAudioWanted) {
        // every scene mixes in the output's format while the job runs, so that the mixed
        // seconds go to the encoder as they are
        kSoundSettings::sSave();
        mSwitchedFormat = true;
        kSoundSettings::sSetSampleRate(mOutputSettings.audioSampleRate);
        kSoundSettings::sSetSampleFormat(mOutputSettings.audioSampleFormat);
        kSoundSettings::sSetChannelLayout(mOutputSettings.audioChannelsLayout);
    }
    RenderInstanceSettings* const job = mJob.data();
    Canvas* const scene = job ? job->getTargetCanvas() : nullptr;
    // without them the render that started the job ends it, saying what went
    if (mAudioWanted && scene) {
        // the sound comes in whole seconds; the file's ends with the job's last frame
        const double rate = mOutputSettings.audioSampleRate;
        const qreal fps = scene->getFps();
        mOutput.setAudioLength(qRound64(rate * (mRenderSettings.maxFrame + 1) / fps) -
                               qRound64(rate * mRenderSettings.minFrame / fps));
    }
    if (job)
        job->setCurrentState(RenderState::rendering);
    emit mEmitter.encodingStarted();
}

void VideoEncoder::failStart(const std::exception_ptr& failure)
{
    restoreSoundFormat();
    if (mJob)
        mJob->setCurrentState(RenderState::error, gInnermostMessage(failure));
    emit mEmitter.encodingStartFailed();
    // the box comes once those told of the end have put back what the render changed
    gPrintExceptionCriticalLater(failure);
}

void VideoEncoder::restoreSoundFormat()
{
    if (!mSwitchedFormat)
        return;
    mSwitchedFormat = false;
    kSoundSettings::sRestore();
}

void VideoEncoder::addContainer(const std::shared_ptr<SceneFrameContainer>& container)
{
    if (!container || !mEncoding || mStarting || !mConverter)
        return;
    Q_ASSERT(container->hasImage());
    // the picture is shared, not copied: the disk step reads it while the cache keeps it
    const int repeat =
        repeatCount(container->getRange(), mRenderSettings.minFrame, mRenderSettings.maxFrame);
    mRenderedNs = mStarted.nsecsElapsed();
    const auto conversion = std::make_shared<Conversion>();
    mPendingFrames.append({container, conversion, repeat});
    queConversion(container->getImage(), conversion);
}

void VideoEncoder::queConversion(const QImage& image, const std::shared_ptr<Conversion>& conversion)
{
    // Conversions run side by side ahead of the disk step, which writes them in order. One
    // still running when the encoding ends keeps its converter and is dropped unread.
    const std::shared_ptr<FrameConverter> converter = mConverter;
    const int index = mFramesAdded++;
    const auto run = [converter, image, conversion, index]() {
        try {
            conversion->frame = converter->convert(image, index);
        } catch (...) {
            try {
                RuntimeThrow("Failed to retrieve video frame");
            } catch (...) {
                conversion->failure = std::current_exception();
            }
        }
        conversion->done = true;
    };
    const auto canceled = [conversion]() {
        if (!conversion->done) {
            conversion->failure =
                std::make_exception_ptr(std::runtime_error("The frame's conversion was canceled"));
            conversion->done = true;
        }
        if (sInstance)
            sInstance->conversionDone();
    };
    const auto after = []() {
        if (sInstance)
            sInstance->conversionDone();
    };
    StdSelfRef::sCreate<kCustomCpuTask>(nullptr, run, after, canceled)->queTask();
}

void VideoEncoder::conversionDone()
{
    mConversionsDone++;
    if (mEncoding)
        queTask();
}

bool VideoEncoder::nextFrameConverted() const
{
    return mStepWritten < mStepFrames.count() && mStepFrames.at(mStepWritten).conversion->done;
}

void VideoEncoder::addSamples(const std::shared_ptr<Samples>& samples, const qint64 first)
{
    if (!samples || !mEncoding || mStarting || !mTakesAudio)
        return;
    mPendingSamples.append({samples, first});
    queTask();
}

void VideoEncoder::beforeProcessing(const Hardware)
{
    mStepFrames.append(mPendingFrames);
    mPendingFrames.clear();
    mStepSamples.append(mPendingSamples);
    mPendingSamples.clear();
    mStepAllAudioProvided = mAllAudioProvided;
    mStepWritten = 0;
    mStepFinish = mFinishRequested;
    mStepOpen = std::exchange(mOpenRequested, false);
    mStepConversionsDone = mConversionsDone;
    if (!mEncoding) {
        mStepFrames.clear();
        mStepSamples.clear();
    }
}

VideoEncoder::Next VideoEncoder::nextWrite() const
{
    // a picture still converting holds back the ones after it
    const bool videoLeft = nextFrameConverted();
    if (!mOutput.hasAudio())
        return videoLeft ? Next::video : Next::none;
    const bool audioReady = mOutput.audioFrameReady(mStepAllAudioProvided);
    if (!mOutput.hasVideo())
        return audioReady ? Next::audio : Next::none;
    // the stream that is behind goes first; one whose input may still come is waited for
    const int order = mOutput.compareVideoToAudio();
    const bool soundEnded = mStepAllAudioProvided && mOutput.queuedSamples() == 0;
    if (videoLeft && (order <= 0 || soundEnded))
        return Next::video;
    if (audioReady && order >= 0)
        return Next::audio;
    return Next::none;
}

void VideoEncoder::writeVideoFrame()
{
    const PendingFrame& frame = mStepFrames.at(mStepWritten);
    try {
        if (frame.conversion->failure)
            std::rethrow_exception(frame.conversion->failure);
        mOutput.writeVideoFrame(frame.conversion->frame.get());
    } catch (...) {
        RuntimeThrow("Failed to write video frame");
    }
    if (++mFrameRepeat >= frame.repeat) {
        mFrameRepeat = 0;
        mStepWritten++;
    }
}

void VideoEncoder::process()
{
    // A failure or a stop closes the file here: an encoder may take long to end, SVT-AV1
    // without a picture most of all.
    try {
        if (mStepOpen && !mInterruptRequested)
            mOutput.open(mOutputSettings, mRenderSettings, mDestination, mAudioWanted);
        else if (mEncoding && !mStepOpen)
            writeStep();
    } catch (...) {
        mOutput.abort();
        throw;
    }
    if (mInterruptRequested)
        mOutput.abort();
}

void VideoEncoder::writeStep()
{
    try {
        for (const PendingSamples& s : qAsConst(mStepSamples))
            mOutput.addSamples(*s.samples, s.first);
    } catch (...) {
        RuntimeThrow("Failed to process audio stream");
    }
    mStepSamples.clear();
    // sound beyond the last picture stays unwritten: the file's sound ends with its pictures
    for (Next next = nextWrite(); next != Next::none && !mInterruptRequested; next = nextWrite()) {
        if (next == Next::video) {
            writeVideoFrame();
            continue;
        }
        try {
            mOutput.writeAudioFrame();
        } catch (...) {
            RuntimeThrow("Failed to process audio stream");
        }
    }
    const bool allWritten = mStepWritten == mStepFrames.count();
    if (mStepFinish && allWritten && !mInterruptRequested) {
        mOutput.finish();
        mFinished = true;
    }
}

void VideoEncoder::afterProcessing()
{
    if (mStepWritten > 0) {
        // written frames may leave memory; the scene shows how far the render got
        const auto& last = mStepFrames.at(mStepWritten - 1).container;
        if (Canvas* const scene = last->getScene()) {
            scene->setSceneFrame(last);
            scene->getSceneFramesUsedRange().setRangeMin(last->getRangeMax() + 1);
        }
    }
    const QList<PendingFrame> unwritten = mStepFrames.mid(mStepWritten);
    mStepFrames.clear();
    const bool openStep = std::exchange(mStepOpen, false);
    // a stop that came while the file was put in place came too late: the file is whole
    if (mFinished) {
        mFinished = false;
        mEncoding = false;
        mInterruptRequested = false;
        mTakesAudio = false;
        mConverter.reset();
        restoreSoundFormat();
        if (mJob)
            mJob->setCurrentState(RenderState::finished);
        emit mEmitter.encodingFinished();
        return;
    }
    if (mInterruptRequested) {
        // asked for after the step closed what it had: the next step closes it
        if (mOutput.isOpen())
            return queTask();
        mInterruptRequested = false;
        return interruptEncodingNow();
    }
    if (openStep)
        return opened();
    // Frames left unwritten wait for their conversion or the sound they follow: only new
    // input runs a step.
    const bool arrived = !mPendingFrames.isEmpty() || !mPendingSamples.isEmpty() ||
                         mAllAudioProvided != mStepAllAudioProvided ||
                         mConversionsDone != mStepConversionsDone;
    const bool converting = !unwritten.isEmpty() && !unwritten.first().conversion->done;
    mPendingFrames = unwritten + mPendingFrames;
    if (mEncoding && ((mFinishRequested && !converting) || arrived))
        queTask();
}

bool VideoEncoder::handleException()
{
    std::exception_ptr failure = takeException();
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception&) {
    } catch (...) {
        failure = std::make_exception_ptr(std::runtime_error("Unknown error"));
    }
    // the open closed whatever it had made
    if (std::exchange(mStepOpen, false)) {
        closeEncoding();
        failStart(failure);
    } else {
        failEncoding(failure);
    }
    return true;
}

QString VideoEncoder::stoppedText(const QString& what) const
{
    if (!mOutput.isSequence())
        return what;
    return what + QString(" (%1 whole frames written)").arg(mOutput.framesWritten());
}

void VideoEncoder::failEncoding(const std::exception_ptr& failure)
{
    const QString text = stoppedText(gInnermostMessage(failure));
    closeEncoding();
    if (mJob)
        mJob->setCurrentState(RenderState::error, text);
    emit mEmitter.encodingFailed();
    // the box comes once those told of the end have put back what the render changed
    gPrintExceptionCriticalLater(failure);
}

void VideoEncoder::interruptEncodingNow()
{
    if (!mEncoding)
        return;
    closeEncoding();
    if (mJob)
        mJob->setCurrentState(RenderState::none, "Interrupted");
    emit mEmitter.encodingInterrupted();
}

void VideoEncoder::closeEncoding()
{
    // a start still waiting drops its checks, which end on their own threads
    mStarting = false;
    mOpenRequested = false;
    mCheckTimer.stop();
    mChecks.clear();
    // the step that failed or stopped has closed the file already
    Q_ASSERT(!mOutput.isOpen());
    mOutput.abort();
    restoreSoundFormat();
    mPendingSamples.clear();
    mStepSamples.clear();
    mEncoding = false;
    mFinishRequested = false;
    mInterruptRequested = false;
    mFinished = false;
    mPendingFrames.clear();
    mStepFrames.clear();
    mFrameRepeat = 0;
    mTakesAudio = false;
    mConverter.reset();
}
