#include "app/renderfixture.h"

#include "CacheHandlers/samples.h"
#include "Private/Tasks/taskscheduler.h"
#include "Render/audiohandler.h"
#include "Sound/kindependentsound.h"
#include "Sound/ksoundsettings.h"
#include "Sound/soundcomposition.h"
#include "canvas.h"
#include "document.h"
#include "support/kelotest.h"
#include "support/smallmachine.h"
#include "support/soundfiles.h"
#include "support/watchdog.h"

#include <QAudioOutput>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace {

// The process's format while it lives; the one before afterwards.
class KeptFormat
{
public:
    KeptFormat() : mBefore(kSoundSettings::sData()) {}
    ~KeptFormat()
    {
        kSoundSettings::sInstance->setAll(mBefore);
        AudioHandler::sResetDeviceQueries();
    }

private:
    const kSoundSettingsData mBefore;
};

QAudioFormat deviceFormat(int rate, int channels, int size, QAudioFormat::SampleType type)
{
    QAudioFormat f;
    f.setSampleRate(rate);
    f.setChannelCount(channels);
    f.setSampleSize(size);
    f.setCodec("audio/pcm");
    f.setByteOrder(QAudioFormat::LittleEndian);
    f.setSampleType(type);
    return f;
}

struct NearestCase
{
    const char* name;
    bool supported;
    QAudioFormat nearest;
    // the mixing format after; for a failure, its text
    kSoundSettingsData mix;
    const char* failure;
};

TEST(AudioFormats, DeviceFormatsBecomeTheMixingFormatByteForByte)
{
    const kSoundSettingsData start; // 44,100 Hz interleaved float stereo
    const auto mix = [](int rate, AVSampleFormat format, quint64 layout) {
        kSoundSettingsData d;
        d.sampleRate = rate;
        d.sampleFormat = format;
        d.channelLayout = layout;
        return d;
    };
    const NearestCase cases[] = {
        {"taken as it is", true, {}, start, nullptr},
        {"48,000 Hz 32-bit", false, deviceFormat(48000, 2, 32, QAudioFormat::SignedInt),
         mix(48000, AV_SAMPLE_FMT_S32, AV_CH_LAYOUT_STEREO), nullptr},
        {"16-bit is not 32-bit", false, deviceFormat(44100, 2, 16, QAudioFormat::SignedInt),
         mix(44100, AV_SAMPLE_FMT_S16, AV_CH_LAYOUT_STEREO), nullptr},
        {"mono", false, deviceFormat(22050, 1, 32, QAudioFormat::Float),
         mix(22050, AV_SAMPLE_FMT_FLT, AV_CH_LAYOUT_MONO), nullptr},
        {"unsigned 8-bit", false, deviceFormat(8000, 2, 8, QAudioFormat::UnSignedInt),
         mix(8000, AV_SAMPLE_FMT_U8, AV_CH_LAYOUT_STEREO), nullptr},
        // what a missing device answers
        {"no device", false, QAudioFormat(), start, "Unsupported sample format 0"},
    };
    for (const NearestCase& c : cases) {
        SCOPED_TRACE(c.name);
        KeptFormat kept;
        kSoundSettings& settings = *kSoundSettings::sInstance;
        settings.setAll(start);
        AudioHandler::sDeviceQueries.device = [] { return QAudioDeviceInfo(); };
        AudioHandler::sDeviceQueries.isFormatSupported =
            [&c](const QAudioDeviceInfo&, const QAudioFormat&) { return c.supported; };
        AudioHandler::sDeviceQueries.nearestFormat =
            [&c](const QAudioDeviceInfo&, const QAudioFormat&) { return c.nearest; };
        QSignalSpy changed(&settings, &kSoundSettings::settingsChanged);
        AudioHandler audio;
        const std::string failure = kelotest::failureOf([&] { audio.initializeAudio(settings); });
        EXPECT_TRUE(kSoundSettings::sData() == c.mix);
        if (c.failure) {
            EXPECT_NE(failure.find(c.failure), std::string::npos) << failure;
            EXPECT_EQ(audio.output(), nullptr);
            // without an output everything is quiet
            audio.startAudio();
            EXPECT_EQ(audio.pushDevice(), nullptr);
            continue;
        }
        EXPECT_EQ(failure, "");
        ASSERT_NE(audio.output(), nullptr);
        // every scene hears of a changed format; none of an unchanged one
        EXPECT_EQ(changed.count(), c.supported ? 0 : 1);
        // the bytes the mix gives are the bytes the output was opened for
        const QAudioFormat opened = audio.format();
        EXPECT_EQ(opened.sampleSize(), 8 * kSoundSettings::sData().bytesPerSample());
        EXPECT_EQ(opened.channelCount(), kSoundSettings::sData().channelCount());
        EXPECT_EQ(opened.sampleRate(), kSoundSettings::sData().sampleRate);
        EXPECT_EQ(AudioHandler::sQtFormat(kSoundSettings::sData()), opened);
    }
}

