/*
 * Saves an output's settings to a stream, restores them, and holds the checks and name tables that
 * go with them. The container travels as its short name and each codec as a numeric id, since
 * FFmpeg's pointers mean nothing in another run; reading looks both up again. The stream carries
 * no field markers, so the writer and the reader must handle the same fields in the same order and
 * widths. A value out of range throws, while a name or layout without a match gets a fallback.
 */
#include "outputsettings.h"

#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "Sound/audiostreamsdata.h"
#include "exceptions.h"

const int OutputSettings::sMinSampleRate = AudioStreamsData::sMinSampleRate;
const int OutputSettings::sMaxSampleRate = AudioStreamsData::sMaxSampleRate;
const int OutputSettings::sMaxChannels = AudioStreamsData::sMaxChannels;

const QMap<int, QString> OutputSettings::sSampleFormatNames = {
    {AV_SAMPLE_FMT_U8, "8 bits unsigned"},          {AV_SAMPLE_FMT_S16, "16 bits signed"},
    {AV_SAMPLE_FMT_S32, "32 bits signed"},          {AV_SAMPLE_FMT_FLT, "32 bits float"},
    {AV_SAMPLE_FMT_DBL, "64 bits double"},          {AV_SAMPLE_FMT_U8P, "8 bits unsigned, planar"},
    {AV_SAMPLE_FMT_S16P, "16 bits signed, planar"}, {AV_SAMPLE_FMT_S32P, "32 bits signed, planar"},
    {AV_SAMPLE_FMT_FLTP, "32 bits float, planar"},  {AV_SAMPLE_FMT_DBLP, "64 bits double, planar"},
    {AV_SAMPLE_FMT_S64, "64 bits signed"},          {AV_SAMPLE_FMT_S64P, "64 bits signed, planar"},
};

// 0x4 is both mono and the front-centre speaker; it is named once, as "Mono"
const QMap<uint64_t, QString> OutputSettings::sChannelLayoutNames = {
    {0x4, "Mono"},
    {0x3, "Stereo"},
    {0xB, "2.1"},
    {0x7, "3.0"},
    {0x103, "3.0(back)"},
    {0x107, "4.0"},
    {0x33, "Quad"},
    {0x603, "Quad(side)"},
    {0xF, "3.1"},
    {0x37, "5.0"},
    {0x607, "5.0(side)"},
    {0x10F, "4.1"},
    {0x3F, "5.1"},
    {0x60F, "5.1(side)"},
    {0x707, "6.0"},
    {0x6C3, "6.0(front)"},
    {0x137, "Hexagonal"},
    {0x70F, "6.1"},
    {0x13F, "6.1(back)"},
    {0x6CB, "6.1(front)"},
    {0x637, "7.0"},
    {0x6C7, "7.0(front)"},
    {0x63F, "7.1"},
    {0xFF, "7.1(wide)"},
    {0x6CF, "7.1(wide-side)"},
    {0x737, "Octagonal"},
    {0x18003F737ULL, "Hexadecagonal"},
    {0x60000000, "Downmix"},
    {0x1, "Front left"},
    {0x2, "Front right"},
    {0x8, "Low frequency"},
    {0x10, "Back left"},
    {0x20, "Back right"},
    {0x800, "Top center"},
    {0x1000, "Top front left"},
    {0x2000, "Top front center"},
    {0x4000, "Top front right"},
    {0x8000, "Top back left"},
    {0x10000, "Top back center"},
    {0x20000, "Top back right"},
    {0x20000000, "Stereo left"},
    {0x40000000, "Stereo right"},
    {0x80000000ULL, "Wide left"},
    {0x100000000ULL, "Wide right"},
    {0x200000000ULL, "Surround direct left"},
    {0x400000000ULL, "Surround direct right"},
    {0x800000000ULL, "Low frequency 2"},
    {0x8000000000000000ULL, "Native"},
};

namespace {

// FFmpeg's own ids start at 0, with 0 for no codec, so -1 collides with none of them.
constexpr int kNoCodec = -1;

int codecId(const AVCodec* codec)
{
    return codec ? int(codec->id) : kNoCodec;
}

// Several encoders can share one codec id, so this gives the encoder FFmpeg prefers for the id,
// which need not be the one that was saved. It is null when the FFmpeg in use has no encoder for
// the id.
const AVCodec* encoderOf(int id)
{
    return id == kNoCodec ? nullptr : avcodec_find_encoder(AVCodecID(id));
}

// none or one of FFmpeg's: any other value is no enumerator of the type
qint32 checkedFormat(const qint32 format, const int count, const char* const what)
{
    // -1 is FFmpeg's "none" for pixel and sample formats alike, and count is one past the last
    // format: with a count of 12, -1 to 11 pass and 12 throws.
    if (format < -1 || format >= count)
        RuntimeThrow(QString("Invalid %1 %2").arg(what).arg(format));
    return format;
}

} // namespace

void OutputSettings::write(kWriteStream& dst) const
{
    // An empty name stands for no container.
    dst << (outputFormat ? QString::fromUtf8(outputFormat->name) : QString());
    dst << videoEnabled << codecId(videoCodec);
    // The copy fixes the field at four bytes, whatever type the compiler gives the enum; the
    // reader takes the same width.
    const qint32 pixelFormat = videoPixelFormat;
    dst.write(&pixelFormat, sizeof(pixelFormat));
    dst << videoBitrate;
    dst << audioEnabled << codecId(audioCodec);
    const qint32 sampleFormat = audioSampleFormat;
    dst.write(&sampleFormat, sizeof(sampleFormat));
    dst << static_cast<unsigned long>(audioChannelsLayout);
    dst << audioSampleRate << audioBitrate;
}

