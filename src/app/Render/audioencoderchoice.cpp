#include "audioencoderchoice.h"

#include "averrortext.h"
#include "encoderend.h"
#include "exceptions.h"
#include "outputsettings.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace {

// "44.1 kHz", "8 kHz", "68 Hz"
QString rateText(const int rate)
{
    if (rate < 1000)
        return QString("%1 Hz").arg(rate);
    return QString::number(rate / 1000.0, 'g', 7) + " kHz";
}

// a context the choice was set up in: whatever opening did, it is freed as encoders must be
struct Context
{
    explicit Context(const AVCodec* codec) : c(avcodec_alloc_context3(codec)) {}
    ~Context() { gEndEncoder(c, false); }
    Q_DISABLE_COPY(Context)
    AVCodecContext* c;
};

} // namespace

AudioEncoderChoice AudioEncoderChoice::sOf(const OutputSettings& settings)
{
    return {settings.audioCodec, settings.audioSampleFormat, settings.audioChannelsLayout,
            settings.audioSampleRate, settings.audioBitrate};
}

QString AudioEncoderChoice::text() const
{
    QString text = codec ? codec->long_name : "no encoder";
    text += " at " + rateText(rate);
    if (bitrate > 0)
        text += QString(", %1 kbps").arg(bitrate / 1000.0);
    // a layout or format without a name by its number, as a profile holds it
    const QString layoutName = OutputSettings::sChannelLayoutNames.value(
        layout, "layout 0x" + QString::number(layout, 16));
    const QString sampleFormat =
        OutputSettings::sSampleFormatNames.value(format, QString::number(int(format)));
    return text + " (" + layoutName + ", " + sampleFormat + ")";
}

int AudioEncoderChoice::tryOpen(AVCodecContext& c, const int flags) const
{
    c.sample_fmt = format;
    const int layoutSet = av_channel_layout_from_mask(&c.ch_layout, layout);
    if (layoutSet < 0)
        return layoutSet;
    c.sample_rate = rate;
    c.bit_rate = bitrate;
    c.time_base = {1, rate};
    c.flags |= flags;
    return avcodec_open2(&c, codec, nullptr);
}

void AudioEncoderChoice::open(AVCodecContext& context, const int flags) const
{
    const int opened = tryOpen(context, flags);
    if (opened < 0)
        RuntimeThrow("The encoder refused " + text() + ": " +
                     QString::fromStdString(gAvErrorText(opened)) +
                     "; choose another sample rate or bitrate in the job's output settings");
}

QString AudioEncoderChoice::refusal() const
{
    const Context context(codec);
    if (!context.c)
        return "out of memory";
    const int opened = tryOpen(*context.c);
    return opened < 0 ? QString::fromStdString(gAvErrorText(opened)) : QString();
}