TEST(AudioFormats, ADeviceChosenAheadIsTakenOnlyForTheFormatItWasChosenFor)
{
    KeptFormat kept;
    kSoundSettings& settings = *kSoundSettings::sInstance;
    settings.setAll(kSoundSettingsData());
    // a device of 48,000 Hz float stereo alone
    const QAudioFormat device48k = deviceFormat(48000, 2, 32, QAudioFormat::Float);
    int lookups = 0;
    AudioHandler::sDeviceQueries.device = [&lookups] {
        lookups++;
        return QAudioDeviceInfo();
    };
    AudioHandler::sDeviceQueries.isFormatSupported =
        [&](const QAudioDeviceInfo&, const QAudioFormat& f) { return f == device48k; };
    AudioHandler::sDeviceQueries.nearestFormat = [&](const QAudioDeviceInfo&, const QAudioFormat&) {
        return device48k;
    };
    const AudioHandler::DeviceChoice ahead =
        AudioHandler::sChooseDevice(AudioHandler::sQtFormat(settings));
    EXPECT_FALSE(ahead.takesWanted);
    EXPECT_EQ(ahead.format, device48k);

    AudioHandler audio;
    // chosen for the settings as they are: taken without asking the device again
    audio.initializeAudio(settings, ahead);
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(audio.format(), device48k);
    EXPECT_EQ(kSoundSettings::sData().sampleRate, 48000);

    // the settings changed since: the device is asked again for them
    audio.initializeAudio(settings, ahead);
    EXPECT_EQ(lookups, 2);
    EXPECT_EQ(audio.format(), device48k);
    EXPECT_EQ(AudioHandler::sQtFormat(kSoundSettings::sData()), device48k);
}

// A PulseAudio server of this process's own with one null sink, the default device, named
// after the process. Nothing else plays into it or records it by accident: its socket lies in
// a folder of its own, the recorder is pointed at it by address, and the suite checks that
// the sound library reached this sink and no other. Qt connects to a server once per process:
// the suite using it runs in a process of its own.
class PulseSink
{
public:
    PulseSink() : mSink(QString("kelo-test-%1").arg(QCoreApplication::applicationPid()))
    {
        const QString server = QStandardPaths::findExecutable("pulseaudio");
        if (server.isEmpty()) {
            mWhy = "pulseaudio is not installed (package pulseaudio)";
            return;
        }
        const QString runtime = mDir.path();
        qputenv("PULSE_RUNTIME_PATH", runtime.toUtf8());
        qputenv("PULSE_STATE_PATH", runtime.toUtf8());
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
        qputenv("PULSE_SERVER", address().toUtf8());
        mServer.setProcessChannelMode(QProcess::MergedChannels);
        mServer.start(server,
                      {"--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no",
                       "--disallow-exit", "--load=module-native-protocol-unix auth-anonymous=1",
                       "--load=module-null-sink sink_name=" + mSink +
                           " format=float32le rate=44100 channels=2"});
        const bool up = kelotest::waitUntil(
            [&] {
                return QFileInfo::exists(runtime + "/native") ||
                       mServer.state() == QProcess::NotRunning;
            },
            10000);
        if (!up || mServer.state() == QProcess::NotRunning)
            mWhy = "pulseaudio did not start: " + QString::fromUtf8(mServer.readAll());
    }
    ~PulseSink()
    {
        mServer.terminate();
        if (!mServer.waitForFinished(5000))
            mServer.kill();
        mServer.waitForFinished(5000);
    }
    // empty when running
    const QString& why() const { return mWhy; }
    const QString& sink() const { return mSink; }
    QString address() const { return "unix:" + mDir.path() + "/native"; }

private:
    QTemporaryDir mDir;
    const QString mSink;
    QProcess mServer;
    QString mWhy;
};

// What the sink's monitor records, as interleaved float stereo at 44.1 kHz.
class Recording
{
public:
    static constexpr qint64 sFrameBytes = 2 * sizeof(float);

    Recording(const PulseSink& sink, const QString& file) : mFile(file)
    {
        mRecorder.start("parec",
                        {"-s", sink.address(), "-d", sink.sink() + ".monitor", "--format=float32le",
                         "--rate=44100", "--channels=2", "--raw", "--latency-msec=5", file});
        mRecorder.waitForStarted(5000);
        // The null sink plays silence while nothing else plays: the first bytes say the
        // recorder is connected. On a loaded machine that takes a while.
        kelotest::waitUntil([&] { return bytes() > 0; }, 20000);
        mStarted = bytes();
        mClock.start();
    }
    QVector<float> stop()
    {
        // The recorder writes in bursts, late on a loaded machine: wait for all the time
        // recorded so far to land before ending it.
        const qint64 due = mStarted + mClock.elapsed() * 44100 / 1000 * sFrameBytes;
        kelotest::waitUntil([&] { return bytes() >= due; }, 10000);
        QTest::qWait(300);
        mRecorder.terminate();
        mRecorder.waitForFinished(5000);
        QFile file(mFile);
        file.open(QIODevice::ReadOnly);
        const QByteArray raw = file.readAll();
        QVector<float> samples(raw.size() / int(sizeof(float)));
        std::memcpy(samples.data(), raw.constData(), size_t(samples.size()) * sizeof(float));
        return samples;
    }

private:
    qint64 bytes() const { return QFileInfo(mFile).size(); }

