#ifndef ENCODEROUTPUT_H
#define ENCODEROUTPUT_H

#include "outputreadback.h"
#include "outputsettings.h"
#include "rendersettings.h"

#include <QImage>
#include <QList>
#include <QMutex>
#include <QString>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

struct AVAudioFifo;
struct AVBufferPool;
struct SwsContext;
class Samples;

// Where a file's time went, in nanoseconds: from the start until the last picture was
// rendered, converting pictures (the CPU time of the threads that did it), inside the
// encoders, and in the muxer and the disk.
struct EncodingTimes
{
    qint64 renderedNs = 0;
    qint64 convertNs = 0;
    qint64 encodeNs = 0;
    qint64 writeNs = 0;
};

// Scaling contexts kept between the pictures and the files of the process: a context for a
// full-size picture takes longer to set up than to use once. Shared by the converters of one
// output; any thread.
class ScalerPool
{
public:
    ScalerPool() = default;
    ~ScalerPool();
    ScalerPool(const ScalerPool&) = delete;
    ScalerPool& operator=(const ScalerPool&) = delete;

    // an idle context, perhaps made for other sizes or formats; null for none
    SwsContext* take();
    void giveBack(SwsContext* context);

private:
    QMutex mMutex;
    std::vector<SwsContext*> mIdle;
};

// Turns premultiplied pictures into frames in the video encoder's format. Several threads
// convert at once; each conversion holds the converter, so one still running outlives the
// file it was for.
class FrameConverter
{
public:
    // throws when no pictures can be had in the format
    FrameConverter(AVPixelFormat format, int width, int height,
                   std::shared_ptr<ScalerPool> scalers);
    ~FrameConverter();
    FrameConverter(const FrameConverter&) = delete;
    FrameConverter& operator=(const FrameConverter&) = delete;

    // The job's picture at the index, without a time; throws.
    std::shared_ptr<AVFrame> convert(const QImage& image, int index);
    // the CPU time the threads spent converting
    qint64 cpuNs() const { return mCpuNs; }

    // Conversions from the index on fail as when memory runs out; below 0 none do. A seam
    // for tests.
    static void sSetFailFrom(int index);

    // Straight colour from premultiplied rows, in a packed order of four bytes.
    using Unpremultiply = void (*)(const QImage& image, uint8_t* dst, int lineSize);

private:
    void scale(const QImage& image, AVFrame& frame);

    const AVPixelFormat mFormat;
    const int mWidth;
    const int mHeight;
    // formats with alpha take straight colour: written in the frame's own order where it is
    // a packed one, else into a picture in the source's order that is then scaled
    Unpremultiply mStraightInto = nullptr;
    Unpremultiply mStraightForScaling = nullptr;
    AVBufferPool* mPool = nullptr;
    AVBufferPool* mStraightPool = nullptr;
    const std::shared_ptr<ScalerPool> mScalers;
    std::atomic<qint64> mCpuNs{0};
};

// One media file being written through FFmpeg: the container, its video stream and its sound
// stream. A single
// file grows under a temporary name beside the destination and replaces it only once it is
// whole; an image sequence writes each picture under a temporary name renamed when whole.
// Whatever fails or stops leaves no part of a file behind, and the destination as it was.
// Used by one thread at a time.
class EncoderOutput
{
public:
    EncoderOutput() = default;
    ~EncoderOutput();
    EncoderOutput(const EncoderOutput&) = delete;
    EncoderOutput& operator=(const EncoderOutput&) = delete;

    // Throws, naming the value, for settings no encoding could be opened with; checked
    // before anything is created.
    static void sCheckSettings(const OutputSettings& output, const RenderSettings& render,
                               const QString& destination);
    // The muxer the settings name, else the one the destination's name suggests; null for none.
    static const AVOutputFormat* sMuxerFor(const OutputSettings& output,
                                           const QString& destination);

    // The checks that each stream the file gets plays back from it, begun or done: a muxer may
    // take a codec it writes no readable file of.
    struct PlaybackCheck
    {
        // the stream in the output settings' words
        QString stream;
        bool picture;
        std::shared_ptr<const OutputReadBack::Check> check;
    };
    static QList<PlaybackCheck> sStartPlaybackChecks(const OutputSettings& output,
                                                     const QString& destination, bool audio);
    // Throws, saying why and whether the container or the encoder refused, for a check that
    // found its stream would not play back, and for one still running.
    static void sCheckPlaysBack(const QList<PlaybackCheck>& checks, const OutputSettings& output,
                                const QString& destination);

