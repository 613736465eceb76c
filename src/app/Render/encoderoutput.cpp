/*
 * Turns finished pictures and blocks of sound into an encoded file, or a sequence of picture
 * files, through FFmpeg. The static checks judge the settings first; open() then builds the muxer,
 * streams and encoders and writes the header, and must come before any frame or sound. Pictures
 * become frames in FrameConverter, whose scaling contexts come from a shared ScalerPool, while
 * sound waits in a queue until it fills an encoder frame. Both go through sendFrame() and
 * writePackets() to the muxer, whose bytes reach a temporary file through the sink callbacks.
 * finish() drains the encoders and renames that file to its destination; abort() deletes it
 * instead.
 */
#include "encoderoutput.h"

#include "CacheHandlers/samples.h"
#include "audioencoderchoice.h"
#include "averrortext.h"
#include "encoderend.h"
#include "exceptions.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {

// The message with FFmpeg's text for the code on the line below, which the user reads
// as its cause: "Could not open x: Permission denied".
void check(int code, const QString& message)
{
    // FFmpeg returns errors as negative numbers, so zero and positive results, such as a buffer
    // size, pass.
    if (code < 0)
        RuntimeThrow(message + "\n" + gAvErrorText(code));
}

// Falls back to the number for a format without a name, so that an error message can still tell
// which one was meant.
QString pixelFormatName(AVPixelFormat format)
{
    const char* const name = av_get_pix_fmt_name(format);
    return name ? QString(name) : QString::number(int(format));
}

// Whether a list an encoder gives, ended by end, holds the value; no list takes any.
template <typename T> bool listed(const T* list, const T end, const T value)
{
    if (!list)
        return true;
    // The end value stops the search and is not itself found. In the rates {44100, 48000, 0} ended
    // by 0, 48000 is found, while 22050 runs to the 0 and is not.
    for (auto item = list; *item != end; item++) {
        if (*item == value)
            return true;
    }
    return false;
}