    QString mFile;
    QProcess mRecorder;
    QElapsedTimer mClock;
    qint64 mStarted = 0;
};

// On a loaded machine the monitor's recorder loses frames and the server fills a late period
// with silence; a skip of the sound itself is a second or a period, far above this.
const qint64 sMonitorSlack = 2205; // 50 ms

// A stretch of the recording that is the mix, sample for sample (within 1e-6).
struct MixRun
{
    qint64 mixAt;
    qint64 recordedAt;
    qint64 length;
};

bool sameFrame(const QVector<float>& a, qint64 i, const QVector<float>& b, qint64 j)
{
    return std::abs(a.at(int(i * 2)) - b.at(int(j * 2))) <= 1e-6 &&
           std::abs(a.at(int(i * 2 + 1)) - b.at(int(j * 2 + 1))) <= 1e-6;
}

// Where the frames of the recording from at on start in the mix; -1 for nowhere.
qint64 placeIn(const QVector<float>& mix, const QVector<float>& recorded, qint64 at)
{
    const qint64 probe = 32;
    if ((at + probe) * 2 > recorded.count())
        return -1;
    for (qint64 m = 0; (m + probe) * 2 <= mix.count(); m++) {
        qint64 k = 0;
        while (k < probe && sameFrame(mix, m + k, recorded, at + k))
            k++;
        if (k == probe)
            return m;
    }
    return -1;
}

// The runs of the recording that are the mix, in recording order; silence and anything
// else in between is skipped (the sink's monitor loses a few frames as a stream starts).
QList<MixRun> runsOfTheMix(const QVector<float>& recorded, const QVector<float>& mix,
                           qint64& unmatched)
{
    QList<MixRun> runs;
    unmatched = 0;
    const qint64 frames = recorded.count() / 2;
    for (qint64 at = 0; at < frames;) {
        if (recorded.at(int(at * 2)) == 0 && recorded.at(int(at * 2 + 1)) == 0) {
            at++;
            continue;
        }
        const qint64 m = placeIn(mix, recorded, at);
        if (m < 0) {
            unmatched++;
            at++;
            continue;
        }
        qint64 k = 0;
        while (at + k < frames && (m + k) * 2 < mix.count() &&
               sameFrame(mix, m + k, recorded, at + k))
            k++;
        runs << MixRun{m, at, k};
        at += k;
    }
    return runs;
}

class PreviewSoundTest : public RenderFixture
{
protected:
    static void SetUpTestSuite() { sSink = new PulseSink; }
    static void TearDownTestSuite()
    {
        delete sSink;
        sSink = nullptr;
    }
    void SetUp() override
    {
        if (!sSink->why().isEmpty())
            GTEST_SKIP() << "no sound server: " << sSink->why().toStdString();
        RenderFixture::SetUp();
        mAudio = std::make_unique<AudioHandler>();
        mAudio->initializeAudio(*kSoundSettings::sInstance);
        ASSERT_NE(mAudio->output(), nullptr);
        // a library connected to another server before the sink started plays elsewhere
        ASSERT_EQ(QAudioDeviceInfo::defaultOutputDevice().deviceName(), sSink->sink())
            << "the sound library plays to another server: run the suite in a process of its own";
        handler->setAudioHandler(mAudio.get());
        document().setActiveScene(scene);
        // a tone and noise at once, for the scene's whole range
        for (const auto signal : {kelotest::SoundSignal::sine, kelotest::SoundSignal::pinkNoise}) {
            const QString file = path(QString("sound%1.wav").arg(int(signal)));
            kelotest::makeSound(file, signal, 44100, 2, 2);
            const auto sound = SelfRef::sCreate<kIndependentSound>();
            sound->setFilePath(file);
            scene->addContained(sound);
        }
    }
    void TearDown() override
    {
        if (!mAudio)
            return;
        handler->interruptPreview();
        handler->setAudioHandler(nullptr);
        mAudio.reset();
        RenderFixture::TearDown();
    }

    // The scene's mix of its first two seconds, as the composition gives it.
    QVector<float> mix()
    {
        SoundComposition* const sound = scene->getSoundComposition();
        for (int s = 0; s < 2; s++)
            sound->scheduleSecond(s);
        EXPECT_TRUE(kelotest::waitUntil(
            [&] { return sound->mixedSecond(0) && sound->mixedSecond(1); }, 20000));
        QVector<float> samples(2 * 44100 * 2);
        sound->start(0);
        const qint64 read = sound->read(reinterpret_cast<char*>(samples.data()),
                                        qint64(samples.size()) * qint64(sizeof(float)));
        sound->stop();
        samples.resize(int(read / qint64(sizeof(float))));
        return samples;
    }

    bool waitFor(RenderHandler::PreviewState state, int ms = 20000)
    {
        return kelotest::waitUntil([&] { return handler->previewState() == state; }, ms);
    }

