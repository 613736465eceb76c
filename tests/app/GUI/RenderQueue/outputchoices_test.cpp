#include "renderqueuefixture.h"

#include "GUI/RenderQueue/outputprofilesdialog.h"
#include "GUI/RenderQueue/outputsettingsdialog.h"
#include "GUI/RenderQueue/renderinstancewidget.h"
#include "Private/Tasks/taskscheduler.h"
#include "Render/outputreadback.h"
#include "Render/outputsettingsprofile.h"
#include "canvas.h"
#include "support/kelotest.h"
#include "support/loopgaps.h"
#include "support/smallmachine.h"
#include "support/soundfiles.h"
#include "support/watchdog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTest>

#include <cstdio>
#include <future>
#include <memory>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
}

namespace {

// An output record as a job or a profile holds it, its encoders by name; null for none.
struct Record
{
    const char* muxer;
    const char* video;
    AVPixelFormat pixelFormat;
    bool videoEnabled;
    int videoBitrate;
    const char* audio;
    AVSampleFormat sampleFormat;
    uint64_t layout;
    int sampleRate;
    int audioBitrate;
    bool audioEnabled;
};

OutputSettings settingsOf(const Record& r)
{
    OutputSettings s;
    s.outputFormat = av_guess_format(r.muxer, nullptr, nullptr);
    s.videoEnabled = r.videoEnabled;
    s.videoCodec = r.video ? avcodec_find_encoder_by_name(r.video) : nullptr;
    s.videoPixelFormat = r.pixelFormat;
    s.videoBitrate = r.videoBitrate;
    s.audioEnabled = r.audioEnabled;
    s.audioCodec = r.audio ? avcodec_find_encoder_by_name(r.audio) : nullptr;
    s.audioSampleFormat = r.sampleFormat;
    s.audioChannelsLayout = r.layout;
    s.audioSampleRate = r.sampleRate;
    s.audioBitrate = r.audioBitrate;
    return s;
}

std::string nameOf(const AVOutputFormat* format)
{
    return format ? format->name : "none";
}

std::string nameOf(const AVCodec* codec)
{
    return codec ? codec->name : "none";
}

void expectSame(const OutputSettings& got, const OutputSettings& want)
{
    EXPECT_EQ(nameOf(got.outputFormat), nameOf(want.outputFormat));
    EXPECT_EQ(got.outputFormat, want.outputFormat);
    EXPECT_EQ(got.videoEnabled, want.videoEnabled);
    EXPECT_EQ(nameOf(got.videoCodec), nameOf(want.videoCodec));
    EXPECT_EQ(got.videoPixelFormat, want.videoPixelFormat);
    EXPECT_EQ(got.videoBitrate, want.videoBitrate);
    EXPECT_EQ(got.audioEnabled, want.audioEnabled);
    EXPECT_EQ(nameOf(got.audioCodec), nameOf(want.audioCodec));
    EXPECT_EQ(got.audioSampleFormat, want.audioSampleFormat);
    EXPECT_EQ(got.audioChannelsLayout, want.audioChannelsLayout);
    EXPECT_EQ(got.audioSampleRate, want.audioSampleRate);
    EXPECT_EQ(got.audioBitrate, want.audioBitrate);
}

constexpr uint64_t kMono = AV_CH_LAYOUT_MONO;
constexpr uint64_t kStereo = AV_CH_LAYOUT_STEREO;

const struct ReopenedRow
{
    const char* name;
    Record record;
    // only "Show all formats and codecs" offers it
    bool wholeList;
} kReopened[] = {
    {"QuickTime, SVT-AV1 and AAC",
     {"mov", "libsvtav1", AV_PIX_FMT_YUV420P, true, 2000000, "aac", AV_SAMPLE_FMT_FLTP, kStereo,
      48000, 128000, true},
     true},
    {"MP4, SVT-AV1 in 10 bits, sound off",
     {"mp4", "libsvtav1", AV_PIX_FMT_YUV420P10LE, true, 4500000, "aac", AV_SAMPLE_FMT_FLTP, kStereo,
      44100, 192000, false},
     true},
    {"MP4, x264 in yuv444p and AAC at 48 kHz",
     {"mp4", "libx264", AV_PIX_FMT_YUV444P, true, 9000000, "aac", AV_SAMPLE_FMT_FLTP, kStereo,
      48000, 128000, true},
     false},
    // the record's own choice stays, though its check refuses it
    {"MP4, x264 in nv16, which does not play back",
     {"mp4", "libx264", AV_PIX_FMT_NV16, true, 9000000, "aac", AV_SAMPLE_FMT_FLTP, kStereo, 44100,
      192000, true},
     false},
    {"Matroska, MPEG-4 and mono Vorbis",
     {"matroska", "mpeg4", AV_PIX_FMT_YUV420P, true, 2500000, "libvorbis", AV_SAMPLE_FMT_FLTP,
      kMono, 44100, 160000, true},
     false},
    {"WebM, VP9 and Opus",
     {"webm", "libvpx-vp9", AV_PIX_FMT_YUV420P, true, 1000000, "libopus", AV_SAMPLE_FMT_FLT,
      kStereo, 48000, 64000, true},
     false},
    {"Images in TIFF",
     {"image2", "tiff", AV_PIX_FMT_RGB24, true, 9000000, nullptr, AV_SAMPLE_FMT_NONE, 0, 0, 0,
      false},
     false},
    {"WAV, mono 24-bit PCM at 96 kHz",
     {"wav", nullptr, AV_PIX_FMT_NONE, false, 4000000, "pcm_s24le", AV_SAMPLE_FMT_S32, kMono, 96000,
      384000, true},
     false},
    {"MP3, LAME at 22.05 kHz",
     {"mp3", nullptr, AV_PIX_FMT_NONE, false, 9000000, "libmp3lame", AV_SAMPLE_FMT_S16P, kStereo,
      22050, 160000, true},
     false},
    {"AVI, FFV1 and fixed-point AC-3",
     {"avi", "ffv1", AV_PIX_FMT_YUV422P, true, 9000000, "ac3_fixed", AV_SAMPLE_FMT_S32P, kStereo,
      48000, 192000, true},
     true},
    // muxers and encoders that share their names with others
    {"ASF stream, WMV 8 and WMA 2",
     {"asf_stream", "wmv2", AV_PIX_FMT_YUV420P, true, 9000000, "wmav2", AV_SAMPLE_FMT_FLTP, kStereo,
      44100, 128000, true},
     true},
    {"Matroska, ProRes (iCodec) and FLAC",
     {"matroska", "prores_aw", AV_PIX_FMT_YUV422P10LE, true, 9000000, "flac", AV_SAMPLE_FMT_S16,
      kStereo, 48000, 384000, true},
     true},
    // the whole list offers pictures in MP3 too: a record from it holds an encoder, turned off
    {"MP3, Shine",
     {"mp3", "png", AV_PIX_FMT_RGB24, false, 9000000, "libshine", AV_SAMPLE_FMT_S16P, kStereo,
      48000, 128000, true},
     true},
};

using ReopenedOutputSettings = RenderWidgetTest;

// A job set to QuickTime and SVT-AV1 with the whole lists came back from its Output Settings
// as PNG, unticked: Ok without a touch made it render PNG frames into its .mov, and MP4 with
// SVT-AV1 came back as x264. A dialog opened on settings shows them, the whole lists ticked
// where the short ones do not hold them, and Ok, once the lists have settled, gives them
// back unchanged: a job's and a profile's under "Edit..." of Output Profiles.
TEST_F(ReopenedOutputSettings, OkWithNothingChangedGivesTheJobAndTheProfileBackWhole)
{
    RenderInstanceWidget* const job = addJob(scene, "reopened.mov");
    const auto saved = OutputSettingsProfile::sOutputProfiles;
    const auto restore = qScopeGuard([&saved] { OutputSettingsProfile::sOutputProfiles = saved; });
    OutputSettingsProfile::sOutputProfiles.clear();
    const auto profile = SelfRef::sCreate<OutputSettingsProfile>();
    OutputSettingsProfile::sOutputProfiles << profile;
    bool wholeList = false;
    const auto okAsShown = [&wholeList](OutputSettingsDialog& dialog) {
        wholeList = dialog.showAllBox()->isChecked();
        return kelotest::waitSettled(dialog);
    };
    for (const ReopenedRow& row : kReopened) {
        SCOPED_TRACE(row.name);
        const OutputSettings settings = settingsOf(row.record);
        if ((row.record.video && !settings.videoCodec) ||
            (row.record.audio && !settings.audioCodec)) {
            std::printf("%s: this FFmpeg lacks an encoder of it\n", row.name);
            continue;
        }
        ASSERT_TRUE(settings.outputFormat);
        job->getSettings().setOutputSettings(settings);
        kelotest::chooseOutput(*job, okAsShown);
        EXPECT_EQ(wholeList, row.wholeList);
        expectSame(job->getSettings().getOutputSettings(), settings);

        profile->setSettings(settings);
        OutputProfilesDialog profiles{OutputSettings()};
        wholeList = !row.wholeList;
        kelotest::answerOutputDialog([&profiles] { profiles.button("Edit...")->click(); },
                                     okAsShown);
        EXPECT_EQ(wholeList, row.wholeList);
        expectSame(profile->getSettings(), settings);
    }
}

// What a rendered sound file holds, as a player's reader finds it.
struct SoundStream
{
    AVCodecID codec = AV_CODEC_ID_NONE;
    int sampleRate = 0;
    int channels = 0;
    // in samples; 0 when any number comes
    int frameSize = 0;
    // as the stream tells it; 0 when it does not
    int64_t bitrate = 0;
    double seconds = 0;
};

SoundStream soundStreamOf(const QString& file)
{
    SoundStream stream;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(file).constData(), nullptr, nullptr) < 0)
        return stream;
    const auto close = qScopeGuard([&format] { avformat_close_input(&format); });
    const int index = avformat_find_stream_info(format, nullptr) < 0
                          ? -1
                          : av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0)
        return stream;
    const AVCodecParameters* const par = format->streams[index]->codecpar;
    stream.codec = par->codec_id;
    stream.sampleRate = par->sample_rate;
    stream.channels = par->ch_layout.nb_channels;
    stream.frameSize = par->frame_size;
    stream.bitrate = par->bit_rate;
    stream.seconds = double(format->duration) / AV_TIME_BASE;
    return stream;
}

