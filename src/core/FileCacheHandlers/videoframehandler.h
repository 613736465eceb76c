#ifndef VIDEOFRAMEHANDLER_H
#define VIDEOFRAMEHANDLER_H

#include "animationframehandler.h"
#include "smartPointers/stdselfref.h"

#include <QImage>

#include <climits>
#include <exception>
#include <memory>
#include <set>

struct AVFrame;
class HddCachableCacheHandler;
class VideoDataHandler;
class VideoFileHandler;
class VideoFrameLoader;
struct VideoStreamsData;

// One video box's view of its file's decoded frames: its own input, and the loaders it
// makes, ordered so that decoding runs forward through the input. GUI thread only.
//
// Frames asked for in order (each a step of 1 to sMaxAheadStep past the one before, as
// playback asks) keep the input decoding a few frames further at the same step, so that
// the next ones are ready or on their way when asked for, without a seek. Any other
// request cancels what was queued ahead and nobody asked for.
class VideoFrameHandler : public AnimationFrameHandler
{
    Q_OBJECT
public:
    // how far decoding runs ahead: frames, and bytes of converted pixels (at least one)
    static constexpr int sAheadFrames = 8;
    static constexpr qint64 sAheadBytes = qint64(128) << 20;
    static constexpr int sMaxAheadStep = 4;

    // Opens an input of the data's path (or takes the one the file check opened);
    // fails as the input does. The file handler, when given, reloads for the box.
    explicit VideoFrameHandler(const QSharedPointer<VideoDataHandler>& data,
                               VideoFileHandler* fileHandler = nullptr);
    ~VideoFrameHandler() override;

    ImageCacheContainer* getFrameAtFrame(int frame) override;
    ImageCacheContainer* getFrameAtOrBeforeFrame(int frame) override;
    // null, with nothing queued, for a frame outside the count or one that failed
    kTask* scheduleFrameLoad(int frame) override;
    int getFrameCount() const override;
    void reload() override;

    void openVideoStream();
    VideoDataHandler* getDataHandler() const { return mData.get(); }
    HddCachableCacheHandler& getCacheHandler() const;
    const std::shared_ptr<VideoStreamsData>& getStreams() const { return mStreams; }

    VideoFrameLoader* getFrameLoader(int frame) const;
    // A reader, registered and not queued. Readers not yet handed out wait for the
    // ones of earlier frames, and those of later frames wait for it; readers handed out
    // need no ordering, as the single disk thread takes its queue in order. So a reader
    // never waits for an earlier frame's conversion.
    stdsptr<VideoFrameLoader> addFrameLoader(int frame);
    // a registered converter of an already decoded frame, not queued; takes the frame
    VideoFrameLoader* addFrameConverter(int frame, AVFrame* decoded);

    // from the loaders, on the GUI thread
    void frameLoaderFinished(VideoFrameLoader* loader, int frame, const QImage& image,
                             int endFrame);
    void frameLoaderCanceled(VideoFrameLoader* loader);
    void frameLoaderFailed(VideoFrameLoader* loader, const std::exception_ptr& failure);

private:
    kTask* loadFrame(int frame);
    void readAhead(int frame, int step);
    void stopReadingAhead();
    void removeFrameLoader(VideoFrameLoader* loader);

    std::set<int> mOwnLoaderFrames;
    // the frame asked for last, for telling playback from jumps
    int mLastAsked = INT_MIN;
    const QSharedPointer<VideoDataHandler> mData;
    const QPointer<VideoFileHandler> mFileHandler;
    std::shared_ptr<VideoStreamsData> mStreams;
};

#endif // VIDEOFRAMEHANDLER_H
