/*
 * Opens a video with FFmpeg, decodes its frames in order and tells which frame number each one
 * has. Opening runs through nested layers: one stores the path, one closes whatever a failed setup
 * left behind, and the innermost finds the stream, opens the decoder and decodes a first frame,
 * whose timestamp becomes frame 0. A reader then calls seek when it must jump, decodeNext for the
 * next frame and frameId for its number. frameId reads lastId but does not advance it, so the
 * reader has to store each number there. The free functions at the end take callbacks or plain
 * FFmpeg structures, so they are not tied to video.
 */
#include "videostreamsdata.h"

#include "Private/allowedcpus.h"
#include "averrortext.h"
#include "exceptions.h"
#include "framerange.h"
#include "imagelimits.h"

#include <QScopeGuard>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>

namespace {
constexpr AVRational sMicroseconds{1, 1000000};

// frames at the rate of a clean stream: this far after a whole frame still counts as it
qint64 nearestFrame(const double x)
{
    qint64 n = qint64(std::floor(x + 0.5));
    // Rounding to nearest is narrowed here: 7.55 first gives 8, which lies 0.45 ahead, so the
    // result is 7; 7.7 is only 0.3 short of 8 and stays 8.
    if (n - x > 0.4)
        n--;
    return n;
}

int checkedFrameCount(const double count)
{
    // The range is tested in negated form so that NaN, which fails both comparisons, is refused
    // too. It has to come before the cast, because converting an out-of-range double to int is
    // undefined.
    if (!(count >= 1 && count <= iValueRange::EMAX))
        RuntimeThrow("Invalid video frame count " + QString::number(count));
    return int(count);
}
} // namespace

std::shared_ptr<VideoStreamsData> VideoStreamsData::sOpen(const QString& path)
{
    // The deleter also runs when open throws, so close may be called a second time on data that
    // was already closed.
    std::shared_ptr<VideoStreamsData> data(new VideoStreamsData, &sDestroy);
    data->open(path);
    return data;
}

void VideoStreamsData::sDestroy(VideoStreamsData* const data)
{
    if (!data)
        return;
    data->close();
    delete data;
}

void VideoStreamsData::open(const QString& path)
{
    // The member path is set before the inner open runs, which reads it from there.
    gOpenInputAt(this->path, path, "video", [this]() { open(); });
}

void VideoStreamsData::open()
{
    // The UTF-8 bytes are a temporary that lives until the innermost open returns, so that call
    // must not store the pointer.
    gSetUpStream(
        "video", path, [this]() { open(path.toUtf8().constData()); }, [this]() { close(); });
}

void VideoStreamsData::open(const char* const path)
{
    // A throw from here on leaves members half set; gSetUpStream answers it by running close.
    formatContext = gOpenFormatContext(path);
    videoStream = nullptr;
    videoStreamIndex = gFirstStreamOf(*formatContext, AVMEDIA_TYPE_VIDEO);
    if (videoStreamIndex < 0)
        RuntimeThrow("Could not retrieve video stream");
    videoStream = formatContext->streams[videoStreamIndex];

    const AVRational rate = videoStream->r_frame_rate;
    if (rate.den == 0)
        RuntimeThrow("Invalid video frame rate denominator (0)");
    fps = double(rate.num) / double(rate.den);
    // The rate must be positive and finite because seek divides by it and frameId multiplies by
    // it.
    if (!(std::isfinite(fps) && fps > 0 && fps <= sMaxFps))
        RuntimeThrow("Invalid video frame rate " + QString::number(fps));

    // FFmpeg leaves nb_frames at 0 when the container does not tell the count; it is then
    // estimated from the duration in microseconds.
    if (videoStream->nb_frames > 0) {
        frameCount = checkedFrameCount(double(videoStream->nb_frames));
    } else {
        const qint64 duration = formatContext->duration;
        if (duration == AV_NOPTS_VALUE || duration <= 0)
            RuntimeThrow("The video has neither a frame count nor a duration");
        // half a hundredth of a second, so a duration a hair short still counts its frame
        const double rounded = double(duration) + 5000.;
        // At 25 fps a duration of 1999999 becomes 2004999, which gives 50.12 and so 50 frames;
        // without the addition it would be 49.
        frameCount = checkedFrameCount(std::floor(fps * rounded / 1000000.));
    }

    const QSize codedSize(videoStream->codecpar->width, videoStream->codecpar->height);
    // The header may not give a size yet; readFirstFrame checks the size of the decoded frame in
    // any case.
    if (!codedSize.isEmpty())
        ImageLimits::check(codedSize, "A video frame of '" + QString::fromUtf8(path) + "'");
    codecContext = gOpenDecoder(*videoStream, [](AVCodecContext& context) {
        // 0 on a single-thread machine: the decoder then chooses
        context.thread_count = qMax(0, AllowedCpus::sCount() - 1);
    });
    gAllocPacketAndFrame(packet, decodedFrame);
    // Needs the decoder, packet and frame from the steps above. The opened flag is set last, so it
    // is true only after a frame has really been decoded.
    readFirstFrame();
    opened = true;
}

