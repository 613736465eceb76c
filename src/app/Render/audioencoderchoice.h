#ifndef AUDIOENCODERCHOICE_H
#define AUDIOENCODERCHOICE_H

#include <QString>

#include <cstdint>

extern "C" {
#include <libavcodec/avcodec.h>
}

struct OutputSettings;

// The sound an audio encoder is asked to take: sample format, channel layout, rate and
// bitrate. Encoders list neither the bitrates they refuse nor, often, the rates: opening one
// is how to know, and takes milliseconds. Any thread.
struct AudioEncoderChoice
{
    const AVCodec* codec = nullptr;
    AVSampleFormat format = AV_SAMPLE_FMT_NONE;
    uint64_t layout = 0;
    int rate = 0;
    int bitrate = 0;

    static AudioEncoderChoice sOf(const OutputSettings& settings);

    // In the output settings' words: "libvorbis at 22.05 kHz, 192 kbps (Stereo, 32 bits
    // float, planar)".
    QString text() const;
    // Sets the encoder's context up for the choice, adding the flags, and opens it; FFmpeg's
    // code, below 0 when it did not open.
    int tryOpen(AVCodecContext& context, int flags = 0) const;
    // The same, throwing,
    // saying that the encoder refused the choice, FFmpeg's reason and what a job's settings
    // can do, when it does not open.
    void open(AVCodecContext& context, int flags = 0) const;
    // Empty when the encoder opens for the choice, else FFmpeg's reason.
    QString refusal() const;
};

#endif // AUDIOENCODERCHOICE_H