// The sound codecs of a container in the layouts, every rate and bitrate the dialog offers
// for each.
struct SoundTable
{
    const char* name;
    const char* muxer;
    std::vector<const char*> codecs;
    std::vector<const char*> layouts;
};

void PrintTo(const SoundTable& table, std::ostream* out)
{
    *out << table.name;
}

// A sound choice as the dialog offers it.
struct SoundChoice
{
    const AVCodec* codec;
    QString layout;
    int rate;
    int bitrate;
};

// Every sound choice the dialog offers, each chosen through it, rendered and decoded: the
// file holds the codec, the rate and the channels chosen, and its header and its decoding
// tell the job's length. libvorbis was offered 35 of 63 rate and bitrate pairs it refuses,
// "Could not open codec: Invalid argument" at the job's start; LAME, AAC and AC-3 were
// offered bitrates they do not write.
class SoundChoicesTest : public RenderWidgetTest, public ::testing::WithParamInterface<SoundTable>
{
protected:
    static constexpr int kFrames = 12;

    void SetUp() override
    {
        RenderWidgetTest::SetUp();
        toneScene(kFrames);
    }

    // the container, pictures off, and the codec; the layout, rate and bitrate where given
    static bool choose(OutputSettingsDialog& dialog, const char* muxer, const SoundChoice& c)
    {
        dialog.formatsBox()->setCurrentText(av_guess_format(muxer, nullptr, nullptr)->long_name);
        dialog.videoGroup()->setChecked(false);
        dialog.audioCodecsBox()->setCurrentText(c.codec->long_name);
        if (!c.layout.isEmpty())
            dialog.channelLayoutsBox()->setCurrentText(c.layout);
        const auto select = [](QComboBox* box, const int data) {
            if (data > 0 && box->findData(data) >= 0)
                box->setCurrentIndex(box->findData(data));
        };
        select(dialog.sampleRatesBox(), c.rate);
        select(dialog.audioBitratesBox(), c.bitrate);
        return kelotest::waitSettled(dialog);
    }

