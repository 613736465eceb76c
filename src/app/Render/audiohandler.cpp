/*
 * Opens the sound output in a format its device plays, and keeps it fed until the sound has played
 * out. Opening settles the device and format first, changes the mixing settings if the device
 * plays another format, then builds the QAudioOutput. While it runs, a timer and the output's
 * notify signal both lead to feedStep, which emits wantsSound or, in a play-out, moves the
 * leftover bytes along. mPushDevice marks a running stream: startAudio sets it, stopAudio clears
 * it, and the writing loops check it. Bytes the device refuses wait in mPending and go out before
 * newer sound.
 */
#include "audiohandler.h"

#include "Sound/ksoundsettings.h"
#include "consoleline.h"
#include "exceptions.h"

#include <QAudioOutput>

extern "C" {
#include <libavutil/channel_layout.h>
}

AudioHandler* AudioHandler::sInstance = nullptr;
AudioHandler::DeviceQueries AudioHandler::sDeviceQueries;

namespace {

QAudioDeviceInfo defaultDevice()
{
    const QAudioDeviceInfo device = QAudioDeviceInfo::defaultOutputDevice();
    if (!device.isNull())
        return device;
    // a plug-in without its server names no default while others list their devices
    const auto listed = QAudioDeviceInfo::availableDevices(QAudio::AudioOutput);
    // With no device listed either, the null device is returned, so callers get a QAudioDeviceInfo
    // in every case.
    return listed.isEmpty() ? device : listed.first();
}

void printLine(const QString& line)
{
    gSayLine(line.toStdString());
}

} // namespace

void AudioHandler::sResetDeviceQueries()
{
    sDeviceQueries.device = defaultDevice;
    sDeviceQueries.isFormatSupported = [](const QAudioDeviceInfo& d, const QAudioFormat& f) {
        return d.isFormatSupported(f);
    };
    sDeviceQueries.nearestFormat = [](const QAudioDeviceInfo& d, const QAudioFormat& f) {
        return d.nearestFormat(f);
    };
}

AudioHandler::AudioHandler()
{
    sInstance = this;
    sEnsureDeviceQueries();
    mPlayOutLimit.setSingleShot(true);
    connect(&mPlayOutLimit, &QTimer::timeout, this, &AudioHandler::stopAudio);
    mFeedTimer.setTimerType(Qt::PreciseTimer);
    connect(&mFeedTimer, &QTimer::timeout, this, &AudioHandler::feedStep);
}

AudioHandler::~AudioHandler()
{
    // A handler made later has taken over sInstance; destroying an older one must not clear it.
    if (sInstance == this)
        sInstance = nullptr;
}

QAudioFormat::SampleType AudioHandler::toQtAudioFormat(const AVSampleFormat format)
{
    // Planar formats count as their packed counterparts. S16 and S32 give the same type, so the
    // result identifies a format only together with the sample size.
    switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_U8:
        return QAudioFormat::UnSignedInt;
    case AV_SAMPLE_FMT_S16:
    case AV_SAMPLE_FMT_S32:
        return QAudioFormat::SignedInt;
    case AV_SAMPLE_FMT_FLT:
        return QAudioFormat::Float;
    default:
        break;
    }
    // FFmpeg has no name for an unknown format and returns null, which must not reach std::string.
    const char* const name = av_get_sample_fmt_name(format);
    RuntimeThrow(std::string("Unsupported sample format ") + (name ? name : ""));
}

AVSampleFormat AudioHandler::toAVAudioFormat(const QAudioFormat::SampleType type,
                                             const int sampleSize)
{
    if (type == QAudioFormat::SignedInt && sampleSize == 16)
        return AV_SAMPLE_FMT_S16;
    if (type == QAudioFormat::SignedInt && sampleSize == 32)
        return AV_SAMPLE_FMT_S32;
    if (type == QAudioFormat::Float && sampleSize == 32)
        return AV_SAMPLE_FMT_FLT;
    if (type == QAudioFormat::UnSignedInt && sampleSize == 8)
        return AV_SAMPLE_FMT_U8;
    RuntimeThrow("Unsupported sample format " + QString::number(int(type)) + " of " +
                 QString::number(sampleSize) + " bits");
}

QAudioFormat AudioHandler::sQtFormat(const kSoundSettingsData& settings)
{
    QAudioFormat format;
    format.setSampleRate(settings.sampleRate);
    format.setChannelCount(settings.channelCount());
    // Qt counts bits where the settings count bytes: 2 bytes per sample become 16.
    format.setSampleSize(8 * settings.bytesPerSample());
    format.setCodec("audio/pcm");
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setSampleType(toQtAudioFormat(settings.sampleFormat));
    return format;
}

