#include "Animators/boxtransformanimator.h"
#include "Animators/qrealanimator.h"
#include "Animators/qrealkey.h"
#include "Boxes/rectanglebox.h"
#include "GUI/RenderQueue/outputprofileslistbutton.h"
#include "GUI/RenderQueue/outputsettingsdialog.h"
#include "GUI/RenderQueue/renderinstancewidget.h"
#include "GUI/RenderQueue/renderwidget.h"
#include "GUI/Timeline/timelinedockwidget.h"
#include "GUI/actionbutton.h"
#include "GUI/switchbutton.h"
#include "app/GUI/mainwindowfixture.h"
#include "app/renderfixture.h"
#include "renderqueuefixture.h"
#include "support/menuentry.h"

#include "Private/Tasks/taskscheduler.h"
#include "Render/outputreadback.h"
#include "Render/renderqueue.h"
#include "actions.h"
#include "canvas.h"
#include "document.h"
#include "modalhooks.h"
#include "support/kelotest.h"
#include "support/loopgaps.h"
#include "support/questionanswer.h"
#include "support/smallmachine.h"
#include "support/soundfiles.h"
#include "support/videoclips.h"
#include "support/watchdog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <future>
#include <vector>

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace {

// Chooses the menu entry of the text, or none.
class MenuChoice
{
public:
    explicit MenuChoice(const QString& text)
    {
        mOld = ModalHooks::sSetMenuHook([this, text](QMenu* menu, const QPoint&) -> QAction* {
            QAction* chosen = nullptr;
            for (QAction* const action : menu->actions()) {
                mShown << action->text();
                mEnabled << action->isEnabled();
                if (action->text() == text)
                    chosen = action;
            }
            return chosen;
        });
    }
    ~MenuChoice() { ModalHooks::sSetMenuHook(mOld); }
    QStringList mShown;
    QList<bool> mEnabled;

private:
    ModalHooks::MenuHook mOld;
};

// the texts of the passing messages shown now
QStringList shownNotes()
{
    QStringList texts;
    for (QWidget* const widget : QApplication::allWidgets()) {
        const auto label = qobject_cast<QLabel*>(widget);
        if (label && label->objectName() == "messageLabel" && label->isVisible())
            texts << label->text();
    }
    return texts;
}

TEST_F(RenderWidgetTest, RenderWithNothingCheckedSaysSoAndChangesNothing)
{
    RenderInstanceWidget* const widget = addJob(scene, "a.mov");
    widget->setChecked(false);
    ASSERT_EQ(shownNotes(), QStringList());
    QTest::mouseClick(panel.renderButton(), Qt::LeftButton);
    EXPECT_EQ(shownNotes(), QStringList{RenderWidget::sNothingCheckedText});
    EXPECT_TRUE(idle());
    EXPECT_EQ(widget->getSettings().getCurrentState(), RenderState::none);
    EXPECT_FALSE(QFile::exists(path("a.mov")));
}

// A job whose scene the user deleted stayed checked as "-none-": Render turned it to
// "waiting", and it waited for good. It says why it cannot start, and the next one renders.
TEST_F(RenderWidgetTest, AJobWhoseSceneWasDeletedSaysWhyAndTheNextRenders)
{
    Canvas* const deleted = newScene({{0, 0.}});
    RenderInstanceWidget* const sceneless = addJob(deleted, "gone.mov");
    document().setActiveScene(deleted);
    {
        const kelotest::QuestionAnswer confirmed("Delete");
        Actions::sInstance->deleteSceneAction->execute();
    }
    ASSERT_FALSE(sceneless->getSettings().getTargetCanvas());
    EXPECT_TRUE(sceneless->nameText().contains("-none-"));
    RenderInstanceWidget* const job = addJob(scene, "b.mov");
    QList<int> values;
    QObject::connect(panel.progressBar(), &QProgressBar::valueChanged,
                     [&values](int v) { values << v; });
    bool disabledWhileRendering = false;
    QObject::connect(&job->getSettings(), &RenderInstanceSettings::renderFrameChanged,
                     [&] { disabledWhileRendering = !job->isEnabled(); });
    renderAll();
    const QString why = "<font color='red'>" + QString(RenderQueue::sNoSceneText) + "</font>";
    EXPECT_EQ(sceneless->getSettings().getCurrentState(), RenderState::error);
    EXPECT_TRUE(sceneless->nameText().endsWith(why)) << sceneless->nameText().toStdString();
    EXPECT_EQ(job->getSettings().getCurrentState(), RenderState::finished);
    EXPECT_TRUE(job->nameText().contains("<font color='green'>finished</font>"));
    EXPECT_FALSE(job->isChecked());
    EXPECT_TRUE(job->isEnabled());
    EXPECT_TRUE(disabledWhileRendering);
    EXPECT_TRUE(QFile::exists(path("b.mov")));
    ASSERT_GE(values.count(), 3);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_EQ(values.last(), kLastFrame);
    // and again, at once, at the next Render
    QTest::mouseClick(panel.renderButton(), Qt::LeftButton);
    EXPECT_TRUE(idle());
    EXPECT_TRUE(sceneless->nameText().endsWith(why));
    EXPECT_FALSE(QFile::exists(path("gone.mov")));
}

// Switching a job from MP4 to WAV kept its AAC, which the WAV list offered with Vorbis: the
// render "finished" with a file that decodes for 0.023 s. The list offers what the
// container plays back, and a switched job gets PCM as a new one does.
TEST_F(RenderWidgetTest, AJobSwitchedToWavGetsSoundThatPlaysBack)
{
    addTone(scene, 0);
    RenderInstanceWidget* const job = addJob(scene, "tone.mp4");
    QStringList offered;
    // the job's output settings, the container chosen in the dialog and accepted once its
    // lists settled
    const auto choose = [&](const char* muxer) {
        kelotest::chooseOutput(*job, [&offered, muxer](OutputSettingsDialog& dialog) {
            dialog.formatsBox()->setCurrentText(
                av_guess_format(muxer, nullptr, nullptr)->long_name);
            EXPECT_TRUE(kelotest::waitSettled(dialog));
            offered.clear();
            for (int i = 0; i < dialog.audioCodecsBox()->count(); i++)
                offered << dialog.audioCodecsBox()->itemText(i);
            return true;
        });
        return job->getSettings().getOutputSettings();
    };
    const auto longName = [](const char* encoder) {
        return QString(avcodec_find_encoder_by_name(encoder)->long_name);
    };
    ASSERT_EQ(choose("mp4").audioCodec, avcodec_find_encoder_by_name("aac"));
    const OutputSettings wav = choose("wav");
    EXPECT_FALSE(offered.contains(longName("aac")));
    EXPECT_FALSE(offered.contains(longName("libvorbis")));
    ASSERT_TRUE(wav.audioCodec);
    EXPECT_EQ(wav.audioCodec->id, AV_CODEC_ID_PCM_S16LE);
    EXPECT_TRUE(wav.audioEnabled);
    const QString file = job->getSettings().getOutputDestination();
    EXPECT_EQ(file, path("tone.wav"));
    renderAll();
    EXPECT_EQ(job->getSettings().getCurrentState(), RenderState::finished);
    // the scene's 48 frames at 24 fps
    EXPECT_NEAR(kelotest::decodedSeconds(file), 2.0, 0.01);
}

// Each sound encoder the short lists offer, chosen in a job's output settings, renders a file
// that the tool plays back whole. The WAV list offered AAC and Vorbis, which decode for a
// frame or not at all, MP4's FLAC, which its muxer refuses, and MP3's and Ogg's codecs
// their muxers do not take.
TEST_F(RenderWidgetTest, EverySoundEncoderTheShortListsOfferRendersAFileThatPlaysBack)
{
    constexpr int kFrames = 12;
    toneScene(kFrames);
    RenderInstanceWidget* const job = addJob(scene, "list.mov");
    // the dialog's boxes as a user sets them, pictures off; how many encoders it offered
    const auto choose = [job](const int format, const int audio) {
        int offered = 0;
        kelotest::chooseOutput(*job, [&](OutputSettingsDialog& dialog) {
            dialog.formatsBox()->setCurrentIndex(format);
            dialog.videoGroup()->setChecked(false);
            EXPECT_TRUE(kelotest::waitSettled(dialog));
            dialog.audioCodecsBox()->setCurrentIndex(audio);
            offered = dialog.audioCodecsBox()->count();
            return true;
        });
        return offered;
    };
    // each file under a name of its own, with the container and encoder it holds
    QList<QPair<QString, std::string>> files;
    const int formats = OutputSettingsDialog(OutputSettings()).formatsBox()->count();
    for (int format = 0; format < formats; format++) {
        const int encoders = choose(format, 0);
        for (int audio = 0; audio < encoders; audio++) {
            choose(format, audio);
            const RenderInstanceSettings& settings = job->getSettings();
            const OutputSettings& output = settings.getOutputSettings();
            ASSERT_TRUE(output.audioEnabled && output.audioCodec);
            const std::string name =
                std::string(output.outputFormat->name) + ", " + output.audioCodec->name;
            job->setChecked(true);
            renderAll();
            ASSERT_EQ(settings.getCurrentState(), RenderState::finished)
                << name << ": " << settings.getRenderError().toStdString();
            const QString file = path(QString::number(files.count()) + "-" +
                                      QFileInfo(settings.getOutputDestination()).fileName());
            ASSERT_TRUE(QFile::rename(settings.getOutputDestination(), file)) << name;
            files.append({file, name});
        }
    }
    // the containers with sound each offer some
    EXPECT_GE(files.count(), 10);
    // the tool's start takes longer than its decoding: a few at once
    constexpr int kAtOnce = 8;
    for (int first = 0; first < files.count(); first += kAtOnce) {
        std::vector<std::future<double>> decoded;
        for (int i = first; i < qMin(first + kAtOnce, files.count()); i++) {
            decoded.push_back(std::async(std::launch::async, [file = files.at(i).first] {
                return kelotest::decodedSeconds(file);
            }));
        }
        for (int i = first; i < qMin(first + kAtOnce, files.count()); i++) {
            SCOPED_TRACE(files.at(i).second);
            const double seconds = decoded.at(size_t(i - first)).get();
            EXPECT_GE(seconds, 0.9 * kFrames / 24);
            EXPECT_LE(seconds, 1.3 * kFrames / 24);
        }
    }
}

// Each sound codec of the short lists at each bitrate offered for it, and a codec switched to
// from a lossless one, renders a file whose length, as its header tells and as it decodes,
// is the job's. MP3 was offered 384 kbps, above what its frames hold, and took WAV's lossless
// 384000: WAV's header then told 0.87 s of 1.05 s. Vorbis was offered bitrates it refuses.
class SoundBitratesTest : public RenderWidgetTest
{
protected:
    static constexpr int kFrames = 12;

    void SetUp() override
    {
        RenderWidgetTest::SetUp();
        toneScene(kFrames);
        job = addJob(scene, "rates.wav");
    }

    // the codecs and the bitrates offered
    struct Offered
    {
        QStringList codecs;
        QStringList bitrates;
    };

    // the container, pictures off, then the codec and the bitrate where given
    Offered choose(const char* muxer, const int codec, const int bitrate)
    {
        Offered offered;
        kelotest::chooseOutput(*job, [&](OutputSettingsDialog& dialog) {
            dialog.formatsBox()->setCurrentText(
                av_guess_format(muxer, nullptr, nullptr)->long_name);
            dialog.videoGroup()->setChecked(false);
            EXPECT_TRUE(kelotest::waitSettled(dialog));
            for (int i = 0; i < dialog.audioCodecsBox()->count(); i++)
                offered.codecs << dialog.audioCodecsBox()->itemText(i);
            if (codec >= 0)
                dialog.audioCodecsBox()->setCurrentIndex(codec);
            EXPECT_TRUE(kelotest::waitSettled(dialog));
            for (int i = 0; i < dialog.audioBitratesBox()->count(); i++)
                offered.bitrates << dialog.audioBitratesBox()->itemText(i);
            if (bitrate >= 0)
                dialog.audioBitratesBox()->setCurrentIndex(bitrate);
            return true;
        });
        return offered;
    }

    void expectLength(const std::string& name)
    {
        constexpr double kSeconds = kFrames / 24.0;
        const RenderInstanceSettings& settings = job->getSettings();
        job->setChecked(true);
        renderAll();
        ASSERT_EQ(settings.getCurrentState(), RenderState::finished)
            << name << ": " << settings.getRenderError().toStdString();
        const QString file = settings.getOutputDestination();
        EXPECT_NEAR(kelotest::probedStreams(file).value("duration").toDouble(), kSeconds, 0.06)
            << name;
        EXPECT_NEAR(kelotest::decodedSeconds(file), kSeconds, 0.06) << name;
        QFile::remove(file);
    }

    // every bitrate of each codec of the container the filter takes
    void renderEveryBitrate(const char* muxer, const std::function<bool(const QString&)>& taken)
    {
        const QStringList codecs = choose(muxer, -1, -1).codecs;
        for (int codec = 0; codec < codecs.count(); codec++) {
            if (!taken(codecs.at(codec)))
                continue;
            const QStringList bitrates = choose(muxer, codec, -1).bitrates;
            for (int bitrate = 0; bitrate < bitrates.count(); bitrate++) {
                choose(muxer, codec, bitrate);
                expectLength(std::string(muxer) + ", " + codecs.at(codec).toStdString() + ", " +
                             bitrates.at(bitrate).toStdString());
            }
        }
    }

    RenderInstanceWidget* job = nullptr;
};

TEST_F(SoundBitratesTest, ACodecChosenAfterALosslessOneStartsFromItsDefaultBitrate)
{
    // in WAV, lossless PCM first, then MP3
    const QString mp3 = avcodec_find_encoder(AV_CODEC_ID_MP3)->long_name;
    kelotest::chooseOutput(*job, [&mp3](OutputSettingsDialog& dialog) {
        dialog.formatsBox()->setCurrentText(av_guess_format("wav", nullptr, nullptr)->long_name);
        dialog.audioCodecsBox()->setCurrentIndex(0);
        dialog.audioCodecsBox()->setCurrentText(mp3);
        return kelotest::waitSettled(dialog);
    });
    const OutputSettings carried = job->getSettings().getOutputSettings();
    ASSERT_EQ(carried.audioCodec->id, AV_CODEC_ID_MP3);
    EXPECT_EQ(carried.audioBitrate, 192000);
    expectLength("mp3 after pcm in wav");
}

// WAV's header tells the length from the bitrate; its AC-3 apart, so that each test stays
// short
TEST_F(SoundBitratesTest, EveryWavBitrateKeepsTheFilesLength)
{
    const QString ac3 = avcodec_find_encoder(AV_CODEC_ID_AC3)->long_name;
    renderEveryBitrate("wav", [&ac3](const QString& codec) { return codec != ac3; });
}

TEST_F(SoundBitratesTest, EveryWavAc3BitrateKeepsTheFilesLength)
{
    const QString ac3 = avcodec_find_encoder(AV_CODEC_ID_AC3)->long_name;
    renderEveryBitrate("wav", [&ac3](const QString& codec) { return codec == ac3; });
}

TEST_F(SoundBitratesTest, EveryBitrateOfTheOtherContainersCodecsKeepsTheFilesLength)
{
    const QStringList inWav = choose("wav", -1, -1).codecs;
    for (const char* const muxer : {"mp3", "ogg", "webm"})
        renderEveryBitrate(muxer,
                           [&inWav](const QString& codec) { return !inWav.contains(codec); });
}

// With "Show all formats and codecs" pixel formats are offered untried: one the codec refuses
// fails the job at its start naming the codec and the pixel format as the dialog shows
// them. It said no more than "Could not open codec: Invalid argument".
TEST_F(RenderWidgetTest, APixelFormatTheCodecRefusesFailsTheStartNamingBoth)
{
    RenderInstanceWidget* const job = addJob(scene, "refused.avi");
    const QString codec = avcodec_find_encoder_by_name("mjpeg")->long_name;
    ModalHooks::sSetDialogHook([&codec](QDialog* shown) {
        const auto dialog = dynamic_cast<OutputSettingsDialog*>(shown);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->showAllBox()->click();
        dialog->formatsBox()->setCurrentText(av_guess_format("avi", nullptr, nullptr)->long_name);
        dialog->videoCodecsBox()->setCurrentText(codec);
        dialog->pixelFormatsBox()->setCurrentText("yuv420p");
        return int(QDialog::Accepted);
    });
    job->outputSettingsButton()->click();
    ModalHooks::sSetDialogHook({});
    ASSERT_EQ(job->getSettings().getOutputSettings().videoPixelFormat, AV_PIX_FMT_YUV420P);
    renderAll();
    const QString error = job->getSettings().getRenderError();
    EXPECT_EQ(job->getSettings().getCurrentState(), RenderState::error);
    EXPECT_TRUE(error.contains(codec + " in pixel format yuv420p")) << error.toStdString();
    EXPECT_TRUE(error.contains("choose another codec or pixel format")) << error.toStdString();
    EXPECT_EQ(entries(), QStringList());
}

TEST_F(RenderWidgetTest, FailedJobShowsItsErrorAndTheQueueGoesOn)
{
    RenderInstanceWidget* const failing = addJob(scene, "c.nosuchsuffix");
    OutputSettings none = qtrleOutput();
    none.outputFormat = nullptr;
    failing->getSettings().setOutputSettings(none);
    RenderInstanceWidget* const next = addJob(scene, "d.mov");
    renderAll();
    EXPECT_TRUE(failing->nameText().contains("<font color='red'>No AVOutputFormat provided"));
    EXPECT_EQ(next->getSettings().getCurrentState(), RenderState::finished);
}

TEST_F(RenderWidgetTest, StopDuringARenderEndsTheRunWithoutAFile)
{
    RenderInstanceWidget* const first = addJob(scene, "e.mov");
    RenderInstanceWidget* const second = addJob(scene, "f.mov");
    QObject::connect(&first->getSettings(), &RenderInstanceSettings::renderFrameChanged,
                     [this](int frame) {
                         if (frame >= 3 && panel.stopButton()->isEnabled())
                             QTest::mouseClick(panel.stopButton(), Qt::LeftButton);
                     });
    renderAll();
    EXPECT_EQ(first->getSettings().getCurrentState(), RenderState::none);
    EXPECT_EQ(second->getSettings().getCurrentState(), RenderState::none);
    EXPECT_EQ(entries(), QStringList());
    EXPECT_EQ(scene->getCurrentFrame(), 0);
}

TEST_F(RenderWidgetTest, ClearingTheQueueDuringARenderStopsItAndDropsTheJobs)
{
    addJob(scene, "g.mov");
    addJob(scene, "h.mov");
    bool cleared = false;
    QObject::connect(&panel.instanceWidgets().first()->getSettings(),
                     &RenderInstanceSettings::renderFrameChanged, [&](int frame) {
                         if (frame >= 3 && !cleared) {
                             cleared = true;
                             panel.clearRenderQueue();
                         }
                     });
    QTest::mouseClick(panel.renderButton(), Qt::LeftButton);
    EXPECT_TRUE(kelotest::waitUntil([&] { return cleared && !VideoEncoder::sEncoding(); }, 60000));
    TaskScheduler::sInstance->waitTillFinished();
    EXPECT_TRUE(panel.instanceWidgets().isEmpty());
    EXPECT_TRUE(idle());
    EXPECT_EQ(entries(), QStringList());
    // the panel takes new jobs
    addJob(scene, "i.mov");
    renderAll();
    EXPECT_TRUE(QFile::exists(path("i.mov")));
}

TEST_F(RenderWidgetTest, DuplicateAddsACheckedCopyAndDeleteRemovesTheJob)
{
    RenderInstanceWidget* const job = addJob(scene, "j.mov");
    job->getSettings().setCurrentState(RenderState::error, "failed");
    job->setChecked(false);
    {
        MenuChoice choice("Duplicate");
        QTest::mousePress(job, Qt::RightButton);
        EXPECT_EQ(choice.mShown, QStringList({"Duplicate", "Delete"}));
        EXPECT_EQ(choice.mEnabled, QList<bool>({true, true}));
    }
    ASSERT_EQ(panel.instanceWidgets().count(), 2);
    RenderInstanceWidget* const copy = panel.instanceWidgets().last();
    EXPECT_TRUE(copy->isChecked());
    EXPECT_EQ(copy->getSettings().getCurrentState(), RenderState::none);
    EXPECT_EQ(copy->getSettings().getOutputDestination(), path("j.mov"));
    {
        MenuChoice choice("Delete");
        QTest::mousePress(job, Qt::RightButton);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(panel.instanceWidgets().count(), 1);
    EXPECT_EQ(panel.instanceWidgets().first(), copy);
}

TEST_F(RenderWidgetTest, ProfileMenuWithoutProfiles)
{
    RenderInstanceWidget* const job = addJob(scene, "k.mov");
    const auto saved = OutputSettingsProfile::sOutputProfiles;
    OutputSettingsProfile::sOutputProfiles.clear();
    MenuChoice choice("");
    QTest::mousePress(job->profilesButton(), Qt::LeftButton);
    OutputSettingsProfile::sOutputProfiles = saved;
    EXPECT_EQ(choice.mShown, QStringList({"No profiles", "", "Edit..."}));
    EXPECT_FALSE(choice.mEnabled.first());
}

TEST(RenderInstanceWidget, DestinationFollowsTheFormat)
{
    const AVOutputFormat* const mp4 = av_guess_format("mp4", nullptr, nullptr);
    const AVOutputFormat* const image2 = av_guess_format("image2", nullptr, nullptr);
    const AVCodec* const png = avcodec_find_encoder(AV_CODEC_ID_PNG);
    const AVCodec* const tiff = avcodec_find_encoder(AV_CODEC_ID_TIFF);
    const AVCodec* const jpeg = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    ASSERT_EQ(QString(mp4->extensions), "mp4");
    const struct
    {
        const char* destination;
        const AVOutputFormat* format;
        const AVCodec* videoCodec;
        const char* expected;
    } cases[] = {
        {"/a/b/movie.mkv", mp4, nullptr, "/a/b/movie.mp4"},
        {"/a/b/movie.", mp4, nullptr, "/a/b/movie.mp4"},
        {"/a/b/.mkv", mp4, nullptr, "/a/b/.mkv.mp4"},
        {"/a/b/movie.mp4", mp4, nullptr, "/a/b/movie.mp4"},
        {"/a/b/MOVIE.MP4", mp4, nullptr, "/a/b/MOVIE.mp4"},
        {"/a/b.c/movie", mp4, nullptr, "/a/b.c/movie.mp4"},
        {"/a/b/frame.png", image2, nullptr, "/a/b/frame%05d.png"},
        {"/a/b/frame%05d.png", image2, nullptr, "/a/b/frame%05d.png"},
        // an image sequence takes its encoder's extension
        {"", image2, png, "/p/untitled%05d.png"},
        {"/a/b/frame%05d.png", image2, tiff, "/a/b/frame%05d.tif"},
        {"/a/b/frame%05d.jpg", image2, jpeg, "/a/b/frame%05d.jpg"},
        {"/a/b/frame%05d.png", image2, jpeg, "/a/b/frame%05d.jpeg"},
        {"/a/b/movie.mkv", nullptr, nullptr, "/a/b/movie.mkv"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RenderInstanceWidget::sDestinationForFormat(c.destination, c.format, c.videoCodec,
                                                              "/p"),
                  c.expected)
            << c.destination;
    }
}

} // namespace

namespace {

using WindowRenderQueue = kelotest::MainWindowTest;

TEST_F(WindowRenderQueue, JobsTravelThroughTheProjectFile)
{
    QAction* const add = kelotest::menuEntry(window().menuBar(), {"Scene", "Add to Render Queue"});
    ASSERT_TRUE(add);
    EXPECT_FALSE(add->isEnabled());
    Canvas* const scene = document().createNewScene();
    scene->prp_setName("Queued");
    document().setActiveScene(scene);
    EXPECT_TRUE(add->isEnabled());
    add->trigger();
    add->trigger();
    RenderWidget* const panel = window().renderWidget();
    ASSERT_EQ(panel->instanceWidgets().count(), 2);
    panel->instanceWidgets().at(0)->setChecked(false);
    panel->instanceWidgets().at(1)->getSettings().setOutputDestination("/out/second.mov");
    panel->instanceWidgets().at(1)->getSettings().setCurrentState(RenderState::finished);
    QTemporaryDir dir;
    const QString file = dir.filePath("queue.kl");
    window().saveToFile(file);

    window().openFile(file);
    ASSERT_EQ(panel->instanceWidgets().count(), 2);
    RenderInstanceWidget* const first = panel->instanceWidgets().at(0);
    RenderInstanceWidget* const second = panel->instanceWidgets().at(1);
    EXPECT_FALSE(first->isChecked());
    EXPECT_TRUE(first->nameText().contains("Queued"));
    ASSERT_TRUE(second->getSettings().getTargetCanvas());
    EXPECT_EQ(second->getSettings().getTargetCanvas()->prp_getName(), "Queued");
    EXPECT_NE(second->getSettings().getTargetCanvas(), scene);
    EXPECT_EQ(second->getSettings().getOutputDestination(), "/out/second.mov");
    EXPECT_EQ(second->getSettings().getCurrentState(), RenderState::finished);
    // closing the project midway through a render stops it and drops the queue
    second->getSettings().setOutputDestination(dir.filePath("closed.mov"));
    OutputSettings qtrle;
    qtrle.outputFormat = av_guess_format("mov", nullptr, nullptr);
    qtrle.videoEnabled = true;
    qtrle.videoCodec = avcodec_find_encoder_by_name("qtrle");
    qtrle.videoPixelFormat = AV_PIX_FMT_ARGB;
    second->getSettings().setOutputSettings(qtrle);
    second->setChecked(true);
    bool closed = false;
    QObject::connect(&second->getSettings(), &RenderInstanceSettings::renderFrameChanged, &window(),
                     [&](int frame) {
                         if (frame >= 2 && !closed) {
                             closed = true;
                             window().closeProject();
                         }
                     });
    QTest::mouseClick(panel->renderButton(), Qt::LeftButton);
    EXPECT_TRUE(kelotest::waitUntil([&] { return closed && !VideoEncoder::sEncoding(); }, 60000));
    TaskScheduler::sInstance->waitTillFinished();
    EXPECT_TRUE(panel->instanceWidgets().isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"queue.kl"}));
}

