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
using Key = decltype(AudioEncoderChoice().key());
using Layout = std::pair<const AVCodec*, uint64_t>;

// The answers, shared by the background askings and any caller, so under the lock. An
// asking that lost its core on a busy machine holding the lock would hold whoever waits for
// it, so the window's looks only try it.
struct Answers
{
    std::mutex mutex;
    std::map<Key, AudioEncoderProbe::Answer> answers;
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
std::optional<AudioEncoderProbe::Answer> known(const Key& key, const bool wait)
{
    std::unique_lock<std::mutex> lock(answers().mutex, std::defer_lock);
    if (wait)
        lock.lock();
    else if (!lock.try_lock())
        return std::nullopt;
    const auto found = answers().answers.find(key);
    if (found == answers().answers.end())
        return std::nullopt;
    return found->second;
}

using Context = AvPointers::CodecContext;
using AvPointers::Frame;
using AvPointers::Packet;
using AvPointers::Parameters;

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

AudioEncoderProbe::Answer ask(const AudioEncoderChoice& choice)
{
    const Context c(avcodec_alloc_context3(choice.codec));
    if (!c)
        return {"no encoding context", false};
    const int opened = choice.tryOpen(*c);
    if (opened < 0)
        return {avText("the encoder does not open", opened), false};
    if (AudioEncoderProbe::sLossless(choice.codec))
        return {QString(), true};
    const auto writes = [](const int64_t bitrate) -> AudioEncoderProbe::Answer {
        return {"the encoder writes " + AudioEncoderChoice::sBitrateText(bitrate), true};
    };
    if (c->bit_rate != choice.bitrate)
        return writes(c->bit_rate);
    const Packet packet = firstPacket(*c);
    const int64_t told = packet ? toldBitrate(*c, *packet) : 0;
    if (told > 0 && told != choice.bitrate)
        return writes(told);
    return {QString(), true};
}

} // namespace

AudioEncoderProbe::Answer AudioEncoderProbe::sAnswer(const AudioEncoderChoice& choice)
{
    const Key key = choice.key();
    if (const std::optional<Answer> answer = known(key, true))
        return *answer;
    if (!choice.codec || choice.rate <= 0)
        return {"no encoder or rate", false};
    const Answer answer = ask(choice);
    const std::lock_guard<std::mutex> lock(answers().mutex);
    answers().answers[key] = answer;
    return answer;
}

std::optional<QString> AudioEncoderProbe::sKnownProblem(const AudioEncoderChoice& choice)
{
    const std::optional<Answer> answer = known(choice.key(), false);
    return answer ? std::optional<QString>(answer->problem) : std::nullopt;
}

AudioEncoderChoice AudioEncoderProbe::sListed(const AVCodec* const encoder, const uint64_t layout,
                                              const int rate, const int bitrate)
{
    return {encoder, AudioEncoderChoice::sFirstFormat(encoder), layout, rate, bitrate};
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
                sAnswer(sListed(encoder, layout, rate, bitrate));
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
