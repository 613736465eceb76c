#include "audiostreamsdata.h"

#include "FileCacheHandlers/videostreamsdata.h"
#include "exceptions.h"
#include "mp3infotag.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The stream's layout; a file without a declared one gets the default of its count.
void inputLayout(const AVStream* const stream, AVChannelLayout& layout)
{
    const AVChannelLayout& declared = stream->codecpar->ch_layout;
    if (declared.order != AV_CHANNEL_ORDER_UNSPEC && declared.nb_channels > 0 &&
        av_channel_layout_copy(&layout, &declared) >= 0)
        return;
    av_channel_layout_default(&layout, declared.nb_channels);
}

// The frame's layout; one without a declared order gets the default of its count.
void frameLayout(const AVFrame& frame, AVChannelLayout& layout)
{
    if (frame.ch_layout.order != AV_CHANNEL_ORDER_UNSPEC &&
        av_channel_layout_copy(&layout, &frame.ch_layout) >= 0)
        return;
    av_channel_layout_default(&layout, frame.ch_layout.nb_channels);
}

// how far before the container's end the decoded end is looked for, and how many packets of
// any stream that may take at the most
constexpr int kTailSeconds = 2;
constexpr int kTailPackets = 1024;
// ID3v2 tags looked past for an MP3's first frame
constexpr int kMaxId3Tags = 16;

void checkLimits(const int rate, const int channels)
{
    using Limits = AudioStreamsData;
    if (rate < Limits::sMinSampleRate || rate > Limits::sMaxSampleRate)
        RuntimeThrow("Invalid sample rate " + std::to_string(rate) + " (" +
                     std::to_string(Limits::sMinSampleRate) + " to " +
                     std::to_string(Limits::sMaxSampleRate) + ")");
    if (channels < 1 || channels > Limits::sMaxChannels)
        RuntimeThrow("Invalid channel count " + std::to_string(channels) + " (1 to " +
                     std::to_string(Limits::sMaxChannels) + ")");
}

} // namespace

AudioStreamsData::AudioStreamsData()
{
    if (kSoundSettings::sInstance)
        connect(kSoundSettings::sInstance, &kSoundSettings::settingsChanged, this,
                &AudioStreamsData::updateSwrContext);
}

AudioStreamsData::~AudioStreamsData()
{
    if (opened)
        close();
}

std::shared_ptr<AudioStreamsData> AudioStreamsData::sOpen(const QString& path)
{
    std::shared_ptr<AudioStreamsData> data(new AudioStreamsData, &sDestroy);
    data->open(path);
    return data;
}

std::shared_ptr<AudioStreamsData> AudioStreamsData::sOpen(const QString& path,
                                                          AVFormatContext* const formatContext)
{
    std::shared_ptr<AudioStreamsData> data(new AudioStreamsData, &sDestroy);
    data->open(path, formatContext);
    return data;
}

void AudioStreamsData::sDestroy(AudioStreamsData* const data)
{
    delete data;
}

void AudioStreamsData::open(const QString& path)
{
    gOpenInputAt(this->path, path, "audio", [this]() { open(); });
}

void AudioStreamsData::open(const QString& path, AVFormatContext* const formatContext)
{
    gOpenInputAt(this->path, path, "audio", [this, formatContext]() {
        try {
            open(formatContext);
        } catch (...) {
            close();
            throw;
        }
    });
}

void AudioStreamsData::open()
{
    if (opened)
        return;
    gSetUpStream(
        "audio", path, [this]() { open(path.toUtf8().constData()); }, [this]() { close(); });
}

void AudioStreamsData::open(const char* const path)
{
    formatContext = gOpenFormatContext(path);
    open(formatContext);
}