// "New...", "Open...", "Revert" and "Close", chosen while a job of the project renders, dropped
// the render without a word. They ask first. Stopping stops the render before the project's
// scenes go: nothing is left in its folder, nothing waits, and a job of the project that
// follows renders. Kept, the render ends whole and the project stays.
TEST_F(WindowRenderQueue, ReplacingTheProjectWhileItRendersAsksFirst)
{
    const struct
    {
        const char* name;
        QStringList entry;
    } commands[] = {
        {"New", {"File", "New..."}},
        {"Open", {"File", "Open..."}},
        {"Revert", {"File", "Revert"}},
        {"Close", {"File", "Close"}},
    };
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("out"));
    const QString other = dir.filePath("other.kl");
    ModalHooks::sSetFileDialogHook([other](QFileDialog& dialog) {
        dialog.selectFile(other);
        return int(QDialog::Accepted);
    });
    QStringList asked;
    QString renderAnswer;
    ModalHooks::sSetQuestionHook(
        [&](QWidget*, const QString& title, const QString&, const QStringList& buttons, int) {
            asked << title;
            return title == "Render" ? int(buttons.indexOf(renderAnswer)) : 0;
        });
    const auto restore = qScopeGuard([] { ModalHooks::sSetFileDialogHook(nullptr); });
    const auto rendered = [this](Canvas* const scene, const QString& file) {
        RenderInstanceSettings* const job = window().renderQueue().createJob(scene);
        job->setOutputSettings(qtrleOutput());
        job->setOutputDestination(file);
        return job;
    };
    for (const auto& c : commands) {
        for (const QString answer : {"Stop Render", "Cancel"}) {
            SCOPED_TRACE(std::string(c.name) + ", " + answer.toStdString());
            renderAnswer = answer;
            window().closeProject();
            kelotest::clearShownMessages();
            Canvas* const scene = document().createNewScene();
            scene->setCanvasSize(64, 36);
            scene->setFrameRange({0, 47});
            scene->addContained(SelfRef::sCreate<RectangleBox>());
            document().setActiveScene(scene);
            window().saveToFile(other);
            window().saveFile(dir.filePath("project.kl"), true);
            RenderInstanceSettings* const job = rendered(scene, dir.filePath("out/render.mov"));
            bool chosen = false;
            QObject::connect(job, &RenderInstanceSettings::renderFrameChanged, &window(),
                             [&, entry = c.entry](int frame) {
                                 if (frame < 2 || std::exchange(chosen, true))
                                     return;
                                 QTimer::singleShot(0, &window(), [this, entry] {
                                     kelotest::menuEntry(window().menuBar(), entry)->trigger();
                                 });
                             });
            asked.clear();
            RenderWidget* const panel = window().renderWidget();
            QTest::mouseClick(panel->renderButton(), Qt::LeftButton);
            EXPECT_TRUE(kelotest::waitUntil(
                [&] {
                    return chosen && !RenderHandler::sInstance->outputRendering() &&
                           !VideoEncoder::sEncoding();
                },
                20000));
            TaskScheduler::sInstance->waitTillFinished();
            EXPECT_TRUE(chosen);
            EXPECT_EQ(asked.value(0), "Render");
            const QStringList out = QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden);
            EXPECT_FALSE(TaskScheduler::sInstance->alwaysQue());
            EXPECT_FALSE(TaskScheduler::sInstance->hasCallbacks());
            // a stop the user asked for is no failure
            EXPECT_TRUE(kelotest::shownMessages().isEmpty());
            if (answer == "Cancel") {
                EXPECT_EQ(out, QStringList{"render.mov"});
                ASSERT_EQ(document().getScenes().count(), 1);
                EXPECT_EQ(document().getScenes().first(), scene);
                EXPECT_EQ(job->getCurrentState(), RenderState::finished);
                QFile::remove(dir.filePath("out/render.mov"));
                continue;
            }
            EXPECT_EQ(out, QStringList());
            // the project there now renders
            settle();
            Canvas* next = document().getScenes().isEmpty() ? document().createNewScene()
                                                            : document().getScenes().first().get();
            next->setCanvasSize(64, 36);
            next->setFrameRange({0, 11});
            rendered(next, dir.filePath("out/next.mov"));
            QTest::mouseClick(panel->renderButton(), Qt::LeftButton);
            EXPECT_TRUE(kelotest::waitUntil(
                [&] {
                    return QFile::exists(dir.filePath("out/next.mov")) &&
                           !VideoEncoder::sEncoding();
                },
                20000));
            TaskScheduler::sInstance->waitTillFinished();
            QFile::remove(dir.filePath("out/next.mov"));
        }
    }
}

} // namespace