    static QList<int> dataOf(const QComboBox* box)
    {
        QList<int> data;
        for (int i = 0; i < box->count(); i++)
            data << box->itemData(i).toInt();
        return data;
    }

    // every rate and bitrate the dialog offers for the codec in the layout
    QList<SoundChoice> offered(const char* muxer, const AVCodec* codec, const QString& layout)
    {
        QList<SoundChoice> choices;
        // a job only to open the dialog from
        RenderInstanceWidget* const job = addJob(scene, "offered.wav");
        job->setChecked(false);
        kelotest::chooseOutput(*job, [&](OutputSettingsDialog& dialog) {
            EXPECT_TRUE(choose(dialog, muxer, {codec, layout, 0, 0}));
            EXPECT_EQ(dialog.channelLayoutsBox()->currentText(), layout);
            for (const int rate : dataOf(dialog.sampleRatesBox())) {
                EXPECT_TRUE(choose(dialog, muxer, {codec, layout, rate, 0}));
                for (const int bitrate : dataOf(dialog.audioBitratesBox()))
                    choices.append({codec, layout, rate, bitrate});
            }
            return false;
        });
        return choices;
    }

    // the file of the job, checked as the choice says
    void expectPlaysBack(const SoundChoice& c, const QString& file, const double decoded)
    {
        const SoundStream stream = soundStreamOf(file);
        EXPECT_EQ(stream.codec, c.codec->id);
        // Opus keeps the rate it was given in its header, and plays at 48 kHz whatever it was
        EXPECT_EQ(stream.sampleRate, c.codec->id == AV_CODEC_ID_OPUS ? 48000 : c.rate);
        EXPECT_EQ(stream.channels, c.layout == "Mono" ? 1 : 2);
        // these write the same bitrate throughout, which their stream tells
        if (c.codec->id == AV_CODEC_ID_MP3 || c.codec->id == AV_CODEC_ID_AC3) {
            EXPECT_EQ(stream.bitrate, c.bitrate);
        }
        constexpr double kSeconds = kFrames / 24.0;
        // a codec's delay and its last frame's padding come with the file, where the
        // container does not say to drop them: a few of its frames
        const double slack = 0.06 + 3.0 * stream.frameSize / qMax(1, c.rate);
        EXPECT_NEAR(stream.seconds, kSeconds, slack);
        EXPECT_NEAR(decoded, kSeconds, slack);
    }

