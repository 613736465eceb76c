#ifndef VIDEOFRAMELOADER_H
#define VIDEOFRAMELOADER_H

#include "Private/Tasks/khddtask.h"

#include <QImage>
#include <QList>
#include <QPair>
#include <QPointer>

#include <climits>
#include <memory>

struct AVFrame;
class VideoFrameHandler;
struct VideoStreamsData;

// Turns one frame number of a video into an image: a reader decodes on the disk thread
// until it holds the frame, then converts it on a CPU thread; on the GUI thread the
// frame handler caches the image. Decoded neighbours met on the way (up to
// sKeptDistance frames from the target) go to the cache too, each through a converter:
// a loader made with a decoded frame that only converts.
//
// Pixels are premultiplied: each colour of a pixel with alpha a becomes c * a / 255,
// rounded to the nearest integer.
class VideoFrameLoader : public kHddTask
{
public:
    static constexpr int sKeptDistance = 19;

    VideoFrameLoader(VideoFrameHandler* handler, const std::shared_ptr<VideoStreamsData>& streams,
                     int frame);
    // a converter; takes the frame
    VideoFrameLoader(VideoFrameHandler* handler, const std::shared_ptr<VideoStreamsData>& streams,
                     int frame, AVFrame* decoded);
    ~VideoFrameLoader() override;

    void process() override;
    bool nextStep() override;

    int targetFrame() const { return mTargetFrame; }
    VideoFrameHandler* handler() const { return mHandler.data(); }
    // queued ahead of the frames asked for, and not asked for itself yet
    bool readAhead() const { return mReadAhead; }
    void setReadAhead(const bool ahead) { mReadAhead = ahead; }
    // GUI thread, while the loader waits: it converts the frame instead of reading
    void setFrameToConvert(AVFrame* frame);

    // Any thread: the image of a decoded frame, premultiplied.
    static QImage sConvert(const AVFrame* frame, const QString& path);

protected:
    void queTaskNow() override;
    void afterProcessing() override;
    void afterCanceled() override;
    bool handleException() override;

private:
    struct Decoded
    {
        int fId;
        AVFrame* fFrame;
    };

    void readFrame();
    // seeks again for a frame decoding has passed or not reached; false once every
    // attempt was made
    bool retry(int& attempt);
    // the decoded frame, replaced in the input by a new one
    AVFrame* takeDecoded();
    AVFrame* takePrevious();
    void use(AVFrame* frame, int id);
    void keep(AVFrame* frame, int id);
    void convertFrame();
    void handOutKeptFrames();
    static void sFree(AVFrame* frame);

    const QPointer<VideoFrameHandler> mHandler;
    const std::shared_ptr<VideoStreamsData> mStreams;
    const int mTargetFrame;
    QImage mImage;
    // the frame the image shows: the target, or the last frame when the input ended first
    int mImageFrame;
    // one past the last frame, when the input ended before the target
    int mEndFrame = -1;
    QList<QPair<int, AVFrame*>> mKeptFrames;
    // while reading: the last frame decoded below the target since the last seek
    Decoded mPrevious{INT_MIN, nullptr};
    AVFrame* mFrameToConvert = nullptr;
    bool mReadAhead = false;
};

#endif // VIDEOFRAMELOADER_H
