#include "outputreadback.h"

#include "audioencoderprobe.h"
#include "averrortext.h"
#include "avpointers.h"
#include "backgroundcheck.h"
#include "encoderend.h"
#include "encoderoutput.h"
#include "exceptions.h"
#include "outputsettings.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMutex>
#include <QTemporaryDir>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

namespace {

// Enough that a reader which stops after its first frame is caught, and short, as some
// encoders take a second for a few frames.
constexpr int kVideoFrames = 3;
constexpr int kVideoSide = 64;
constexpr int kLeastAudioFrames = 3;
constexpr int kAudioSamples = 8192;
constexpr int kAudioRate = 44100;
constexpr int kAudioBitrate = 128000;

// Set on a check's thread when what failed was the machine, not the codec: such an answer
// is not kept.
thread_local bool tMachineFailed = false;
// set on a check's thread when what failed was the encoder, not the container
thread_local bool tEncoderFailed = false;

bool machineCode(const int code)
{
    for (const int error :
         {ENOMEM, ENOSPC, EFBIG, EIO, EACCES, EPERM, EROFS, EDQUOT, EMFILE, ENFILE}) {
        if (code == AVERROR(error))
            return true;
    }
    return false;
}

void check(const int code, const QString& what)
{
    if (code >= 0)
        return;
    tMachineFailed = tMachineFailed || machineCode(code);
    RuntimeThrow(what + ": " + QString::fromStdString(gAvErrorText(code)));
}

// a failure of the encoder itself
void checkEncoder(const int code, const QString& what)
{
    tEncoderFailed = tEncoderFailed || code < 0;
    check(code, what);
}

[[noreturn]] void machineFails(const QString& what)
{
    tMachineFailed = true;
    RuntimeThrow(what);
}

// a write of the file that fails in its own writer, whatever the code, is the disk's
void checkWrite(const int code, const QString& what, const AVFormatContext& file)
{
    tMachineFailed = tMachineFailed || (code < 0 && file.pb && file.pb->error < 0);
    check(code, what);
}

struct OutputFree
{
    void operator()(AVFormatContext* f) const
    {
        if (f->pb && !(f->oformat->flags & AVFMT_NOFILE))
            avio_closep(&f->pb);
        avformat_free_context(f);
    }
};
struct InputClose
{
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};

using AvPointers::CodecContext;
using AvPointers::Frame;
using AvPointers::Packet;

// an encoder of the probe, ended as it must be however the probe ends
struct Encoder
{
    Encoder() = default;
    ~Encoder() { gEndEncoder(c, sent); }
    Q_DISABLE_COPY(Encoder)

