#include "videoframehandler.h"

#include "CacheHandlers/imagecachecontainer.h"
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
    if (const auto loader = getFrameLoader(frame))
        return loader;
    // a cached frame may wait in a temporary file
    if (const auto cached = getFrameAtFrame(frame))
        return cached->storesDataInMemory() ? nullptr : cached->scheduleLoadFromTmpFile();
    const auto loader = addFrameLoader(frame);
    loader->queTask();
    return loader.get();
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
