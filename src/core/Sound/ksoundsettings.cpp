/*
 * Holds the current audio format and announces its changes. The static functions forward to the
 * instance that the constructor registers, and each setter compares before it assigns, so
 * settingsChanged is emitted only when a value really differs.
 */
#include "ksoundsettings.h"

#include "CacheHandlers/samples.h"

kSoundSettings* kSoundSettings::sInstance = nullptr;

bool kSoundSettingsData::planar() const
{
    return av_sample_fmt_is_planar(sampleFormat);
}

int kSoundSettingsData::channelCount() const
{
    return int(Samples::sChannelCount(channelLayout));
}

int kSoundSettingsData::bytesPerSample() const
{
    // FFmpeg gives 0 for an unknown sample format, so code that divides by this size has to expect
    // 0.
    return qMax(0, av_get_bytes_per_sample(sampleFormat));
}

kSoundSettings::kSoundSettings()
{
    sInstance = this;
}

kSoundSettings::~kSoundSettings()
{
    // nothing may reach a destroyed instance through the statics
    if (sInstance == this)
        sInstance = nullptr;
}

const kSoundSettingsData& kSoundSettings::sData()
{
    static const kSoundSettingsData sDefaults;
    if (!sInstance)
        return sDefaults;
    // This is the live record, not a copy: later changes show through the reference.
    return *sInstance;
}

void kSoundSettings::sSave()
{
    if (sInstance)
        sInstance->save();
}

void kSoundSettings::sRestore()
{
    // Without an earlier sSave this goes back to the default format, which mSaved starts with.
    if (sInstance)
        sInstance->restore();
}

void kSoundSettings::sSetSampleRate(const int sampleRate)
{
    if (sInstance)
        sInstance->setSampleRate(sampleRate);
}

void kSoundSettings::sSetSampleFormat(const AVSampleFormat format)
{
    if (sInstance)
        sInstance->setSampleFormat(format);
}

void kSoundSettings::sSetChannelLayout(const quint64 layout)
{
    if (sInstance)
        sInstance->setChannelLayout(layout);
}

void kSoundSettings::setAll(const kSoundSettingsData& data)
{
    if (data == *this)
        return;
    // The cast assigns the format fields alone and leaves mSaved as it is. Listeners get one
    // signal for the whole format, where three single setters could send three and expose mixed
    // formats in between.
    static_cast<kSoundSettingsData&>(*this) = data;
    emit settingsChanged();
}

void kSoundSettings::setSampleRate(const int sampleRate)
{
    if (sampleRate == this->sampleRate)
        return;
    this->sampleRate = sampleRate;
    emit settingsChanged();
}

void kSoundSettings::setSampleFormat(const AVSampleFormat format)
{
    if (format == sampleFormat)
        return;
    sampleFormat = format;
    emit settingsChanged();
}

void kSoundSettings::setChannelLayout(const quint64 layout)
{
    if (layout == channelLayout)
        return;
    channelLayout = layout;
    emit settingsChanged();
}
