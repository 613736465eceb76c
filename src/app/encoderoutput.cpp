/*
 * Encodes pictures into one media file through FFmpeg. open builds the muxer context, the video
 * stream with its encoder, and the output; each writeVideoFrame then converts a picture, sends it
 * to the encoder and writes whatever packets are ready; finish drains the encoder, ends the file
 * and renames it into place. A single file goes through a descriptor owned here and reached by
 * FFmpeg through writeSink and seekSink, while a sequence leaves the files to the muxer. The steps
 * throw nested errors, which gFailureSummary turns into one line. abort and finish both end in
 * release, which returns the object to its closed state.
 */
#include "encoderoutput.h"

#include "exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {

std::string avErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, text, sizeof(text));
    return text;
}

// FFmpeg's text for the code nested in the message
void check(int code, const QString& message)
{
    // FFmpeg reports failure as a negative code; zero and positive results, such as a byte count,
    // pass.
    if (code >= 0)
        return;
    // Thrown and caught at once, so that the second throw happens while the first is being handled
    // and can carry it as its cause.
    try {
        RuntimeThrow(avErrorText(code));
    } catch (...) {
        RuntimeThrow(message);
    }
}

// Keeps what follows the first line break with a two-space indent, so "place\n  Bad size" gives
// "Bad size". A text without that mark comes back whole.
std::string messageOf(const std::exception& e)
{
    const std::string what = e.what();
    const auto start = what.find("\n  ");
    return start == std::string::npos ? what : what.substr(start + 3);
}

// Follows the chain of causes down to the last one. A cause that is not a std::exception ends the
// walk, and the message of the level above it is used.
std::string deepestMessage(const std::exception& e)
{
    if (!isExceptionNested(e))
        return messageOf(e);
    try {
        std::rethrow_if_nested(e);
    } catch (const std::exception& nested) {
        return deepestMessage(nested);
    } catch (...) {
    }
    return messageOf(e);
}

QString pixelFormatName(AVPixelFormat format)
{
    const char* const name = av_get_pix_fmt_name(format);
    return name ? QString(name) : QString::number(int(format));
}

bool listsPixelFormat(const AVCodec* codec, AVPixelFormat format)
{
    // An encoder without a list states no restriction, so the format is let through and
    // avcodec_open2 has the last word.
    if (!codec->pix_fmts)
        return true;
    for (auto f = codec->pix_fmts; *f != AV_PIX_FMT_NONE; f++) {
        if (*f == format)
            return true;
    }
    return false;
}

void checkVideo(const OutputSettings& output, const RenderSettings& render)
{
    const AVCodec* const codec = output.videoCodec;
    if (!codec)
        RuntimeThrow("Video is enabled without an encoder");
    const AVPixFmtDescriptor* const desc = av_pix_fmt_desc_get(output.videoPixelFormat);
    if (!desc)
        RuntimeThrow("Video pixel format " + QString::number(int(output.videoPixelFormat)) +
                     " is not one FFmpeg knows");
    const QString name = pixelFormatName(output.videoPixelFormat);
    if (!listsPixelFormat(codec, output.videoPixelFormat))
        RuntimeThrow("Video pixel format " + name + " is not one encoder " + QString(codec->name) +
                     " takes");
    const int w = render.videoWidth;
    const int h = render.videoHeight;
    const QString size = QString("Video size %1 x %2").arg(w).arg(h);
    if (w <= 0 || h <= 0 || av_image_check_size(unsigned(w), unsigned(h), 0, nullptr) < 0)
        RuntimeThrow(size + " is not a picture size");
    // Chroma planes are smaller by a power of two, and the picture must divide evenly into them.
    // With yuv420p both shifts are 1, so both steps are 2 and 1921 x 1080 is refused as not even;
    // with yuv422p the steps are 2 and 1, so only the width is bound.
    const int xStep = 1 << desc->log2_chroma_w;
    const int yStep = 1 << desc->log2_chroma_h;
    if (w % xStep != 0 || h % yStep != 0) {
        const QString rule =
            xStep == yStep
                ? (xStep == 2 ? QString("width and height must be even")
                              : QString("width and height must be multiples "
                                        "of %1")
                                    .arg(xStep))
                : QString("width must be a multiple of %1 and height of %2").arg(xStep).arg(yStep);
        RuntimeThrow(size + " does not suit " + name + ": " + rule);
    }
}