namespace {

using WindowPreviewAndRender = kelotest::MainWindowTest;

// A preview and a render to a file never run together: Render rests while a preview runs,
// and Space during a render starts nothing, so the render ends with its whole file.
TEST_F(WindowPreviewAndRender, NeverRunTogether)
{
    constexpr int kLast = 47;
    Canvas* const scene = document().createNewScene();
    scene->setCanvasSize(64, 36);
    scene->setFps(24);
    scene->setFrameRange({0, kLast});
    // keys on every frame's opacity: no two frames share a picture
    const auto box = SelfRef::sCreate<RectangleBox>();
    scene->addContained(box);
    QrealAnimator* const opacity = box->getBoxTransformAnimator()->getOpacityAnimator();
    for (const int frame : {0, kLast})
        opacity->anim_appendKey(StdSelfRef::sCreate<QrealKey>(frame, frame, opacity));
    document().setActiveScene(scene);
    TimelineDockWidget* const dock = window().timelineDockWidget();
    RenderWidget* const panel = window().renderWidget();
    RenderHandler* const handler = RenderHandler::sInstance;
    ASSERT_TRUE(handler);

    QTest::keyClick(&window(), Qt::Key_Space);
    EXPECT_NE(handler->previewState(), RenderHandler::PreviewState::stopped);
    EXPECT_FALSE(panel->renderButton()->isEnabled());
    QTest::keyClick(&window(), Qt::Key_Escape);
    EXPECT_EQ(handler->previewState(), RenderHandler::PreviewState::stopped);
    EXPECT_TRUE(panel->renderButton()->isEnabled());

    QTemporaryDir dir;
    RenderInstanceSettings* const job = window().renderQueue().createJob(scene);
    job->setOutputSettings(qtrleOutput());
    job->setOutputDestination(dir.filePath("whole.mov"));
    QSignalSpy previews(handler, &RenderHandler::previewBeingRendered);
    bool pressed = false;
    bool playOffWhileRendering = false;
    QObject::connect(job, &RenderInstanceSettings::renderFrameChanged, &window(), [&](int frame) {
        if (frame < 2 || pressed)
            return;
        pressed = true;
        playOffWhileRendering =
            !dock->playButton()->isEnabled() && !dock->playFromBeginningButton()->isEnabled();
        QTest::keyClick(&window(), Qt::Key_Space);
    });
    QTest::mouseClick(panel->renderButton(), Qt::LeftButton);
    EXPECT_TRUE(kelotest::waitUntil(
        [&] {
            return job->getCurrentState() != RenderState::rendering && !VideoEncoder::sEncoding();
        },
        30000));
    TaskScheduler::sInstance->waitTillFinished();
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(playOffWhileRendering);
    EXPECT_EQ(previews.count(), 0);
    EXPECT_EQ(handler->previewState(), RenderHandler::PreviewState::stopped);
    EXPECT_EQ(job->getCurrentState(), RenderState::finished);
    EXPECT_TRUE(dock->playButton()->isEnabled());
    EXPECT_EQ(kelotest::probedStreams(dir.filePath("whole.mov")).value("0.nb_read_frames"),
              QString::number(kLast + 1));
}

// The dialog's own choices for a job as a user makes them, accepted: the container, sound
// off, then the video codec and the pixel format where given (-1 leaves what the dialog
// chose). How many codecs and pixel formats it offered.
struct PictureChoice
{
    int codecs = 0;
    int pixelFormats = 0;
};

PictureChoice choosePictures(RenderInstanceWidget& job, const int format, const int codec,
                             const int pixelFormat)
{
    PictureChoice offered;
    kelotest::chooseOutput(job, [&](OutputSettingsDialog& dialog) {
        dialog.formatsBox()->setCurrentIndex(format);
        dialog.audioGroup()->setChecked(false);
        EXPECT_TRUE(kelotest::waitSettled(dialog));
        offered.codecs = dialog.videoCodecsBox()->count();
        if (codec >= 0)
            dialog.videoCodecsBox()->setCurrentIndex(codec);
        EXPECT_TRUE(kelotest::waitSettled(dialog));
        offered.pixelFormats = dialog.pixelFormatsBox()->count();
        if (pixelFormat >= 0)
            dialog.pixelFormatsBox()->setCurrentIndex(pixelFormat);
        return true;
    });
    return offered;
}

// Every codec and pixel format the short lists offer renders a file that plays back whole.
// MJPEG and lossless JPEG were offered in yuv420p, yuv422p and yuv444p, which they refuse,
// libx264 in nv16 and nv20le, PNG and TIFF in pal8, which no picture converts to, and VP8 in
// yuva420p; AVI's first codec left its yuv420p to lossless JPEG. Each codec is rendered
// first with the pixel format the dialog left it, then in each one it offers. One test per
// container, so that each stays short.
class PictureChoicesTest : public RenderWidgetTest
{
protected:
    void renderEveryChoice(const char* muxer)
    {
        constexpr int kFrames = 3;
        scene->setFrameRange({0, kFrames - 1});
        RenderInstanceWidget* const job = addJob(scene, "pictures.mov");
        const int format = OutputSettingsDialog(OutputSettings())
                               .formatsBox()
                               ->findText(av_guess_format(muxer, nullptr, nullptr)->long_name);
        ASSERT_GE(format, 0) << muxer;
        int rendered = 0;
        const int codecs = choosePictures(*job, format, -1, -1).codecs;
        for (int codec = 0; codec < codecs; codec++) {
            const int pixelFormats = choosePictures(*job, format, codec, -1).pixelFormats;
            for (int pixel = -1; pixel < pixelFormats; pixel++) {
                choosePictures(*job, format, codec, pixel);
                const RenderInstanceSettings& settings = job->getSettings();
                const OutputSettings& output = settings.getOutputSettings();
                ASSERT_TRUE(output.videoEnabled && output.videoCodec);
                const std::string name = std::string(output.outputFormat->name) + ", " +
                                         output.videoCodec->name + ", " +
                                         av_get_pix_fmt_name(output.videoPixelFormat);
                job->setChecked(true);
                renderAll();
                ASSERT_EQ(settings.getCurrentState(), RenderState::finished)
                    << name << ": " << settings.getRenderError().toStdString();
                const auto probed = kelotest::probedStreams(settings.getOutputDestination());
                EXPECT_EQ(probed.value("0.nb_read_frames"), QString::number(kFrames)) << name;
                EXPECT_EQ(probed.value("0.width"), QString::number(kWidth)) << name;
                EXPECT_EQ(probed.value("0.height"), QString::number(kHeight)) << name;
                for (const QString& entry : entries())
                    QFile::remove(path(entry));
                rendered++;
            }
        }
        std::printf("%s: %d choices rendered\n", muxer, rendered);
        EXPECT_GT(rendered, codecs);
    }
};

TEST_F(PictureChoicesTest, EveryImageChoiceRendersPicturesThatPlayBack)
{
    renderEveryChoice("image2");
}

TEST_F(PictureChoicesTest, EveryQuickTimeChoiceRendersAFileThatPlaysBack)
{
    renderEveryChoice("mov");
}

TEST_F(PictureChoicesTest, EveryMp4ChoiceRendersAFileThatPlaysBack)
{
    renderEveryChoice("mp4");
}

TEST_F(PictureChoicesTest, EveryMatroskaChoiceRendersAFileThatPlaysBack)
{
    renderEveryChoice("matroska");
}

TEST_F(PictureChoicesTest, EveryAviChoiceRendersAFileThatPlaysBack)
{
    renderEveryChoice("avi");
}

TEST_F(PictureChoicesTest, EveryWebmChoiceRendersAFileThatPlaysBack)
{
    renderEveryChoice("webm");
}

// A job set to the encoder in the container through the dialog, all formats and codecs shown.
void chooseEncoder(RenderInstanceWidget& job, const char* muxer, const AVCodec* encoder)
{
    ModalHooks::sSetDialogHook([muxer, encoder](QDialog* shown) {
        const auto dialog = dynamic_cast<OutputSettingsDialog*>(shown);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->showAllBox()->click();
        dialog->formatsBox()->setCurrentText(av_guess_format(muxer, nullptr, nullptr)->long_name);
        dialog->videoCodecsBox()->setCurrentText(encoder->long_name);
        return int(QDialog::Accepted);
    });
    job.outputSettingsButton()->click();
    ModalHooks::sSetDialogHook({});
}

// A job whose encoder never returns from its close: SVT-AV1 waits for ever when it is freed
// before it had a picture. QuickTime refuses the stream its read-back check opened the
// encoder for, and a folder that takes no file fails the job once the encoder is open; each
// held the window at Render for good.
constexpr char kStartChild[] = "KELO_TEST_START_CHILD";
constexpr char kStartEnd[] = "start end:";

using RenderStartRun = RenderWidgetTest;

TEST_F(RenderStartRun, SvtAv1JobsThatCannotBeWrittenFailAndTheWindowGoesOn)
{
    if (qEnvironmentVariableIsEmpty(kStartChild))
        GTEST_SKIP() << "RenderStart runs it in a child of its own";
    const kelotest::Watchdog watchdog(50, std::string(kStartEnd) + " watchdog");
    const AVCodec* const svt = avcodec_find_encoder_by_name("libsvtav1");
    if (!svt)
        GTEST_SKIP() << "this FFmpeg has no SVT-AV1 encoder";
    const struct
    {
        const char* muxer;
        const char* file;
        const char* why;
    } cases[] = {
        {"mov", "clip.mov", "so that it plays back (the muxer refuses it"},
        {"mp4", "missing/clip.mp4", "No such file or directory"},
    };
    // the least height SVT-AV1 takes
    scene->setCanvasSize(160, 96);
    QList<RenderInstanceWidget*> jobs;
    for (const auto& c : cases) {
        RenderInstanceWidget* const job = addJob(scene, c.file);
        chooseEncoder(*job, c.muxer, svt);
        ASSERT_EQ(job->getSettings().getOutputSettings().videoCodec, svt) << c.muxer;
        jobs << job;
    }
    const kelotest::LoopGaps holds;
    QTest::mouseClick(panel.renderButton(), Qt::LeftButton);
    const bool ended =
        kelotest::waitUntil([this] { return idle() && !VideoEncoder::sEncoding(); }, 40000);
    std::printf("%s %s, the window held for %lld ms at most (%lld ms between turns)\n", kStartEnd,
                ended ? "ended" : "waited", holds.longestWork(), holds.longestWall());
    std::fflush(stdout);
    ASSERT_TRUE(ended);
    for (int i = 0; i < jobs.count(); i++) {
        const RenderInstanceSettings& job = jobs.at(i)->getSettings();
        EXPECT_EQ(job.getCurrentState(), RenderState::error) << cases[i].muxer;
        EXPECT_TRUE(job.getRenderError().contains(cases[i].why))
            << job.getRenderError().toStdString();
    }
}

// Render of those jobs in a fresh process on a small, busy machine ends them, and the window
// keeps turning meanwhile.
TEST(RenderStart, FreshProcessesOnBusyCoresEndJobsWhoseEncoderWouldNotClose)
{
    const kelotest::SmallMachine machine{"2 cores with two busy loops", 2, 2, 2};
    for (const kelotest::ChildRun& run :
         kelotest::childRuns(machine, kStartChild, "RenderStartRun.*")) {
        EXPECT_TRUE(kelotest::says(run, std::string(kStartEnd) + " ended")) << run.output;
        EXPECT_TRUE(run.passed) << run.output;
    }
}

// An SVT-AV1 job's encoder takes half a second or more to open on a busy machine, at 160 x 96
// too: it opened on the GUI thread and held the window for all of it. It opens on the job's own
// thread, and the job ends however the user's Stop falls: while its read-back check is held (as a
// check caught in its encoder would be), while its encoder opens, as it starts; a held check let go
// and a job left alone render whole. The window turns all the while.
constexpr char kOpenChild[] = "KELO_TEST_OPEN_CHILD";
constexpr char kOpenEnd[] = "open end:";

using RenderOpenRun = RenderWidgetTest;

TEST_F(RenderOpenRun, SvtAv1JobsStartAndStopWhileTheWindowTurns)
{
    if (qEnvironmentVariableIsEmpty(kOpenChild))
        GTEST_SKIP() << "RenderOpen runs it in a child of its own";
    const kelotest::Watchdog watchdog(100, std::string(kOpenEnd) + " watchdog");
    const AVCodec* const svt = avcodec_find_encoder_by_name("libsvtav1");
    if (!svt)
        GTEST_SKIP() << "this FFmpeg has no SVT-AV1 encoder";
    const auto checking = [] { return VideoEncoder::sInstance->starting(); };
    const auto opening = [] {
        const VideoEncoder* const encoder = VideoEncoder::sInstance;
        return encoder->starting() && (encoder->getState() == kTaskBase::QUED ||
                                       encoder->getState() == kTaskBase::PROCESSING);
    };
    const struct
    {
        const char* name;
        // Stop is pressed once this holds, or as the job starts rendering; with neither the
        // job renders whole
        std::function<bool()> stopWhen;
        bool stopAtStart;
        bool holdChecks;
        RenderState end;
    } cases[] = {
        // first: a fresh process has no check's answer yet
        {"checks held, Stop", checking, false, true, RenderState::none},
        {"checks held, then let go", nullptr, false, true, RenderState::finished},
        {"Stop while the encoder opens", opening, false, false, RenderState::none},
        {"Stop as the job starts", nullptr, true, false, RenderState::none},
        {"left alone", nullptr, false, false, RenderState::finished},
    };
    // the least height SVT-AV1 takes
    scene->setCanvasSize(160, 96);
    scene->setFrameRange({0, 2});
    RenderInstanceWidget* const job = addJob(scene, "clip.mp4");
    chooseEncoder(*job, "mp4", svt);
    ASSERT_EQ(job->getSettings().getOutputSettings().videoCodec, svt);
    // a click's own event asks the X server where the cursor is: the buttons are clicked as a
    // key clicks them, so that a busy server's answer is not taken for the render's
    const auto stop = [this] {
        EXPECT_TRUE(panel.stopButton()->isEnabled());
        panel.stopButton()->click();
    };
    qint64 longest = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = job->getSettings().getOutputDestination();
        QFile::remove(file);
        job->setChecked(true);
        OutputReadBack::sHoldChecks(c.holdChecks);
        const kelotest::LoopGaps holds;
        QMetaObject::Connection atStart;
        if (c.stopAtStart)
            atStart = QObject::connect(&job->getSettings(), &RenderInstanceSettings::stateChanged,
                                       [&stop](const RenderState state) {
                                           if (state == RenderState::rendering)
                                               stop();
                                       });
        panel.renderButton()->click();
        if (c.stopWhen) {
            ASSERT_TRUE(kelotest::waitUntil(c.stopWhen, 30000));
            stop();
        }
        OutputReadBack::sHoldChecks(false);
        const bool ended =
            kelotest::waitUntil([this] { return idle() && !VideoEncoder::sEncoding(); }, 30000);
        longest = qMax(longest, holds.longestWork());
        std::printf("%s: the window held for %lld ms at most (%lld ms between turns)\n", c.name,
                    holds.longestWork(), holds.longestWall());
        TaskScheduler::sInstance->waitTillFinished();
        QObject::disconnect(atStart);
        ASSERT_TRUE(ended);
        EXPECT_EQ(job->getSettings().getCurrentState(), c.end)
            << job->getSettings().getRenderError().toStdString();
        EXPECT_EQ(QFile::exists(file), c.end == RenderState::finished);
        EXPECT_EQ(entries(),
                  c.end == RenderState::finished ? QStringList({"clip.mp4"}) : QStringList());
    }
    std::printf("%s the window held for %lld ms at most\n", kOpenEnd, longest);
    std::fflush(stdout);
    EXPECT_LE(longest, 100);
}

