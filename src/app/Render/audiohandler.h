#ifndef AUDIOHANDLER_H
#define AUDIOHANDLER_H

#include <QAudio>
#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

extern "C" {
#include <libavutil/samplefmt.h>
}

class QAudioOutput;
class QIODevice;
class kSoundSettings;
struct kSoundSettingsData;

// The application's one sound output: the default device, opened in push mode for the
// global audio format. The preview starts, pauses and stops it and pushes the mixed sound
// into it when it asks for sound; a preview that reaches its end lets it play out instead.
// GUI thread only; the device plays on Qt Multimedia's own thread, so what it holds must
// outlast the GUI thread's longest pause: the output is fed whatever room it has, as often as
// a quarter of its buffer takes to play.
class AudioHandler : public QObject
{
    Q_OBJECT
public:
    AudioHandler();
    ~AudioHandler() override;

    static AudioHandler* sInstance;

    // What the output asks of its device; tests answer for a device of their own.
    struct DeviceQueries
    {
        std::function<QAudioDeviceInfo()> device;
        std::function<bool(const QAudioDeviceInfo&, const QAudioFormat&)> isFormatSupported;
        std::function<QAudioFormat(const QAudioDeviceInfo&, const QAudioFormat&)> nearestFormat;
    };
    static DeviceQueries sDeviceQueries;
    static void sResetDeviceQueries();

    // The device and the format it plays for a wanted one: the wanted format when the
    // device takes it, else its nearest. Only queries, through sDeviceQueries, which must be
    // set (sEnsureDeviceQueries): the slow part of opening the output, since the audio
    // plug-in may list every device, and safe on any thread while nothing else asks.
    struct DeviceChoice
    {
        QAudioFormat wanted;
        QAudioDeviceInfo device;
        QAudioFormat format;
        bool takesWanted = true;
    };
    static DeviceChoice sChooseDevice(const QAudioFormat& wanted);
    static void sEnsureDeviceQueries();

    // (Re)creates the output. A device that does not take the format gets its nearest one,
    // written back into the settings with their change signal, so that every scene mixes
    // what the device plays. Throws, with the settings untouched and no output, for a
    // nearest format no mix can be made in.
    void initializeAudio(kSoundSettings& settings);
    // The same with a device chosen beforehand; a choice made for another format than the
    // settings' is made again.
    void initializeAudio(kSoundSettings& settings, const DeviceChoice& choice);

    // the sound the device holds ahead when the sound library leaves it to the program
    static constexpr int sBufferMs = 250;
    // how often a running output asks for sound, at least and at most
    static constexpr int sMinFeedMs = 5;
    static constexpr int sMaxFeedMs = 40;

    // Up to maxSize bytes of sound into data; what was given, none when there is no more yet.
    using Source = std::function<qint64(char* data, qint64 maxSize)>;

    // A start or a stop ends a play-out still running, at once.
    void startAudio();
    void pauseAudio();
    void resumeAudio();
    void stopAudio();
    // Lets what was pushed play out, and the tail after it as the device makes room, then
    // stops. Ends by itself when the device does not play it out in its time.
    void playOutAudio(const QByteArray& tail);
    bool playingOut() const { return mPlayingOut; }
    // bytes of the stream's sound, pushed or in the tail, that the device has not taken yet
    qint64 soundPending() const { return mPendingSound; }
    // Whether sound was written after the device had played all it held before, since the
    // start: it is heard late. Judged on this thread's clock by what the device held at each
    // write, which the sound library counts from the writes it has not heard played yet, so
    // never less than the device holds: a write in time is never taken for a late one.
    bool wroteLate() const { return mWroteLate; }
    // Writes what the source gives into the room the device has, in whole sample frames,
    // until either has no more; what the device refuses is written first next time.
    void push(const Source& source);
    void setVolume(int percent);

    // null without a working output
    QAudioOutput* output() const { return mOutput; }
    // where pushed sound goes; null while stopped
    QIODevice* pushDevice() const { return mPushDevice; }
    const QAudioFormat& format() const { return mFormat; }

    // The output's format for the mixing format: interleaved, of the same samples.
    static QAudioFormat sQtFormat(const kSoundSettingsData& settings);
    // The mixing format that yields exactly the bytes of the device's format; throws
    // "Unsupported sample format " and the format for one none does.
    static kSoundSettingsData sMixFormat(const QAudioFormat& format,
                                         const kSoundSettingsData& from);

    static QAudioFormat::SampleType toQtAudioFormat(AVSampleFormat format);
    // by sample type and size: a 16-bit device is S16, never S32
    static AVSampleFormat toAVAudioFormat(QAudioFormat::SampleType type, int sampleSize);

signals:
    // a running output has room for sound: push some
    void wantsSound();
    // the device played everything it was given while it was being fed or played out
    void ranDry();

private:
    void feedStep();
    void stateChanged(QAudio::State state);
    void playOutStep();
    void endPlayOut();
    // false while bytes wait that the device has no room for
    bool writePending();
    // bytes written to the device, of which soundBytes of the stream's sound
    void noteWritten(qint64 soundBytes);

    QAudioDeviceInfo mDevice;
    QAudioOutput* mOutput = nullptr;
    QIODevice* mPushDevice = nullptr;
    QAudioFormat mFormat;
    QByteArray mBuffer;
    // what was pushed or left to play out that the device has not taken yet; the sound comes
    // first, then the silence a play-out ends with
    QByteArray mPending;
    qint64 mPendingSound = 0;
    // when the device will have played what it holds, on mClock; -1 before the first write
    QElapsedTimer mClock;
    qint64 mRunsOutAtNs = -1;
    bool mWroteLate = false;
    bool mPlayingOut = false;
    // the output played since it started
    bool mPlayed = false;
    QTimer mPlayOutLimit;
    QTimer mFeedTimer;
};

#endif // AUDIOHANDLER_H