void AudioStreamsData::open(AVFormatContext* const context)
{
    formatContext = context;
    audioStream = nullptr;
    audioStreamIndex = gFirstStreamOf(*formatContext, AVMEDIA_TYPE_AUDIO);
    if (audioStreamIndex < 0)
        RuntimeThrow("Could not retrieve audio stream");
    audioStream = formatContext->streams[audioStreamIndex];
    const AVCodecParameters* const par = audioStream->codecpar;

    checkLimits(par->sample_rate, par->ch_layout.nb_channels);

    // the container's duration stands in for a stream that has none
    if (audioStream->duration != AV_NOPTS_VALUE && audioStream->duration > 0) {
        const AVRational tb = audioStream->time_base;
        durationSec = double(tb.num) / double(tb.den) * double(audioStream->duration);
    } else if (formatContext->duration != AV_NOPTS_VALUE && formatContext->duration > 0) {
        durationSec = double(formatContext->duration) / AV_TIME_BASE;
    } else {
        RuntimeThrow("Unknown stream duration");
    }
    // the demuxer took its duration from a damaged info frame: the frames tell the length
    const InfoTagLength tagged = infoTagLength();
    damagedHeader = tagged.damaged;
    if (damagedHeader)
        durationSec = packetSeconds();
    if (!(std::isfinite(durationSec) && durationSec > 0 && durationSec <= sMaxDurationSeconds))
        RuntimeThrow("Invalid stream duration " + QString::number(durationSec) + " s (at most " +
                     QString::number(sMaxDurationSeconds) + " s)");

    codecContext = gOpenDecoder(*audioStream, [](AVCodecContext& context) {
        // the reader trims the encoder delay by the timestamps itself, so that positions
        // after a seek agree with those read from the start
        context.flags2 |= AV_CODEC_FLAG2_SKIP_MANUAL;
    });
    buildResampler(kSoundSettings::sData());
    gAllocPacketAndFrame(packet, decodedFrame);
    // A container that declares its encoder's delay counts it, and the padding after the
    // sound, in its duration: the sound lasts what the decoder gives of it. An MP3 says so
    // in its first frame; its demuxer would read all of it to seek to its end.
    if (tagged.seconds > 0) {
        durationSec = tagged.seconds;
    } else if (!damagedHeader && (startTimestamp() > 0 || par->initial_padding > 0)) {
        const double decoded = decodedSeconds();
        if (decoded > 0 && decoded < durationSec)
            durationSec = decoded;
    }
    opened = true;
}

int64_t AudioStreamsData::startTimestamp() const
{
    const int64_t start = audioStream->start_time;
    return start == AV_NOPTS_VALUE ? 0 : start;
}

int AudioStreamsData::paddingOf(const AVFrame& frame) const
{
    if (damagedHeader)
        return 0;
    const AVFrameSideData* const side = av_frame_get_side_data(&frame, AV_FRAME_DATA_SKIP_SAMPLES);
    if (!side || side->size < 10)
        return 0;
    const int64_t padding = AV_RL32(side->data + 4);
    return padding > 0 && padding <= frame.nb_samples ? int(padding) : 0;
}

AudioStreamsData::InfoTagLength AudioStreamsData::infoTagLength() const
{
    const AVInputFormat* const format = formatContext->iformat;
    AVIOContext* const io = formatContext->pb;
    if (!format || std::strcmp(format->name, "mp3") != 0 || !io ||
        !(io->seekable & AVIO_SEEKABLE_NORMAL))
        return {};
    // read through the demuxer's own input, which goes on where it was
    const int64_t was = avio_tell(io);
    const auto back = qScopeGuard([io, was]() { avio_seek(io, was, SEEK_SET); });
    uint8_t head[Mp3InfoTag::sHeadBytes];
    int64_t at = 0;
    size_t got = 0;
    // the demuxer reads the info frame right after the ID3v2 tags
    for (int tags = 0;; tags++) {
        if (tags > kMaxId3Tags || avio_seek(io, at, SEEK_SET) < 0)
            return {};
        const int read = avio_read(io, head, int(sizeof(head)));
        if (read <= 0)
            return {};
        got = size_t(read);
        const int64_t id3 = Mp3InfoTag::sId3v2Length(head, got);
        if (id3 == 0)
            break;
        at += id3;
    }
    const auto tag = Mp3InfoTag::sRead(head, got);
    const int rate = audioStream->codecpar->sample_rate;
    if (!tag || tag->sampleRate != rate)
        return {};
    // The demuxer read the same frame when its duration and start are those of the tag's
    // frames and delay; a file cut short holds fewer bytes than the tag counts.
    const AVRational tb = audioStream->time_base;
    const int64_t start = av_rescale_q(tag->delay + Mp3InfoTag::sDecoderDelay, {1, rate}, tb);
    if (audioStream->duration != av_rescale_q(tag->frames, {tag->samplesPerFrame, rate}, tb) ||
        audioStream->start_time != start)
        return {};
    const int64_t held = avio_size(io) - at;
    if (tag->bytes >= 0 && held < tag->bytes)
        return {};
    // frames the bytes cannot hold, or too few for them or for the delay and padding
    if (!tag->countFits(tag->bytes >= 0 ? tag->bytes : held) || tag->samples() <= 0)
        return {0, true};
    return {double(tag->samples()) / rate, false};
}

