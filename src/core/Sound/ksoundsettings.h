#ifndef KSOUNDSETTINGS_H
#define KSOUNDSETTINGS_H

#include <QObject>

extern "C" {
#include <libavutil/samplefmt.h>
}

// The one audio format of all sound: decoding, caching, mixing, playback and encoding.
struct kSoundSettingsData
{
    int sampleRate = 44100;
    AVSampleFormat sampleFormat = AV_SAMPLE_FMT_FLT;
    quint64 channelLayout = 3; // front left and right

    bool operator==(const kSoundSettingsData& other) const
    {
        return sampleRate == other.sampleRate && sampleFormat == other.sampleFormat &&
               channelLayout == other.channelLayout;
    }
    bool operator!=(const kSoundSettingsData& other) const { return !(*this == other); }

    bool planar() const;
    int channelCount() const;
    int bytesPerSample() const;
    // one sample of every channel
    int bytesPerSampleFrame() const { return bytesPerSample() * channelCount(); }
};

// The process's current audio format, with one saved format to go back to (a render
// switches to its output's format and restores the previous one). GUI thread only;
// tasks copy the record when they are made.
class kSoundSettings : public QObject, public kSoundSettingsData
{
    Q_OBJECT
public:
    kSoundSettings();
    ~kSoundSettings() override;

    static kSoundSettings* sInstance;

    // Without an instance the statics read the default format and change nothing.
    static int sSampleRate() { return sData().sampleRate; }
    static AVSampleFormat sSampleFormat() { return sData().sampleFormat; }
    static quint64 sChannelLayout() { return sData().channelLayout; }
    static bool sPlanarFormat() { return sData().planar(); }
    static int sChannelCount() { return sData().channelCount(); }
    static int sBytesPerSample() { return sData().bytesPerSample(); }
    static const kSoundSettingsData& sData();

    static void sSave();
    static void sRestore();
    static void sSetSampleRate(int sampleRate);
    static void sSetSampleFormat(AVSampleFormat format);
    static void sSetChannelLayout(quint64 layout);

    void save() { mSaved = *this; }
    void restore() { setAll(mSaved); }
    void setAll(const kSoundSettingsData& data);
    void setSampleRate(int sampleRate);
    void setSampleFormat(AVSampleFormat format);
    void setChannelLayout(quint64 layout);

signals:
    void settingsChanged();

private:
    kSoundSettingsData mSaved;
};

#endif // KSOUNDSETTINGS_H