kSoundSettingsData AudioHandler::sMixFormat(const QAudioFormat& format,
                                            const kSoundSettingsData& from)
{
    // Starts from the current settings, so whatever the device has no say in carries over,
    // including a layout of more than two channels when the count agrees: a 6-channel device keeps
    // the 6-channel layout already set.
    kSoundSettingsData mix = from;
    mix.sampleFormat = toAVAudioFormat(format.sampleType(), format.sampleSize());
    if (format.byteOrder() != QAudioFormat::LittleEndian)
        RuntimeThrow("Unsupported sample format: big-endian");
    if (format.sampleRate() <= 0)
        RuntimeThrow("Unsupported sample rate " + QString::number(format.sampleRate()));
    mix.sampleRate = format.sampleRate();
    const int channels = format.channelCount();
    if (channels == 1)
        mix.channelLayout = AV_CH_LAYOUT_MONO;
    else if (channels == 2)
        mix.channelLayout = AV_CH_LAYOUT_STEREO;
    else if (channels != mix.channelCount())
        RuntimeThrow("Unsupported channel count " + QString::number(channels));
    return mix;
}

void AudioHandler::sEnsureDeviceQueries()
{
    // The device query stands for all three, since sResetDeviceQueries sets them together; queries
    // already installed are left alone.
    if (!sDeviceQueries.device)
        sResetDeviceQueries();
}

AudioHandler::DeviceChoice AudioHandler::sChooseDevice(const QAudioFormat& wanted)
{
    DeviceChoice choice{wanted, sDeviceQueries.device(), wanted};
    choice.takesWanted = sDeviceQueries.isFormatSupported(choice.device, wanted);
    if (!choice.takesWanted)
        choice.format = sDeviceQueries.nearestFormat(choice.device, wanted);
    return choice;
}

void AudioHandler::initializeAudio(kSoundSettings& settings)
{
    initializeAudio(settings, sChooseDevice(sQtFormat(settings)));
}

void AudioHandler::initializeAudio(kSoundSettings& settings, const DeviceChoice& choice)
{
    // The repeated call chooses for exactly this format, so it passes this check and goes no
    // deeper.
    if (choice.wanted != sQtFormat(settings))
        return initializeAudio(settings);
    // Stopping comes before the delete because it still calls into the output, and it drops
    // mPushDevice, which start() got from that output.
    stopAudio();
    delete mOutput;
    mOutput = nullptr;
    mBuffer = QByteArray(32768, 0);
    mDevice = choice.device;
    const QAudioFormat& format = choice.format;
    if (!choice.takesWanted) {
        printLine("Using:");
        printLine("    Sample rate: " + QString::number(format.sampleRate()));
        printLine("    Channel count: " + QString::number(format.channelCount()));
        printLine("    Sample size: " + QString::number(format.sampleSize()));
        printLine("    Codec: " + format.codec());
        printLine("    Sample Type: " + QString::number(int(format.sampleType())));
        printLine("    Byte order: " + QString::number(int(format.byteOrder())));
        // every scene mixes in what the device plays
        settings.setAll(sMixFormat(format, settings));
    }
    mFormat = format;
    mOutput = new QAudioOutput(mDevice, mFormat, this);
    // In milliseconds of sound played: a second trigger for feeding beside mFeedTimer.
    mOutput->setNotifyInterval(128);
    // queued: a write in a feeding step may change the state
    connect(mOutput, &QAudioOutput::notify, this, &AudioHandler::feedStep, Qt::QueuedConnection);
    connect(mOutput, &QAudioOutput::stateChanged, this, &AudioHandler::stateChanged,
            Qt::QueuedConnection);
}

void AudioHandler::startAudio()
{
    if (mPlayingOut)
        stopAudio();
    if (!mOutput)
        return;
    mPending.clear();
    mPendingSound = 0;
    mPlayed = false;
    // Cleared with the clock, so the first write of a stream has no earlier end to be late
    // against.
    mRunsOutAtNs = -1;
    mWroteLate = false;
    mClock.start();
    // asked at each start: the output otherwise keeps what the last stream was given
    mOutput->setBufferSize(mFormat.bytesForDuration(qint64(sBufferMs) * 1000));
    mPushDevice = mOutput->start();
    const qint64 bufferUs = mFormat.durationForBytes(mOutput->bufferSize());
    // Microseconds divided by 4000 give a quarter of the buffer in milliseconds: a 100 ms buffer
    // is fed every 25 ms, while 250 ms would give 62 and is capped at 40.
    mFeedTimer.start(qBound(sMinFeedMs, int(bufferUs / 4000), sMaxFeedMs));
}

void AudioHandler::pauseAudio()
{
    if (!mOutput)
        return;
    mFeedTimer.stop();
    mOutput->suspend();
}

void AudioHandler::resumeAudio()
{
    if (!mOutput)
        return;
    mOutput->resume();
    // what it holds plays from now on
    if (mRunsOutAtNs >= 0)
        noteWritten(0);
    if (mPushDevice)
        mFeedTimer.start();
}

void AudioHandler::stopAudio()
{
    // Ending the play-out first makes a queued feedStep or stateChanged that arrives after this
    // find nothing left to do.
    endPlayOut();
    mFeedTimer.stop();
    mPending.clear();
    mPendingSound = 0;
    // a push after the stop writes nothing
    mPushDevice = nullptr;
    if (!mOutput)
        return;
    mOutput->stop();
    // Drops whatever is still in the output's buffers, such as the silence after a tail.
    mOutput->reset();
}

