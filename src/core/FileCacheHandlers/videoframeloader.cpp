#include "videoframeloader.h"

#include "CacheHandlers/imagepool.h"
#include "Private/Tasks/cputaskexecutor.h"
#include "Private/Tasks/taskscheduler.h"
#include "imagelimits.h"
#include "skia/skiahelpers.h"
#include "videoframehandler.h"
#include "videostreamsdata.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {
// Each thread keeps its scaler and rebuilds it only when a frame's size or format
// differs from the last one it converted.
struct Scaler
{
    ~Scaler() { sws_freeContext(fContext); }
    SwsContext* get(const AVFrame* const frame)
    {
        const auto format = AVPixelFormat(frame->format);
        fContext = sws_getCachedContext(fContext, frame->width, frame->height, format, frame->width,
                                        frame->height, AV_PIX_FMT_RGB32, SWS_BICUBIC, nullptr,
                                        nullptr, nullptr);
        return fContext;
    }
    SwsContext* fContext = nullptr;
};
thread_local Scaler tScaler;

bool hasAlpha(const AVFrame* const frame)
{
    const AVPixFmtDescriptor* const desc = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
    // a palette may hold transparent colours
    return desc && (desc->flags & (AV_PIX_FMT_FLAG_ALPHA | AV_PIX_FMT_FLAG_PAL));
}

// c * a / 255 rounded to the nearest, for c * a up to 255 * 255
inline quint32 mulDiv255(const quint32 x)
{
    return ((x + 128) * 257) >> 16;
}

void premultiply(QImage& image)
{
    for (int y = 0; y < image.height(); y++) {
        auto line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); x++) {
            const quint32 p = line[x];
            const quint32 a = p >> 24;
            if (a == 255)
                continue;
            const quint32 r = mulDiv255(((p >> 16) & 0xff) * a);
            const quint32 g = mulDiv255(((p >> 8) & 0xff) * a);
            const quint32 b = mulDiv255((p & 0xff) * a);
            line[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
}
} // namespace

VideoFrameLoader::VideoFrameLoader(VideoFrameHandler* const handler,
                                   const std::shared_ptr<VideoStreamsData>& streams,
                                   const int frame)
    : mHandler(handler), mStreams(streams), mTargetFrame(frame), mImageFrame(frame)
{
}

VideoFrameLoader::VideoFrameLoader(VideoFrameHandler* const handler,
                                   const std::shared_ptr<VideoStreamsData>& streams,
                                   const int frame, AVFrame* const decoded)
    : VideoFrameLoader(handler, streams, frame)
{
    setFrameToConvert(decoded);
}

VideoFrameLoader::~VideoFrameLoader()
{
    for (const auto& kept : qAsConst(mKeptFrames))
        sFree(kept.second);
    sFree(mPrevious.fFrame);
    sFree(mFrameToConvert);
}

void VideoFrameLoader::sFree(AVFrame* frame)
{
    av_frame_free(&frame);
}

void VideoFrameLoader::setFrameToConvert(AVFrame* const frame)
{
    sFree(mFrameToConvert);
    mFrameToConvert = frame;
}

void VideoFrameLoader::queTaskNow()
{
    if (!TaskScheduler::sInstance)
        return;
    if (mFrameToConvert)
        TaskScheduler::sInstance->queCpuTask(ref<kTask>());
    else
        TaskScheduler::sInstance->queHddTask(ref<kTask>());
}

void VideoFrameLoader::process()
{
    if (mFrameToConvert)
        convertFrame();
    else
        readFrame();
}

bool VideoFrameLoader::nextStep()
{
    // a read that found its frame converts it on a CPU thread, while the disk thread
    // goes on with the next read
    if (!mFrameToConvert)
        return false;
    CpuTaskExecutor::sAddTask(ref<kTask>());
    return true;
}

void VideoFrameLoader::readFrame()
{
    VideoStreamsData& streams = *mStreams;
    if (!streams.opened)
        RuntimeThrow("Cannot read frame from closed VideoStream");
    const int last = streams.lastFrame;
    // until this read succeeds, the next one seeks
    streams.lastFrame = VideoStreamsData::sUnknown;
    int attempt = 0;
    // up to a second ahead the decoder goes on; anything else seeks
    if (last == VideoStreamsData::sUnknown || last >= mTargetFrame ||
        mTargetFrame - last > streams.fps) {
        streams.seek(mTargetFrame, 0);
        attempt = 1;
    }
    Decoded& previous = mPrevious;
    for (;;) {
        if (!streams.decodeNext()) {
            if (previous.fFrame) {
                // the input ends before the target: its last frame is the end
                mEndFrame = previous.fId + 1;
                mImageFrame = previous.fId;
                return use(takePrevious(), previous.fId);
            }
            if (retry(attempt))
                continue;
            RuntimeThrow("No frame could be decoded for frame " + std::to_string(mTargetFrame));
        }
        const int id = streams.frameId();
        // before the first frame, as a seek to the start may show
        if (id == VideoStreamsData::sUnknown || id < 0)
            continue;
        streams.lastId = id;
        if (id < mTargetFrame) {
            if (previous.fFrame)
                keep(takePrevious(), previous.fId);
            previous = {id, nullptr};
            previous.fFrame = takeDecoded();
            continue;
        }
        if (id == mTargetFrame) {
            if (previous.fFrame)
                keep(takePrevious(), previous.fId);
            return use(takeDecoded(), id);
        }
        if (previous.fFrame) {
            // no frame between the two: the one before stands for the target
            AVFrame* const before = takePrevious();
            keep(takeDecoded(), id);
            return use(before, id);
        }
        // the seek landed past the target
        if (retry(attempt))
            continue;
        qDebug() << "frame" << id << "instead of" << mTargetFrame;
        return use(takeDecoded(), id);
    }
}