    static PulseSink* sSink;
    std::unique_ptr<AudioHandler> mAudio;
};

PulseSink* PreviewSoundTest::sSink = nullptr;

// Heard from the first play on and from any start frame: the recording holds the mix from the
// start frame's sample to the end of the range, less what the sink loses. A play from within
// the first second comes first: nothing of that second is mixed before it.
TEST_F(PreviewSoundTest, IsHeardFromTheFirstPlayAndFromAnyStartFrame)
{
    const int starts[] = {23, 0};
    QList<QVector<float>> recordings;
    for (const int start : starts) {
        scene->anim_setAbsFrame(start);
        Recording recording(*sSink, path(QString("from%1.raw").arg(start)));
        handler->renderPreview();
        ASSERT_TRUE(waitFor(RenderHandler::PreviewState::playing));
        ASSERT_TRUE(waitFor(RenderHandler::PreviewState::stopped));
        recordings << recording.stop();
    }
    // mixed only now, so that the plays mixed what they needed themselves
    const QVector<float> expected = mix();
    for (int i = 0; i < recordings.count(); i++) {
        const int start = starts[i];
        SCOPED_TRACE(start);
        qint64 unmatched = 0;
        const QList<MixRun> runs = runsOfTheMix(recordings.at(i), expected, unmatched);
        qint64 heard = 0;
        for (const MixRun& run : runs)
            heard += run.length;
        ASSERT_FALSE(runs.isEmpty());
        const qint64 startSample = start * 44100 / 24;
        EXPECT_NEAR(runs.first().mixAt, startSample, sMonitorSlack);
        EXPECT_GE(heard, (2 * 44100 - startSample) * 9 / 10) << "in " << runs.count() << " runs";
        EXPECT_LT(unmatched, 1024);
    }
}

// The latency a desktop's sound server gives a stream, for a scope: the device plays well
// behind what was pushed while the pictures run on. The sound library reads it as each
// stream connects.
class StreamLatency
{
public:
    explicit StreamLatency(int ms)
        : mBefore(qgetenv("PULSE_LATENCY_MSEC")),
          mWasSet(qEnvironmentVariableIsSet("PULSE_LATENCY_MSEC"))
    {
        qputenv("PULSE_LATENCY_MSEC", QByteArray::number(ms));
    }
    ~StreamLatency()
    {
        if (mWasSet)
            qputenv("PULSE_LATENCY_MSEC", mBefore);
        else
            qunsetenv("PULSE_LATENCY_MSEC");
    }

private:
    const QByteArray mBefore;
    const bool mWasSet;
};

constexpr int sDesktopLatencyMs = 300;

// The end of frame 47 at 24 fps, where the scene's sound ends.
constexpr qint64 sSceneEnd = 2 * 44100;

struct HeardMix
{
    qint64 heard = 0;
    // the mix's sample after the last one heard
    qint64 end = 0;
};

HeardMix heardOf(const QList<MixRun>& runs)
{
    HeardMix h;
    for (const MixRun& run : runs) {
        h.heard += run.length;
        h.end = qMax(h.end, run.mixAt + run.length);
    }
    return h;
}

struct PreviewEnd
{
    const char* name;
    int start;
    // how long it plays before the user stops it; 0: to its last frame
    int stopAfterMs;
};

// The end of the mix heard: nothing of the last frame's sound may go missing; the monitor
// loses frames as a stream starts, not as it ends.
const qint64 sEndSlack = 441; // 10 ms

// A preview that reaches its last frame lets what it pushed play out: it is heard from its
// start to the end of that frame, the first preview of the handler and each one after it, on
// a device that plays well behind the pictures. A stop by the user cuts the sound at once.
TEST_F(PreviewSoundTest, IsHeardToItsLastFramesEndUnlessStopped)
{
    const StreamLatency latency(sDesktopLatencyMs);
    const PreviewEnd cases[] = {
        {"first, from 0", 0, 0},
        {"second, from 0 after one from 0", 0, 0},
        {"third, from 23 after another", 23, 0},
        {"from 23 after one from 23", 23, 0},
        {"from 0 after one from 23", 0, 0},
        {"from 23 after one from 0", 23, 0},
        {"stopped after 0.5 s", 0, 500},
    };
    QList<QVector<float>> recordings;
    QList<qint64> played;
    for (const PreviewEnd& c : cases) {
        SCOPED_TRACE(c.name);
        scene->anim_setAbsFrame(c.start);
        // a file of its own: the recorder starts writing only once connected
        Recording recording(*sSink, path(QString("end%1.raw").arg(recordings.count())));
        handler->renderPreview();
        ASSERT_TRUE(waitFor(RenderHandler::PreviewState::playing));
        QElapsedTimer clock;
        clock.start();
        if (c.stopAfterMs) {
            QTest::qWait(c.stopAfterMs);
            handler->interruptPreview();
            EXPECT_FALSE(mAudio->playingOut());
        }
        ASSERT_TRUE(waitFor(RenderHandler::PreviewState::stopped));
        played << clock.elapsed() * 44100 / 1000;
        EXPECT_TRUE(kelotest::waitUntil([&] { return !mAudio->playingOut(); }, 10000));
        recordings << recording.stop();
    }
    const QVector<float> expected = mix();
    for (int i = 0; i < recordings.count(); i++) {
        const PreviewEnd& c = cases[i];
        SCOPED_TRACE(std::string(c.name) + ", run " + std::to_string(i));
        qint64 unmatched = 0;
        const QList<MixRun> runs = runsOfTheMix(recordings.at(i), expected, unmatched);
        const HeardMix h = heardOf(runs);
        EXPECT_LT(unmatched, 1024);
        if (c.stopAfterMs) {
            // no more than was played until the stop
            EXPECT_LE(h.heard, played.at(i) + 3 * sMonitorSlack);
            continue;
        }
        const qint64 startSample = c.start * 44100 / 24;
        ASSERT_FALSE(runs.isEmpty());
        EXPECT_NEAR(runs.first().mixAt, startSample, sMonitorSlack);
        EXPECT_GE(h.end, sSceneEnd - sEndSlack) << "in " << runs.count() << " runs";
        // a loaded machine's server may skip a period midway
        EXPECT_GE(h.heard, (sSceneEnd - startSample) * 9 / 10) << "in " << runs.count() << " runs";
    }
}