void AudioHandler::endPlayOut()
{
    mPlayingOut = false;
    mPlayOutLimit.stop();
}

void AudioHandler::feedStep()
{
    if (mPlayingOut)
        playOutStep();
    else if (mPushDevice)
        emit wantsSound();
}

void AudioHandler::stateChanged(const QAudio::State state)
{
    // Told late, when the device may be playing again: the state it had is what counts. A
    // started output is idle until its first write. A play-out too may run dry before its
    // tail's end.
    if (state == QAudio::ActiveState)
        mPlayed = true;
    else if (state == QAudio::IdleState && mPlayed && mPushDevice)
        emit ranDry();
    if (mPlayingOut)
        playOutStep();
}

void AudioHandler::noteWritten(const qint64 soundBytes)
{
    // Lateness is judged against the end expected at the previous write, so this has to come
    // before mRunsOutAtNs is renewed. Silence passes 0 and is never counted as late.
    const qint64 now = mClock.nsecsElapsed();
    if (soundBytes > 0 && mRunsOutAtNs >= 0 && now > mRunsOutAtNs)
        mWroteLate = true;
    const qint64 held = qMax(0, mOutput->bufferSize() - mOutput->bytesFree());
    // durationForBytes answers in microseconds, the clock in nanoseconds. With 44100 Hz 16-bit
    // stereo, 17640 bytes held are 100 ms, so the end lies 100,000,000 ns from now.
    mRunsOutAtNs = now + mFormat.durationForBytes(qint32(held)) * 1000;
}

bool AudioHandler::writePending()
{
    while (!mPending.isEmpty() && mPushDevice) {
        const qint64 room = qMin(qint64(mOutput->bytesFree()), qint64(mPending.size()));
        const qint64 written = room > 0 ? mPushDevice->write(mPending.constData(), room) : 0;
        // No room, or a write that takes nothing, ends the attempt; the next feeding step tries
        // again, so this never waits for the device.
        if (written <= 0)
            return false;
        mPending.remove(0, int(written));
        // Sound lies ahead of silence in mPending: with 300 bytes of sound left, a write of 500
        // counts 300 as sound and 200 as silence.
        const qint64 sound = qMin(written, mPendingSound);
        mPendingSound -= sound;
        noteWritten(sound);
    }
    return mPending.isEmpty() && mPushDevice;
}

void AudioHandler::push(const Source& source)
{
    // Leftovers go first to keep the sound in order. If they do not all fit, the source is not
    // asked, so no sound is taken from it that could not be written.
    if (!mOutput || !writePending())
        return;
    // At least 1, since a format without a valid frame size would otherwise make the remainder
    // below divide by zero.
    const int frame = qMax(1, mFormat.bytesPerFrame());
    while (mPushDevice && mOutput->state() != QAudio::StoppedState) {
        int room = qMin(mOutput->bytesFree(), mBuffer.size());
        // Rounded down to whole frames: with 4-byte frames, 1023 bytes of room ask the source for
        // 1020.
        room -= room % frame;
        if (room <= 0)
            return;
        const qint64 read = source(mBuffer.data(), room);
        if (read <= 0)
            return;
        const qint64 written = qMax(qint64(0), mPushDevice->write(mBuffer.constData(), read));
        noteWritten(written);
        if (written < read) {
            // mPending is empty here, as writePending returned true above, so assigning loses
            // nothing. Refused bytes may begin in the middle of a frame; written first next time,
            // they complete it.
            mPending = mBuffer.mid(int(written), int(read - written));
            mPendingSound = mPending.size();
            return;
        }
    }
}

void AudioHandler::playOutAudio(const QByteArray& tail)
{
    if (!mOutput || !mPushDevice || mOutput->state() == QAudio::StoppedState)
        return stopAudio();
    mPlayingOut = true;
    // The device runs dry once the tail has left its buffer, but may still be playing it:
    // a buffer of silence after the tail is what the stop drops.
    const char silence = mFormat.sampleType() == QAudioFormat::UnSignedInt ? char(0x80) : 0;
    mPending += tail;
    // Counted between the two appends, so that it covers earlier leftovers and the tail but not
    // the silence.
    mPendingSound = mPending.size();
    mPending += QByteArray(mOutput->bufferSize(), silence);
    // what it holds and the tail, and a second for a device slow to start
    const qint64 bytes = qint64(mOutput->bufferSize()) + mPending.size();
    mPlayOutLimit.start(
        int(mFormat.durationForBytes(qint32(qMin(bytes, qint64(INT_MAX)))) / 1000 + 1000));
    playOutStep();
}

void AudioHandler::playOutStep()
{
    // the device empties once everything written has played
    if (mPlayingOut && writePending() && mOutput->state() != QAudio::ActiveState)
        stopAudio();
}

void AudioHandler::setVolume(const int percent)
{
    // QAudioOutput takes a linear factor: 50 percent becomes 0.5.
    if (mOutput)
        mOutput->setVolume(percent / 100.0);
}
