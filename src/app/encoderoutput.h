#ifndef ENCODEROUTPUT_H
#define ENCODEROUTPUT_H

#include "outputsettings.h"
#include "rendersettings.h"

#include <QImage>
#include <QString>

#include <string>
#include <vector>

struct AVBufferPool;
struct SwsContext;

// One media file being written through FFmpeg: the container and its video stream. A single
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

    // Throws with nothing left behind.
    void open(const OutputSettings& output, const RenderSettings& render,
              const QString& destination);
    bool isOpen() const { return mFormat; }
    bool hasVideo() const { return mVideo; }

    // A premultiplied ARGB32 picture, sent once; throws on any failure of the way to disk.
    void writeVideoFrame(const QImage& image);
    // Drains the encoders, writes the trailer and puts the file in place; throws, with
    // nothing left behind, when any of it fails.
    void finish();
    // Closes without a trailer and removes the unfinished file.
    void abort();

    // Writes of a single file past the bytes fail as on a full disk; below 0 none do. A seam
    // for tests.
    static void sSetWriteLimit(qint64 bytes);

    // Pictures on disk whole; for a sequence, how many files a stop leaves.
    int framesWritten() const { return mPacketsWritten; }
    bool isSequence() const;

private:
    void addVideoStream(const OutputSettings& output, const RenderSettings& render);
    void openFile();
    void sendFrame(AVFrame* frame);
    void writePackets();
    AVFrame* convertedFrame(const QImage& image);
    const uint8_t* sourcePixels(const QImage& image, int& lineSize);
    void release();
    void removeUnfinished();
    void openSink(const QString& path);
    // closes the file's writer; throws for what it could not write when asked to check
    void closeSink(bool checked);

    const AVOutputFormat* mMuxer = nullptr;
    AVFormatContext* mFormat = nullptr;
    AVStream* mVideo = nullptr;
    AVCodecContext* mVideoCodec = nullptr;
    AVPacket* mPacket = nullptr;
    SwsContext* mScale = nullptr;
    AVBufferPool* mPool = nullptr;
    int mPoolSize = 0;
    bool mUnpremultiply = false;
    std::vector<uint8_t> mStraight;
    int64_t mNextPts = 0;
    int mPacketsWritten = 0;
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

// "message: cause" of a failure: its outermost message and the deepest one beneath it.
QString gFailureSummary(const std::exception& e);

#endif // ENCODEROUTPUT_H