// A temporary name in the destination's folder, so that the rename cannot cross devices.
QString createTmpFile(const QString& destination)
{
    const QFileInfo info(destination);
    QTemporaryFile file(info.absolutePath() + "/." + info.fileName() + ".XXXXXX.part");
    // The file has to outlive this object: only its name is returned, and openSink opens it again
    // by that name. From then on finish renames it or removeUnfinished deletes it.
    file.setAutoRemove(false);
    if (!file.open())
        RuntimeThrow("Could not open " + destination + "\n" + file.errorString());
    return file.fileName();
}

// Shared by every output in the process and read at each write; a negative value means no limit.
qint64 gWriteLimit = -1;
constexpr int kSinkBufferSize = 1 << 16;

// FFmpeg calls this when its buffer is to go to disk. It returns the full size or a negative
// error, never a partial count, because the loop carries on after short writes and interrupted
// calls.
int writeSink(void* const opaque, uint8_t* const data, const int size)
{
    auto sink = static_cast<EncoderOutput::Sink*>(opaque);
    // Refused before a byte is written: with a limit of 100 and 60 written, a block of 50 fails
    // whole. The count adds up all bytes passed on, including those written over earlier ones
    // after a seek, so it can exceed the file's size.
    if (gWriteLimit >= 0 && sink->written + size > gWriteLimit)
        return AVERROR(ENOSPC);
    int done = 0;
    while (done < size) {
        const ssize_t n = ::write(sink->fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return AVERROR(errno);
        done += int(n);
    }
    sink->written += size;
    return size;
}

int64_t seekSink(void* const opaque, const int64_t offset, const int whence)
{
    auto sink = static_cast<EncoderOutput::Sink*>(opaque);
    // A question about the size, not a move: the file position must stay where it is.
    if (whence & AVSEEK_SIZE) {
        struct stat info;
        return fstat(sink->fd, &info) == 0 ? int64_t(info.st_size) : AVERROR(errno);
    }
    // AVSEEK_FORCE is a flag of FFmpeg's own that lseek does not know, so it is masked out.
    const off_t at = lseek(sink->fd, offset, whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : int64_t(at);
}

} // namespace

void EncoderOutput::sSetWriteLimit(const qint64 bytes)
{
    gWriteLimit = bytes;
}

// "Could not open codec" caused by "Invalid argument" becomes "Could not open codec: Invalid
// argument". When both ends of the chain read the same, the text appears once.
QString gFailureSummary(const std::exception& e)
{
    const std::string outer = messageOf(e);
    const std::string inner = deepestMessage(e);
    return QString::fromStdString(inner == outer ? outer : outer + ": " + inner);
}

EncoderOutput::~EncoderOutput()
{
    abort();
}

const AVOutputFormat* EncoderOutput::sMuxerFor(const OutputSettings& output,
                                               const QString& destination)
{
    if (output.outputFormat)
        return output.outputFormat;
    return av_guess_format(nullptr, destination.toUtf8(), nullptr);
}

void EncoderOutput::sCheckSettings(const OutputSettings& output, const RenderSettings& render,
                                   const QString& destination)
{
    if (!sMuxerFor(output, destination))
        RuntimeThrow("No AVOutputFormat provided. Could not guess AVOutputFormat from file "
                     "extension");
    if (output.videoEnabled)
        checkVideo(output, render);
    if (render.videoFps <= 0)
        RuntimeThrow("Frame rate " + QString::number(render.videoFps) + " is not above 0");
}

// AVFMT_NOFILE marks muxers that open their files themselves, as the image sequence muxer does.
// The answer is false once release has cleared the muxer.
bool EncoderOutput::isSequence() const
{
    return mMuxer && (mMuxer->flags & AVFMT_NOFILE);
}

// The settings should have passed sCheckSettings, since the muxer found here is used without
// another check. The counters start again at 0, so one object can write several files in turn.
void EncoderOutput::open(const OutputSettings& output, const RenderSettings& render,
                         const QString& destination)
{
    try {
        mDestination = destination;
        mMuxer = sMuxerFor(output, destination);
        mNextPts = 0;
        mPacketsWritten = 0;
        mFormat = avformat_alloc_context();
        if (!mFormat)
            RuntimeThrow("Error allocating AVFormatContext");
        mFormat->oformat = mMuxer;
        mPacket = av_packet_alloc();
        if (!mPacket)
            RuntimeThrow("Could not allocate a packet");
        if (output.videoEnabled && output.videoCodec) {
            try {
                addVideoStream(output, render);
            } catch (...) {
                RuntimeThrow("Error opening video stream");
            }
        }
        if (!mVideo)
            RuntimeThrow("No streams to render");
        openFile();
    } catch (...) {
        abort();
        throw;
    }
}

void EncoderOutput::addVideoStream(const OutputSettings& output, const RenderSettings& render)
{
    const AVCodec* const codec = output.videoCodec;
    mVideo = avformat_new_stream(mFormat, nullptr);
    if (!mVideo)
        RuntimeThrow("Could not alloc stream");
    mVideoCodec = avcodec_alloc_context3(codec);
    if (!mVideoCodec)
        RuntimeThrow("Could not alloc an encoding context");
    AVCodecContext* const c = mVideoCodec;
    c->bit_rate = output.videoBitrate;
    c->width = render.videoWidth;
    c->height = render.videoHeight;
    c->time_base = render.timeBase;
    // The inverse of the time base: 1/25 of a second per tick gives 25 frames per second.
    c->framerate = av_inv_q(render.timeBase);
    mVideo->time_base = render.timeBase;
    c->gop_size = 12;
    c->pix_fmt = output.videoPixelFormat;
    if (codec->id == AV_CODEC_ID_MPEG2VIDEO)
        c->max_b_frames = 2;
    else if (codec->id == AV_CODEC_ID_MPEG1VIDEO)
        c->mb_decision = FF_MB_DECISION_RD;
    // Such containers keep the codec's headers once in the file header instead of in the stream.
    // The encoder must know this before it is opened, and the parameters are copied only after
    // that, when the headers exist.
    if (mMuxer->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // as many threads as cores; frame threads where the encoder has them (png, rawvideo)
    c->thread_count = 0;
    c->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    check(avcodec_open2(c, codec, nullptr), "Could not open codec");
    check(avcodec_parameters_from_context(mVideo->codecpar, c),
          "Could not copy the stream parameters");
    const AVPixFmtDescriptor* const desc = av_pix_fmt_desc_get(c->pix_fmt);
    mUnpremultiply = desc && (desc->flags & AV_PIX_FMT_FLAG_ALPHA);
    // The alignment of 32 must match the one convertedFrame passes to av_image_fill_arrays, or the
    // planes would not fit the buffer.
    mPoolSize = av_image_get_buffer_size(c->pix_fmt, c->width, c->height, 32);
    check(mPoolSize, "Could not allocate frame data");
    mPool = av_buffer_pool_init(size_t(mPoolSize), av_buffer_alloc);
    if (!mPool)
        RuntimeThrow("Could not allocate frame");
}

void EncoderOutput::openFile()
{
    AVDictionary* options = nullptr;
    const QByteArray destination = mDestination.toUtf8();
    if (isSequence()) {
        // each picture under a temporary name until it is whole
        av_dict_set(&options, "atomic_writing", "1", 0);
        mFormat->url = av_strdup(destination.constData());
    } else {
        // Stored before the sink is opened, so that abort can remove the file if anything after
        // this fails.
        mTmpPath = createTmpFile(mDestination);
        const QByteArray tmp = mTmpPath.toUtf8();
        mFormat->url = av_strdup(tmp.constData());
        openSink(mTmpPath);
    }
    const int written = avformat_write_header(mFormat, &options);
    // Freed before the result is checked, because check may throw. The muxer may also have
    // replaced the stream's time base by now, which is why writePackets rescales.
    av_dict_free(&options);
    check(written, "Could not write header to " + mDestination);
}

// Returns the picture's own pixels or a straight-alpha copy in mStraight, and sets the matching
// line size. The pointer holds only while the image lives and until the next call. A premultiplied
// red of 64 at alpha 128 becomes about 128.
const uint8_t* EncoderOutput::sourcePixels(const QImage& image, int& lineSize)
{
    lineSize = image.bytesPerLine();
    if (!mUnpremultiply)
        return image.constBits();
    // formats with alpha take straight colour; the picture's rows are premultiplied
    const int width = image.width();
    const int height = image.height();
    mStraight.resize(size_t(width) * size_t(height) * 4);
    auto dst = reinterpret_cast<QRgb*>(mStraight.data());
    for (int y = 0; y < height; y++) {
        const auto src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; x++)
            *dst++ = qUnpremultiply(src[x]);
    }
    lineSize = width * 4;
    return mStraight.data();
}

AVFrame* EncoderOutput::convertedFrame(const QImage& image)
{
    AVCodecContext* const c = mVideoCodec;
    // Reuses the context while sizes and format stay the same and makes another when the source
    // size changes. BGRA is the byte order of a 32-bit ARGB pixel on a little-endian machine.
    mScale = sws_getCachedContext(mScale, image.width(), image.height(), AV_PIX_FMT_BGRA, c->width,
                                  c->height, c->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!mScale)
        RuntimeThrow("Cannot initialize the conversion context");
    // pictures from a pool: a frame-threaded encoder still holds the ones sent before
    AVFrame* frame = av_frame_alloc();
    if (!frame)
        RuntimeThrow("Could not allocate frame");
    frame->format = c->pix_fmt;
    frame->width = c->width;
    frame->height = c->height;
    frame->buf[0] = av_buffer_pool_get(mPool);
    if (!frame->buf[0]) {
        av_frame_free(&frame);
        RuntimeThrow("Could not allocate frame data");
    }
    av_image_fill_arrays(frame->data, frame->linesize, frame->buf[0]->data, c->pix_fmt, c->width,
                         c->height, 32);
    int lineSize = 0;
    const uint8_t* const pixels = sourcePixels(image, lineSize);
    const uint8_t* const src[4] = {pixels, nullptr, nullptr, nullptr};
    const int srcLines[4] = {lineSize, 0, 0, 0};
    sws_scale(mScale, src, srcLines, 0, image.height(), frame->data, frame->linesize);
    // Time stamps count pictures in ticks of the time base: 0, 1, 2 and so on.
    frame->pts = mNextPts++;
    return frame;
}

void EncoderOutput::writeVideoFrame(const QImage& source)
{
    const QImage image = source.format() == QImage::Format_ARGB32_Premultiplied
                             ? source
                             : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    AVFrame* frame = nullptr;
    try {
        frame = convertedFrame(image);
    } catch (...) {
        RuntimeThrow("Failed to retrieve video frame");
    }
    try {
        // The encoder takes its own reference to the buffer, so the frame is freed here whether or
        // not sending worked; the buffer returns to the pool when the last reference goes.
        sendFrame(frame);
    } catch (...) {
        av_frame_free(&frame);
        throw;
    }
    av_frame_free(&frame);
}

// A null frame tells the encoder that no more will come and makes it give out what it still holds.
// Reading all ready packets after each send leaves it able to accept the next frame.
void EncoderOutput::sendFrame(AVFrame* const frame)
{
    check(avcodec_send_frame(mVideoCodec, frame), "Error submitting a frame for encoding");
    writePackets();
}

void EncoderOutput::writePackets()
{
    while (true) {
        const int received = avcodec_receive_packet(mVideoCodec, mPacket);
        // EAGAIN means the encoder wants another frame first, EOF that it is drained; neither is a
        // failure.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return;
        check(received, "Error encoding a video frame");
        // From encoder ticks to the stream's: with 1/25 and 1/12800, time stamp 3 becomes 1536.
        av_packet_rescale_ts(mPacket, mVideoCodec->time_base, mVideo->time_base);
        mPacket->stream_index = mVideo->index;
        check(av_interleaved_write_frame(mFormat, mPacket), "Error while writing video frame");
        // Output is buffered, so a failed write may show only in the writer's error field. A
        // sequence has no writer here.
        if (mFormat->pb)
            check(mFormat->pb->error, "Error while writing video frame");
        mPacketsWritten++;
    }
}

void EncoderOutput::finish()
{
    try {
        sendFrame(nullptr);
        // A null packet flushes those the muxer still queues for interleaving; this must come
        // before the trailer. The sink is closed with its check before the rename, so a file that
        // failed to reach the disk never replaces the destination.
        check(av_interleaved_write_frame(mFormat, nullptr), "Error while writing video frame");
        check(av_write_trailer(mFormat), "Could not write the trailer to " + mDestination);
        closeSink(true);
        if (!mTmpPath.isEmpty()) {
            // rename replaces an existing destination in one step
            if (std::rename(QFile::encodeName(mTmpPath).constData(),
                            QFile::encodeName(mDestination).constData()) != 0)
                check(AVERROR(errno), "Could not move the file to " + mDestination);
            mTmpPath.clear();
        }
    } catch (...) {
        abort();
        throw;
    }
    release();
}

void EncoderOutput::openSink(const QString& path)
{
    mSink = Sink();
    // There is no O_CREAT: the file must already exist, as createTmpFile leaves it.
    mSink.fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (mSink.fd < 0)
        check(AVERROR(errno), "Could not open " + mDestination);
    const auto buffer = static_cast<unsigned char*>(av_malloc(kSinkBufferSize));
    // The writer keeps the address of mSink, so this object must stay in place while the file is
    // open.
    mFormat->pb = buffer ? avio_alloc_context(buffer, kSinkBufferSize, 1, &mSink, nullptr,
                                              writeSink, seekSink)
                         : nullptr;
    if (!mFormat->pb) {
        av_free(buffer);
        RuntimeThrow("Could not open " + mDestination + ": out of memory");
    }
}

void EncoderOutput::closeSink(const bool checked)
{
    int error = 0;
    if (mFormat && mFormat->pb) {
        avio_flush(mFormat->pb);
        error = mFormat->pb->error;
        // Freed through the context, because FFmpeg may have swapped the buffer for another since
        // openSink.
        av_freep(&mFormat->pb->buffer);
        avio_context_free(&mFormat->pb);
    }
    if (mSink.fd >= 0) {
        // a file system may report a failed write only at the close
        if (::close(mSink.fd) != 0 && error >= 0)
            error = AVERROR(errno);
        mSink.fd = -1;
    }
    if (checked)
        check(error, "Could not write " + mDestination);
}

// The order matters: removeUnfinished needs the muxer and format that release clears. On a closed
// output it finds nothing to do, so the destructor can call it after finish.
void EncoderOutput::abort()
{
    closeSink(false);
    removeUnfinished();
    release();
}

void EncoderOutput::removeUnfinished()
{
    if (!mTmpPath.isEmpty())
        QFile::remove(mTmpPath);
    mTmpPath.clear();
    if (!isSequence() || !mFormat)
        return;
    // the picture being written when the sequence stopped, under its temporary name
    char name[4096];
    const QByteArray pattern = mDestination.toUtf8();
    // With "img%03d.png" and 5 pictures written, this tries img005.png.tmp and img006.png.tmp.
    // Finished pictures stay, and a name that cannot be formed is skipped.
    for (int number = mPacketsWritten; number <= mPacketsWritten + 1; number++) {
        if (av_get_frame_filename2(name, sizeof(name), pattern.constData(), number,
                                   AV_FRAME_FILENAME_FLAGS_MULTIPLE) < 0)
            continue;
        QFile::remove(QFile::decodeName(name) + ".tmp");
    }
}

void EncoderOutput::release()
{
    avcodec_free_context(&mVideoCodec);
    sws_freeContext(mScale);
    mScale = nullptr;
    // The pool itself goes once its last buffer has come back.
    av_buffer_pool_uninit(&mPool);
    av_packet_free(&mPacket);
    // Must precede freeing the format, which does not free the writer attached to it.
    closeSink(false);
    if (mFormat) {
        avformat_free_context(mFormat);
        mFormat = nullptr;
    }
    // The stream belonged to the format and went with it; the muxer is FFmpeg's static data and
    // was never owned.
    mVideo = nullptr;
    mMuxer = nullptr;
}
