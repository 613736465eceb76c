#include "audioencoderprobe.h"

#include "averrortext.h"
#include "avpointers.h"
#include "backgroundcheck.h"
#include "outputreadback.h"

#include <QMutex>
#include <QMutexLocker>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

namespace {

using Clock = std::chrono::steady_clock;
using Key = std::tuple<const AVCodec*, int, uint64_t, int>;
using Layout = std::pair<const AVCodec*, uint64_t>;

// The answers, shared by the background askings and any caller, so under the lock. The
// askings run below the window's priority: one that lost its core holding the lock would hold
// whoever waits for it, so the window's looks only try it.
struct Answers
{
    std::mutex mutex;
    std::map<Key, QString> problems;
};

Answers& answers()
{
    // left for background checks that never end, which may outlive any static
    static Answers* const sAnswers = new Answers;
    return *sAnswers;
}

// When the background askings began, per encoder and layout; their callers' alone.
struct Begun
{
    QMutex mutex;
    std::map<Layout, Clock::time_point> at;
};

Begun& begun()
{
    static Begun* const sBegun = new Begun;
    return *sBegun;
}

// the answer when it is known; with wait false none either when the lock is taken
std::optional<QString> known(const Key& key, const bool wait)
{
    std::unique_lock<std::mutex> lock(answers().mutex, std::defer_lock);
    if (wait)
        lock.lock();
    else if (!lock.try_lock())
        return std::nullopt;
    const auto found = answers().problems.find(key);
    if (found == answers().problems.end())
        return std::nullopt;
    return found->second;
}

using Context = AvPointers::CodecContext;
using AvPointers::Frame;
using AvPointers::Packet;
using AvPointers::Parameters;

QString kbps(const int64_t bitrate)
{
    return QString::number(bitrate / 1000) + " kbps";
}

QString avText(const QString& what, const int code)
{
    return what + ": " + QString::fromStdString(gAvErrorText(code));
}

// A frame of silence, the end of the stream, and the first packet that comes of them; null
// when none does.
Packet firstPacket(AVCodecContext& c)
{
    const Frame frame(av_frame_alloc());
    Packet packet(av_packet_alloc());
    if (!frame || !packet)
        return nullptr;
    frame->format = c.sample_fmt;
    frame->sample_rate = c.sample_rate;
    frame->nb_samples = c.frame_size > 0 ? c.frame_size : 1024;
    if (av_channel_layout_copy(&frame->ch_layout, &c.ch_layout) < 0 ||
        av_frame_get_buffer(frame.get(), 0) < 0)
        return nullptr;
    av_samples_set_silence(frame->extended_data, 0, frame->nb_samples, frame->ch_layout.nb_channels,
                           c.sample_fmt);
    frame->pts = 0;
    if (avcodec_send_frame(&c, frame.get()) < 0 || avcodec_send_frame(&c, nullptr) < 0)
        return nullptr;
    Packet first;
    while (avcodec_receive_packet(&c, packet.get()) >= 0) {
        if (!first)
            first.reset(av_packet_clone(packet.get()));
        av_packet_unref(packet.get());
    }
    return first;
}

// The bitrate the stream itself tells, as its reader finds it in the packet; 0 when it tells
// none, or nothing reads it.
int64_t toldBitrate(const AVCodecContext& encoder, const AVPacket& packet)
{
    const AVCodec* const decoder = avcodec_find_decoder(encoder.codec_id);
    const Parameters parameters(avcodec_parameters_alloc());
    const Context c(decoder ? avcodec_alloc_context3(decoder) : nullptr);
    const Frame frame(av_frame_alloc());
    if (!parameters || !c || !frame ||
        avcodec_parameters_from_context(parameters.get(), &encoder) < 0 ||
        avcodec_parameters_to_context(c.get(), parameters.get()) < 0)
        return 0;
    // the reader fills in only what it is not given
    c->bit_rate = 0;
    if (avcodec_open2(c.get(), decoder, nullptr) < 0 || avcodec_send_packet(c.get(), &packet) < 0)
        return 0;
    while (avcodec_receive_frame(c.get(), frame.get()) >= 0)
        av_frame_unref(frame.get());
    return c->bit_rate;
}

QString whyNot(const AVCodec* encoder, const int rate, const uint64_t layout, const int bitrate)
{
    const Context c(avcodec_alloc_context3(encoder));
    if (!c)
        return "no encoding context";
    c->sample_fmt = encoder->sample_fmts ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    c->sample_rate = rate;
    c->bit_rate = bitrate;
    c->time_base = {1, rate};
    const int laidOut = av_channel_layout_from_mask(&c->ch_layout, layout);
    if (laidOut < 0)
        return avText("no channel layout", laidOut);
    const int opened = avcodec_open2(c.get(), encoder, nullptr);
    if (opened < 0)
        return avText("the encoder does not open", opened);
    if (AudioEncoderProbe::sLossless(encoder))
        return QString();
    if (c->bit_rate != bitrate)
        return "the encoder writes " + kbps(c->bit_rate);
    const Packet packet = firstPacket(*c);
    const int64_t told = packet ? toldBitrate(*c, *packet) : 0;
    if (told > 0 && told != bitrate)
        return "the encoder writes " + kbps(told);
    return QString();
}

} // namespace

QString AudioEncoderProbe::sProblem(const AVCodec* const encoder, const int sampleRate,
                                    const uint64_t layout, const int bitrate)
{
    const Key key(encoder, sampleRate, layout, bitrate);
    if (const std::optional<QString> answer = known(key, true))
        return *answer;
    if (!encoder || sampleRate <= 0)
        return "no encoder or rate";
    const QString problem = whyNot(encoder, sampleRate, layout, bitrate);
    const std::lock_guard<std::mutex> lock(answers().mutex);
    answers().problems[key] = problem;
    return problem;
}

std::optional<QString> AudioEncoderProbe::sKnownProblem(const AVCodec* const encoder,
                                                        const int sampleRate, const uint64_t layout,
                                                        const int bitrate)
{
    return known(Key(encoder, sampleRate, layout, bitrate), false);
}

void AudioEncoderProbe::sStartAnswering(const AVCodec* const encoder, const uint64_t layout,
                                        const QList<int>& rates, const QList<int>& bitrates)
{
    {
        QMutexLocker lock(&begun().mutex);
        if (!begun().at.emplace(Layout(encoder, layout), Clock::now()).second)
            return;
    }
    gStartBackgroundCheck([encoder, layout, rates, bitrates] {
        for (const int rate : rates) {
            for (const int bitrate : bitrates)
                sProblem(encoder, rate, layout, bitrate);
        }
    });
}

bool AudioEncoderProbe::sOverdue(const AVCodec* const encoder, const uint64_t layout)
{
    QMutexLocker lock(&begun().mutex);
    const auto at = begun().at.find(Layout(encoder, layout));
    return at != begun().at.end() &&
           Clock::now() - at->second >= std::chrono::milliseconds(OutputReadBack::sTimeoutMs);
}

bool AudioEncoderProbe::sLossless(const AVCodec* const encoder)
{
    // FFmpeg marks most lossless encoders (flac, the pcm ones) on their codec's description only
    const AVCodecDescriptor* const desc = avcodec_descriptor_get(encoder->id);
    return (encoder->capabilities & AV_CODEC_CAP_LOSSLESS) ||
           (desc && (desc->props & AV_CODEC_PROP_LOSSLESS) && !(desc->props & AV_CODEC_PROP_LOSSY));
}