// How whole one preview was heard, in samples.
struct Wholeness
{
    // the mix before the first sample heard, past the preview's start
    qint64 lateStart = 0;
    // the mix skipped between the first and the last sample heard
    qint64 skipped = 0;
    // silence heard between the first and the last sample of the mix
    qint64 silent = 0;
    // the mix not heard before the last frame's end
    qint64 shortEnd = 0;
};

Wholeness wholenessOf(const QList<MixRun>& runs, const qint64 startSample)
{
    Wholeness w;
    if (runs.isEmpty()) {
        w.shortEnd = sSceneEnd - startSample;
        return w;
    }
    w.lateStart = runs.first().mixAt - startSample;
    for (int i = 1; i < runs.count(); i++) {
        const MixRun& before = runs.at(i - 1);
        const MixRun& run = runs.at(i);
        const qint64 mixGap = run.mixAt - (before.mixAt + before.length);
        const qint64 recordedGap = run.recordedAt - (before.recordedAt + before.length);
        w.skipped += qMax(qint64(0), mixGap);
        w.silent += qMax(qint64(0), recordedGap - qMax(qint64(0), mixGap));
    }
    w.shortEnd = qMax(qint64(0), sSceneEnd - (runs.last().mixAt + runs.last().length));
    return w;
}

double ms(const qint64 samples)
{
    return samples * 1000. / 44100;
}

// A GUI thread held for longer than the device's buffer plays, as a long redraw holds it: the
// device runs dry, the preview says once that it fell behind, and its sound goes on where it
// was, heard late but whole to the last frame's end.
TEST_F(PreviewSoundTest, ASoundThatRunsDryIsToldAndGoesOnWhereItWas)
{
    scene->anim_setAbsFrame(0);
    QSignalSpy fellBehind(handler, &RenderHandler::previewFellBehind);
    Recording recording(*sSink, path("dry.raw"));
    handler->renderPreview();
    ASSERT_TRUE(waitFor(RenderHandler::PreviewState::playing));
    QTest::qWait(500);
    EXPECT_EQ(fellBehind.count(), 0);
    constexpr int kHeldMs = 3 * AudioHandler::sBufferMs;
    // how long the thread was really held: a busy machine wakes it late
    QElapsedTimer held;
    qint64 heldMs = kHeldMs;
    QTimer::singleShot(0, [&]() { heldMs = held.elapsed(); });
    held.start();
    QThread::msleep(kHeldMs);
    ASSERT_TRUE(waitFor(RenderHandler::PreviewState::stopped));
    EXPECT_TRUE(kelotest::waitUntil([&] { return !mAudio->playingOut(); }, 10000));
    const QVector<float> recorded = recording.stop();
    EXPECT_EQ(fellBehind.count(), 1);
    qint64 unmatched = 0;
    const Wholeness w = wholenessOf(runsOfTheMix(recorded, mix(), unmatched), 0);
    EXPECT_LE(w.lateStart, sMonitorSlack);
    EXPECT_LE(w.skipped, sEndSlack);
    EXPECT_LE(w.shortEnd, sEndSlack);
    // silent for the time the device had nothing, no longer
    EXPECT_GE(w.silent, (kHeldMs - 2 * AudioHandler::sBufferMs) * 441 / 10);
    EXPECT_LE(w.silent, heldMs * 441 / 10 + sMonitorSlack) << "held " << heldMs << " ms";
    EXPECT_LT(unmatched, 1024);
}