void VideoStreamsData::readFirstFrame()
{
    if (!decodeNext())
        RuntimeThrow("No frame could be decoded");
    ImageLimits::check({decodedFrame->width, decodedFrame->height},
                       "A video frame of '" + path + "'");
    frameWidth = decodedFrame->width;
    frameHeight = decodedFrame->height;
    // This is the zero point for frameId and seek. Without a timestamp the stream's start time
    // stands in, and failing that 0.
    firstTimestamp = decodedFrame->best_effort_timestamp;
    if (firstTimestamp == AV_NOPTS_VALUE) {
        const qint64 start = videoStream->start_time;
        firstTimestamp = start == AV_NOPTS_VALUE ? 0 : start;
    }
    // kept for the first read, which then needs no seek
    framePending = true;
    // With -1 as the number before, a first frame without a timestamp is numbered 0.
    lastFrame = -1;
    lastId = -1;
}

void VideoStreamsData::close()
{
    // Must cope with any stage of a failed open and with repeated calls: each pointer is tested,
    // and the FFmpeg free functions reset it to null.
    opened = false;
    framePending = false;
    if (decodedFrame)
        av_frame_free(&decodedFrame);
    if (packet)
        av_packet_free(&packet);
    if (codecContext)
        avcodec_free_context(&codecContext);
    if (formatContext)
        avformat_close_input(&formatContext);
    videoStreamIndex = -1;
    // The stream belonged to the format context freed above, so the pointer would dangle.
    videoStream = nullptr;
}

bool VideoStreamsData::decodeNext()
{
    if (framePending) {
        framePending = false;
        return true;
    }
    // Frames are pulled first and a packet is fed only when the decoder asks for input, since one
    // packet may yield no frame or several.
    for (;;) {
        const int received = avcodec_receive_frame(codecContext, decodedFrame);
        if (received >= 0)
            return true;
        if (received == AVERROR_EOF)
            return false;
        // A decoder that asks for more input after the end was signalled cannot be served, so that
        // is a failure as well.
        if (received != AVERROR(EAGAIN) || draining)
            RuntimeThrow("Did not receive frame from the decoder");
        const int read = av_read_frame(formatContext, packet);
        if (read == AVERROR_EOF) {
            // what the decoder still holds comes out before its end
            draining = true;
            // A null packet tells the decoder that no more input follows; the loop then collects
            // its remaining frames until it reports the end.
            avcodec_send_packet(codecContext, nullptr);
            continue;
        }
        if (read < 0)
            RuntimeThrow("Error retrieving AVPacket");
        if (packet->stream_index != videoStreamIndex) {
            av_packet_unref(packet);
            continue;
        }
        const int sent = avcodec_send_packet(codecContext, packet);
        // The packet is reused for each read, so its data is released before the result is
        // examined, whether sending worked or not.
        av_packet_unref(packet);
        // a damaged packet is skipped; the decoder conceals what it lacks
        if (sent < 0 && sent != AVERROR_INVALIDDATA)
            RuntimeThrow("Sending packet to the decoder failed");
    }
}

int VideoStreamsData::frameId() const
{
    const qint64 timestamp = decodedFrame->best_effort_timestamp;
    // Right after a seek nothing is known to count from, so the frame stays unplaced until one
    // with a timestamp arrives.
    if (timestamp == AV_NOPTS_VALUE)
        return lastId == sUnknown ? sUnknown : lastId + 1;
    const qint64 us =
        av_rescale_q(timestamp - firstTimestamp, videoStream->time_base, sMicroseconds);
    // At 30 fps with millisecond timestamps, 33 ms after the first frame gives 0.99 and so frame
    // 1.
    const qint64 id = nearestFrame(fps * double(us) / 1e6);
    // Tested before narrowing to int; INT_MIN itself is reserved to mean unknown.
    if (id <= sUnknown || id > INT_MAX)
        return sUnknown;
    return int(id);
}

void VideoStreamsData::seek(const int frame, const double backSeconds)
{
    seeks++;
    // Everything tied to the old position is dropped, including the first frame kept since
    // opening, which decodeNext would otherwise return as if it came from the new place.
    framePending = false;
    draining = false;
    lastId = sUnknown;
    // half a frame early: a demuxer that places packets by decoding time may land on
    // the keyframe after the frame otherwise
    const double seconds = (frame - 0.5) / fps - backSeconds;
    bool done = false;
    // Frame 50 at 25 fps with 1 second back gives 49.5 / 25 - 1 = 0.98 s. Frame 0 gives a negative
    // time and goes straight to the start.
    if (seconds > 0) {
        const qint64 ts = firstTimestamp + av_rescale_q(std::llround(seconds * 1e6), sMicroseconds,
                                                        videoStream->time_base);
        // The target is also the upper limit, so the demuxer is asked to land at or before it;
        // decoding forward then reaches the frame.
        done = avformat_seek_file(formatContext, videoStreamIndex, INT64_MIN, ts, ts, 0) >= 0;
    }
    if (!done)
        seekToStart();
    // Discards frames and references from the old position, and lets a decoder that was drained
    // accept packets again.
    avcodec_flush_buffers(codecContext);
}