    void renderEveryChoice()
    {
        const SoundTable& table = GetParam();
        int rendered = 0;
        for (const char* const name : table.codecs) {
            const AVCodec* const codec = avcodec_find_encoder_by_name(name);
            ASSERT_TRUE(codec) << name;
            for (const char* const layout : table.layouts)
                rendered += renderChoices(table.muxer, offered(table.muxer, codec, layout));
        }
        std::printf("%s: %d choices rendered\n", table.name, rendered);
    }

    // A job of each choice, all rendered in one run of the queue, then checked.
    int renderChoices(const char* muxer, const QList<SoundChoice>& choices)
    {
        EXPECT_FALSE(choices.isEmpty());
        QList<RenderInstanceWidget*> jobs;
        for (const SoundChoice& c : choices) {
            RenderInstanceWidget* const job =
                addJob(scene, QString::number(panel.instanceWidgets().count()) + ".wav");
            kelotest::chooseOutput(
                *job, [&](OutputSettingsDialog& dialog) { return choose(dialog, muxer, c); });
            const OutputSettings& output = job->getSettings().getOutputSettings();
            EXPECT_EQ(output.audioSampleRate, c.rate);
            EXPECT_EQ(output.audioBitrate, c.bitrate);
            EXPECT_EQ(OutputSettings::sGetChannelLayoutName(output.audioChannelsLayout), c.layout);
            jobs << job;
        }
        QTest::mouseClick(panel.renderButton(), Qt::LeftButton);
        EXPECT_TRUE(
            kelotest::waitUntil([this] { return idle() && !VideoEncoder::sEncoding(); }, 100000));
        TaskScheduler::sInstance->waitTillFinished();
        // the tool's start takes longer than its decoding: a few at once
        std::vector<std::future<double>> decoded;
        for (RenderInstanceWidget* const job : jobs) {
            decoded.push_back(
                std::async(std::launch::async, [file = job->getSettings().getOutputDestination()] {
                    return QFile::exists(file) ? kelotest::decodedSeconds(file) : 0.0;
                }));
        }
        for (int i = 0; i < jobs.count(); i++) {
            const SoundChoice& c = choices.at(i);
            const RenderInstanceSettings& settings = jobs.at(i)->getSettings();
            SCOPED_TRACE(std::string(muxer) + ", " + c.codec->name + ", " + c.layout.toStdString() +
                         ", " + std::to_string(c.rate) + " Hz, " + std::to_string(c.bitrate) +
                         " b/s");
            EXPECT_EQ(settings.getCurrentState(), RenderState::finished)
                << settings.getRenderError().toStdString();
            expectPlaysBack(c, settings.getOutputDestination(), decoded.at(size_t(i)).get());
            QFile::remove(settings.getOutputDestination());
        }
        panel.clearRenderQueue();
        return jobs.count();
    }
};