// Fields are assigned as they are read, so a throw midway leaves the earlier ones already
// replaced.
void OutputSettings::read(kReadStream& src)
{
    QString formatName;
    src >> formatName;
    // Matched by name alone, without a file name or MIME type. A name no muxer has gives null, the
    // same as no container.
    outputFormat =
        formatName.isEmpty() ? nullptr : av_guess_format(formatName.toUtf8(), nullptr, nullptr);
    int video;
    src >> videoEnabled >> video;
    videoCodec = encoderOf(video);
    qint32 pixelFormat;
    src.read(&pixelFormat, sizeof(pixelFormat));
    videoPixelFormat = AVPixelFormat(checkedFormat(pixelFormat, AV_PIX_FMT_NB, "pixel format"));
    src >> videoBitrate;
    int audio;
    src >> audioEnabled >> audio;
    audioCodec = encoderOf(audio);
    qint32 sampleFormat;
    src.read(&sampleFormat, sizeof(sampleFormat));
    audioSampleFormat =
        AVSampleFormat(checkedFormat(sampleFormat, AV_SAMPLE_FMT_NB, "sample format"));
    unsigned long layout;
    src >> layout;
    audioChannelsLayout = layout;
    // Held in a local so that the member changes only once the rate has passed the check.
    int rate;
    src >> rate >> audioBitrate;
    sCheckSampleRate(rate);
    audioSampleRate = rate;
}

// Both bounds are inclusive, and the lower one is 0, not sMinSampleRate: a rate that passes here
// may still lie below that minimum.
void OutputSettings::sCheckSampleRate(const int rate)
{
    if (rate < 0 || rate > sMaxSampleRate)
        RuntimeThrow(
            QString("Invalid audio sample rate %1 (0 to %2)").arg(rate).arg(sMaxSampleRate));
}

namespace {

QString streamKind(const AVMediaType type)
{
    switch (type) {
    case AVMEDIA_TYPE_AUDIO:
        return "sound";
    case AVMEDIA_TYPE_VIDEO:
        return "pictures";
    case AVMEDIA_TYPE_SUBTITLE:
        return "subtitles";
    default:
        return "data";
    }
}

} // namespace

// Returns quietly when the codec is an encoder of the type, else throws a message saying which of
// the two failed. The codec must not be null, as the message is built from its fields.
void OutputSettings::sCheckEncoderType(const AVCodec* const codec, const AVMediaType type)
{
    if (av_codec_is_encoder(codec) && codec->type == type)
        return;
    const QString name = QString("%1 (%2)").arg(codec->long_name, codec->name);
    if (!av_codec_is_encoder(codec))
        RuntimeThrow(name + " is no encoder");
    RuntimeThrow("Encoder " + name + " encodes " + streamKind(codec->type) + ", not " +
                 streamKind(type));
}

// Each bit set in the mask is one channel: 0x3F has six, so 5.1 counts as 6.
void OutputSettings::sCheckChannelCount(const uint64_t layout)
{
    const int channels = av_popcount64(layout);
    if (channels > sMaxChannels)
        RuntimeThrow(QString("Audio channel layout 0x%1 has %2 channels (1 to %3)")
                         .arg(layout, 0, 16)
                         .arg(channels)
                         .arg(sMaxChannels));
}

QString OutputSettings::sGetChannelLayoutName(const uint64_t layout)
{
    return sChannelLayoutNames.value(layout, "Unrecognized");
}

// The reverse of sGetChannelLayoutName, by a search through the values. It gives back the same
// mask only for layouts in the table: 0x5 is named "Unrecognized", which matches no entry and
// comes back as stereo, 0x3.
uint64_t OutputSettings::sGetChannelLayout(const QString& name)
{
    for (auto it = sChannelLayoutNames.cbegin(); it != sChannelLayoutNames.cend(); ++it) {
        if (it.value() == name)
            return it.key();
    }
    return AV_CH_LAYOUT_STEREO;
}

// The format must not be null; one that lists no extensions gives an empty list. The muxer's order
// is kept, and the read-back check names its file with the first entry.
QStringList OutputSettings::sExtensionsFor(const AVOutputFormat* const format,
                                           const AVCodec* const videoCodec)
{
    const QStringList all = QString(format->extensions).split(',', Qt::SkipEmptyParts);
    if (!videoCodec || QString(format->name) != "image2")
        return all;
    // The image2 muxer serves many picture codecs and tells them apart by the file's extension.
    // FFmpeg is asked which codec it would pick for each: with a PNG encoder, "frame.png" is kept
    // and "frame.jpg" is dropped.
    QStringList own;
    for (const QString& extension : all) {
        const QByteArray name = ("frame." + extension).toUtf8();
        if (av_guess_codec(format, nullptr, name, nullptr, AVMEDIA_TYPE_VIDEO) == videoCodec->id)
            own << extension;
    }
    // A codec that no extension leads to still gets the whole list rather than none.
    return own.isEmpty() ? all : own;
}
