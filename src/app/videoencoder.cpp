/*
 * Collects rendered frames and writes them in steps, each step being one run of the task.
 * addContainer gathers frames, beforeProcessing hands them to the step, process writes them
 * through mOutput, and afterProcessing puts back what is left and queues the next step. An
 * encoding ends by finishing, interrupting or failing, and mEncoding drops before the matching
 * signal goes out. The static calls work on sInstance, so an encoder must exist before a job is
 * started.
 */
#include "videoencoder.h"

#include "CacheHandlers/sceneframecontainer.h"
#include "canvas.h"
#include "renderinstancesettings.h"

VideoEncoder* VideoEncoder::sInstance = nullptr;

namespace {

// frames of [first, last] the container stands for; at least one
int repeatCount(const iValueRange& range, int first, int last)
{
    // A container for 8 to 12 in a job from 10 to 20 gives 12 - 10 + 1 = 3. A range outside the
    // job gives zero or less, which is then raised to 1.
    const int shared = qMin(range.max, last) - qMax(range.min, first) + 1;
    return qMax(1, shared);
}

} // namespace

VideoEncoder::VideoEncoder()
{
    Q_ASSERT(!sInstance);
    sInstance = this;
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

void VideoEncoder::sAllAudioProvided()
{
    sInstance->mAllAudioProvided = true;
}

void VideoEncoder::sFinishEncoding()
{
    if (!sInstance->mEncoding)
        return;
    // A step is queued even with no frames pending, since the output is finished only inside
    // process().
    sInstance->mFinishRequested = true;
    sInstance->queTask();
}

void VideoEncoder::sInterruptEncoding()
{
    VideoEncoder* const encoder = sInstance;
    if (!encoder || !encoder->mEncoding)
        return;
    // While a step is queued or running, mOutput belongs to the disk step, so the interrupt is
    // only flagged here and afterProcessing carries it out.
    if (encoder->idle())
        encoder->interruptEncodingNow();
    else
        encoder->mInterruptRequested = true;
}

bool VideoEncoder::sEncodeAudio()
{
    return false;
}

bool VideoEncoder::sEncoding()
{
    return sInstance && sInstance->mEncoding;
}

RenderInstanceSettings* VideoEncoder::currentJob() const
{
    return mJob.data();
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
    mPendingFrames.clear();
    mStepFrames.clear();
    mFinishRequested = mInterruptRequested = mAllAudioProvided = mFinished = false;
    mFrameRepeat = 0;
    try {
        if (!job->getTargetCanvas())
            RuntimeThrow("The job has no scene to render");
        // every value is checked before a file is made
        EncoderOutput::sCheckSettings(mOutputSettings, mRenderSettings,
                                      job->getOutputDestination());
        mOutput.open(mOutputSettings, mRenderSettings, job->getOutputDestination());
    } catch (const std::exception& e) {
        // mEncoding is still false here, so a job that could not be opened leaves the encoder free
        // for the next one.
        gPrintExceptionCritical(e);
        job->setCurrentState(RenderState::error, gFailureSummary(e));
        emit mEmitter.encodingStartFailed();
        return false;
    }
    mEncoding = true;
    job->setCurrentState(RenderState::rendering);
    emit mEmitter.encodingStarted();
    return true;
}

void VideoEncoder::addContainer(const std::shared_ptr<SceneFrameContainer>& container)
{
    if (!container || !mEncoding)
        return;
    Q_ASSERT(container->hasImage());
    // the picture is shared, not copied: the disk step reads it while the cache keeps it
    const int repeat =
        repeatCount(container->getRange(), mRenderSettings.minFrame, mRenderSettings.maxFrame);
    mPendingFrames.append({container, container->getImage(), repeat});
    queTask();
}

void VideoEncoder::beforeProcessing(const Hardware)
{
    mStepFrames.append(mPendingFrames);
    mPendingFrames.clear();
    mStepWritten = 0;
    // Taken at the same moment as the frames. A finish requested later must wait for another step,
    // because frames may have come in before it that this step does not hold.
    mStepFinish = mFinishRequested;
    if (!mEncoding)
        mStepFrames.clear();
}

void VideoEncoder::process()
{
    if (!mEncoding)
        return;
    for (const PendingFrame& frame : qAsConst(mStepFrames)) {
        // A picture standing for 3 frames is written 3 times. mStepWritten counts only containers
        // written in full, so one cut short by an interrupt is not shown as done.
        for (; mFrameRepeat < frame.repeat; mFrameRepeat++) {
            if (mInterruptRequested)
                return;
            try {
                mOutput.writeVideoFrame(frame.image);
            } catch (...) {
                RuntimeThrow("Failed to write video frame");
            }
        }
        mFrameRepeat = 0;
        mStepWritten++;
    }
    if (mStepFinish && !mInterruptRequested) {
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
    if (mInterruptRequested) {
        mInterruptRequested = false;
        return interruptEncodingNow();
    }
    if (mFinished) {
        mFinished = false;
        mEncoding = false;
        if (mJob)
            mJob->setCurrentState(RenderState::finished);
        emit mEmitter.encodingFinished();
        return;
    }
    // Unwritten frames go in front of those that arrived during the step, which keeps the order of
    // the video.
    mPendingFrames = unwritten + mPendingFrames;
    // A finish requested during the step was not part of mStepFinish, so one more step is queued
    // even when no frames are left.
    if (mEncoding && (mFinishRequested || !mPendingFrames.isEmpty()))
        queTask();
}

bool VideoEncoder::handleException()
{
    try {
        std::rethrow_exception(takeException());
    } catch (const std::exception& e) {
        failEncoding(e);
    } catch (...) {
        failEncoding(std::runtime_error("Unknown error"));
    }
    return true;
}

QString VideoEncoder::stoppedText(const QString& what) const
{
    if (!mOutput.isSequence())
        return what;
    return what + QString(" (%1 whole frames written)").arg(mOutput.framesWritten());
}

void VideoEncoder::failEncoding(const std::exception& e)
{
    gPrintExceptionCritical(e);
    // Built before closeEncoding, because the text takes its frame count from mOutput, which is
    // aborted there.
    const QString text = stoppedText(gFailureSummary(e));
    closeEncoding();
    if (mJob)
        mJob->setCurrentState(RenderState::error, text);
    emit mEmitter.encodingFailed();
}

void VideoEncoder::interruptEncodingNow()
{
    if (!mEncoding)
        return;
    // Closing clears mEncoding before the signal is sent, so a slot may start the next job at
    // once; startNewEncoding refuses while the flag is set.
    closeEncoding();
    if (mJob)
        mJob->setCurrentState(RenderState::none, "Interrupted");
    emit mEmitter.encodingInterrupted();
}

void VideoEncoder::closeEncoding()
{
    mOutput.abort();
    mEncoding = false;
    mFinishRequested = false;
    mInterruptRequested = false;
    mFinished = false;
    mPendingFrames.clear();
    mStepFrames.clear();
    mFrameRepeat = 0;
}