// The order matters: the descriptor is looked up before the format's name and chroma steps are
// used, and the size is known to be a possible picture before its divisibility is judged.
void checkVideo(const OutputSettings& output, const RenderSettings& render)
{
    const AVCodec* const codec = output.videoCodec;
    if (!codec)
        RuntimeThrow("Video is enabled without an encoder");
    OutputSettings::sCheckEncoderType(codec, AVMEDIA_TYPE_VIDEO);
    const AVPixFmtDescriptor* const desc = av_pix_fmt_desc_get(output.videoPixelFormat);
    if (!desc)
        RuntimeThrow("Video pixel format " + QString::number(int(output.videoPixelFormat)) +
                     " is not one FFmpeg knows");
    const QString name = pixelFormatName(output.videoPixelFormat);
    if (!listed(codec->pix_fmts, AV_PIX_FMT_NONE, output.videoPixelFormat))
        RuntimeThrow("Video pixel format " + name + " is not one encoder " + QString(codec->name) +
                     " takes");
    const int w = render.videoWidth;
    const int h = render.videoHeight;
    const QString size = QString("Video size %1 x %2").arg(w).arg(h);
    // The signs are tested before the casts, since a negative size would turn into a huge unsigned
    // one.
    if (w <= 0 || h <= 0 || av_image_check_size(unsigned(w), unsigned(h), 0, nullptr) < 0)
        RuntimeThrow(size + " is not a picture size");
    // Subsampled colour planes need whole samples. In yuv420p both shifts are 1, so both steps are
    // 2 and 1919 x 1080 is refused, as 1919 % 2 is 1. In yuv422p the steps are 2 and 1, so an odd
    // height passes; in yuv444p both are 1 and any size does.
    const int xStep = 1 << desc->log2_chroma_w;
    const int yStep = 1 << desc->log2_chroma_h;
    if (w % xStep != 0 || h % yStep != 0) {
        // Equal steps of 2 read "even", equal steps of 4 read "multiples of 4", and unequal ones
        // name width and height apart.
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

// what a job read from a file may hold beyond what its dialog takes
void checkRender(const RenderSettings& render)
{
    using R = RenderSettings;
    // a rate no scene takes gives the muxer time bases it divides by zero with
    if (!(render.videoFps >= R::sMinFps && render.videoFps <= R::sMaxFps))
        RuntimeThrow(QString("Frame rate %1 is not within %2 to %3")
                         .arg(render.videoFps)
                         .arg(R::sMinFps)
                         .arg(R::sMaxFps));
    // the scene renders at the job's resolution
    if (!(render.resolution >= R::sMinResolution && render.resolution <= R::sMaxResolution))
        RuntimeThrow(QString("Resolution %1 % is not within %2 % to %3 %")
                         .arg(render.resolution * 100)
                         .arg(R::sMinResolution * 100)
                         .arg(R::sMaxResolution * 100));
    const QString frames =
        QString("Frame range %1 to %2").arg(render.minFrame).arg(render.maxFrame);
    // Equal ends are a range of one frame and pass.
    if (render.minFrame > render.maxFrame)
        RuntimeThrow(frames + " runs backwards");
    // With the order of the ends already known, testing the lower bound on the first and the upper
    // bound on the last covers both.
    if (render.minFrame < -R::sMaxFrame || render.maxFrame > R::sMaxFrame)
        RuntimeThrow(frames +
                     QString(" is not within %1 to %2").arg(-R::sMaxFrame).arg(R::sMaxFrame));
}

QString sampleFormatName(AVSampleFormat format)
{
    const char* const name = av_get_sample_fmt_name(format);
    return name ? QString(name) : QString::number(int(format));
}

// Compares by channel mask. A codec without a list takes any layout, as in listed().
bool listsChannelLayout(const AVCodec* codec, uint64_t mask)
{
    if (!codec->ch_layouts)
        return true;
    // The list ends with an entry of no channels. The mask is read just for layouts in native
    // order, because other orders use that union for something else.
    for (auto l = codec->ch_layouts; l->nb_channels != 0; l++) {
        if (l->order == AV_CHANNEL_ORDER_NATIVE && l->u.mask == mask)
            return true;
    }
    return false;
}

// Runs from the encoder to sample format, rate and layout, so that the first setting which does
// not fit is the one named in the message.
void checkAudio(const OutputSettings& output)
{
    const AVCodec* const codec = output.audioCodec;
    if (!codec)
        RuntimeThrow("Audio is enabled without an encoder");
    OutputSettings::sCheckEncoderType(codec, AVMEDIA_TYPE_AUDIO);
    const QString takes = QString(" is not one encoder ") + codec->name + " takes";
    // FFmpeg gives 0 bytes for a format it does not know, AV_SAMPLE_FMT_NONE included.
    if (av_get_bytes_per_sample(output.audioSampleFormat) <= 0)
        RuntimeThrow("Audio sample format " + QString::number(int(output.audioSampleFormat)) +
                     " is not one FFmpeg knows");
    if (!listed(codec->sample_fmts, AV_SAMPLE_FMT_NONE, output.audioSampleFormat))
        RuntimeThrow("Audio sample format " + sampleFormatName(output.audioSampleFormat) + takes);
    const QString rate = "Audio sample rate " + QString::number(output.audioSampleRate);
    if (output.audioSampleRate <= 0)
        RuntimeThrow(rate + " is not above 0");
    // the PCM encoders list no rates: the mixer's own bounds hold for settings made in code too
    OutputSettings::sCheckSampleRate(output.audioSampleRate);
    if (output.audioSampleRate < OutputSettings::sMinSampleRate)
        RuntimeThrow(rate + " is below " + QString::number(OutputSettings::sMinSampleRate) +
                     ", the least the sound mixer takes");
    if (!listed(codec->supported_samplerates, 0, output.audioSampleRate))
        RuntimeThrow(rate + takes);
    const QString layout =
        "Audio channel layout " + OutputSettings::sGetChannelLayoutName(output.audioChannelsLayout);
    // The bits set in the mask are the channels: stereo's mask 3 has two, and a mask of 0 has
    // none.
    if (av_popcount64(output.audioChannelsLayout) <= 0)
        RuntimeThrow(layout + " has no channels");
    OutputSettings::sCheckChannelCount(output.audioChannelsLayout);
    if (!listsChannelLayout(codec, output.audioChannelsLayout))
        RuntimeThrow(layout + takes);
}

// A new file under a temporary name in the destination's folder, so that the rename cannot
// cross devices. It is made as any new file is, with the mode the user's umask gives; over an
// existing destination it takes that file's mode, which the rename would otherwise change.
// Throws the message with the system's reason when the folder takes no new file.
int createTmpFile(const QString& destination, QString& tmpPath, const QString& failure)
{
    const QFileInfo info(destination);
    // For /out/film.mp4 the names tried are /out/.film.mp4.<random>.part, hidden by their leading
    // dot.
    const QString stem = info.absolutePath() + "/." + info.fileName() + ".";
    int fd = -1;
    for (int attempt = 0; fd < 0; attempt++) {
        const QString name =
            stem + QString::number(QRandomGenerator::global()->generate(), 36) + ".part";
        // O_EXCL makes the call fail on a name already taken, so another file is not opened by
        // mistake. O_CLOEXEC keeps the descriptor from programs started meanwhile.
        fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    0666);
        // A taken name is tried again with a new random number, up to attempt 100; any other error
        // ends the loop at once, since check() throws on the negative code.
        if (fd >= 0)
            tmpPath = name;
        else if (errno != EEXIST || attempt >= 100)
            check(AVERROR(errno), failure);
    }
    // When there is no destination yet, stat fails and the umask's mode stays. Folders and devices
    // are passed over too, as their mode would not suit a plain file.
    struct stat existing;
    if (::stat(QFile::encodeName(destination).constData(), &existing) == 0 &&
        S_ISREG(existing.st_mode) && ::fchmod(fd, existing.st_mode & 07777) != 0) {
        // Kept before the clean-up, whose own calls may overwrite errno.
        const int error = errno;
        ::close(fd);
        QFile::remove(tmpPath);
        // An empty path tells the caller that there is no temporary file to remove.
        tmpPath.clear();
        check(AVERROR(error), failure);
    }
    return fd;
}

// Most bytes one output may write before it fails as a full disk would; negative means no limit.
qint64 gWriteLimit = -1;
constexpr int kSinkBufferSize = 1 << 16;

// The muxer's write callback. It returns the size when the whole buffer was written and a negative
// FFmpeg code otherwise, which the context keeps as its error.
int writeSink(void* const opaque, uint8_t* const data, const int size)
{
    auto sink = static_cast<EncoderOutput::Sink*>(opaque);
    // Tested before anything is written. With a limit of 100000 and buffers of 65536, the first
    // passes and the second, which would make 131072, is refused whole.
    if (gWriteLimit >= 0 && sink->written + size > gWriteLimit)
        return AVERROR(ENOSPC);
    int done = 0;
    // The system may take less than it was given, so the loop goes on from the bytes done; a call
    // interrupted by a signal is repeated.
    while (done < size) {
        const ssize_t n = ::write(sink->fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return AVERROR(errno);
        done += int(n);
    }
    // Counts bytes handed over, not the file's length: parts rewritten after a seek count again.
    sink->written += size;
    return size;
}

// Needed by muxers that go back to fill in sizes once they are known, as MP4's does.
int64_t seekSink(void* const opaque, const int64_t offset, const int whence)
{
    auto sink = static_cast<EncoderOutput::Sink*>(opaque);
    // AVSEEK_SIZE asks for the file's length and must not move the position.
    if (whence & AVSEEK_SIZE) {
        struct stat info;
        return fstat(sink->fd, &info) == 0 ? int64_t(info.st_size) : AVERROR(errno);
    }
    // AVSEEK_FORCE is FFmpeg's own flag, which lseek would not understand, so it is taken off.
    const off_t at = lseek(sink->fd, offset, whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : int64_t(at);
}

} // namespace

// The limit is one for the whole process, so it holds for outputs already open as well. A negative
// number lifts it.
void EncoderOutput::sSetWriteLimit(const qint64 bytes)
{
    gWriteLimit = bytes;
}

// An output dropped before finish() leaves no partial file. After finish() this does nothing: the
// temporary path is empty and the format context is gone.
EncoderOutput::~EncoderOutput()
{
    abort();
}

// A format chosen in the settings wins over the file's extension. Null comes back when neither
// gives a muxer, which sCheckSettings() refuses.
const AVOutputFormat* EncoderOutput::sMuxerFor(const OutputSettings& output,
                                               const QString& destination)
{
    if (output.outputFormat)
        return output.outputFormat;
    return av_guess_format(nullptr, destination.toUtf8(), nullptr);
}

// Throws at the first setting that does not fit. Sound settings are judged just when sound will be
// written, so unsuitable ones do not stop a picture sequence.
void EncoderOutput::sCheckSettings(const OutputSettings& output, const RenderSettings& render,
                                   const QString& destination)
{
    if (!sMuxerFor(output, destination))
        RuntimeThrow("No AVOutputFormat provided. Could not guess AVOutputFormat from file "
                     "extension");
    checkRender(render);
    if (output.videoEnabled)
        checkVideo(output, render);
    if (sAudioWanted(output, destination))
        checkAudio(output);
}

// Starts one check for the pictures and one for the sound, where they are wanted, and returns them
// with the text that names the stream. sCheckPlaysBack() judges them later.
QList<EncoderOutput::PlaybackCheck>
EncoderOutput::sStartPlaybackChecks(const OutputSettings& output, const QString& destination,
                                    const bool audio)
{
    const AVOutputFormat* const muxer = sMuxerFor(output, destination);
    QList<PlaybackCheck> checks;
    if (output.videoEnabled && output.videoCodec) {
        // the codec and its pixel format as the output settings show them
        const QString stream = QString(output.videoCodec->long_name) + " in pixel format " +
                               pixelFormatName(output.videoPixelFormat);
        checks.append({stream, true,
                       OutputReadBack::sStart(muxer, output.videoCodec, output.videoPixelFormat)});
    }
    if (audio) {
        const AudioEncoderChoice sound = AudioEncoderChoice::sOf(output);
        checks.append({sound.text(), false, OutputReadBack::sStartSound(muxer, sound)});
    }
    return checks;
}

// Needs a destination with a muxer, as its name is read at once. The checks are taken in their
// order, pictures first, and the first that does not pass throws.
void EncoderOutput::sCheckPlaysBack(const QList<PlaybackCheck>& checks,
                                    const OutputSettings& output, const QString& destination)
{
    const QString container = sMuxerFor(output, destination)->long_name;
    for (const PlaybackCheck& c : checks) {
        const QString choose = c.picture ? "choose another codec or pixel format"
                                         : "choose another codec, sample rate or bitrate";
        // Asked before problem(), so that a check still running counts as not known instead of as
        // passed.
        if (!c.check->done())
            RuntimeThrow("Whether " + container + " can hold " + c.stream +
                         " so that it plays back is not known: " + OutputReadBack::sTimedOutText() +
                         "; " + choose + " in the job's output settings");
        const QString problem = c.check->problem();
        if (problem.isEmpty())
            continue;
        // A failure of the machine says nothing about the settings, so this message does not
        // advise choosing others.
        if (c.check->machineFailed())
            RuntimeThrow("Could not check that " + container + " holds " + c.stream +
                         " so that it plays back: " + problem);
        if (c.check->encoderFailed())
            RuntimeThrow("The encoder refused " + c.stream + " (" + problem + "): " + choose +
                         " in the job's output settings");
        RuntimeThrow("The container " + container + " cannot hold " + c.stream +
                     " so that it plays back (" + problem + "): " + choose +
                     " in the job's output settings");
    }
}

// A muxer without a default sound codec, such as image2, is taken to hold no sound, even when the
// settings enable it.
bool EncoderOutput::sAudioWanted(const OutputSettings& output, const QString& destination)
{
    const AVOutputFormat* const muxer = sMuxerFor(output, destination);
    return output.audioEnabled && muxer && muxer->audio_codec != AV_CODEC_ID_NONE;
}

// A muxer with AVFMT_NOFILE opens its files itself, so the format context has no pb and the sink
// stays unused. This reads mMuxer, which release() keeps.
bool EncoderOutput::isSequence() const
{
    return mMuxer && (mMuxer->flags & AVFMT_NOFILE);
}

// Any failure ends in abort(), which frees what was made so far and removes the temporary file,
// before the exception goes on to the caller.
void EncoderOutput::open(const OutputSettings& output, const RenderSettings& render,
                         const QString& destination, const bool audio)
{
    try {
        mDestination = destination;
        mMuxer = sMuxerFor(output, destination);
        mNextPts = 0;
        mPacketsWritten = 0;
        mTimes = EncodingTimes();
        // Comes before the streams, which are created inside this context and freed with it.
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
        if (audio) {
            try {
                addAudioStream(output);
            } catch (...) {
                RuntimeThrow("Error opening audio stream");
            }
        }
        if (!mVideo && !mAudio)
            RuntimeThrow("No streams to render");
        // Last, because the header describes the streams and needs their parameters filled in.
        openFile();
    } catch (...) {
        abort();
        throw;
    }
}

// The stream belongs to mFormat. The returned encoder context belongs to the caller, who stores it
// in a member at once so that release() can free it if a later step throws.
AVCodecContext* EncoderOutput::newStream(const AVCodec* const codec, const AVMediaType type,
                                         AVStream*& stream)
{
    // settings checked by another caller than the start's may still name any encoder
    OutputSettings::sCheckEncoderType(codec, type);
    stream = avformat_new_stream(mFormat, nullptr);
    if (!stream)
        RuntimeThrow("Could not alloc stream");
    AVCodecContext* const c = avcodec_alloc_context3(codec);
    if (!c)
        RuntimeThrow("Could not alloc an encoding context");
    // Containers such as MP4 keep the codec's setup data in the file header instead of in the
    // packets. The encoder must know this before it is opened.
    if (mMuxer->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    return c;
}

void EncoderOutput::addVideoStream(const OutputSettings& output, const RenderSettings& render)
{
    const AVCodec* const codec = output.videoCodec;
    AVCodecContext* const c = mVideoCodec = newStream(codec, AVMEDIA_TYPE_VIDEO, mVideo);
    c->bit_rate = output.videoBitrate;
    c->width = render.videoWidth;
    c->height = render.videoHeight;
    // One tick is one frame: at a time base of 1/25 the rate is 25/1, and frame 50 is shown at 2
    // seconds. writeVideoFrame() relies on this when it counts its pts up by one.
    c->time_base = render.timeBase;
    c->framerate = av_inv_q(render.timeBase);
    mVideo->time_base = render.timeBase;
    // At most 12 pictures from one key frame to the next, about half a second at 25 fps.
    c->gop_size = 12;
    c->pix_fmt = output.videoPixelFormat;
    if (codec->id == AV_CODEC_ID_MPEG2VIDEO)
        c->max_b_frames = 2;
    else if (codec->id == AV_CODEC_ID_MPEG1VIDEO)
        c->mb_decision = FF_MB_DECISION_RD;
    // as many threads as cores; frame threads where the encoder has them (png, rawvideo)
    c->thread_count = 0;
    c->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    check(avcodec_open2(c, codec, nullptr),
          QString("The encoder refused %1 (%2) in pixel format %3 at %4 x %5, %6 fps")
              .arg(codec->long_name, codec->name, pixelFormatName(c->pix_fmt))
              .arg(c->width)
              .arg(c->height)
              .arg(render.videoFps));
    // Copied after the opening, because the encoder fills in its setup data there.
    check(avcodec_parameters_from_context(mVideo->codecpar, c),
          "Could not copy the stream parameters");
    // The converter takes size and format from the opened encoder, so its frames match what the
    // encoder expects. The scaler pool is shared, so contexts outlive a single converter.
    mConverter = std::make_shared<FrameConverter>(c->pix_fmt, c->width, c->height, mScalers);
}

void EncoderOutput::addAudioStream(const OutputSettings& output)
{
    const AVCodec* const codec = output.audioCodec;
    // the sound comes in as many planes as channels, which the queue takes so many of
    OutputSettings::sCheckChannelCount(output.audioChannelsLayout);
    AVCodecContext* const c = mAudioCodec = newStream(codec, AVMEDIA_TYPE_AUDIO, mAudio);
    AudioEncoderChoice::sOf(output).open(*c);
    // Read after the opening, once the time base is settled.
    mAudio->time_base = c->time_base;
    check(avcodec_parameters_from_context(mAudio->codecpar, c),
          "Could not copy the stream parameters");
    // An encoder with a fixed frame size must get just that many samples, such as 1024 for AAC.
    // PCM encoders take any number and report none, so they get 10000 at a time.
    mAudioFrameSize = (codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) || c->frame_size <= 0
                          ? 10000
                          : c->frame_size;
    // The size is just the start: the queue grows when more is written.
    mFifo = av_audio_fifo_alloc(c->sample_fmt, c->ch_layout.nb_channels, mAudioFrameSize);
    mAudioFrame = av_frame_alloc();
    if (!mFifo || !mAudioFrame)
        RuntimeThrow("Error allocating an audio frame");
    mAudioFrame->format = c->sample_fmt;
    check(av_channel_layout_copy(&mAudioFrame->ch_layout, &c->ch_layout),
          "Error allocating an audio frame");
    mAudioFrame->sample_rate = c->sample_rate;
    // Format, layout and sample count must be set before the buffer is asked for, as they decide
    // its size.
    mAudioFrame->nb_samples = mAudioFrameSize;
    check(av_frame_get_buffer(mAudioFrame, 0), "Error allocating an audio buffer");
    mAudioPts = 0;
    mAudioQueued = 0;
    // Negative sets no limit on the samples addSamples() takes.
    mAudioLength = -1;
}

void EncoderOutput::openFile()
{
    AVDictionary* options = nullptr;
    const QByteArray destination = mDestination.toUtf8();
    if (isSequence()) {
        // the muxer opens each picture's file only when it comes, and says no more than
        // "Input/output error" of a folder that takes none: tried here, before any work
        QString probe;
        ::close(createTmpFile(mDestination, probe,
                              "Could not write in " + QFileInfo(mDestination).absolutePath()));
        QFile::remove(probe);
        // each picture under a temporary name until it is whole
        av_dict_set(&options, "atomic_writing", "1", 0);
        // The context owns this copy and frees it with itself.
        mFormat->url = av_strdup(destination.constData());
    } else {
        // From here on mTmpPath is set, which is how finish() knows there is a file to rename and
        // removeUnfinished() that there is one to delete.
        const int fd = createTmpFile(mDestination, mTmpPath, "Could not open " + mDestination);
        const QByteArray tmp = mTmpPath.toUtf8();
        mFormat->url = av_strdup(tmp.constData());
        openSink(fd);
    }
    // The result is checked after the options are freed, as check() may throw and would leak them.
    const int written = avformat_write_header(mFormat, &options);
    av_dict_free(&options);
    check(written, "Could not write header to " + mDestination);
}

namespace {

// Frame index from which convert() acts as if memory had run out; negative turns this off. Atomic,
// so that it can be read on other threads than the one that sets it.
std::atomic<int> gFailFrom{-1};

// Two readings can be compared just when both were taken on the same thread.
qint64 threadCpuNs()
{
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// adds the scope's time to a sum
template <typename Sum> class TimeAdder
{
public:
    explicit TimeAdder(Sum& sum) : mSum(sum) { mTimer.start(); }
    // Runs when an exception leaves the scope too, so failed calls are counted as well.
    ~TimeAdder() { mSum += mTimer.nsecsElapsed(); }
    // A copy would add the same time twice.
    TimeAdder(const TimeAdder&) = delete;
    TimeAdder& operator=(const TimeAdder&) = delete;

private:
    Sum& mSum;
    QElapsedTimer mTimer;
};

} // namespace

// With 3, frames 0 to 2 are converted and frame 3 and those after it throw.
void FrameConverter::sSetFailFrom(const int index)
{
    gFailFrom = index;
}

// Frees the contexts lying idle. One that was taken is not known here, so it must be given back
// first.
ScalerPool::~ScalerPool()
{
    for (SwsContext* const context : mIdle)
        sws_freeContext(context);
}

// Null means none is idle; sws_getCachedContext() then makes a new one. The pool thus grows to as
// many contexts as were in use at once.
SwsContext* ScalerPool::take()
{
    QMutexLocker lock(&mMutex);
    if (mIdle.empty())
        return nullptr;
    SwsContext* const context = mIdle.back();
    mIdle.pop_back();
    return context;
}

void ScalerPool::giveBack(SwsContext* const context)
{
    if (!context)
        return;
    QMutexLocker lock(&mMutex);
    mIdle.push_back(context);
}

namespace {

// straight colour into the byte order R, G, B, A give
template <int R, int G, int B, int A>
void unpremultiplyInto(const QImage& image, uint8_t* const dst, const int lineSize)
{
    const int width = image.width();
    for (int y = 0; y < image.height(); y++) {
        // A QRgb holds 0xAARRGGBB as a number, so it is read through qRed() and its like, and the
        // template's offsets alone decide the bytes' order.
        const auto src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uint8_t* out = dst + qint64(y) * lineSize;
        for (int x = 0; x < width; x++, out += 4) {
            // Premultiplied colour is divided by its alpha: red 51 at alpha 51, a fifth covered,
            // becomes 255. Encoders of formats with alpha expect this straight colour.
            const QRgb p = qUnpremultiply(src[x]);
            out[R] = uint8_t(qRed(p));
            out[G] = uint8_t(qGreen(p));
            out[B] = uint8_t(qBlue(p));
            out[A] = uint8_t(qAlpha(p));
        }
    }
}

// Null for formats without such a packed order, planar ones with alpha among them, which then have
// to go through the scaler.
FrameConverter::Unpremultiply packedStraight(const AVPixelFormat format)
{
    switch (format) {
    case AV_PIX_FMT_RGBA:
        return unpremultiplyInto<0, 1, 2, 3>;
    case AV_PIX_FMT_BGRA:
        return unpremultiplyInto<2, 1, 0, 3>;
    case AV_PIX_FMT_ARGB:
        return unpremultiplyInto<1, 2, 3, 0>;
    case AV_PIX_FMT_ABGR:
        return unpremultiplyInto<3, 2, 1, 0>;
    default:
        return nullptr;
    }
}

std::shared_ptr<AVFrame> newFrame()
{
    // The last holder frees the frame, which gives its buffer back to the pool.
    std::shared_ptr<AVFrame> frame(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
    if (!frame)
        RuntimeThrow("Could not allocate frame");
    return frame;
}

} // namespace

FrameConverter::FrameConverter(const AVPixelFormat format, const int width, const int height,
                               std::shared_ptr<ScalerPool> scalers)
    : mFormat(format), mWidth(width), mHeight(height), mScalers(std::move(scalers))
{
    const AVPixFmtDescriptor* const desc = av_pix_fmt_desc_get(format);
    const bool alpha = desc && (desc->flags & AV_PIX_FMT_FLAG_ALPHA);
    // Without alpha the premultiplied colour is used as it stands, which shows the picture over
    // black. With alpha the colour must be made straight: right into the frame for the packed
    // orders, or into a BGRA buffer ahead of the scaler for the others.
    if (alpha) {
        mStraightInto = packedStraight(format);
        mStraightForScaling = packedStraight(AV_PIX_FMT_BGRA);
    }
    // Lines are padded to multiples of 32 bytes: 100 pixels of 4 bytes take 416, not 400.
    // convert() must lay out the frame with the same 32, or the planes would not fit the buffer.
    const int size = av_image_get_buffer_size(format, width, height, 32);
    check(size, "Could not allocate frame data");
    // pictures from a pool: a frame-threaded encoder still holds the ones sent before, and
    // fresh buffers would be paged in anew every frame
    mPool = av_buffer_pool_init(size_t(size), av_buffer_alloc);
    // Room for one unpadded BGRA picture, needed just where the straight colour cannot go directly
    // into the frame.
    if (alpha && !mStraightInto)
        mStraightPool = av_buffer_pool_init(size_t(width) * size_t(height) * 4, av_buffer_alloc);
    if (!mPool || (alpha && !mStraightInto && !mStraightPool)) {
        // The destructor does not run when a constructor throws, so whichever pool was made is let
        // go here.
        av_buffer_pool_uninit(&mPool);
        av_buffer_pool_uninit(&mStraightPool);
        RuntimeThrow("Could not allocate frame");
    }
}

FrameConverter::~FrameConverter()
{
    // the pools go once the encoder has given back its last picture
    av_buffer_pool_uninit(&mPool);
    av_buffer_pool_uninit(&mStraightPool);
}

// Converts to the encoder's format and, where the sizes differ, to its size. The 32-bit picture is
// read as BGRA, the byte order of 0xAARRGGBB in little-endian memory.
void FrameConverter::scale(const QImage& image, AVFrame& frame)
{
    const uint8_t* pixels = image.constBits();
    int lineSize = image.bytesPerLine();
    // held until the scaling is done
    AVBufferRef* straight = nullptr;
    const auto release = qScopeGuard([&] { av_buffer_unref(&straight); });
    if (mStraightForScaling) {
        // a picture of another size than the frame's is scaled from a buffer of its own
        const int size = image.width() * image.height() * 4;
        const bool pooled = mStraightPool && image.width() == mWidth && image.height() == mHeight;
        straight = pooled ? av_buffer_pool_get(mStraightPool) : av_buffer_alloc(size_t(size));
        if (!straight)
            RuntimeThrow("Could not allocate frame data");
        lineSize = image.width() * 4;
        mStraightForScaling(image, straight->data, lineSize);
        pixels = straight->data;
    }
    // A context from the pool may be null or made for another size or format. The call reuses it
    // when it fits and otherwise frees it and makes a new one, so the result, not the one taken,
    // is what goes back.
    SwsContext* const context =
        sws_getCachedContext(mScalers->take(), image.width(), image.height(), AV_PIX_FMT_BGRA,
                             mWidth, mHeight, mFormat, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!context)
        RuntimeThrow("Cannot initialize the conversion context");
    const uint8_t* const src[4] = {pixels, nullptr, nullptr, nullptr};
    const int srcLines[4] = {lineSize, 0, 0, 0};
    sws_scale(context, src, srcLines, 0, image.height(), frame.data, frame.linesize);
    // Given back after the scaling, since one context cannot serve two conversions at a time.
    mScalers->giveBack(context);
}

std::shared_ptr<AVFrame> FrameConverter::convert(const QImage& source, const int index)
{
    // the thread's own time: on a loaded machine its wall time counts the other processes'
    const qint64 cpuStart = threadCpuNs();
    const auto addTime = qScopeGuard([&] { mCpuNs += threadCpuNs() - cpuStart; });
    // A picture already in this format is shared, not copied. The unpremultiplying loops rely on
    // its 32-bit premultiplied pixels.
    const QImage image = source.format() == QImage::Format_ARGB32_Premultiplied
                             ? source
                             : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Catches an empty source as well as a conversion that ran out of memory.
    if (image.isNull())
        RuntimeThrow("The frame has no picture");
    const std::shared_ptr<AVFrame> frame = newFrame();
    frame->format = mFormat;
    frame->width = mWidth;
    frame->height = mHeight;
    // Read once, so that both tests below see the same value.
    const int failFrom = gFailFrom;
    if (failFrom < 0 || index < failFrom)
        frame->buf[0] = av_buffer_pool_get(mPool);
    if (!frame->buf[0])
        RuntimeThrow("Could not allocate frame data");
    // Points the planes into the one pooled block. buf[0] owns it, so freeing the frame is enough
    // to return it.
    av_image_fill_arrays(frame->data, frame->linesize, frame->buf[0]->data, mFormat, mWidth,
                         mHeight, 32);
    // a picture of the frame's size in a packed order goes straight into the frame
    if (mStraightInto && image.width() == mWidth && image.height() == mHeight)
        mStraightInto(image, frame->data[0], frame->linesize[0]);
    else
        scale(image, *frame);
    return frame;
}

// mNextPts counts the frames sent, in ticks of the encoder's time base. A picture sent three times
// from frame 7 on gets 7, 8 and 9.
void EncoderOutput::writeVideoFrame(AVFrame* const frame)
{
    // the encoder takes its own reference; a picture shown for several frames is sent again
    frame->pts = mNextPts++;
    sendFrame(mVideoCodec, mVideo, frame);
}

// Queues a block's samples from first on. The queue copies them unconverted, so a block of another
// format, rate or channel count is refused.
void EncoderOutput::addSamples(const Samples& block, const qint64 first)
{
    const AVCodecContext* const c = mAudioCodec;
    if (block.format() != c->sample_fmt || block.sampleRate() != c->sample_rate ||
        int(block.channelCount()) != c->ch_layout.nb_channels)
        RuntimeThrow("Sound handed in as " + sampleFormatName(block.format()) + " at " +
                     QString::number(block.sampleRate()) + " Hz is not the stream's format");
    // In a block of 1000 samples, first 300 leaves 700 to queue, and 1000 or more leaves none.
    const qint64 from = qBound(qint64(0), first, block.sampleCount());
    qint64 count = block.sampleCount() - from;
    // Cuts the sound at the wanted length: with 48000 wanted and 47500 queued so far, 500 more are
    // taken.
    if (mAudioLength >= 0)
        count = qMin(count, mAudioLength - mAudioQueued);
    if (count <= 0)
        return;
    // The bytes from one sample to the next within a plane. For stereo float it is 4 when planar
    // and 8 when interleaved, so skipping 300 samples skips 1200 or 2400 bytes.
    const qint64 step = block.planar() ? block.bytesPerSample()
                                       : qint64(block.bytesPerSample()) * block.channelCount();
    // One pointer for each plane; 64 suffices, as a channel mask has 64 bits.
    void* planes[AV_NUM_DATA_POINTERS > 64 ? AV_NUM_DATA_POINTERS : 64] = {};
    for (int b = 0; b < block.bufferCount() && b < 64; b++)
        planes[b] = block.data()[b] + from * step;
    if (av_audio_fifo_write(mFifo, planes, int(count)) < count)
        RuntimeThrow("Could not queue the sound: out of memory");
    // The total since the opening, which does not sink as the encoder takes samples, unlike
    // queuedSamples().
    mAudioQueued += count;
}

// Once no more sound will come, a rest shorter than a frame is ready too. With frames of 1024, 500
// queued samples wait until allProvided is true.
bool EncoderOutput::audioFrameReady(const bool allProvided) const
{
    const int queued = mFifo ? av_audio_fifo_size(mFifo) : 0;
    return queued >= mAudioFrameSize || (allProvided && queued > 0);
}

qint64 EncoderOutput::queuedSamples() const
{
    return mFifo ? av_audio_fifo_size(mFifo) : 0;
}

// Negative when the next picture is due before the next sound, zero when together, positive when
// after. Frame 25 at 1/25 and sample 48000 at 1/48000 are both at one second and give 0. Needs
// both streams.
int EncoderOutput::compareVideoToAudio() const
{
    return av_compare_ts(mNextPts, mVideoCodec->time_base, mAudioPts, mAudioCodec->time_base);
}

// Meant to be called when audioFrameReady() says so. Takes up to one frame of samples from the
// queue and sends it.
void EncoderOutput::writeAudioFrame()
{
    AVFrame* const frame = mAudioFrame;
    try {
        // the encoder may still hold the last frame's samples
        frame->nb_samples = mAudioFrameSize;
        // A new buffer made here is sized by nb_samples, so the full size is put back first; a
        // short count left from before would make it too small.
        check(av_frame_make_writable(frame), "Error allocating an audio buffer");
        const int count = qMin(mAudioFrameSize, av_audio_fifo_size(mFifo));
        // a frame of more than eight channels holds their planes in extended_data only
        frame->nb_samples =
            av_audio_fifo_read(mFifo, reinterpret_cast<void**>(frame->extended_data), count);
        // Counted in samples: frames of 1024 start at 0, 1024 and 2048.
        frame->pts = mAudioPts;
        mAudioPts += frame->nb_samples;
        sendFrame(mAudioCodec, mAudio, frame);
    } catch (...) {
        RuntimeThrow("Error while encoding audio frame");
    }
}

// A null frame tells the encoder that no more will come, so that it gives out what it still holds.
// Fetching the waiting packets after each frame keeps the encoder ready to take the next.
void EncoderOutput::sendFrame(AVCodecContext* const codec, AVStream* const stream,
                              AVFrame* const frame)
{
    {
        // The inner scope ends the timing before writePackets(), which measures its own encoding
        // and writing.
        const TimeAdder timed(mTimes.encodeNs);
        check(avcodec_send_frame(codec, frame), "Error submitting a frame for encoding");
    }
    writePackets(codec, stream);
}

void EncoderOutput::writePackets(AVCodecContext* const codec, AVStream* const stream)
{
    const bool video = stream == mVideo;
    while (true) {
        QElapsedTimer encoding;
        encoding.start();
        const int received = avcodec_receive_packet(codec, mPacket);
        mTimes.encodeNs += encoding.nsecsElapsed();
        // EAGAIN means the encoder wants another frame first, EOF that it is drained; both end the
        // fetching without an error.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return;
        check(received, video ? "Error encoding a video frame" : "Error encoding an audio frame");
        // one frame of the encoder's time base each: encoders leave it unset, and a muxer
        // would then give the last picture no time of its own
        if (video && mPacket->duration <= 0)
            mPacket->duration = 1;
        // The muxer may have changed the stream's time base when writing the header. Tick 3 at
        // 1/25 becomes 1536 at 1/12800.
        av_packet_rescale_ts(mPacket, codec->time_base, stream->time_base);
        mPacket->stream_index = stream->index;
        const char* const failed =
            video ? "Error while writing video frame" : "Error while writing audio frame";
        const TimeAdder timed(mTimes.writeNs);
        // Takes over the packet's data and leaves mPacket blank for the next round. Packets may be
        // held back inside until the other stream has caught up.
        check(av_interleaved_write_frame(mFormat, mPacket), failed);
        // A failed write of buffered bytes can show here although the muxer's call succeeded. A
        // sequence has no pb.
        if (mFormat->pb)
            check(mFormat->pb->error, failed);
        // removeUnfinished() works out from this count which picture was being written.
        if (video)
            mPacketsWritten++;
    }
}

// The order is binding: drain the encoders, empty the muxer's queue, write the trailer, close,
// then rename. A failure before the rename leaves an existing destination as it was, and abort()
// removes the temporary file.
void EncoderOutput::finish()
{
    try {
        // sound past the last picture is not written: the file ends with its pictures
        if (mVideo)
            sendFrame(mVideoCodec, mVideo, nullptr);
        if (mAudio)
            sendFrame(mAudioCodec, mAudio, nullptr);
        const TimeAdder timed(mTimes.writeNs);
        // A null packet writes out those held back for interleaving.
        check(av_interleaved_write_frame(mFormat, nullptr), "Error while writing video frame");
        check(av_write_trailer(mFormat), "Could not write the trailer to " + mDestination);
        // Throws on a write error, so that a damaged file does not replace the destination.
        closeSink(true);
        if (!mTmpPath.isEmpty()) {
            // rename replaces an existing destination in one step
            if (std::rename(QFile::encodeName(mTmpPath).constData(),
                            QFile::encodeName(mDestination).constData()) != 0)
                check(AVERROR(errno), "Could not move the file to " + mDestination);
            // The file now has its final name, so nothing is left for removeUnfinished().
            mTmpPath.clear();
        }
    } catch (...) {
        abort();
        throw;
    }
    release();
}

// While the output is open the converter holds the conversion time; release() copies it into
// mTimes, so this works after finish() too.
EncodingTimes EncoderOutput::times() const
{
    EncodingTimes times = mTimes;
    if (mConverter)
        times.convertNs = mConverter->cpuNs();
    return times;
}

void EncoderOutput::openSink(const int fd)
{
    mSink = Sink();
    // Stored before the allocations, so that closeSink() closes the descriptor if one of them
    // fails.
    mSink.fd = fd;
    const auto buffer = static_cast<unsigned char*>(av_malloc(kSinkBufferSize));
    // The context keeps the address of mSink for its callbacks, so this object must stay in place
    // while the file is open.
    mFormat->pb = buffer ? avio_alloc_context(buffer, kSinkBufferSize, 1, &mSink, nullptr,
                                              writeSink, seekSink)
                         : nullptr;
    if (!mFormat->pb) {
        // Without a context nobody else owns the buffer.
        av_free(buffer);
        RuntimeThrow("Could not open " + mDestination + ": out of memory");
    }
}

// May be called again: the second time there is neither a pb nor a descriptor. With checked false
// it does not throw, as the clean-up paths need.
void EncoderOutput::closeSink(const bool checked)
{
    int error = 0;
    if (mFormat && mFormat->pb) {
        avio_flush(mFormat->pb);
        error = mFormat->pb->error;
        // Freed through the context, because FFmpeg may have replaced the buffer it was given, and
        // freeing the context does not free it.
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

// The file is closed before it is deleted, and release() comes last because removeUnfinished()
// needs mFormat to tell an open sequence from one already finished.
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
    // A finished sequence has no mFormat any more, so its pictures are not looked at.
    if (!isSequence() || !mFormat)
        return;
    // the picture being written when the sequence stopped, under its temporary name
    char name[4096];
    const QByteArray pattern = mDestination.toUtf8();
    // With 5 packets written to frame%04d.png, this tries frame0005.png.tmp and frame0006.png.tmp.
    // Pictures already under their final names stay.
    for (int number = mPacketsWritten; number <= mPacketsWritten + 1; number++) {
        if (av_get_frame_filename2(name, sizeof(name), pattern.constData(), number,
                                   AV_FRAME_FILENAME_FLAGS_MULTIPLE) < 0)
            continue;
        QFile::remove(QFile::decodeName(name) + ".tmp");
    }
}

// Frees what open() made and can be called when parts of it are missing. It closes the sink but
// deletes no file; that is up to abort().
void EncoderOutput::release()
{
    // A count above zero means that a frame was handed to the encoder, which decides how
    // gEndEncoder() closes it.
    gEndEncoder(mVideoCodec, mNextPts > 0);
    gEndEncoder(mAudioCodec, mAudioPts > 0);
    av_frame_free(&mAudioFrame);
    if (mFifo)
        av_audio_fifo_free(mFifo);
    mFifo = nullptr;
    mAudio = nullptr;
    // Saved before the converter is let go, so that times() still has it.
    if (mConverter)
        mTimes.convertNs = mConverter->cpuNs();
    // Drops just this object's share; a converter still held elsewhere lives on.
    mConverter.reset();
    av_packet_free(&mPacket);
    closeSink(false);
    if (mFormat) {
        // Frees the streams too, so mVideo and mAudio must not be used afterwards and are set to
        // null.
        avformat_free_context(mFormat);
        mFormat = nullptr;
    }
    // the muxer stays: whether the file was a sequence is told after it is closed
    mVideo = nullptr;
}
