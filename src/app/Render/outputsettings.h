#ifndef OUTPUTSETTINGS_H
#define OUTPUTSETTINGS_H

#include <QMap>
#include <QString>
#include <QStringList>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

class kReadStream;
class kWriteStream;

// What a rendered file holds: container, and each stream's encoder and format. A plain value;
// the FFmpeg pointers name FFmpeg's own static descriptions and are never freed.
struct OutputSettings
{
    const AVOutputFormat* outputFormat = nullptr;

    bool videoEnabled = false;
    const AVCodec* videoCodec = nullptr;
    AVPixelFormat videoPixelFormat = AV_PIX_FMT_NONE;
    int videoBitrate = 0;

    bool audioEnabled = false;
    const AVCodec* audioCodec = nullptr;
    AVSampleFormat audioSampleFormat = AV_SAMPLE_FMT_NONE;
    uint64_t audioChannelsLayout = 0;
    int audioSampleRate = 0;
    int audioBitrate = 0;

    // 42 bytes plus two per character of the muxer's name; codecs travel as their ids
    void write(kWriteStream& dst) const;
    // Throws naming the value on a sample or pixel format FFmpeg does not have, or a sample
    // rate outside 0 to sMaxSampleRate.
    void read(kReadStream& src);

    // the sound reader's own limits: a render mixes its sound in the output's rate and layout
    static const int sMinSampleRate;
    static const int sMaxSampleRate;
    static const int sMaxChannels;
    // throws naming the rate when it is not within 0 to sMaxSampleRate
    static void sCheckSampleRate(int rate);
    // Throws naming the encoder when it is none of FFmpeg's encoders of the type: a subtitle
    // encoder handed sound or pictures runs its own callback on them.
    static void sCheckEncoderType(const AVCodec* codec, AVMediaType type);
    // throws naming the layout when it has more channels than the mixer carries
    static void sCheckChannelCount(uint64_t layout);

    static const QMap<int, QString> sSampleFormatNames;
    static const QMap<uint64_t, QString> sChannelLayoutNames;

    // The format's file name extensions; an image sequence's are those of its image encoder,
    // whose files are read by their name.
    static QStringList sExtensionsFor(const AVOutputFormat* format, const AVCodec* videoCodec);

    // "Unrecognized" for a mask without a name, 0 included
    static QString sGetChannelLayoutName(uint64_t layout);
    // stereo for a name outside the table
    static uint64_t sGetChannelLayout(const QString& name);
};

#endif // OUTPUTSETTINGS_H
