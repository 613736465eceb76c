#ifndef VIDEOSTREAMSDATA_H
#define VIDEOSTREAMSDATA_H

#include <QString>
#include <QtGlobal>

#include <climits>
#include <functional>
#include <memory>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

// One opened video input: the demuxer of a file, the decoder of its first video stream,
// a packet and a frame reused for every read, the rate and count of its frames and
// where decoding stands. Opened on the GUI thread; afterwards only the loaders of its
// frame handler use it, one at a time on the disk thread, so it needs no lock.
//
// Frames are numbered as they come out of the decoder: from the timestamp of the first
// decoded frame, found when the input opens, at the stream's frame rate; a frame without
// a timestamp follows the one before.
struct VideoStreamsData
{
    // no frame number is known: the next read seeks
    static constexpr int sUnknown = INT_MIN;
    // the rate is refused past this; the count is refused past iValueRange::EMAX
    static constexpr double sMaxFps = 1000;

    // Fails, nested under messages naming the path, when the input cannot be opened.
    static std::shared_ptr<VideoStreamsData> sOpen(const QString& path);
    static void sDestroy(VideoStreamsData* data);

    void open(const QString& path);
    void open();
    void open(const char* path);
    void close();

    // Disk thread. The next frame of the decoder in decodedFrame; false once the input
    // has ended and the decoder has handed out everything it held.
    bool decodeNext();
    // The number of the frame in decodedFrame, or sUnknown when it cannot be placed.
    int frameId() const;
    // Positions the input before frame, backSeconds earlier still; the start of the
    // input when that lies before it or the demuxer refuses.
    void seek(int frame, double backSeconds);
    void seekToStart();

    QString path;
    bool opened = false;
    double fps = 0;
    int frameCount = 0;
    // of the first frame, read when the input opened
    int frameWidth = 0;
    int frameHeight = 0;
    AVFormatContext* formatContext = nullptr;
    int videoStreamIndex = -1;
    AVStream* videoStream = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* decodedFrame = nullptr;
    AVCodecContext* codecContext = nullptr;
    // the number of the frame decoded last, sUnknown when a read failed or ended the input
    int lastFrame = sUnknown;
    // the frame number of the last decoded frame since the last seek, for frames without
    // a timestamp
    int lastId = sUnknown;
    qint64 firstTimestamp = 0;
    // decodedFrame holds the first frame, decoded when the input opened
    bool framePending = false;
    bool draining = false;
    // every seek made on this input
    int seeks = 0;

private:
    void readFirstFrame();
};

// An opened input with its stream info read; throws, leaving nothing open.
AVFormatContext* gOpenFormatContext(const char* path);
// The index of the input's first stream of the type (a video's cover picture is none);
// -1 without one.
int gFirstStreamOf(const AVFormatContext& context, int mediaType);
// An opened decoder for the stream, set up by configure before it opens; throws, leaving
// nothing allocated.
AVCodecContext* gOpenDecoder(const AVStream& stream,
                             const std::function<void(AVCodecContext&)>& configure);
// The packet and frame a reader reuses; throws when either cannot be had, leaving the
// caller's close to free what was.
void gAllocPacketAndFrame(AVPacket*& packet, AVFrame*& frame);
// Runs open; when it fails, runs close and throws a failure naming the kind of stream
// ("audio", "video") and the path.
void gSetUpStream(const char* kind, const QString& path, const std::function<void()>& open,
                  const std::function<void()>& close);
// Sets an input's path and opens it; when that fails, clears the path and throws a failure
// naming it, the kind of stream ("audio", "video") and the cause.
void gOpenInputAt(QString& inputPath, const QString& path, const char* kind,
                  const std::function<void()>& open);
// Whether the file has an audio stream anywhere among its streams.
bool hasSound(const char* path);

#endif // VIDEOSTREAMSDATA_H