    AVCodecContext* c = nullptr;
    bool sent = false;
};

bool isAudio(const AVCodec* encoder)
{
    return encoder->type == AVMEDIA_TYPE_AUDIO;
}

int audioRate(const AVCodec* encoder)
{
    const int* rates = encoder->supported_samplerates;
    if (!rates)
        return kAudioRate;
    for (auto rate = rates; *rate != 0; rate++) {
        if (*rate == kAudioRate)
            return kAudioRate;
    }
    return rates[0];
}

// stereo, or the first layout the encoder lists
uint64_t audioLayout(const AVCodec* encoder)
{
    const auto l = encoder->ch_layouts;
    for (auto each = l; each && each->nb_channels != 0; each++) {
        if (each->order == AV_CHANNEL_ORDER_NATIVE && each->u.mask == AV_CH_LAYOUT_STEREO)
            return AV_CH_LAYOUT_STEREO;
    }
    if (l && l->nb_channels != 0 && l->order == AV_CHANNEL_ORDER_NATIVE)
        return l->u.mask;
    return AV_CH_LAYOUT_STEREO;
}

// sound the encoder lists it takes
AudioEncoderChoice listedChoice(const AVCodec* encoder)
{
    return {encoder, AudioEncoderChoice::sFirstFormat(encoder), audioLayout(encoder),
            audioRate(encoder), kAudioBitrate};
}

// the encoder set up for the probe's stream, opened
void openEncoder(Encoder& e, const AVCodec* encoder, const AVOutputFormat* muxer,
                 const AVPixelFormat format, const AudioEncoderChoice& sound)
{
    AVCodecContext* const c = e.c = avcodec_alloc_context3(encoder);
    if (!c)
        machineFails("no encoding context");
    if (muxer->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // a few small frames: threads of its own would only compete with the window's
    c->thread_count = 1;
    if (isAudio(encoder)) {
        // whether the encoder takes the choice is the probe's answer, kept for the run
        const AudioEncoderProbe::Answer answer = AudioEncoderProbe::sAnswer(sound);
        if (!answer.opened) {
            tEncoderFailed = true;
            RuntimeThrow(answer.problem);
        }
        checkEncoder(sound.tryOpen(*c), "the encoder does not open");
        return;
    }
    c->width = c->height = kVideoSide;
    c->pix_fmt = format;
    c->time_base = {1, 24};
    c->framerate = {24, 1};
    c->gop_size = 12;
    checkEncoder(avcodec_open2(c, encoder, nullptr), "the encoder does not open");
}

// a frame of the sound encoder's format, its content left to fill
Frame newSoundFrame(const AVCodecContext& c)
{
    Frame frame(av_frame_alloc());
    if (!frame)
        machineFails("no frame");
    frame->format = c.sample_fmt;
    check(av_channel_layout_copy(&frame->ch_layout, &c.ch_layout), "no channel layout");
    frame->sample_rate = c.sample_rate;
    const bool anySize =
        (c.codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) || c.frame_size <= 0;
    frame->nb_samples = anySize ? 1024 : c.frame_size;
    check(av_frame_get_buffer(frame.get(), 0), "no frame buffer");
    return frame;
}

template <typename T> void put(uint8_t* const at, const T value)
{
    std::memcpy(at, &value, sizeof(value));
}

// A tone with noise in it. Silence packs into packets of one size, which hides a reader
// that loses its place between packets of varying size (AAC in WAV).
void fillSound(AVFrame& frame, const qint64 first)
{
    const auto format = AVSampleFormat(frame.format);
    const int channels = frame.ch_layout.nb_channels;
    const bool planar = av_sample_fmt_is_planar(format);
    const int bytes = av_get_bytes_per_sample(format);
    quint32 noise = quint32(first) * 2654435761u;
    for (int i = 0; i < frame.nb_samples; i++) {
        const double tone = 0.5 * std::sin(2 * M_PI * 440 * double(first + i) / frame.sample_rate);
        for (int ch = 0; ch < channels; ch++) {
            noise = noise * 1664525u + 1013904223u;
            const double v = tone + 0.2 * (double(noise >> 8) / (1 << 24) - 0.5);
            uint8_t* const at = planar ? frame.extended_data[ch] + i * bytes
                                       : frame.extended_data[0] + (i * channels + ch) * bytes;
            switch (av_get_packed_sample_fmt(format)) {
            case AV_SAMPLE_FMT_U8:
                put(at, uint8_t(128 + v * 127));
                break;
            case AV_SAMPLE_FMT_S16:
                put(at, int16_t(v * INT16_MAX));
                break;
            case AV_SAMPLE_FMT_S32:
                put(at, int32_t(v * INT32_MAX));
                break;
            case AV_SAMPLE_FMT_S64:
                put(at, int64_t(v * double(INT64_MAX)));
                break;
            case AV_SAMPLE_FMT_FLT:
                put(at, float(v));
                break;
            case AV_SAMPLE_FMT_DBL:
                put(at, v);
                break;
            default:
                break;
            }
        }
    }
}

// Colours that differ from frame to frame and along each line, so that no picture repeats;
// opaque, as premultiplied colour must be.
QImage probePicture(const qint64 index)
{
    QImage image(kVideoSide, kVideoSide, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        machineFails("no picture");
    for (int y = 0; y < image.height(); y++) {
        auto line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); x++) {
            const uint i = uint(y * image.width() + x);
            line[x] = 0xff000000 | ((i * 7 + uint(index) * 13) ^ (i >> 6)) * 0x010305u;
        }
    }
    return image;
}

void writePackets(AVCodecContext& c, AVFormatContext& file, AVStream& stream, AVPacket& packet)
{
    for (;;) {
        const int received = avcodec_receive_packet(&c, &packet);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return;
        checkEncoder(received, "the encoder fails");
        av_packet_rescale_ts(&packet, c.time_base, stream.time_base);
        packet.stream_index = stream.index;
        checkWrite(av_interleaved_write_frame(&file, &packet), "the muxer does not write it", file);
    }
}

// Sends the probe's pictures or sound through the encoder and the muxer; how many frames or
// samples.
qint64 encodeProbe(Encoder& e, AVFormatContext& file, AVStream& stream, AVPacket& packet)
{
    AVCodecContext& c = *e.c;
    qint64 written = 0;
    if (c.codec_type == AVMEDIA_TYPE_AUDIO) {
        const Frame frame = newSoundFrame(c);
        const int count =
            qMax(kLeastAudioFrames, (kAudioSamples + frame->nb_samples - 1) / frame->nb_samples);
        for (int i = 0; i < count; i++) {
            // the encoder may still hold the last frame's buffers
            check(av_frame_make_writable(frame.get()), "no frame buffer");
            fillSound(*frame, written);
            frame->pts = written;
            e.sent = true;
            checkEncoder(avcodec_send_frame(&c, frame.get()), "the encoder fails");
            writePackets(c, file, stream, packet);
            written += frame->nb_samples;
        }
        return written;
    }
    // the pictures go the way a render's go, so that a format no picture converts to fails
    FrameConverter converter(c.pix_fmt, c.width, c.height, std::make_shared<ScalerPool>());
    for (; written < kVideoFrames; written++) {
        const std::shared_ptr<AVFrame> frame = converter.convert(probePicture(written), 0);
        frame->pts = written;
        e.sent = true;
        checkEncoder(avcodec_send_frame(&c, frame.get()), "the encoder fails");
        writePackets(c, file, stream, packet);
    }
    return written;
}

// Writes the probe's stream to the path; the frames or samples written.
qint64 writeProbe(const AVOutputFormat* muxer, const AVCodec* encoder, const AVPixelFormat format,
                  const AudioEncoderChoice& sound, const QByteArray& path)
{
    // a muxer that has no tag for the codec is asked before any encoder opens
    if (avformat_query_codec(muxer, encoder->id, FF_COMPLIANCE_NORMAL) == 0)
        RuntimeThrow("the container does not take the codec");
    Encoder e;
    openEncoder(e, encoder, muxer, format, sound);
    AVFormatContext* made = nullptr;
    check(avformat_alloc_output_context2(&made, muxer, nullptr, path.constData()),
          "the muxer does not open");
    const std::unique_ptr<AVFormatContext, OutputFree> file(made);
    AVStream* const stream = avformat_new_stream(file.get(), nullptr);
    if (!stream)
        machineFails("no stream");
    stream->time_base = e.c->time_base;
    check(avcodec_parameters_from_context(stream->codecpar, e.c), "no stream parameters");
    if (!(muxer->flags & AVFMT_NOFILE)) {
        const int opened = avio_open(&file->pb, path.constData(), AVIO_FLAG_WRITE);
        tMachineFailed = tMachineFailed || opened < 0;
        check(opened, "no file");
    }
    checkWrite(avformat_write_header(file.get(), nullptr), "the muxer refuses it", *file);
    const Packet packet(av_packet_alloc());
    if (!packet)
        machineFails("no packet");
    const qint64 written = encodeProbe(e, *file, *stream, *packet);
    checkEncoder(avcodec_send_frame(e.c, nullptr), "the encoder fails");
    writePackets(*e.c, *file, *stream, *packet);
    checkWrite(av_write_trailer(file.get()), "the muxer does not end the file", *file);
    return written;
}

// Reads the file as a player does; the frames or samples decoded.
qint64 readProbe(const AVCodec* encoder, const QByteArray& path)
{
    AVFormatContext* opened = nullptr;
    check(avformat_open_input(&opened, path.constData(), nullptr, nullptr),
          "no reader takes the file");
    const std::unique_ptr<AVFormatContext, InputClose> file(opened);
    check(avformat_find_stream_info(file.get(), nullptr), "its streams are not found");
    const AVMediaType type = encoder->type;
    const int index = av_find_best_stream(file.get(), type, -1, -1, nullptr, 0);
    check(index, "the stream is not found");
    // what the reader takes the stream for decides, as for any player: lossless JPEG reads
    // as Motion JPEG
    const AVCodecParameters* const par = file->streams[index]->codecpar;
    const AVCodec* const decoder = avcodec_find_decoder(par->codec_id);
    if (!decoder)
        RuntimeThrow("no decoder");
    const CodecContext c(avcodec_alloc_context3(decoder));
    if (!c)
        RuntimeThrow("no decoding context");
    check(avcodec_parameters_to_context(c.get(), par), "no decoder parameters");
    check(avcodec_open2(c.get(), decoder, nullptr), "the decoder does not open");
    const Packet packet(av_packet_alloc());
    const Frame frame(av_frame_alloc());
    if (!packet || !frame)
        RuntimeThrow("no packet");
    qint64 decoded = 0;
    const auto receive = [&] {
        while (avcodec_receive_frame(c.get(), frame.get()) >= 0)
            decoded += type == AVMEDIA_TYPE_AUDIO ? frame->nb_samples : 1;
    };
    while (av_read_frame(file.get(), packet.get()) >= 0) {
        // a packet the decoder refuses counts as nothing decoded
        if (packet->stream_index == index && avcodec_send_packet(c.get(), packet.get()) >= 0)
            receive();
        av_packet_unref(packet.get());
    }
    if (avcodec_send_packet(c.get(), nullptr) >= 0)
        receive();
    return decoded;
}

// The probe's file name: what the muxer names its files, numbered where it writes each
// picture to a file of its own.
QString probeName(const AVOutputFormat* muxer, const AVCodec* encoder)
{
    const QStringList extensions =
        OutputSettings::sExtensionsFor(muxer, isAudio(encoder) ? nullptr : encoder);
    const QString suffix = extensions.isEmpty() ? QString() : "." + extensions.first();
    return (muxer->flags & AVFMT_NOFILE) ? "probe%05d" + suffix : "probe" + suffix;
}

// The temporary folder is the one of the moment the check was asked for, read on the caller's
// thread: the check's own thread reads no environment.
QString whyNot(const AVOutputFormat* muxer, const AVCodec* encoder, const AVPixelFormat format,
               const AudioEncoderChoice& sound, const QString& temp)
{
    // a temporary folder that does not exist gives no path, whose files would go to the root
    if (temp.isEmpty())
        machineFails("no temporary folder");
    const QTemporaryDir dir(temp + "/kelo-readback-XXXXXX");
    if (!dir.isValid())
        machineFails("no temporary folder");
    const QByteArray path = QFile::encodeName(dir.filePath(probeName(muxer, encoder)));
    const qint64 written = writeProbe(muxer, encoder, format, sound, path);
    const qint64 decoded = readProbe(encoder, path);
    if (2 * decoded >= written)
        return QString();
    const char* const unit = isAudio(encoder) ? "samples" : "frames";
    return QString("%1 of %2 %3 decode").arg(decoded).arg(written).arg(unit);
}

// muxer, encoder, pixel format, and the sound's choice
using Key = std::tuple<const void*, const void*, int, decltype(AudioEncoderChoice().key())>;

// The checks begun, done or running. Callers on any thread take the mutex for each look or
// change; the checks' own threads never do.
struct Checks
{
    QMutex mutex;
    std::map<Key, std::shared_ptr<OutputReadBack::Check>> byStream;
};

Checks& checks()
{
    static Checks* const sChecks = new Checks;
    return *sChecks;
}

} // namespace