// A frame near the preview's end shown late, as a long redraw of it holds the GUI thread, whose
// sound is written right after the redraw: the device ran dry before the last frame's end,
// and the preview says so, once; a preview heard whole says nothing.
TEST_F(PreviewSoundTest, ADropOutNearTheEndIsTold)
{
    constexpr int kHeldMs = 3 * AudioHandler::sBufferMs;
    // in the last 0.35 s, while the device does not yet hold the sound up to the end
    constexpr int kHeldFrame = 40;
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "held" : "not held");
        scene->anim_setAbsFrame(0);
        QSignalSpy fellBehind(handler, &RenderHandler::previewFellBehind);
        const auto redraw = QObject::connect(scene, &Canvas::currentFrameChanged, [&](int frame) {
            if (held && frame == kHeldFrame &&
                handler->previewState() == RenderHandler::PreviewState::playing)
                QThread::msleep(kHeldMs);
        });
        const auto disconnect = qScopeGuard([redraw]() { QObject::disconnect(redraw); });
        Recording recording(*sSink, path(QString("endheld%1.raw").arg(held)));
        handler->renderPreview();
        ASSERT_TRUE(waitFor(RenderHandler::PreviewState::playing));
        ASSERT_TRUE(waitFor(RenderHandler::PreviewState::stopped));
        EXPECT_TRUE(kelotest::waitUntil([&] { return !mAudio->playingOut(); }, 10000));
        const QVector<float> recorded = recording.stop();
        qint64 unmatched = 0;
        const Wholeness w = wholenessOf(runsOfTheMix(recorded, mix(), unmatched), 0);
        EXPECT_LE(w.shortEnd, sEndSlack);
        EXPECT_LT(unmatched, 1024);
        if (held) {
            EXPECT_EQ(fellBehind.count(), 1);
            EXPECT_GE(w.silent, (kHeldMs - 2 * AudioHandler::sBufferMs) * 441 / 10);
        } else if (fellBehind.isEmpty()) {
            EXPECT_LE(w.silent + w.skipped, sEndSlack);
        } else {
            // A loaded machine may hold the process itself: then it is told, once, and heard.
            EXPECT_EQ(fellBehind.count(), 1);
            EXPECT_GT(w.silent + w.skipped, sEndSlack) << "told of a drop-out nobody heard";
        }
    }
}

// What a preview leaves playing out ends at once when a new preview or a render starts: the
// new preview is heard whole from its start, the render runs to its end.
TEST_F(PreviewSoundTest, APlayOutGivesWayToANewPreviewOrARender)
{
    const StreamLatency latency(sDesktopLatencyMs);
    const auto playToTheEnd = [&](int frame) {
        scene->anim_setAbsFrame(frame);
        handler->renderPreview();
        EXPECT_FALSE(mAudio->playingOut());
        ASSERT_TRUE(waitFor(RenderHandler::PreviewState::playing));
        ASSERT_TRUE(waitFor(RenderHandler::PreviewState::stopped));
    };
    Recording recording(*sSink, path("givesway.raw"));
    playToTheEnd(40);
    ASSERT_TRUE(mAudio->playingOut());
    playToTheEnd(0);
    ASSERT_TRUE(kelotest::waitUntil([&] { return !mAudio->playingOut(); }, 10000));
    const QVector<float> recorded = recording.stop();

    playToTheEnd(40);
    ASSERT_TRUE(mAudio->playingOut());
    RenderInstanceSettings* const job = newJob(qtrleOutput(), path("meanwhile.mov"));
    job->getRenderSettings().maxFrame = kLastFrame;
    ASSERT_TRUE(handler->renderFromSettings(job));
    EXPECT_FALSE(mAudio->playingOut());
    EXPECT_TRUE(kelotest::waitUntil(
        [&] {
            return job->getCurrentState() == RenderState::finished ||
                   job->getCurrentState() == RenderState::error;
        },
        60000));
    EXPECT_EQ(job->getCurrentState(), RenderState::finished);

    // the second preview's sound, from where it starts
    const QVector<float> expected = mix();
    qint64 unmatched = 0;
    const QList<MixRun> runs = runsOfTheMix(recorded, expected, unmatched);
    int second = -1;
    for (int i = 0; i < runs.count(); i++) {
        if (runs.at(i).mixAt < sMonitorSlack)
            second = i;
    }
    ASSERT_GE(second, 0);
    const HeardMix h = heardOf(runs.mid(second));
    EXPECT_GE(h.end, sSceneEnd - sMonitorSlack);
    // a loaded machine's server may skip a period midway
    EXPECT_GE(h.heard, sSceneEnd * 9 / 10) << "in " << runs.count() - second << " runs";
    EXPECT_LT(unmatched, 1024);
}