TEST_P(SoundChoicesTest, EveryRateAndBitrateOfferedRendersWhatWasChosen)
{
    renderEveryChoice();
}

const std::vector<const char*> kStereoAndMono = {"Stereo", "Mono"};

// WAV's header tells the length from the bitrate; the lossy codecs each in a container of
// their own, stereo and mono apart, so that each test stays short
INSTANTIATE_TEST_SUITE_P(
    Lossy, SoundChoicesTest,
    ::testing::Values(SoundTable{"LAME in WAV, stereo", "wav", {"libmp3lame"}, {"Stereo"}},
                      SoundTable{"LAME in WAV, mono", "wav", {"libmp3lame"}, {"Mono"}},
                      SoundTable{"AC-3 in WAV", "wav", {"ac3"}, kStereoAndMono},
                      SoundTable{"AAC in MP4, stereo", "mp4", {"aac"}, {"Stereo"}},
                      SoundTable{"AAC in MP4, mono", "mp4", {"aac"}, {"Mono"}},
                      SoundTable{"Vorbis in WebM", "webm", {"libvorbis"}, kStereoAndMono},
                      SoundTable{"Opus in WebM", "webm", {"libopus"}, kStereoAndMono}));

INSTANTIATE_TEST_SUITE_P(
    Lossless, SoundChoicesTest,
    ::testing::Values(SoundTable{"FLAC", "flac", {"flac"}, kStereoAndMono},
                      // WavPack takes a bitrate, for its lossy mode
                      SoundTable{
                          "WavPack in Matroska, stereo", "matroska", {"wavpack"}, {"Stereo"}},
                      SoundTable{"WavPack in Matroska, mono", "matroska", {"wavpack"}, {"Mono"}},
                      SoundTable{"8 and 16-bit and float PCM in WAV",
                                 "wav",
                                 {"pcm_s16le", "pcm_u8", "pcm_f32le", "pcm_f64le"},
                                 kStereoAndMono},
                      SoundTable{"24 to 64-bit PCM in WAV",
                                 "wav",
                                 {"pcm_s24le", "pcm_s32le", "pcm_s64le"},
                                 kStereoAndMono},
                      SoundTable{"PCM in AIFF",
                                 "aiff",
                                 {"pcm_s16be", "pcm_s24be", "pcm_s32be", "pcm_f32be", "pcm_f64be"},
                                 kStereoAndMono}));

// The dialog visited every container of its short list in a fresh process and waited on the
// window's thread for each one's checks: its first visit of a container held the window
// 121-445 ms, all 11 1.3-1.6 s, and a check that timed out on a busy machine took its entry
// out of the list. The lists show at once and settle as the checks answer, and the window's
// loop keeps turning.
constexpr char kVisitChild[] = "KELO_TEST_OUTPUT_VISIT_CHILD";
constexpr char kVisitEnd[] = "visit end:";
// the longest the window may be away
constexpr qint64 kMostAwayMs = 100;

using OutputDialogVisitRun = RenderWidgetTest;