// SVT-AV1 jobs started and stopped in fresh processes on a small, busy machine: the window
// never waits for their encoder.
TEST(RenderOpen, FreshProcessesOnBusyCoresOpenSvtAv1OffTheWindow)
{
    const kelotest::SmallMachine machine{"2 cores with two busy loops", 2, 2, 2};
    for (const kelotest::ChildRun& run :
         kelotest::childRuns(machine, kOpenChild, "RenderOpenRun.*", 110000)) {
        EXPECT_TRUE(kelotest::says(run, std::string(kOpenEnd) + " the window held")) << run.output;
        EXPECT_TRUE(run.passed) << run.output;
    }
}

// A job's start waits for its streams' read-back checks. Run below the window's priority, they
// starved on a busy machine behind the user's own drawing and rendering, and a start took
// seconds, as long again for a check the dialog had begun for the same choice. In a fresh
// process on one core with forty busy loops, a job set in the dialog starts within seconds
// after Ok, as a job the dialog never saw does.
constexpr char kBusyStartChild[] = "KELO_TEST_BUSY_START_CHILD";
constexpr char kBusyStartEnd[] = "busy start end:";
// What a start may take on such a machine: 0.4-0.6 s there for the job the dialog never saw,
// 1.2-2.4 s for the other, whose dialog began checks for all it showed (4 s, and the 20 s
// bound, with the checks below the window's priority).
constexpr qint64 kMostStartMs = 6000;

