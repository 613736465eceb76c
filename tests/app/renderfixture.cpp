/*
 * Gives render tests a small scene with a moving circle, output settings, jobs, and a way to run a
 * job to its end. SetUp() borrows the process's one encoder and render handler and builds the
 * scene, newJob() ties that scene to a format and a destination, and render() starts the job and
 * waits. Encoder, handler, document and scheduler outlive the test, so TearDown() lets tasks
 * finish and takes the scenes out of the document again.
 */
#include "renderfixture.h"

#include "Animators/coloranimator.h"
#include "Animators/fillsettingsanimator.h"
#include "Animators/outlinesettingsanimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Animators/qrealkey.h"
#include "Boxes/circle.h"
#include "CacheHandlers/sceneframecontainer.h"
#include "Private/Tasks/taskscheduler.h"
#include "Sound/kindependentsound.h"
#include "Timeline/durationrectangle.h"
#include "actions.h"
#include "canvas.h"
#include "document.h"
#include "processobjects.h"
#include "support/apptestmain.h"
#include "support/kelotest.h"
#include "support/questionanswer.h"
#include "support/soundfiles.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTimer>

namespace {

// With both control points disabled the value runs straight between keys: halfway from 10 to 54 it
// is 32.
void linearKey(QrealAnimator* anim, const int frame, const qreal value)
{
    const auto key = StdSelfRef::sCreate<QrealKey>(value, frame, anim);
    key->setC0Enabled(false);
    key->setC1Enabled(false);
    anim->anim_appendKey(key);
}

} // namespace

// QuickTime Animation in ARGB is lossless and keeps the alpha channel, so decoded pictures can be
// compared exactly.
OutputSettings qtrleOutput()
{
    OutputSettings s;
    s.outputFormat = av_guess_format("mov", nullptr, nullptr);
    s.videoEnabled = true;
    s.videoCodec = avcodec_find_encoder_by_name("qtrle");
    s.videoPixelFormat = AV_PIX_FMT_ARGB;
    return s;
}

// Uncompressed 16-bit stereo, at the sample rate addTone()'s file is made with.
OutputSettings wavOutput()
{
    OutputSettings s;
    s.outputFormat = av_guess_format("wav", nullptr, nullptr);
    s.audioEnabled = true;
    s.audioCodec = avcodec_find_encoder_by_name("pcm_s16le");
    s.audioSampleFormat = AV_SAMPLE_FMT_S16;
    s.audioSampleRate = 44100;
    s.audioChannelsLayout = AV_CH_LAYOUT_STEREO;
    s.audioBitrate = 128000;
    return s;
}

Document& RenderFixture::document()
{
    return kelotest::processObjects().document();
}

void RenderFixture::SetUp()
{
    ASSERT_TRUE(mDir.isValid());
    encoder = &kelotest::processObjects().encoder();
    handler = &kelotest::processObjects().renderHandler();
    // the process's one handler, as a new one: an earlier test may have left it looping
    handler->setLoop(false);
    scene = newScene({{0, 10.}, {kLastFrame, 54.}});
}

void RenderFixture::TearDown()
{
    // Tasks may still be using a scene, so they end before any scene is removed.
    TaskScheduler::sInstance->waitTillFinished();
    for (const QPointer<Canvas>& s : qAsConst(mScenes)) {
        // A QPointer turns null once its scene is deleted, which a test may bring about through
        // deleteActiveSceneLater().
        if (!s)
            continue;
        document().removeVisibleScene(s);
        document().removeScene(s->ref<Canvas>());
    }
}

Canvas* RenderFixture::newScene(const QList<QPair<int, qreal>>& xKeys)
{
    Canvas* const s = document().createNewScene();
    s->setCanvasSize(kWidth, kHeight);
    s->setFps(24);
    s->setFrameRange({0, kLastFrame});
    // the scene's own render at the size of the jobs' pictures
    s->setResolution(1);
    s->getBgColorAnimator()->setColor(QColor(0, 0, 0, 0));
    // a radius off the pixel grid: the edge is half covered, so half transparent
    addMovingCircle(s, xKeys, 18, 9.5, QColor(250, 120, 30));
    document().addVisibleScene(s);
    mScenes << s;
    return s;
}

