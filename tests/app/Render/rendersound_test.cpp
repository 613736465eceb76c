#include "app/renderfixture.h"

#include "Sound/kindependentsound.h"
#include "Sound/ksoundobjectbase.h"
#include "Sound/ksoundsettings.h"
#include "Timeline/durationrectangle.h"
#include "actions.h"
#include "canvas.h"
#include "document.h"
#include "processobjects.h"
#include "support/apptestmain.h"
#include "support/kelotest.h"
#include "support/mp3chirps.h"
#include "support/regressioninputs.h"
#include "support/soundfiles.h"
#include "support/videoclips.h"

#include <QDataStream>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>

namespace {

using kelotest::onset;
using kelotest::probedStreams;

// 440 Hz at 1/8 of full scale, spread by the tool over two channels at -3 dB: the level of
// each over whole periods
constexpr double kToneRms = 0.0625;
// below the tone's second sample, above what a lossy encoder leaves of silence
constexpr double kOnsetLevel = 0.005;

struct Output
{
    const char* muxer;
    const char* videoEncoder; // null: sound only
    const char* audioEncoder;
    AVSampleFormat sampleFormat;
    int sampleRate;
};

OutputSettings outputFor(const Output& o)
{
    OutputSettings s;
    s.outputFormat = av_guess_format(o.muxer, nullptr, nullptr);
    if (o.videoEncoder) {
        s.videoEnabled = true;
        s.videoCodec = avcodec_find_encoder_by_name(o.videoEncoder);
        s.videoPixelFormat = AV_PIX_FMT_YUV420P;
        s.videoBitrate = 1000000;
    }
    s.audioEnabled = true;
    s.audioCodec = avcodec_find_encoder_by_name(o.audioEncoder);
    s.audioSampleFormat = o.sampleFormat;
    s.audioSampleRate = o.sampleRate;
    s.audioChannelsLayout = AV_CH_LAYOUT_STEREO;
    s.audioBitrate = 128000;
    return s;
}

// The index of the file's stream of the type, as ffprobe names it; -1 for none.
int streamOf(const QMap<QString, QString>& probed, const QString& type)
{
    for (int i = 0; probed.contains(QString("%1.index").arg(i)); i++) {
        if (probed.value(QString("%1.codec_type").arg(i)) == type)
            return i;
    }
    return -1;
}

// The mean square level of one channel of interleaved stereo over [first, last).
double rms(const QVector<float>& stereo, qint64 first, qint64 last)
{
    double sum = 0;
    for (qint64 i = first; i < last; i++)
        sum += double(stereo.at(int(i * 2))) * stereo.at(int(i * 2));
    return std::sqrt(sum / double(last - first));
}

// The first sample of a 16-bit render that differs from the source by more than a step (past
// its end the source is silent); -1 for none.
qint64 firstDifference(const QVector<float>& rendered, const QVector<float>& source)
{
    constexpr float kStep = 1.5f / 32768;
    for (int i = 0; i < rendered.count(); i++) {
        const float expected = i < source.count() ? source.at(i) : 0.f;
        if (std::abs(rendered.at(i) - expected) > kStep)
            return i / 2;
    }
    return -1;
}

class RenderSoundTest : public RenderFixture
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        mFormatBefore = kSoundSettings::sData();
    }
    void TearDown() override
    {
        RenderFixture::TearDown();
        // every job gives the process its format back
        EXPECT_TRUE(kSoundSettings::sData() == mFormatBefore);
    }

private:
    kSoundSettingsData mFormatBefore;
};

struct SoundRow
{
    const char* name;
    Output output;
    const char* file;
    const char* codecName;
    // samples the stream may run past the pictures' end: up to one frame of the encoder
    int longerBy;
    // how far the tone's start may move, in samples: lossy encoders spread it
    int onsetSlack;
};

const SoundRow kSoundRows[] = {
    {"aac", {"mp4", "libx264", "aac", AV_SAMPLE_FMT_FLTP, 44100}, "out.mp4", "aac", 1024, 1024},
    {"flac", {"matroska", "mpeg4", "flac", AV_SAMPLE_FMT_S16, 44100}, "out.mkv", "flac", 4608, 1},
    {"opus",
     {"webm", "libvpx-vp9", "libopus", AV_SAMPLE_FMT_FLT, 48000},
     "out.webm",
     "opus",
     960,
     960},
    {"mp3 only",
     {"mp3", nullptr, "libmp3lame", AV_SAMPLE_FMT_FLTP, 44100},
     "out.mp3",
     "mp3",
     1152,
     1152},
    {"flac only", {"flac", nullptr, "flac", AV_SAMPLE_FMT_S16, 44100}, "out.flac", "flac", 0, 1},
    {"wav only",
     {"wav", nullptr, "pcm_s16le", AV_SAMPLE_FMT_S16, 44100},
     "out.wav",
     "pcm_s16le",
     0,
     1},
};