AVFrame* VideoFrameLoader::takePrevious()
{
    AVFrame* const frame = mPrevious.fFrame;
    mPrevious.fFrame = nullptr;
    return frame;
}

AVFrame* VideoFrameLoader::takeDecoded()
{
    AVFrame* const decoded = mStreams->decodedFrame;
    mStreams->decodedFrame = av_frame_alloc();
    if (!mStreams->decodedFrame) {
        mStreams->decodedFrame = decoded;
        RuntimeThrow("Error allocating AVFrame");
    }
    return decoded;
}

bool VideoFrameLoader::retry(int& attempt)
{
    VideoStreamsData& streams = *mStreams;
    // whole seconds back, then from the start: keyframes further apart than that are rare
    constexpr int backOffs = 3;
    if (attempt > backOffs + 1)
        return false;
    // the last reaches before the first frame, whatever the rate (it may be below one a second)
    const double back = attempt <= backOffs ? attempt : mTargetFrame / streams.fps + 1;
    streams.seek(mTargetFrame, back);
    attempt++;
    return true;
}

void VideoFrameLoader::use(AVFrame* const frame, const int id)
{
    mStreams->lastFrame = mEndFrame < 0 ? id : VideoStreamsData::sUnknown;
    setFrameToConvert(frame);
}

void VideoFrameLoader::keep(AVFrame* const frame, const int id)
{
    if (qAbs(id - mTargetFrame) > sKeptDistance || id < 0)
        return sFree(frame);
    mKeptFrames << qMakePair(id, frame);
}

QImage VideoFrameLoader::sConvert(const AVFrame* const frame, const QString& path)
{
    ImageLimits::check({frame->width, frame->height}, "A video frame of '" + path + "'");
    // Pixels of frames the cache let go: a fresh frame-sized image would fault in every
    // page of it, which costs more than the conversion. The scaler writes every pixel.
    QImage bitmap = ImagePool::sMakeImage(frame->width, frame->height);
    if (bitmap.isNull())
        RuntimeThrow("Could not allocate a video frame of '" + path + "'");
    SwsContext* const scaler = tScaler.get(frame);
    if (!scaler)
        RuntimeThrow("Cannot convert the pixels of '" + path + "'");
    uint8_t* const dst[4] = {bitmap.bits(), nullptr, nullptr, nullptr};
    const int dstLines[4] = {int(bitmap.bytesPerLine()), 0, 0, 0};
    sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, dst, dstLines);
    // the scaler's alpha is straight
    if (hasAlpha(frame))
        premultiply(bitmap);
    return SkiaHelpers::transferDataToSkImage(bitmap);
}

void VideoFrameLoader::convertFrame()
{
    AVFrame* const frame = mFrameToConvert;
    mFrameToConvert = nullptr;
    try {
        mImage = sConvert(frame, mStreams->path);
    } catch (...) {
        sFree(frame);
        throw;
    }
    sFree(frame);
}

void VideoFrameLoader::afterProcessing()
{
    if (!mHandler)
        return;
    mHandler->frameLoaderFinished(this, mImageFrame, mImage, mEndFrame);
    handOutKeptFrames();
}

void VideoFrameLoader::handOutKeptFrames()
{
    const auto kept = mKeptFrames;
    mKeptFrames.clear();
    for (const auto& [frame, decoded] : kept) {
        if (frame >= mHandler->getFrameCount() || mHandler->getFrameAtFrame(frame)) {
            sFree(decoded);
            continue;
        }
        if (const auto loader = mHandler->getFrameLoader(frame)) {
            // one handed out already decodes its own
            if (loader->getState() > QUED)
                sFree(decoded);
            else
                loader->setFrameToConvert(decoded);
            continue;
        }
        mHandler->addFrameConverter(frame, decoded)->queTask();
    }
}

void VideoFrameLoader::afterCanceled()
{
    if (mHandler)
        mHandler->frameLoaderCanceled(this);
}

bool VideoFrameLoader::handleException()
{
    if (!mHandler)
        return false;
    // Reported once by the data, and the frame is not asked for again until a reload:
    // a failing frame otherwise fails again at every render.
    mHandler->frameLoaderFailed(this, takeException());
    // what waits on the frame renders without it
    finishedProcessing();
    return true;
}