TEST_F(OutputDialogVisitRun, EveryContainerOfTheShortListVisitedWithTheWindowTurning)
{
    if (qEnvironmentVariableIsEmpty(kVisitChild))
        GTEST_SKIP() << "OutputDialogOnBusyCores runs it in a child of its own";
    const kelotest::Watchdog watchdog(60, std::string(kVisitEnd) + " watchdog");
    RenderInstanceWidget* const job = addJob(scene, "visit.mov");
    int visited = 0;
    const kelotest::LoopGaps gaps;
    kelotest::chooseOutput(*job, [&](OutputSettingsDialog& dialog) {
        for (int i = 0; i < dialog.formatsBox()->count(); i++) {
            dialog.formatsBox()->setCurrentIndex(i);
            // a while with each, as a user looks at its lists; on a busy machine some
            // checks answer after the next is chosen
            kelotest::waitUntil([&dialog] { return dialog.settled(); }, 2000);
            visited++;
        }
        return false;
    });
    std::printf("%s %d containers, the window away %lld ms at most (%lld ms with the waits for "
                "a core)\n",
                kVisitEnd, visited, qint64(gaps.longest()), qint64(gaps.longestWall()));
    std::fflush(stdout);
    EXPECT_EQ(visited, 11);
    EXPECT_LE(gaps.longest(), kMostAwayMs);
}

TEST(OutputDialogOnBusyCores, FreshProcessesVisitEveryContainerWithoutHoldingTheWindow)
{
    const kelotest::SmallMachine machine{"2 cores with two busy loops", 2, 2, 2};
    for (const kelotest::ChildRun& run :
         kelotest::childRuns(machine, kVisitChild, "OutputDialogVisitRun.*")) {
        EXPECT_TRUE(kelotest::says(run, kVisitEnd)) << run.output;
        EXPECT_TRUE(run.passed) << run.output;
    }
}

// Checks held as one caught inside its encoder's library is (OutputReadBack::sHoldChecks): a
// job whose start waits for them ends by Stop, fails by the bound saying so, and starts once
// they are released; the dialog's entries wait greyed, stay offered and marked past the
// bound, and settle once released, the window turning all the while.
constexpr char kHeldChild[] = "KELO_TEST_HELD_CHECKS_CHILD";
constexpr char kHeldEnd[] = "held end:";

class HeldChecksRun : public RenderWidgetTest
{
protected:
    RenderInstanceWidget* addJob(const QString& file, const char* muxer, const char* encoder,
                                 const AVPixelFormat format)
    {
        RenderInstanceWidget* const job = RenderWidgetTest::addJob(scene, file);
        OutputSettings s;
        s.outputFormat = av_guess_format(muxer, nullptr, nullptr);
        s.videoEnabled = true;
        s.videoCodec = avcodec_find_encoder_by_name(encoder);
        s.videoPixelFormat = format;
        job->getSettings().setOutputSettings(s);
        return job;
    }
    // every other job off
    void only(RenderInstanceWidget* job)
    {
        for (RenderInstanceWidget* const other : panel.instanceWidgets())
            other->setChecked(other == job);
    }
    bool starting() const { return VideoEncoder::sInstance->starting(); }

    static bool greyed(const QComboBox* box, const int index)
    {
        const auto model = qobject_cast<const QStandardItemModel*>(box->model());
        return !model->item(index)->isEnabled();
    }
    static QString tipOf(const QComboBox* box, const int index)
    {
        return box->itemData(index, Qt::ToolTipRole).toString();
    }
};