TEST_F(RenderSoundTest, SceneSoundIsWrittenWhereItPlaysAndEndsWithThePictures)
{
    // the scene's 2 s, the tone from 0.5 s on
    addTone(scene, 12);
    for (const SoundRow& row : kSoundRows) {
        SCOPED_TRACE(row.name);
        const QString destination = path(row.file);
        RenderInstanceSettings* const job = newJob(outputFor(row.output), destination);
        job->getRenderSettings().maxFrame = kLastFrame;
        ASSERT_EQ(render(*job), RenderState::finished) << job->getRenderError().toStdString();
        const auto probed = probedStreams(destination);
        const int audio = streamOf(probed, "audio");
        ASSERT_GE(audio, 0);
        const QString a = QString::number(audio) + ".";
        EXPECT_EQ(probed.value(a + "codec_name"), row.codecName);
        const int rate = row.output.sampleRate;
        EXPECT_EQ(probed.value(a + "sample_rate"), QString::number(rate));
        EXPECT_EQ(probed.value(a + "channels"), "2");
        const int video = streamOf(probed, "video");
        EXPECT_EQ(video >= 0, row.output.videoEncoder != nullptr);
        if (video >= 0) {
            EXPECT_EQ(probed.value(QString::number(video) + ".nb_read_frames"), "48");
        }

        const QVector<float> decoded = kelotest::referenceDecode(destination, rate, 2);
        const qint64 count = decoded.count() / 2;
        EXPECT_GE(count, 2 * rate);
        EXPECT_LE(count, 2 * rate + row.longerBy);
        const qint64 start = rate / 2;
        EXPECT_NEAR(double(onset(decoded, 0, kOnsetLevel)), double(start + 1),
                    double(row.onsetSlack));
        EXPECT_LT(rms(decoded, 0, start - row.onsetSlack - 8), 2e-3);
        EXPECT_NEAR(rms(decoded, start + rate / 10, 2 * rate - rate / 10), kToneRms,
                    kToneRms * 0.1);
        QFile::remove(destination);
    }
}

struct CutCase
{
    const char* name;
    qreal fps;
    int firstFrame;
    int lastFrame;
    int toneFrame;
    // where the tone starts in the file, and the file's length, in samples
    qint64 onset;
    qint64 count;
};

TEST_F(RenderSoundTest, JobStartingWithinASecondCutsTheSoundAtItsFirstFrame)
{
    const CutCase cases[] = {
        // sample 55,125 of 44,100 Hz is the job's start; the tone comes 0.25 s later
        {"frame 30 of 24 fps", 24, 30, kLastFrame, 36, 11025, 33075},
        // the first frame lies within half a sample before second 1: nothing of second 0
        {"first sample rounds past its second", 24.0001, 24, kLastFrame, 36, 22050, 44100},
        // the last frame runs 1 ms into second 1: the sound goes with it, and ends with it
        {"last frame into the next second", 23.976, 0, 23, 12, 22072, 44144},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas* const s = newScene({{0, 10.}, {kLastFrame, 54.}});
        s->setFps(c.fps);
        addTone(s, c.toneFrame);
        scene = s;
        RenderInstanceSettings* const job = newJob(wavOutput(), path("cut.wav"));
        job->getRenderSettings().minFrame = c.firstFrame;
        job->getRenderSettings().maxFrame = c.lastFrame;
        ASSERT_EQ(render(*job), RenderState::finished) << job->getRenderError().toStdString();
        const QVector<float> decoded = kelotest::referenceDecode(path("cut.wav"), 44100, 2);
        EXPECT_EQ(decoded.count() / 2, c.count);
        // the sine's first sample is 0
        EXPECT_NEAR(double(onset(decoded, 0, kOnsetLevel)), double(c.onset + 1), 1);
        EXPECT_LT(rms(decoded, 0, c.onset - 1), 1e-4);
    }
}

struct LastFrameCase
{
    const char* name;
    double seconds;
    qreal fps;
    // the job's last frame
    int lastFrame;
};

