#ifndef VIDEODATAHANDLER_H
#define VIDEODATAHANDLER_H

#include "CacheHandlers/hddcachablecachehandler.h"
#include "CacheHandlers/usedrange.h"
#include "filedatacachehandler.h"
#include "smartPointers/stdselfref.h"

#include <QImage>
#include <QSet>

#include <exception>
#include <memory>

class ImageCacheContainer;
class VideoFrameHandler;
class VideoFrameLoader;
struct VideoStreamsData;

// The decoded frames of one video path, shared by every box that shows it: the cache of
// frame images, the loaders under way and the frame count. GUI thread only.
class VideoDataHandler : public FileDataCacheHandler
{
    Q_OBJECT
public:
    VideoDataHandler();
    ~VideoDataHandler() override;

    // the frame handlers open their own inputs when their boxes build them
    void afterSourceChanged() override {}
    // empties the cache and cancels the loaders; failed frames may be read again
    void clearCache() override;

    HddCachableCacheHandler& getCacheHandler() { return mFramesCache; }
    UsedRange& getUsedRange() { return mUsedRange; }

    int getFrameCount() const { return mFrameCount; }
    void setFrameCount(int count) { mFrameCount = count; }

    // An input opened while the file was checked, for the first frame handler to take
    // instead of opening its own.
    void setSpareStreams(const std::shared_ptr<VideoStreamsData>& streams)
    {
        mSpareStreams = streams;
    }
    std::shared_ptr<VideoStreamsData> takeSpareStreams();

    ImageCacheContainer* getFrameAtFrame(int frame) const;
    ImageCacheContainer* getFrameAtOrBeforeFrame(int frame) const;
    VideoFrameLoader* getFrameLoader(int frame) const;
    void addFrameLoader(int frame, const stdsptr<VideoFrameLoader>& loader);
    void removeFrameLoader(VideoFrameLoader* loader);
    // A frame handler going away cancels the loaders it made; unregistered, they no
    // longer stand for their frames.
    void dropFrameLoadersOf(const VideoFrameHandler* handler);
    int loaderCount() const { return mLoaders.count(); }

    // caches the image under the frame unless the frame is there already
    void frameLoaderFinished(int frame, const QImage& image);
    // a read met the end of the input: the count becomes the frame after its last one
    void frameCountFound(int count);
    // the failure is reported the first time only, and the frame is not read again
    void frameLoaderFailed(int frame, const std::exception_ptr& failure);
    bool frameFailed(int frame) const { return mFailedFrames.contains(frame); }
signals:
    void frameCountUpdated(int count);

private:
    int mFrameCount = 0;
    QList<int> mLoaderFrames;
    QList<stdsptr<VideoFrameLoader>> mLoaders;
    HddCachableCacheHandler mFramesCache;
    UsedRange mUsedRange{&mFramesCache};
    QSet<int> mFailedFrames;
    bool mFailureReported = false;
    std::shared_ptr<VideoStreamsData> mSpareStreams;
};

#endif // VIDEODATAHANDLER_H
