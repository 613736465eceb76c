#ifndef AUDIOENCODERCHOICE_H
#define AUDIOENCODERCHOICE_H

#include <QString>

#include <cstdint>
#include <tuple>

extern "C" {
#include <libavcodec/avcodec.h>
}

struct OutputSettings;

// The sound an audio encoder is asked to take: sample format, channel layout, rate and
// bitrate. Encoders list neither the bitrates they refuse nor, often, the rates: opening one
// is how to know, and takes milliseconds. Every encoder of sound is set up here, the render's,
// the read-back check's and the probe's (audioencoderprobe.h), so that each asks the same.
// A value; any thread.
struct AudioEncoderChoice
{
    const AVCodec* codec = nullptr;
    AVSampleFormat format = AV_SAMPLE_FMT_NONE;
    uint64_t layout = 0;
    int rate = 0;
    int bitrate = 0;

    static AudioEncoderChoice sOf(const OutputSettings& settings);
    // the encoder's own first sample format, 16 bits signed where it lists none
    static AVSampleFormat sFirstFormat(const AVCodec* codec);

    // In the output settings' words: "libvorbis at 22.05 kHz, 192 kbps (Stereo, 32 bits
    // float, planar)".
    QString text() const;
    // "44.1 kHz", "8 kHz", "68 Hz"
    static QString sRateText(int rate);
    // "192 kbps"
    static QString sBitrateText(int64_t bitrate);

    // Sets the encoder's context up for the choice and opens it; FFmpeg's code, below 0 when
    // it did not open. Flags the container needs are the caller's to set before.
    int tryOpen(AVCodecContext& context) const;
    // The same, throwing, saying that the encoder refused the choice, FFmpeg's reason and what
    // a job's settings can do, when it does not open.
    void open(AVCodecContext& context) const;

    // what tells one choice from another
    auto key() const { return std::make_tuple(codec, int(format), layout, rate, bitrate); }
};

#endif // AUDIOENCODERCHOICE_H
