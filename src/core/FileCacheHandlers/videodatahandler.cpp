/*
 * Tracks each loader in two parallel lists, one of loaders and one of their frame numbers, which
 * have to change together. A finished loader's image enters the cache, a failed one's frame enters
 * the failed set, and the frame handler then unregisters the loader. clearCache() empties all of
 * these but keeps the frame count and the spare input.
 */
#include "videodatahandler.h"

#include "CacheHandlers/imagecachecontainer.h"
#include "videoframehandler.h"
#include "videoframeloader.h"
#include "videostreamsdata.h"

VideoDataHandler::VideoDataHandler() = default;

VideoDataHandler::~VideoDataHandler()
{
    mUsedRange.clearRange();
}

std::shared_ptr<VideoStreamsData> VideoDataHandler::takeSpareStreams()
{
    // Handed over, not shared: an input has a single decoding position, so two frame handlers
    // could not read it independently.
    auto streams = std::move(mSpareStreams);
    mSpareStreams.reset();
    return streams;
}

void VideoDataHandler::clearCache()
{
    mUsedRange.clearRange();
    mFramesCache.clearContainers();
    // unregistered first: a waiting loader reports as it is canceled; one at work ends
    // canceled and delivers nothing
    const auto loaders = std::move(mLoaders);
    mLoaders.clear();
    mLoaderFrames.clear();
    // Canceling can call back into removeFrameLoader(), which must not alter the list being
    // walked, hence the local one.
    for (const auto& loader : loaders)
        loader->cancel();
    mFailedFrames.clear();
    mFailureReported = false;
}

ImageCacheContainer* VideoDataHandler::getFrameAtFrame(const int frame) const
{
    return static_cast<ImageCacheContainer*>(mFramesCache.getContainerAtFrame(frame));
}

ImageCacheContainer* VideoDataHandler::getFrameAtOrBeforeFrame(const int frame) const
{
    return static_cast<ImageCacheContainer*>(mFramesCache.getContainerAtOrBeforeFrame(frame));
}

VideoFrameLoader* VideoDataHandler::getFrameLoader(const int frame) const
{
    const int index = mLoaderFrames.indexOf(frame);
    return index < 0 ? nullptr : mLoaders.at(index).get();
}

void VideoDataHandler::addFrameLoader(const int frame, const stdsptr<VideoFrameLoader>& loader)
{
    mLoaderFrames << frame;
    mLoaders << loader;
}

void VideoDataHandler::removeFrameLoader(VideoFrameLoader* const loader)
{
    for (int i = 0; i < mLoaders.count(); i++) {
        if (mLoaders.at(i).get() != loader)
            continue;
        mLoaderFrames.removeAt(i);
        // last: it may hold the loader's last reference
        const auto removed = mLoaders.takeAt(i);
        return;
    }
}

void VideoDataHandler::dropFrameLoadersOf(const VideoFrameHandler* const handler)
{
    QList<stdsptr<VideoFrameLoader>> dropped;
    // Walking backwards keeps a removal from shifting the entries still to be visited.
    for (int i = mLoaders.count() - 1; i >= 0; i--) {
        if (mLoaders.at(i)->handler() != handler)
            continue;
        mLoaderFrames.removeAt(i);
        dropped << mLoaders.takeAt(i);
    }
    for (const auto& loader : dropped)
        loader->cancel();
}

void VideoDataHandler::frameLoaderFinished(const int frame, const QImage& image)
{
    // A read past the end delivers the last frame's picture under that frame's own number, which
    // may be cached already; the first picture stays.
    if (image.isNull() || mFramesCache.getContainerAtFrame(frame))
        return;
    const auto container =
        StdSelfRef::sCreate<ImageCacheContainer>(image, iValueRange{frame, frame}, &mFramesCache);
    if (mFramesCache.addContainer(container))
        mUsedRange.addIfInRange(container.get());
}

void VideoDataHandler::frameCountFound(const int count)
{
    // Stored before the signal, so a slot that asks for the count gets the new one.
    mFrameCount = count;
    emit frameCountUpdated(count);
}

void VideoDataHandler::frameLoaderFailed(const int frame, const std::exception_ptr& failure)
{
    // Recorded even when the report below is skipped, since scheduleFrameLoad() refuses the frames
    // in this set.
    mFailedFrames << frame;
    if (mFailureReported || !failure)
        return;
    mFailureReported = true;
    gPrintExceptionCritical(failure);
}
