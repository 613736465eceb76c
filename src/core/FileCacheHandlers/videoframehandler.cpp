#include "videoframehandler.h"

#include "CacheHandlers/imagecachecontainer.h"
#include "Private/Tasks/taskscheduler.h"
#include "videodatahandler.h"
#include "videofilehandler.h"
#include "videoframeloader.h"
#include "videostreamsdata.h"

VideoFrameHandler::VideoFrameHandler(const QSharedPointer<VideoDataHandler>& data,
                                     VideoFileHandler* const fileHandler)
    : mData(data), mFileHandler(fileHandler)
{
    mStreams = mData->takeSpareStreams();
    if (!mStreams)
        openVideoStream();
}

VideoFrameHandler::~VideoFrameHandler()
{
    mData->dropFrameLoadersOf(this);
}

void VideoFrameHandler::openVideoStream()
{
    mStreams = VideoStreamsData::sOpen(mData->getFilePath());
    mData->setFrameCount(mStreams->frameCount);
}

void VideoFrameHandler::reload()
{
    if (mFileHandler) {
        // every box of the file rebuilds its own, this one included
        const auto self = ref<VideoFrameHandler>();
        mFileHandler->reloadAction();
        return;
    }
    mData->clearCache();
    openVideoStream();
}

HddCachableCacheHandler& VideoFrameHandler::getCacheHandler() const
{
    return mData->getCacheHandler();
}

int VideoFrameHandler::getFrameCount() const
{
    return mData->getFrameCount();
}

ImageCacheContainer* VideoFrameHandler::getFrameAtFrame(const int frame)
{
    return mData->getFrameAtFrame(frame);
}

ImageCacheContainer* VideoFrameHandler::getFrameAtOrBeforeFrame(const int frame)
{
    return mData->getFrameAtOrBeforeFrame(frame);
}

VideoFrameLoader* VideoFrameHandler::getFrameLoader(const int frame) const
{
    return mData->getFrameLoader(frame);
}

kTask* VideoFrameHandler::scheduleFrameLoad(const int frame)
{
    if (frame < 0 || frame >= getFrameCount() || mData->frameFailed(frame))
        return nullptr;
    // queued first: the frame asked for goes to the disk thread before those ahead of it
    kTask* const task = loadFrame(frame);
    const qint64 step = qint64(frame) - mLastAsked;
    // a frame shown twice, as a slowed video does, keeps the order
    if (step == 0)
        return task;
    mLastAsked = frame;
    if (step > 0 && step <= sMaxAheadStep)
        readAhead(frame, int(step));
    else
        stopReadingAhead();
    return task;
}

kTask* VideoFrameHandler::loadFrame(const int frame)
{
    if (const auto loader = getFrameLoader(frame)) {
        // asked for now: a jump no longer cancels it
        loader->setReadAhead(false);
        return loader;
    }
    // a cached frame may wait in a temporary file
    if (const auto cached = getFrameAtFrame(frame))
        return cached->storesDataInMemory() ? nullptr : cached->scheduleLoadFromTmpFile();
    const auto loader = addFrameLoader(frame);
    loader->queTask();
    return loader.get();
}

void VideoFrameHandler::readAhead(const int frame, const int step)
{
    // frames nobody asked for yet are not worth the memory when it runs short
    const auto scheduler = TaskScheduler::sInstance;
    if (scheduler && scheduler->criticalMemoryState())
        return;
    const qint64 frameBytes =
        qMax<qint64>(1, qint64(mStreams->frameWidth) * mStreams->frameHeight * 4);
    const int count = int(qBound<qint64>(1, sAheadBytes / frameBytes, sAheadFrames));
    for (int i = 1; i <= count; i++) {
        const int ahead = frame + i * step;
        if (ahead >= getFrameCount())
            break;
        if (mData->frameFailed(ahead) || getFrameLoader(ahead) || getFrameAtFrame(ahead))
            continue;
        const auto loader = addFrameLoader(ahead);
        loader->setReadAhead(true);
        loader->queTask();
    }
}

void VideoFrameHandler::stopReadingAhead()
{
    std::vector<stdsptr<VideoFrameLoader>> unwanted;
    for (const int frame : mOwnLoaderFrames) {
        const auto loader = getFrameLoader(frame);
        // one others wait for stays: the frame order of queued readers keeps them waiting
        if (loader && loader->readAhead() && loader->handler() == this &&
            loader->dependentTaskCount() == 0 && loader->dependentCallbackCount() == 0)
            unwanted.push_back(loader->ref<VideoFrameLoader>());
    }
    // Unregistered first, so a request for the frame makes a loader of its own instead of
    // waiting for one that ends canceled. One already at work delivers nothing; one still
    // waiting on the disk thread is not run.
    for (const auto& loader : unwanted) {
        mOwnLoaderFrames.erase(loader->targetFrame());
        mData->removeFrameLoader(loader.get());
    }
    for (const auto& loader : unwanted)
        loader->cancel();
}

stdsptr<VideoFrameLoader> VideoFrameHandler::addFrameLoader(const int frame)
{
    const auto loader = StdSelfRef::sCreate<VideoFrameLoader>(this, mStreams, frame);
    mData->addFrameLoader(frame, loader);
    for (const int other : mOwnLoaderFrames) {
        const auto otherLoader = getFrameLoader(other);
        if (!otherLoader || otherLoader->getState() > kTaskBase::QUED)
            continue;
        if (other < frame)
            otherLoader->addDependent(loader.get());
        else
            loader->addDependent(otherLoader);
    }
    mOwnLoaderFrames.insert(frame);
    return loader;
}

VideoFrameLoader* VideoFrameHandler::addFrameConverter(const int frame, AVFrame* const decoded)
{
    const auto converter = StdSelfRef::sCreate<VideoFrameLoader>(this, mStreams, frame, decoded);
    mData->addFrameLoader(frame, converter);
    return converter.get();
}

void VideoFrameHandler::removeFrameLoader(VideoFrameLoader* const loader)
{
    const int frame = loader->targetFrame();
    const auto registered = mData->getFrameLoader(frame);
    if (!registered || registered == loader)
        mOwnLoaderFrames.erase(frame);
    mData->removeFrameLoader(loader);
}

void VideoFrameHandler::frameLoaderFinished(VideoFrameLoader* const loader, const int frame,
                                            const QImage& image, const int endFrame)
{
    if (endFrame >= 0)
        mData->frameCountFound(endFrame);
    mData->frameLoaderFinished(frame, image);
    removeFrameLoader(loader);
}

void VideoFrameHandler::frameLoaderCanceled(VideoFrameLoader* const loader)
{
    removeFrameLoader(loader);
}

void VideoFrameHandler::frameLoaderFailed(VideoFrameLoader* const loader,
                                          const std::exception_ptr& failure)
{
    mData->frameLoaderFailed(loader->targetFrame(), failure);
    removeFrameLoader(loader);
}