void RenderFixture::addMovingCircle(Canvas* const s, const QList<QPair<int, qreal>>& xKeys,
                                    const qreal y, const qreal radius, const QColor& colour)
{
    const auto circle = SelfRef::sCreate<Circle>();
    circle->setRadius(radius);
    for (const auto& key : xKeys)
        linearKey(circle->getCenterAnimator()->getXAnimator(), key.first, key.second);
    // The height gets no keys, so the circle moves only sideways.
    circle->getCenterAnimator()->getYAnimator()->setCurrentBaseValue(y);
    circle->getFillSettings()->setPaintType(PaintType::flat);
    circle->getFillSettings()->setCurrentColor(colour);
    circle->getStrokeSettings()->setPaintType(PaintType::none);
    s->addContained(circle);
}

void RenderFixture::addTone(Canvas* const s, const int frame)
{
    // made once for the program
    static QTemporaryDir dir;
    const QString file = dir.filePath("tone.wav");
    if (!QFile::exists(file))
        kelotest::makeSound(file, kelotest::SoundSignal::sine, 44100, 2, 2);
    const auto sound = SelfRef::sCreate<kIndependentSound>();
    sound->setFilePath(file);
    s->addContained(sound);
    sound->getDurationRectangle()->changeFramePosBy(frame);
}

RenderInstanceSettings* RenderFixture::newJob(const OutputSettings& output,
                                              const QString& destination)
{
    auto job = std::make_unique<RenderInstanceSettings>(scene);
    job->setOutputSettings(output);
    job->setOutputDestination(destination);
    // The fixture owns the job. The vector holds pointers, so jobs handed out earlier stay where
    // they are when it grows.
    mJobs.push_back(std::move(job));
    return mJobs.back().get();
}

RenderState RenderFixture::render(RenderInstanceSettings& job)
{
    VideoEncoderEmitter* const e = encoder->getEmitter();
    // The spies come before the start, so that an end signalled before renderFromSettings()
    // returns still counts. Any one of the four signals ends the wait.
    QSignalSpy finished(e, &VideoEncoderEmitter::encodingFinished);
    QSignalSpy interrupted(e, &VideoEncoderEmitter::encodingInterrupted);
    QSignalSpy failed(e, &VideoEncoderEmitter::encodingFailed);
    QSignalSpy startFailed(e, &VideoEncoderEmitter::encodingStartFailed);
    handler->renderFromSettings(&job);
    const bool ended = kelotest::waitUntil(
        [&] {
            return finished.count() + interrupted.count() + failed.count() + startFailed.count() >
                   0;
        },
        60000);
    // ASSERT cannot be used in a function that returns a value, so a timeout after 60 seconds is
    // recorded and the state is still returned.
    EXPECT_TRUE(ended);
    TaskScheduler::sInstance->waitTillFinished();
    // a failure's box comes from the event loop after the end
    QCoreApplication::processEvents();
    return job.getCurrentState();
}

QImage RenderFixture::sceneFrame(const int frame)
{
    scene->anim_setAbsFrame(frame);
    document().actionFinished();
    TaskScheduler::sInstance->waitTillFinished();
    // The copy has its own pixels, so it stays valid when the scene drops this frame. Without a
    // frame the result is a null image.
    const auto shown = scene->getSceneFrame();
    return shown ? shown->getImage().copy() : QImage();
}

QStringList RenderFixture::entries() const
{
    // Hidden files are listed too, so a leftover one does not go unnoticed.
    return QDir(mDir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

void RenderFixture::deleteActiveSceneLater()
{
    // Runs when events are next processed, for example during render(), so a scene can be deleted
    // in the middle of a job. The answer has to be in place before execute(), which asks for
    // confirmation.
    QTimer::singleShot(0, Actions::sInstance, [] {
        const kelotest::QuestionAnswer confirmed("Delete");
        Actions::sInstance->deleteSceneAction->execute();
    });
}