// A sound is heard to the end of its last frame, whether or not its length is a whole number
// of frames, and nothing of it past its end.
TEST_F(RenderSoundTest, SoundIsHeardThroughItsWholeLastFrame)
{
    const LastFrameCase cases[] = {
        // 48 frames of 1,837.5 samples: the scene's last frame starts at sample 86,363
        {"2 s at 24 fps", 2, 24, kLastFrame},
        {"1.5 s at 24 fps", 1.5, 24, kLastFrame},
        // 48 frames that run past the sound's 88,200 samples
        {"2 s at 23.976 fps", 2, 23.976, kLastFrame},
        // over the sound's own frames, whose last one ends in the second after it starts
        {"1.001 s at 23.976 fps", 1.001, 23.976, 23},
        {"2.002 s at 23.976 fps", 2.002, 23.976, 47},
        {"40.04 s at 23.976 fps", 40.04, 23.976, 959},
        {"1.001 s at 29.97 fps", 1.001, 29.97, 29},
        {"2.002 s at 29.97 fps", 2.002, 29.97, 59},
        {"40.04 s at 29.97 fps", 40.04, 29.97, 1199},
    };
    for (const LastFrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString tone = path("tone.wav");
        kelotest::makeSound(tone, kelotest::SoundSignal::sine, 44100, 2, c.seconds);
        Canvas* const s = newScene({{0, 10.}, {kLastFrame, 54.}});
        s->setFps(c.fps);
        s->setFrameRange({0, qMax(kLastFrame, c.lastFrame)});
        const auto sound = SelfRef::sCreate<kIndependentSound>();
        sound->setFilePath(tone);
        s->addContained(sound);
        scene = s;
        RenderInstanceSettings* const job = newJob(wavOutput(), path("all.wav"));
        job->getRenderSettings().maxFrame = c.lastFrame;
        ASSERT_EQ(render(*job), RenderState::finished) << job->getRenderError().toStdString();
        const QVector<float> source = kelotest::referenceDecode(tone, 44100, 2);
        const QVector<float> decoded = kelotest::referenceDecode(path("all.wav"), 44100, 2);
        ASSERT_EQ(decoded.count() / 2, qRound64(44100 * (c.lastFrame + 1) / c.fps));
        ASSERT_EQ(source.count() / 2, qRound64(44100 * c.seconds));
        EXPECT_EQ(firstDifference(decoded, source), -1);
        QFile::remove(path("all.wav"));
        QFile::remove(tone);
    }
}

// Compressed files imported as File > Import imports them are read past their first second
// while the render mixes: the file holds what the tool decodes of them.
TEST_F(RenderSoundTest, ImportedCompressedSoundsRenderAsTheToolDecodesThem)
{
    for (const char* name : {"sound-mp3-44k-2s.mp3", "sound-m4a-8k-2s.m4a"}) {
        SCOPED_TRACE(name);
        scene = newScene({{0, 10.}, {kLastFrame, 54.}});
        document().setActiveScene(scene);
        const QString input = kelotest::regressionInput(name);
        kelotest::clearShownMessages();
        kBoxOrSound* const sound = kelotest::processObjects().actions().importFile(input);
        ASSERT_TRUE(sound);
        EXPECT_TRUE(kelotest::shownMessages().isEmpty());
        RenderInstanceSettings* const job = newJob(wavOutput(), path("out.wav"));
        job->getRenderSettings().maxFrame = kLastFrame;
        ASSERT_EQ(render(*job), RenderState::finished) << job->getRenderError().toStdString();
        const QVector<float> source = kelotest::referenceDecode(input, 44100, 2);
        const QVector<float> decoded = kelotest::referenceDecode(path("out.wav"), 44100, 2);
        ASSERT_EQ(decoded.count(), 2 * 44100 * 2);
        ASSERT_GE(source.count(), decoded.count());
        EXPECT_EQ(firstDifference(decoded, source), -1);
        QFile::remove(path("out.wav"));
    }
}