double AudioStreamsData::packetSeconds()
{
    const AVRational tb = audioStream->time_base;
    AVPacket* read = av_packet_alloc();
    const auto free = qScopeGuard([&read]() { av_packet_free(&read); });
    if (!read || tb.num <= 0 || tb.den <= 0)
        return 0;
    int64_t end = AV_NOPTS_VALUE;
    while (av_read_frame(formatContext, read) >= 0) {
        const int64_t pts = read->pts;
        const int64_t duration = read->duration;
        if (read->stream_index == audioStreamIndex && pts != AV_NOPTS_VALUE && duration > 0 &&
            pts <= INT64_MAX - duration)
            end = std::max(end, pts + duration);
        av_packet_unref(read);
    }
    if (end == AV_NOPTS_VALUE)
        return 0;
    // in doubles: a damaged file's start may lie anywhere
    return (double(end) - double(startTimestamp())) * tb.num / tb.den;
}

double AudioStreamsData::decodedSeconds()
{
    const AVRational tb = audioStream->time_base;
    const int64_t start = startTimestamp();
    // a start a damaged file claims must not carry the positions below past their range
    if (tb.num <= 0 || tb.den <= 0)
        return 0;
    const double startSeconds = double(start) * tb.num / tb.den;
    if (!(startSeconds >= 0 && startSeconds < durationSec))
        return 0;
    const auto at = [&](const double seconds) {
        return start + av_rescale_q(int64_t(seconds * AV_TIME_BASE), AV_TIME_BASE_Q, tb);
    };
    // A stream's duration may be its end's time: looked for after the start, the tail lies
    // past the last packet, where the seek finds the last it can. Frames before the tail are
    // read through; a frame after the container's end makes the sound no shorter.
    const int64_t from = at(std::max(0., durationSec - kTailSeconds));
    const int64_t latest = at(durationSec);
    const auto flush = qScopeGuard([this]() { avcodec_flush_buffers(codecContext); });
    if (avformat_seek_file(formatContext, audioStreamIndex, INT64_MIN, from, from, 0) < 0)
        return 0;
    avcodec_flush_buffers(codecContext);
    int64_t end = AV_NOPTS_VALUE;
    for (int packets = 0; packets < kTailPackets; packets++) {
        const bool more = av_read_frame(formatContext, packet) >= 0;
        if (more && packet->stream_index != audioStreamIndex) {
            av_packet_unref(packet);
            continue;
        }
        const int sent = avcodec_send_packet(codecContext, more ? packet : nullptr);
        av_packet_unref(packet);
        if (sent < 0 && sent != AVERROR_INVALIDDATA)
            return 0;
        while (avcodec_receive_frame(codecContext, decodedFrame) >= 0) {
            const AVFrame& frame = *decodedFrame;
            const int64_t pts = frame.best_effort_timestamp;
            const int count = frame.nb_samples - paddingOf(frame);
            const bool placed = pts != AV_NOPTS_VALUE && pts <= latest &&
                                frame.sample_rate >= sMinSampleRate &&
                                frame.sample_rate <= sMaxSampleRate;
            if (placed)
                end = std::max(end, pts + av_rescale_q(count, {1, frame.sample_rate}, tb));
            av_frame_unref(decodedFrame);
            if (!placed)
                return 0;
        }
        if (!more)
            return end == AV_NOPTS_VALUE ? 0 : double(end - start) * tb.num / tb.den;
    }
    return 0;
}