bool OutputReadBack::Check::done() const
{
    return mDone.load(std::memory_order_acquire);
}

bool OutputReadBack::Check::waitFor(const int ms) const
{
    std::unique_lock<std::mutex> lock(mMutex);
    return mEnded.wait_for(lock, std::chrono::milliseconds(ms), [this] { return done(); });
}

QString OutputReadBack::Check::problem() const
{
    return done() ? mProblem : QString();
}

bool OutputReadBack::Check::overdue() const
{
    return !done() &&
           std::chrono::steady_clock::now() - mBegun >= std::chrono::milliseconds(sTimeoutMs);
}

bool OutputReadBack::Check::machineFailed() const
{
    return done() && mMachine;
}

bool OutputReadBack::Check::encoderFailed() const
{
    return done() && mEncoder;
}

void OutputReadBack::Check::finish(const QString& problem, const bool machine, const bool encoder)
{
    mProblem = problem;
    mMachine = machine;
    mEncoder = encoder;
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mDone.store(true, std::memory_order_release);
    }
    mEnded.notify_all();
}

std::shared_ptr<const OutputReadBack::Check>
OutputReadBack::sStart(const AVOutputFormat* const muxer, const AVCodec* const encoder,
                       AVPixelFormat format)
{
    if (encoder && encoder->type == AVMEDIA_TYPE_AUDIO)
        return sStartSound(muxer, listedChoice(encoder));
    if (encoder && format == AV_PIX_FMT_NONE)
        format = encoder->pix_fmts ? encoder->pix_fmts[0] : AV_PIX_FMT_YUV420P;
    return sBegin(muxer, encoder, format, AudioEncoderChoice());
}