// An MP3 of any rate imported as File > Import does and rendered from the start at its own
// rate: sample for sample the tool's decoding from the first sample on, in a clip as long as
// its sound.
TEST_F(RenderSoundTest, ImportedMp3sOfEveryRateRenderAsTheToolDecodesThemFromTheirStart)
{
    for (const int rate : kelotest::kMp3Rates) {
        SCOPED_TRACE(rate);
        scene = newScene({{0, 10.}, {kLastFrame, 54.}});
        document().setActiveScene(scene);
        const QString input = kelotest::mp3Chirp(rate);
        const QVector<float> source = kelotest::referenceDecode(input, rate, 2);
        ASSERT_EQ(source.count(), 2 * 2 * rate);
        kBoxOrSound* const sound = kelotest::processObjects().actions().importFile(input);
        ASSERT_TRUE(sound);
        // two seconds at 24 fps
        EXPECT_EQ(sound->getDurationRectangle()->getFrameDuration(), kLastFrame + 1);
        EXPECT_EQ(static_cast<kSoundObjectBase*>(sound)->durationSeconds(),
                  kelotest::kMp3ChirpSeconds);
        RenderInstanceSettings* const job = newJob(
            outputFor({"wav", nullptr, "pcm_s16le", AV_SAMPLE_FMT_S16, rate}), path("out.wav"));
        job->getRenderSettings().maxFrame = kLastFrame;
        ASSERT_EQ(render(*job), RenderState::finished) << job->getRenderError().toStdString();
        const QVector<float> rendered = kelotest::referenceDecode(path("out.wav"), rate, 2);
        ASSERT_EQ(rendered.count(), source.count());
        EXPECT_EQ(firstDifference(rendered, source), -1);
        QFile::remove(path("out.wav"));
    }
}

TEST_F(RenderSoundTest, SceneWithoutSoundGetsNoAudioStreamAndKeepsTheFormat)
{
    QSignalSpy switched(kSoundSettings::sInstance, &kSoundSettings::settingsChanged);
    RenderInstanceSettings* const job =
        newJob(outputFor({"mp4", "libx264", "aac", AV_SAMPLE_FMT_FLTP, 48000}), path("silent.mp4"));
    job->getRenderSettings().maxFrame = kLastFrame;
    ASSERT_EQ(render(*job), RenderState::finished) << job->getRenderError().toStdString();
    const auto probed = probedStreams(path("silent.mp4"));
    EXPECT_EQ(streamOf(probed, "audio"), -1);
    EXPECT_EQ(probed.value("0.nb_read_frames"), "48");
    EXPECT_EQ(switched.count(), 0);
}

TEST_F(RenderSoundTest, SoundSettingsAreCheckedBeforeAnythingIsSwitchedOrWritten)
{
    addTone(scene, 0);
    const struct
    {
        const char* name;
        std::function<void(OutputSettings&)> change;
        const char* text;
    } cases[] = {
        {"no encoder", [](OutputSettings& s) { s.audioCodec = nullptr; },
         "Audio is enabled without an encoder"},
        {"sample format", [](OutputSettings& s) { s.audioSampleFormat = AV_SAMPLE_FMT_S16; },
         "Audio sample format s16 is not one encoder aac takes"},
        {"rate 0", [](OutputSettings& s) { s.audioSampleRate = 0; },
         "Audio sample rate 0 is not above 0"},
        {"rate not listed", [](OutputSettings& s) { s.audioSampleRate = 44101; },
         "Audio sample rate 44101 is not one encoder aac takes"},
        {"no channels", [](OutputSettings& s) { s.audioChannelsLayout = 0; },
         "Audio channel layout Unrecognized has no channels"},
        // an encoder that lists no rates still gets no more than the mixer takes
        // a muxer may take a codec and write what no reader plays: AAC in WAV decodes for
        // one frame
        {"a container that does not play the codec back",
         [](OutputSettings& s) {
             s.outputFormat = av_guess_format("wav", nullptr, nullptr);
             s.videoEnabled = false;
         },
         "The container WAV / WAVE (Waveform Audio) cannot hold AAC (Advanced Audio Coding) at "
         "44.1 kHz, 128 kbps (Stereo, 32 bits float, planar)"},
        // the job's own sound is what is checked, and an encoder that refuses it is named as
        // such; the start said "Could not open codec: Invalid argument"
        {"an encoder that refuses the rate",
         [](OutputSettings& s) {
             s.outputFormat = av_guess_format("matroska", nullptr, nullptr);
             s.audioCodec = avcodec_find_encoder_by_name("libvorbis");
             s.audioSampleRate = 96000;
             s.audioBitrate = 192000;
         },
         "The encoder refused libvorbis at 96 kHz, 192 kbps (Stereo, 32 bits float, planar)"},
        {"rate beyond the mixer",
         [](OutputSettings& s) {
             s.audioCodec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
             s.audioSampleFormat = AV_SAMPLE_FMT_S16;
             s.audioSampleRate = 400000000;
         },
         "Invalid audio sample rate 400000000 (0 to 768000)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OutputSettings settings = outputFor({"mp4", "libx264", "aac", AV_SAMPLE_FMT_FLTP, 44100});
        c.change(settings);
        QSignalSpy switched(kSoundSettings::sInstance, &kSoundSettings::settingsChanged);
        RenderInstanceSettings* const job = newJob(settings, path("bad.mp4"));
        EXPECT_EQ(render(*job), RenderState::error);
        EXPECT_TRUE(job->getRenderError().contains(c.text)) << job->getRenderError().toStdString();
        EXPECT_EQ(switched.count(), 0);
        EXPECT_EQ(entries(), QStringList());
    }
}

// A mono 16-bit file of silence with a 1 ms click at the start of every second.
void writeClickTrack(const QString& file, int seconds)
{
    constexpr int rate = 44100;
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    QDataStream data(&out);
    data.setByteOrder(QDataStream::LittleEndian);
    const quint32 bytes = quint32(seconds) * rate * 2;
    out.write("RIFF");
    data << quint32(36 + bytes);
    out.write("WAVEfmt ");
    data << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2)
         << quint16(2) << quint16(16);
    out.write("data");
    data << bytes;
    QVector<qint16> second(rate, 0);
    for (int i = 0; i < rate / 1000; i++)
        second[i] = 24000;
    for (int s = 0; s < seconds; s++)
        out.write(reinterpret_cast<const char*>(second.constData()), rate * 2);
}