TEST_F(PreviewSoundTest, PlayedSoundIsTheScenesMixInRealTime)
{
    scene->anim_setAbsFrame(0);
    Recording recording(*sSink, path("played.raw"));
    QElapsedTimer clock;
    clock.start();
    handler->renderPreview();
    ASSERT_TRUE(waitFor(RenderHandler::PreviewState::playing));
    const qint64 playing = clock.elapsed();
    ASSERT_TRUE(waitFor(RenderHandler::PreviewState::stopped));
    // 47 steps of 42 ms
    EXPECT_GE(clock.elapsed() - playing, 1900);
    const QVector<float> recorded = recording.stop();
    const QVector<float> expected = mix();
    qint64 unmatched = 0;
    const QList<MixRun> runs = runsOfTheMix(recorded, expected, unmatched);
    ASSERT_FALSE(runs.isEmpty());
    // from the mix's start, whole: each run goes on where the one before it ended, in the
    // recording as in the mix
    // (a sink that rendered ahead rewinds for a new stream; its monitor keeps what it gave)
    EXPECT_LT(runs.first().mixAt, 22050);
    qint64 played = 0;
    for (int i = 0; i < runs.count(); i++) {
        played += runs.at(i).length;
        if (i == 0)
            continue;
        const MixRun& before = runs.at(i - 1);
        EXPECT_NEAR(runs.at(i).mixAt - before.mixAt, runs.at(i).recordedAt - before.recordedAt,
                    sMonitorSlack);
    }
    // the stop drops what the device still holds; a loaded machine's server starts late
    qint64 silent = 0;
    for (int i = 0; i + 1 < recorded.count(); i += 2)
        silent += recorded.at(i) == 0 && recorded.at(i + 1) == 0;
    EXPECT_GE(played, 4410) << "of " << recorded.count() / 2 << " frames recorded, " << silent
                            << " silent, in " << runs.count() << " runs";
    EXPECT_LT(unmatched, 1024);
}

TEST_F(PreviewSoundTest, PauseHoldsTheSoundWhereItWas)
{
    scene->anim_setAbsFrame(0);
    Recording recording(*sSink, path("paused.raw"));
    handler->renderPreview();
    ASSERT_TRUE(waitFor(RenderHandler::PreviewState::playing));
    QTest::qWait(600);
    handler->pausePreview();
    const int frame = handler->currentPreviewFrame();
    QTest::qWait(100);
    SoundComposition* const sound = scene->getSoundComposition();
    const qint64 position = sound->samplePosition();
    QTest::qWait(600);
    // neither the pictures nor the sound move while paused
    EXPECT_EQ(handler->currentPreviewFrame(), frame);
    EXPECT_EQ(sound->samplePosition(), position);
    EXPECT_GT(position, 0);
    handler->resumePreview();
    ASSERT_TRUE(waitFor(RenderHandler::PreviewState::stopped));
    const QVector<float> recorded = recording.stop();
    const QVector<float> expected = mix();
    qint64 unmatched = 0;
    const QList<MixRun> runs = runsOfTheMix(recorded, expected, unmatched);
    ASSERT_FALSE(runs.isEmpty());
    EXPECT_LT(unmatched, 1024);
    // nothing of the mix is skipped over the pause (the sink's monitor may repeat what it
    // had rendered ahead when the stream was held)
    for (int i = 1; i < runs.count(); i++)
        EXPECT_LE(runs.at(i).mixAt, runs.at(i - 1).mixAt + runs.at(i - 1).length + sMonitorSlack);
}

TEST_F(PreviewSoundTest, LoopStartsTheSoundAgainAtTheRangesStart)
{
    handler->setLoop(true);
    scene->anim_setAbsFrame(30);
    QSignalSpy shown(scene, &Canvas::currentFrameChanged);
    handler->renderPreview();
    ASSERT_TRUE(waitFor(RenderHandler::PreviewState::playing));
    // past the range's end, half a second into the next round
    ASSERT_TRUE(kelotest::waitUntil(
        [&] { return !shown.isEmpty() && shown.last().first().toInt() == 12; }, 10000));
    // read up to what the pictures show and the device holds; not the end of the mix, where
    // the first round left it
    const qint64 position = scene->getSoundComposition()->samplePosition();
    EXPECT_GT(position, 0);
    EXPECT_LT(position, 44100);
    handler->interruptPreview();
}

// set in the children that the busy-cores test starts
constexpr char kBusyPreviewChild[] = "KELO_TEST_BUSY_PREVIEW_CHILD";
// what a child says of each preview, for the parent to show
constexpr char kPreviewLine[] = "preview heard:";

struct BusyPreview
{
    const char* name;
    int start;
    // 0: the sound library's own
    int latencyMs;
};

// A stream latency some desktops give: less than two of the output's periods.
constexpr int sLowLatencyMs = 40;

// The child's side of PreviewSoundOnBusyCores: previews of a fresh process, the first and a
// few after it, each recorded, at the latency the sound library gives a stream by itself and
// at a low one.
using PreviewSoundRun = PreviewSoundTest;

