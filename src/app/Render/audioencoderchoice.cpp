/*
 * Carries the sound settings from a job to an encoder's context and describes them in words for
 * messages. tryOpen does the setup and returns FFmpeg's code; open wraps it and turns a failure
 * into an exception.
 */
#include "audioencoderchoice.h"

#include "averrortext.h"
#include "exceptions.h"
#include "outputsettings.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

AudioEncoderChoice AudioEncoderChoice::sOf(const OutputSettings& settings)
{
    return {settings.audioCodec, settings.audioSampleFormat, settings.audioChannelsLayout,
            settings.audioSampleRate, settings.audioBitrate};
}

AVSampleFormat AudioEncoderChoice::sFirstFormat(const AVCodec* const codec)
{
    return codec && codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
}

QString AudioEncoderChoice::sRateText(const int rate)
{
    if (rate < 1000)
        return QString("%1 Hz").arg(rate);
    // Seven significant digits without trailing zeros: 22050 gives "22.05 kHz", 48000 gives "48
    // kHz".
    return QString::number(rate / 1000.0, 'g', 7) + " kHz";
}

QString AudioEncoderChoice::sBitrateText(const int64_t bitrate)
{
    return QString::number(bitrate / 1000.0, 'g', 7) + " kbps";
}

QString AudioEncoderChoice::text() const
{
    QString text = codec ? codec->long_name : "no encoder";
    text += " at " + sRateText(rate);
    // A bitrate of 0 or less is left out of the text.
    if (bitrate > 0)
        text += ", " + sBitrateText(bitrate);
    // a layout or format without a name by its number, as a profile holds it
    const QString layoutName = OutputSettings::sChannelLayoutNames.value(
        layout, "layout 0x" + QString::number(layout, 16));
    const QString sampleFormat =
        OutputSettings::sSampleFormatNames.value(format, QString::number(int(format)));
    return text + " (" + layoutName + ", " + sampleFormat + ")";
}

int AudioEncoderChoice::tryOpen(AVCodecContext& c) const
{
    // The fields have to be set before avcodec_open2, which checks them and may change the
    // bitrate; the probe compares it afterwards.
    c.sample_fmt = format;
    const int layoutSet = av_channel_layout_from_mask(&c.ch_layout, layout);
    if (layoutSet < 0)
        return layoutSet;
    c.sample_rate = rate;
    c.bit_rate = bitrate;
    // One tick per sample, so at 48000 Hz a timestamp of 48000 is one second.
    c.time_base = {1, rate};
    return avcodec_open2(&c, codec, nullptr);
}

void AudioEncoderChoice::open(AVCodecContext& context) const
{
    const int opened = tryOpen(context);
    // Only negative codes are failures in FFmpeg.
    if (opened < 0)
        RuntimeThrow("The encoder refused " + text() + ": " +
                     QString::fromStdString(gAvErrorText(opened)) +
                     "; choose another sample rate or bitrate in the job's output settings");
}
