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
#include "support/menuentry.h"

#include "Private/Tasks/taskscheduler.h"
#include "Render/renderqueue.h"
#include "actions.h"
#include "canvas.h"
#include "document.h"
#include "modalhooks.h"
#include "support/kelotest.h"
#include "support/questionanswer.h"
#include "support/soundfiles.h"
#include "support/videoclips.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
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

#include <future>
#include <vector>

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

class RenderWidgetTest : public RenderFixture
{
protected:
    RenderInstanceWidget* addJob(Canvas* jobScene, const QString& file)
    {
        panel.createRenderInstanceForScene(jobScene);
        RenderInstanceWidget* const widget = panel.instanceWidgets().last();
        widget->getSettings().setOutputSettings(qtrleOutput());
        widget->getSettings().setOutputDestination(path(file));
        return widget;
    }
    bool idle() const
    {
        return panel.renderButton()->isEnabled() && !panel.pauseButton()->isEnabled() &&
               !panel.stopButton()->isEnabled();
    }
    // Presses Render and waits for the run to end.
    void renderAll()
    {
        QTest::mouseClick(panel.renderButton(), Qt::LeftButton);
        EXPECT_TRUE(
            kelotest::waitUntil([this] { return idle() && !VideoEncoder::sEncoding(); }, 60000));
        TaskScheduler::sInstance->waitTillFinished();
    }

    RenderWidget panel;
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
    // the job's output settings, the container chosen in the dialog and accepted
    const auto choose = [&](const char* muxer) {
        ModalHooks::sSetDialogHook([&offered, muxer](QDialog* shown) {
            const auto dialog = dynamic_cast<OutputSettingsDialog*>(shown);
            if (!dialog)
                return int(QDialog::Rejected);
            dialog->formatsBox()->setCurrentText(
                av_guess_format(muxer, nullptr, nullptr)->long_name);
            offered.clear();
            for (int i = 0; i < dialog->audioCodecsBox()->count(); i++)
                offered << dialog->audioCodecsBox()->itemText(i);
            return int(QDialog::Accepted);
        });
        job->outputSettingsButton()->click();
        ModalHooks::sSetDialogHook({});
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
    scene->setFrameRange({0, kFrames - 1});
    addTone(scene, 0);
    RenderInstanceWidget* const job = addJob(scene, "list.mov");
    // the dialog's boxes as a user sets them, pictures off; how many encoders it offered
    const auto choose = [job](const int format, const int audio) {
        int offered = 0;
        ModalHooks::sSetDialogHook([&](QDialog* shown) {
            const auto dialog = dynamic_cast<OutputSettingsDialog*>(shown);
            if (!dialog)
                return int(QDialog::Rejected);
            dialog->formatsBox()->setCurrentIndex(format);
            dialog->videoGroup()->setChecked(false);
            dialog->audioCodecsBox()->setCurrentIndex(audio);
            offered = dialog->audioCodecsBox()->count();
            return int(QDialog::Accepted);
        });
        job->outputSettingsButton()->click();
        ModalHooks::sSetDialogHook({});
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

} // namespace