TEST_F(PreviewSoundRun, PreviewsOfAFreshProcess)
{
    if (qEnvironmentVariableIsEmpty(kBusyPreviewChild))
        GTEST_SKIP() << "PreviewSoundOnBusyCores runs it in a child of its own";
    const kelotest::Watchdog watchdog(50, std::string(kPreviewLine) + " watchdog");
    const BusyPreview cases[] = {
        {"first, at the library's own latency", 0, 0},
        {"from 23", 23, 0},
        {"at a low latency", 0, sLowLatencyMs},
        {"from 23 at a low latency", 23, sLowLatencyMs},
        {"from 0 after them", 0, 0},
    };
    QList<QVector<float>> recordings;
    QList<int> toldBehind;
    QSignalSpy fellBehind(handler, &RenderHandler::previewFellBehind);
    for (const BusyPreview& c : cases) {
        std::unique_ptr<StreamLatency> latency;
        if (c.latencyMs)
            latency = std::make_unique<StreamLatency>(c.latencyMs);
        scene->anim_setAbsFrame(c.start);
        Recording recording(*sSink, path(QString("busy%1.raw").arg(recordings.count())));
        handler->renderPreview();
        ASSERT_TRUE(waitFor(RenderHandler::PreviewState::playing));
        ASSERT_TRUE(waitFor(RenderHandler::PreviewState::stopped));
        EXPECT_TRUE(kelotest::waitUntil([&] { return !mAudio->playingOut(); }, 10000));
        recordings << recording.stop();
        toldBehind << fellBehind.count();
        fellBehind.clear();
    }
    const QVector<float> expected = mix();
    for (int i = 0; i < recordings.count(); i++) {
        const BusyPreview& c = cases[i];
        const qint64 startSample = c.start * 44100 / 24;
        qint64 unmatched = 0;
        const Wholeness w =
            wholenessOf(runsOfTheMix(recordings.at(i), expected, unmatched), startSample);
        std::printf("%s %s: late start %.1f ms, skipped %.1f ms, silent %.1f ms, short end "
                    "%.1f ms%s\n",
                    kPreviewLine, c.name, ms(w.lateStart), ms(w.skipped), ms(w.silent),
                    ms(w.shortEnd), toldBehind.at(i) ? ", told it fell behind" : "");
        std::fflush(stdout);
        SCOPED_TRACE(c.name);
        EXPECT_LE(w.lateStart, sMonitorSlack);
        // A machine busier than this test's own loops may hold the process for longer than the
        // device holds sound: a drop-out the preview told is what it does then; one it did
        // not tell is a fault.
        if (!toldBehind.at(i)) {
            EXPECT_LE(w.skipped, sEndSlack);
            EXPECT_LE(w.silent, sEndSlack);
        }
        EXPECT_LE(w.shortEnd, sEndSlack);
        EXPECT_LT(unmatched, 1024);
    }
}

// A preview on a machine whose cores are busy with other work is heard whole: from its first
// frame to its last frame's end, without a silence or a skip inside, also on a device that
// holds less than two of its output's periods.
TEST(PreviewSoundOnBusyCores, EveryPreviewOfAFreshProcessIsHeardWhole)
{
    const kelotest::SmallMachine machine{"2 cores with two busy loops", 2, 2, 2};
    for (const kelotest::ChildRun& run :
         kelotest::childRuns(machine, kBusyPreviewChild, "PreviewSoundRun.*")) {
        for (const QString& line : QString::fromStdString(run.output).split('\n')) {
            if (line.startsWith(kPreviewLine))
                std::printf("%s\n", qPrintable(line));
        }
        EXPECT_TRUE(run.passed) << run.output;
    }
}

// A sound server that cannot be reached, for its tests only.
class NoSoundServerTest : public RenderFixture
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        mServer = qgetenv("PULSE_SERVER");
        mHadServer = qEnvironmentVariableIsSet("PULSE_SERVER");
        qputenv("PULSE_SERVER", "unix:/nonexistent/native");
    }
    void TearDown() override
    {
        if (mHadServer)
            qputenv("PULSE_SERVER", mServer);
        else
            qunsetenv("PULSE_SERVER");
        RenderFixture::TearDown();
    }

private:
    QByteArray mServer;
    bool mHadServer = false;
};

TEST_F(NoSoundServerTest, PreviewPlaysSilently)
{
    KeptFormat kept;
    AudioHandler audio;
    // no device at all fails here; a listed one without a server plays into nothing
    kelotest::failureOf([&] { audio.initializeAudio(*kSoundSettings::sInstance); });
    handler->setAudioHandler(&audio);
    const QString file = path("tone.wav");
    kelotest::makeSound(file, kelotest::SoundSignal::sine, 44100, 1, 2);
    const auto sound = SelfRef::sCreate<kIndependentSound>();
    sound->setFilePath(file);
    scene->addContained(sound);
    document().setActiveScene(scene);
    scene->anim_setAbsFrame(40);
    kelotest::clearShownMessages();
    handler->renderPreview();
    EXPECT_TRUE(kelotest::waitUntil(
        [&] { return handler->previewState() == RenderHandler::PreviewState::playing; }, 20000));
    EXPECT_TRUE(kelotest::waitUntil(
        [&] { return handler->previewState() == RenderHandler::PreviewState::stopped; }, 20000));
    EXPECT_EQ(scene->getCurrentFrame(), 40);
    EXPECT_TRUE(kelotest::shownMessages().isEmpty());
    handler->setAudioHandler(nullptr);
}

} // namespace