TEST_F(RenderSoundTest, ClicksLandOnTheirFlashesThroughALongRender)
{
    constexpr int kFrames = 2000;
    const QString clicks = path("clicks.wav");
    writeClickTrack(clicks, 90);
    for (const qreal fps : {24.0, 23.976}) {
        SCOPED_TRACE(fps);
        // the circle is in the picture only on the frame nearest to each click
        QList<QPair<int, qreal>> keys;
        for (int s = 0; qRound(s * fps) < kFrames; s++) {
            const int flash = qRound(s * fps);
            if (flash > 0)
                keys.append({flash - 1, -50.});
            keys.append({flash, 32.});
            keys.append({flash + 1, -50.});
        }
        Canvas* const s = newScene(keys);
        s->setFps(fps);
        s->setFrameRange({0, kFrames - 1});
        const auto sound = SelfRef::sCreate<kIndependentSound>();
        sound->setFilePath(clicks);
        s->addContained(sound);
        scene = s;
        RenderInstanceSettings* const job = newJob(
            outputFor({"mp4", "libx264", "aac", AV_SAMPLE_FMT_FLTP, 44100}), path("sync.mp4"));
        job->getRenderSettings().maxFrame = kFrames - 1;
        ASSERT_EQ(render(*job), RenderState::finished) << job->getRenderError().toStdString();

        const auto probed = probedStreams(path("sync.mp4"));
        const int v = streamOf(probed, "video");
        const int a = streamOf(probed, "audio");
        ASSERT_GE(v, 0);
        ASSERT_GE(a, 0);
        const double videoStart = probed.value(QString("%1.start_time").arg(v)).toDouble();
        const double audioStart = probed.value(QString("%1.start_time").arg(a)).toDouble();
        const QList<QImage> frames = kelotest::decodedFrames(path("sync.mp4"), {kWidth, kHeight});
        ASSERT_EQ(frames.count(), kFrames);
        QList<double> flashes;
        for (int f = 0; f < frames.count(); f++) {
            if (qGray(frames.at(f).pixel(32, 18)) > 100)
                flashes << videoStart + f / fps;
        }
        const QVector<float> decoded = kelotest::referenceDecode(path("sync.mp4"), 44100, 2);
        QList<double> onsets;
        for (qint64 i = onset(decoded, 0, 0.3); i >= 0; i = onset(decoded, i + 22050, 0.3))
            onsets << audioStart + i / 44100.0;
        ASSERT_EQ(onsets.count(), flashes.count());
        ASSERT_GE(flashes.count(), 83);
        const double halfFrame = 0.5 / fps;
        for (int i = 0; i < flashes.count(); i++)
            EXPECT_NEAR(onsets.at(i), flashes.at(i), halfFrame) << "click " << i;
        // the sound ends with the pictures, within one frame of the encoder after them
        const double videoEnd = videoStart + kFrames / fps;
        const double audioEnd = audioStart + (decoded.count() / 2) / 44100.0;
        EXPECT_GE(audioEnd, videoEnd - 1 / 44100.0);
        EXPECT_LE(audioEnd, videoEnd + 1024 / 44100.0);
        QFile::remove(path("sync.mp4"));
    }
}

} // namespace