    // Whether the muxer takes the sound the settings ask for.
    static bool sAudioWanted(const OutputSettings& output, const QString& destination);

    // Throws with nothing left behind. With audio the sound stream is opened too; the
    // sound handed in must then be in the settings' sample format, rate and layout.
    void open(const OutputSettings& output, const RenderSettings& render,
              const QString& destination, bool audio);
    bool isOpen() const { return mFormat; }
    bool hasVideo() const { return mVideo; }
    bool hasAudio() const { return mAudio; }

    // Converts the pictures the video stream is sent; null without one.
    const std::shared_ptr<FrameConverter>& converter() const { return mConverter; }
    // A converted picture as the next frame; throws on any failure of the way to disk.
    void writeVideoFrame(AVFrame* frame);
    // Samples of the job's length; sound handed in beyond them is not written.
    void setAudioLength(qint64 samples) { mAudioLength = samples; }
    // Queues the block's samples from index first (counted from the block's start) on; throws
    // for a block in another format than the stream's.
    void addSamples(const Samples& block, qint64 first);
    // A whole frame of sound is queued, or, once no more will come, any sound at all.
    bool audioFrameReady(bool allProvided) const;
    // Sends one frame of the queued sound, shorter only for the last.
    void writeAudioFrame();
    // The next picture's time against the next sound frame's: below 0 earlier, 0 the same.
    int compareVideoToAudio() const;
    // Samples queued and not yet sent, and samples sent.
    qint64 queuedSamples() const;
    qint64 samplesSent() const { return mAudioPts; }

    // Drains the encoders, writes the trailer and puts the file in place; throws, with
    // nothing left behind, when any of it fails.
    void finish();
    // Closes without a trailer and removes the unfinished file.
    void abort();

    // Writes of a single file past the bytes fail as on a full disk; below 0 none do. A seam
    // for tests.
    static void sSetWriteLimit(qint64 bytes);

    // the time the file being written, or the last one, took so far
    EncodingTimes times() const;

    // Pictures on disk whole; for a sequence, how many files a stop leaves. Both of the last
    // file once it is closed too.
    int framesWritten() const { return mPacketsWritten; }
    bool isSequence() const;

private:
    // a stream of the file and its encoder's context, not yet opened; throws for an encoder
    // of another type
    AVCodecContext* newStream(const AVCodec* codec, AVMediaType type, AVStream*& stream);
    void addVideoStream(const OutputSettings& output, const RenderSettings& render);
    void addAudioStream(const OutputSettings& output);
    void openFile();
    void sendFrame(AVCodecContext* codec, AVStream* stream, AVFrame* frame);
    void writePackets(AVCodecContext* codec, AVStream* stream);
    void release();
    void removeUnfinished();
    // writes through the open file, which it then owns
    void openSink(int fd);
    // closes the file's writer; throws for what it could not write when asked to check
    void closeSink(bool checked);

    const AVOutputFormat* mMuxer = nullptr;
    AVFormatContext* mFormat = nullptr;
    AVStream* mVideo = nullptr;
    AVCodecContext* mVideoCodec = nullptr;
    AVPacket* mPacket = nullptr;
    std::shared_ptr<FrameConverter> mConverter;
    const std::shared_ptr<ScalerPool> mScalers = std::make_shared<ScalerPool>();
    EncodingTimes mTimes;
    int64_t mNextPts = 0;
    int mPacketsWritten = 0;
    AVStream* mAudio = nullptr;
    AVCodecContext* mAudioCodec = nullptr;
    AVAudioFifo* mFifo = nullptr;
    AVFrame* mAudioFrame = nullptr;
    int mAudioFrameSize = 0;
    int64_t mAudioPts = 0;
    qint64 mAudioLength = -1;
    qint64 mAudioQueued = 0;
    QString mDestination;
    QString mTmpPath;

public:
    // the temporary file a single file is written through
    struct Sink
    {
        int fd = -1;
        qint64 written = 0;
    };

private:
    Sink mSink;
};

#endif // ENCODEROUTPUT_H