TEST_F(HeldChecksRun, WaitsEndByTheBoundByStopAndByRelease)
{
    if (qEnvironmentVariableIsEmpty(kHeldChild))
        GTEST_SKIP() << "HeldChecks runs it in a child of its own";
    const kelotest::Watchdog watchdog(60, std::string(kHeldEnd) + " watchdog");
    const auto release = qScopeGuard([] { OutputReadBack::sHoldChecks(false); });
    OutputReadBack::sHoldChecks(true);

    // Stop while the start waits
    RenderInstanceWidget* const stopped =
        addJob("stopped.avi", "avi", "rawvideo", AV_PIX_FMT_BGR24);
    only(stopped);
    QTest::mouseClick(panel.renderButton(), Qt::LeftButton);
    QTest::qWait(300);
    EXPECT_TRUE(starting());
    QTest::mouseClick(panel.stopButton(), Qt::LeftButton);
    EXPECT_TRUE(kelotest::waitUntil([this] { return idle() && !VideoEncoder::sEncoding(); }, 2000));
    EXPECT_EQ(stopped->getSettings().getCurrentState(), RenderState::none);
    EXPECT_FALSE(QFile::exists(path("stopped.avi")));

    // the bound, a job waiting and the dialog open meanwhile
    RenderInstanceWidget* const bounded = addJob("bounded.mov", "mov", "qtrle", AV_PIX_FMT_ARGB);
    only(bounded);
    QTest::mouseClick(panel.renderButton(), Qt::LeftButton);
    qint64 away = -1;
    kelotest::chooseOutput(*addJob("dialog.mkv", "mov", "qtrle", AV_PIX_FMT_ARGB),
                           [&](OutputSettingsDialog& dialog) {
                               const kelotest::LoopGaps gaps;
                               dialog.formatsBox()->setCurrentText(
                                   av_guess_format("matroska", nullptr, nullptr)->long_name);
                               const QComboBox* const codecs = dialog.videoCodecsBox();
                               const int offered = codecs->count();
                               EXPECT_GT(offered, 0);
                               EXPECT_FALSE(dialog.settled());
                               EXPECT_TRUE(greyed(codecs, 0));
                               EXPECT_TRUE(kelotest::waitSettled(dialog));
                               EXPECT_EQ(codecs->count(), offered);
                               EXPECT_FALSE(greyed(codecs, 0));
                               EXPECT_TRUE(tipOf(codecs, 0).startsWith("Not checked"))
                                   << tipOf(codecs, 0).toStdString();
                               away = gaps.longest();
                               return false;
                           });
    EXPECT_TRUE(kelotest::waitUntil([this] { return idle() && !VideoEncoder::sEncoding(); }, 5000));
    EXPECT_EQ(bounded->getSettings().getCurrentState(), RenderState::error);
    EXPECT_TRUE(bounded->getSettings().getRenderError().contains(OutputReadBack::sTimedOutText()))
        << bounded->getSettings().getRenderError().toStdString();
    EXPECT_FALSE(QFile::exists(path("bounded.mov")));

    // released: a waiting job starts, and the dialog's entries, not waited for again once past
    // the bound, settle
    RenderInstanceWidget* const released =
        addJob("released.mkv", "matroska", "ffv1", AV_PIX_FMT_YUV444P);
    RenderInstanceWidget* const reopened = addJob("dialog.mkv", "mov", "qtrle", AV_PIX_FMT_ARGB);
    only(released);
    QTest::mouseClick(panel.renderButton(), Qt::LeftButton);
    QTest::qWait(300);
    EXPECT_TRUE(starting());
    bool answered = false;
    kelotest::chooseOutput(*reopened, [&](OutputSettingsDialog& dialog) {
        dialog.formatsBox()->setCurrentText(
            av_guess_format("matroska", nullptr, nullptr)->long_name);
        const QComboBox* const codecs = dialog.videoCodecsBox();
        EXPECT_TRUE(dialog.settled());
        EXPECT_TRUE(tipOf(codecs, 0).startsWith("Not checked")) << tipOf(codecs, 0).toStdString();
        OutputReadBack::sHoldChecks(false);
        answered = kelotest::waitUntil(
            [codecs] { return codecs->count() > 0 && tipOf(codecs, 0).isEmpty(); }, 10000);
        return false;
    });
    EXPECT_TRUE(answered);
    EXPECT_TRUE(
        kelotest::waitUntil([this] { return idle() && !VideoEncoder::sEncoding(); }, 20000));
    EXPECT_EQ(released->getSettings().getCurrentState(), RenderState::finished)
        << released->getSettings().getRenderError().toStdString();
    std::printf("%s the dialog's window away %lld ms at most\n", kHeldEnd, away);
    std::fflush(stdout);
    EXPECT_LE(away, kMostAwayMs);
}

TEST(HeldChecks, AFreshProcessEndsEachWaitByTheBoundByStopAndByRelease)
{
    const kelotest::SmallMachine machine{"2 cores", 2, 0, 1};
    for (const kelotest::ChildRun& run :
         kelotest::childRuns(machine, kHeldChild, "HeldChecksRun.*")) {
        EXPECT_TRUE(kelotest::says(run, kHeldEnd)) << run.output;
        EXPECT_TRUE(run.passed) << run.output;
    }
}

} // namespace