void VideoStreamsData::seekToStart()
{
    // Well before the first frame first: demuxers that search by decoding time land
    // after the first keyframe when asked for its presentation time. Some refuse a time
    // before their first entry, so the start itself follows, then the first byte.
    const qint64 tenSeconds = av_rescale_q(10, AVRational{1, 1}, videoStream->time_base);
    const qint64 start = videoStream->start_time;
    const qint64 tries[] = {firstTimestamp - tenSeconds,
                            start == AV_NOPTS_VALUE ? firstTimestamp : start, firstTimestamp};
    for (const qint64 ts : tries) {
        if (avformat_seek_file(formatContext, videoStreamIndex, INT64_MIN, ts, ts, 0) >= 0)
            return;
    }
    if (avformat_seek_file(formatContext, -1, INT64_MIN, 0, 0, AVSEEK_FLAG_BYTE) >= 0)
        return;
    RuntimeThrow("Could not seek to the start of '" + path + "'");
}

AVFormatContext* gOpenFormatContext(const char* const path)
{
    AVFormatContext* context = avformat_alloc_context();
    if (!context)
        RuntimeThrow("Error allocating AVFormatContext");
    // frees the context and clears the pointer when it fails
    const int opened = avformat_open_input(&context, path, nullptr, nullptr);
    if (opened != 0) {
        // the innermost message is what a user reads: it names the file and why
        RuntimeThrow("Could not open file " + std::string(path) + "\n" + gAvErrorText(opened));
    }
    if (avformat_find_stream_info(context, nullptr) < 0) {
        avformat_close_input(&context);
        RuntimeThrow("Could not retrieve stream info");
    }
    // The caller owns the context and releases it with avformat_close_input.
    return context;
}

int gFirstStreamOf(const AVFormatContext& context, const int mediaType)
{
    for (unsigned i = 0; i < context.nb_streams; i++) {
        const AVStream* const stream = context.streams[i];
        // a sound file's cover picture is no video
        if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)
            continue;
        if (stream->codecpar->codec_type == mediaType)
            return int(i);
    }
    return -1;
}

AVCodecContext* gOpenDecoder(const AVStream& stream,
                             const std::function<void(AVCodecContext&)>& configure)
{
    const AVCodec* const decoder = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!decoder)
        RuntimeThrow("Unsupported codec");
    AVCodecContext* context = avcodec_alloc_context3(decoder);
    if (!context)
        RuntimeThrow("Error allocating AVCodecContext");
    // Holds the pointer by reference and frees the context on each throw below, including one from
    // configure.
    auto freeContext = qScopeGuard([&context]() { avcodec_free_context(&context); });
    if (avcodec_parameters_to_context(context, stream.codecpar) < 0)
        RuntimeThrow("Failed to copy codec params to codec context");
    // Runs before the codec opens because settings such as the thread count take effect at that
    // point.
    configure(*context);
    if (avcodec_open2(context, decoder, nullptr) < 0)
        RuntimeThrow("Failed to open codec");
    freeContext.dismiss();
    return context;
}

void gAllocPacketAndFrame(AVPacket*& packet, AVFrame*& frame)
{
    // Both results go straight into the caller's variables, so a packet is still reachable for
    // freeing when the frame allocation throws.
    packet = av_packet_alloc();
    if (!packet)
        RuntimeThrow("Error allocating AVPacket");
    frame = av_frame_alloc();
    if (!frame)
        RuntimeThrow("Error allocating AVFrame");
}

void gSetUpStream(const char* const kind, const QString& path, const std::function<void()>& open,
                  const std::function<void()>& close)
{
    try {
        open();
    } catch (...) {
        // Cleanup comes before the new failure is thrown, so close must accept a partly opened
        // state.
        close();
        RuntimeThrow("Failed to setup " + QString(kind) + " stream for '" + path + "'.");
    }
}

void gOpenInputAt(QString& inputPath, const QString& path, const char* const kind,
                  const std::function<void()>& open)
{
    inputPath = path;
    try {
        open();
    } catch (...) {
        // The path is cleared before the message is built, so path must not refer to the same
        // string as inputPath.
        inputPath = QString();
        RuntimeThrow("Failed to set " + QString(kind) + " file path to '" + path + "'.");
    }
}

bool hasSound(const char* const path)
{
    AVFormatContext* context = nullptr;
    try {
        context = gOpenFormatContext(path);
    } catch (...) {
        RuntimeThrow("Could not open file " + QString::fromUtf8(path));
    }
    // Read before closing, which frees the streams; if opening throws, there is no context left to
    // close.
    const bool sound = gFirstStreamOf(*context, AVMEDIA_TYPE_AUDIO) >= 0;
    avformat_close_input(&context);
    return sound;
}