std::shared_ptr<const OutputReadBack::Check>
OutputReadBack::sStartSound(const AVOutputFormat* const muxer, const AudioEncoderChoice& choice)
{
    return sBegin(muxer, choice.codec, AV_PIX_FMT_NONE, choice);
}

std::shared_ptr<const OutputReadBack::Check>
OutputReadBack::sBegin(const AVOutputFormat* const muxer, const AVCodec* const encoder,
                       const AVPixelFormat format, const AudioEncoderChoice& sound)
{
    const auto check = std::make_shared<Check>();
    if (!muxer || !encoder) {
        check->finish("nothing to write", false, false);
        return check;
    }
    const Key key(muxer, encoder, int(format), sound.key());
    {
        QMutexLocker lock(&checks().mutex);
        const auto known = checks().byStream.find(key);
        // a failure of the machine is no answer: the check is made again
        if (known != checks().byStream.end() && !known->second->machineFailed())
            return known->second;
        checks().byStream[key] = check;
    }
    const QString temp = QDir::tempPath();
    gStartBackgroundCheck([check, muxer, encoder, format, sound, temp] {
        tMachineFailed = false;
        tEncoderFailed = false;
        QString problem;
        try {
            problem = whyNot(muxer, encoder, format, sound, temp);
        } catch (const std::exception& e) {
            // the step that failed, as a user reads it
            problem = gInnermostMessage(e);
        }
        check->finish(problem, tMachineFailed, tEncoderFailed && !problem.isEmpty());
    });
    return check;
}

QString OutputReadBack::sTimedOutText()
{
    return QString("the check did not end within %1 s").arg(sTimeoutMs / 1000);
}

void OutputReadBack::sHoldChecks(const bool held)
{
    gHoldBackgroundChecks(held);
}
