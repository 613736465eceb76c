#include "outputreadback.h"

#include "averrortext.h"
#include "exceptions.h"
#include "outputsettings.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QPair>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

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

void check(const int code, const QString& what)
{
    if (code < 0)
        RuntimeThrow(what + ": " + QString::fromStdString(gAvErrorText(code)));
}

struct CodecContextFree
{
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree
{
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree
{
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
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

using CodecContext = std::unique_ptr<AVCodecContext, CodecContextFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;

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

void setAudioLayout(AVCodecContext& c, const AVCodec* encoder)
{
    const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    const AVChannelLayout* chosen = encoder->ch_layouts ? encoder->ch_layouts : &stereo;
    for (auto l = encoder->ch_layouts; l && l->nb_channels != 0; l++) {
        if (!av_channel_layout_compare(l, &stereo))
            chosen = l;
    }
    check(av_channel_layout_copy(&c.ch_layout, chosen), "no channel layout");
}

// the encoder set up for the probe's stream, opened
CodecContext openEncoder(const AVCodec* encoder, const AVOutputFormat* muxer)
{
    CodecContext c(avcodec_alloc_context3(encoder));
    if (!c)
        RuntimeThrow("no encoding context");
    if (isAudio(encoder)) {
        c->sample_fmt = encoder->sample_fmts ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        c->sample_rate = audioRate(encoder);
        setAudioLayout(*c, encoder);
        c->bit_rate = kAudioBitrate;
        c->time_base = {1, c->sample_rate};
    } else {
        c->width = c->height = kVideoSide;
        c->pix_fmt = encoder->pix_fmts ? encoder->pix_fmts[0] : AV_PIX_FMT_YUV420P;
        c->time_base = {1, 24};
        c->framerate = {24, 1};
        c->gop_size = 12;
    }
    if (muxer->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    check(avcodec_open2(c.get(), encoder, nullptr), "the encoder does not open");
    return c;
}

// a frame of the encoder's format, its content left to fill
Frame newFrame(const AVCodecContext& c)
{
    Frame frame(av_frame_alloc());
    if (!frame)
        RuntimeThrow("no frame");
    if (c.codec_type == AVMEDIA_TYPE_AUDIO) {
        frame->format = c.sample_fmt;
        check(av_channel_layout_copy(&frame->ch_layout, &c.ch_layout), "no channel layout");
        frame->sample_rate = c.sample_rate;
        const bool anySize =
            (c.codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) || c.frame_size <= 0;
        frame->nb_samples = anySize ? 1024 : c.frame_size;
    } else {
        frame->format = c.pix_fmt;
        frame->width = c.width;
        frame->height = c.height;
    }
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

// bytes that differ from frame to frame and along each line, so that no picture repeats
void fillPicture(AVFrame& frame, const qint64 index)
{
    for (AVBufferRef* const buffer : frame.buf) {
        if (!buffer)
            continue;
        for (size_t i = 0; i < buffer->size; i++)
            buffer->data[i] = uint8_t((i * 7 + size_t(index) * 13) ^ (i >> 6));
    }
}

void writePackets(AVCodecContext& c, AVFormatContext& file, AVStream& stream, AVPacket& packet)
{
    for (;;) {
        const int received = avcodec_receive_packet(&c, &packet);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return;
        check(received, "the encoder fails");
        av_packet_rescale_ts(&packet, c.time_base, stream.time_base);
        packet.stream_index = stream.index;
        check(av_interleaved_write_frame(&file, &packet), "the muxer does not write it");
    }
}

// Writes the probe's stream to the path; the frames or samples written.
qint64 writeProbe(const AVOutputFormat* muxer, const AVCodec* encoder, const QByteArray& path)
{
    const CodecContext c = openEncoder(encoder, muxer);
    AVFormatContext* made = nullptr;
    check(avformat_alloc_output_context2(&made, muxer, nullptr, path.constData()),
          "the muxer does not open");
    const std::unique_ptr<AVFormatContext, OutputFree> file(made);
    AVStream* const stream = avformat_new_stream(file.get(), nullptr);
    if (!stream)
        RuntimeThrow("no stream");
    stream->time_base = c->time_base;
    check(avcodec_parameters_from_context(stream->codecpar, c.get()), "no stream parameters");
    if (!(muxer->flags & AVFMT_NOFILE))
        check(avio_open(&file->pb, path.constData(), AVIO_FLAG_WRITE), "no file");
    check(avformat_write_header(file.get(), nullptr), "the muxer refuses it");
    const Packet packet(av_packet_alloc());
    const Frame frame = newFrame(*c);
    if (!packet)
        RuntimeThrow("no packet");
    const bool audio = isAudio(encoder);
    const int count =
        audio ? qMax(kLeastAudioFrames, (kAudioSamples + frame->nb_samples - 1) / frame->nb_samples)
              : kVideoFrames;
    qint64 written = 0;
    for (int i = 0; i < count; i++) {
        // the encoder may still hold the last frame's buffers
        check(av_frame_make_writable(frame.get()), "no frame buffer");
        if (audio)
            fillSound(*frame, written);
        else
            fillPicture(*frame, written);
        frame->pts = written;
        check(avcodec_send_frame(c.get(), frame.get()), "the encoder fails");
        writePackets(*c, *file, *stream, *packet);
        written += audio ? frame->nb_samples : 1;
    }
    check(avcodec_send_frame(c.get(), nullptr), "the encoder fails");
    writePackets(*c, *file, *stream, *packet);
    check(av_write_trailer(file.get()), "the muxer does not end the file");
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

QString whyNot(const AVOutputFormat* muxer, const AVCodec* encoder)
{
    const QTemporaryDir dir(QDir::tempPath() + "/kelo-readback-XXXXXX");
    if (!dir.isValid())
        RuntimeThrow("no temporary folder");
    const QByteArray path = QFile::encodeName(dir.filePath(probeName(muxer, encoder)));
    const qint64 written = writeProbe(muxer, encoder, path);
    const qint64 decoded = readProbe(encoder, path);
    if (2 * decoded >= written)
        return QString();
    const char* const unit = isAudio(encoder) ? "samples" : "frames";
    return QString("%1 of %2 %3 decode").arg(decoded).arg(written).arg(unit);
}

} // namespace

QString OutputReadBack::sProblem(const AVOutputFormat* const muxer, const AVCodec* const encoder)
{
    if (!muxer || !encoder)
        return "nothing to write";
    static QHash<QPair<const void*, const void*>, QString> sAnswers;
    const QPair<const void*, const void*> key(muxer, encoder);
    const auto known = sAnswers.constFind(key);
    if (known != sAnswers.constEnd())
        return *known;
    QString problem;
    try {
        problem = whyNot(muxer, encoder);
    } catch (const std::exception& e) {
        // the step that failed, as a user reads it
        problem = gInnermostMessage(e);
    }
    sAnswers.insert(key, problem);
    return problem;
}