using JobStartRun = RenderWidgetTest;

TEST_F(JobStartRun, JobsStartOnBusyCoresAsSoonAsTheirChecksRun)
{
    if (qEnvironmentVariableIsEmpty(kBusyStartChild))
        GTEST_SKIP() << "JobStartOnBusyCores runs it in a child of its own";
    const kelotest::Watchdog watchdog(100, std::string(kBusyStartEnd) + " watchdog");
    const struct
    {
        const char* name;
        const char* file;
        bool throughTheDialog;
    } cases[] = {
        {"a job the dialog never saw", "unseen.avi", false},
        {"a job set in the dialog, Ok, then Render", "chosen.avi", true},
    };
    qint64 longest = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // a stream of its own each: no check answered for it before
        RenderInstanceWidget* const job = addJob(scene, c.file);
        OutputSettings s;
        s.outputFormat = av_guess_format("avi", nullptr, nullptr);
        s.videoEnabled = true;
        s.videoCodec = avcodec_find_encoder_by_name(c.throughTheDialog ? "mpeg4" : "rawvideo");
        s.videoPixelFormat = c.throughTheDialog ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_BGR24;
        job->getSettings().setOutputSettings(s);
        for (RenderInstanceWidget* const other : panel.instanceWidgets())
            other->setChecked(other == job);
        // the dialog begins the checks of what it shows, the job's own among them
        if (c.throughTheDialog)
            kelotest::chooseOutput(*job, [](OutputSettingsDialog&) { return true; });
        ASSERT_EQ(job->getSettings().getOutputSettings().videoCodec, s.videoCodec);
        QElapsedTimer took;
        took.start();
        panel.renderButton()->click();
        const bool started = kelotest::waitUntil(
            [job] { return job->getSettings().getCurrentState() != RenderState::waiting; }, 30000);
        const qint64 ms = took.elapsed();
        longest = qMax(longest, ms);
        std::printf("%s: started in %lld ms\n", c.name, ms);
        ASSERT_TRUE(started);
        EXPECT_EQ(job->getSettings().getCurrentState(), RenderState::rendering)
            << job->getSettings().getRenderError().toStdString();
        panel.stopButton()->click();
        ASSERT_TRUE(
            kelotest::waitUntil([this] { return idle() && !VideoEncoder::sEncoding(); }, 30000));
        TaskScheduler::sInstance->waitTillFinished();
    }
    std::printf("%s started in %lld ms at most\n", kBusyStartEnd, longest);
    std::fflush(stdout);
    EXPECT_LE(longest, kMostStartMs);
}

TEST(JobStartOnBusyCores, FreshProcessesStartJobsWithoutWaitingForTheBusyMachine)
{
    const kelotest::SmallMachine machine{"1 core with forty busy loops", 1, 40, 1};
    for (const kelotest::ChildRun& run :
         kelotest::childRuns(machine, kBusyStartChild, "JobStartRun.*", 110000)) {
        EXPECT_TRUE(kelotest::says(run, std::string(kBusyStartEnd) + " started")) << run.output;
        EXPECT_TRUE(run.passed) << run.output;
    }
}

} // namespace