void AudioStreamsData::updateSwrContext()
{
    if (inUse > 0) {
        resamplerUpdatePending = true;
        return;
    }
    resamplerUpdatePending = false;
    if (!audioStream)
        return;
    try {
        buildResampler(kSoundSettings::sData());
    } catch (const std::exception&) {
        // Called from the format's signal, which must reach every listener: a format the
        // resampler refuses leaves none, and each read tries its own and fails naming why.
        swr_free(&swrContext);
    }
}

void AudioStreamsData::resetResampler(const kSoundSettingsData& settings)
{
    buildResampler(settings);
}

void AudioStreamsData::buildResampler(const kSoundSettingsData& settings)
{
    // whatever was converted belongs to the old resampler
    readPosition = -1;
    carry.clear();
    atEnd = false;
    AVChannelLayout in{};
    inputLayout(audioStream, in);
    // what the opened decoder gives, which may differ from what the file declares
    const AVSampleFormat inFormat = codecContext && codecContext->sample_fmt != AV_SAMPLE_FMT_NONE
                                        ? codecContext->sample_fmt
                                        : AVSampleFormat(audioStream->codecpar->format);
    const auto freeIn = qScopeGuard([&in]() { av_channel_layout_uninit(&in); });
    makeResampler(settings, in, inFormat, audioStream->codecpar->sample_rate);
}

bool AudioStreamsData::resamplerTakes(const AVFrame& frame) const
{
    if (!swrContext)
        return false;
    int64_t format = AV_SAMPLE_FMT_NONE;
    int64_t rate = 0;
    AVChannelLayout layout{};
    if (av_opt_get_int(swrContext, "in_sample_fmt", 0, &format) < 0 ||
        av_opt_get_int(swrContext, "in_sample_rate", 0, &rate) < 0 ||
        av_opt_get_chlayout(swrContext, "in_chlayout", 0, &layout) < 0)
        return false;
    AVChannelLayout given{};
    frameLayout(frame, given);
    const bool same = av_channel_layout_compare(&layout, &given) == 0;
    av_channel_layout_uninit(&layout);
    av_channel_layout_uninit(&given);
    return same && format == frame.format && rate == frame.sample_rate;
}

void AudioStreamsData::refitResampler(const AVFrame& frame)
{
    checkLimits(frame.sample_rate, frame.ch_layout.nb_channels);
    if (!av_get_sample_fmt_name(AVSampleFormat(frame.format)))
        RuntimeThrow("Invalid sample format " + std::to_string(frame.format) + " in a frame");
    AVChannelLayout in{};
    frameLayout(frame, in);
    const auto freeIn = qScopeGuard([&in]() { av_channel_layout_uninit(&in); });
    makeResampler(swrSettings, in, frame.format, frame.sample_rate);
}

void AudioStreamsData::makeResampler(const kSoundSettingsData& settings, AVChannelLayout& in,
                                     const int inFormat, const int inRate)
{
    swr_free(&swrContext);
    AVChannelLayout out{};
    const bool outOk = av_channel_layout_from_mask(&out, settings.channelLayout) >= 0;
    const int set =
        outOk ? swr_alloc_set_opts2(&swrContext, &out, settings.sampleFormat, settings.sampleRate,
                                    &in, AVSampleFormat(inFormat), inRate, 0, nullptr)
              : -1;
    if (outOk)
        av_channel_layout_uninit(&out);
    if (set < 0 || !swrContext || swr_init(swrContext) < 0 || !swr_is_initialized(swrContext)) {
        swr_free(&swrContext);
        RuntimeThrow("Resampler has not been properly initialized");
    }
    swrSettings = settings;
}

void AudioStreamsData::close()
{
    opened = false;
    av_frame_free(&decodedFrame);
    av_packet_free(&packet);
    swr_free(&swrContext);
    avcodec_free_context(&codecContext);
    if (formatContext)
        avformat_close_input(&formatContext);
    audioStreamIndex = -1;
    audioStream = nullptr;
    carry.clear();
}
