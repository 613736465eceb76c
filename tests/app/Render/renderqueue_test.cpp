#include "app/renderfixture.h"

#include "Private/Tasks/taskscheduler.h"
#include "Private/ksettings.h"
#include "ReadWrite/filefooter.h"
#include "Render/outputsettingsprofile.h"
#include "Render/renderqueue.h"
#include "canvas.h"
#include "document.h"
#include "support/kelotest.h"
#include "support/regressioninputs.h"
#include "support/soundfiles.h"
#include "support/streams.h"
#include "support/videoclips.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <cmath>
#include <functional>

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace {

QStringList destinations(const RenderQueue& queue)
{
    QStringList names;
    for (const RenderInstanceSettings* const job : queue.jobs())
        names << job->getOutputDestination();
    return names;
}

// The queue's part of a project read: what stays of the jobs there before and of those the
// read added.
TEST(RenderQueueReadGuard, TakesBackOrDropsJobs)
{
    using Old = RenderQueue::ReadGuard::Old;
    const struct
    {
        const char* name;
        Old old;
        bool committed;
        QStringList kept;
    } cases[] = {
        {"a failed read beside", Old::kept, false, {"before"}},
        {"a read beside", Old::kept, true, {"before", "read"}},
        {"a failed read in place", Old::dropped, false, {"before"}},
        {"a read in place", Old::dropped, true, {"read"}},
    };
    for (const auto& c : cases) {
        RenderQueue queue(nullptr);
        queue.createJob(nullptr)->setOutputDestination("before");
        QSignalSpy removed(&queue, &RenderQueue::jobRemoved);
        {
            RenderQueue::ReadGuard guard(queue, c.old);
            queue.createJob(nullptr)->setOutputDestination("read");
            if (c.committed)
                guard.commit();
        }
        EXPECT_EQ(destinations(queue), c.kept) << c.name;
        EXPECT_EQ(removed.count(), 2 - c.kept.count()) << c.name;
    }
}

class RenderQueueTest : public RenderFixture
{
protected:
    bool waitForIdle(const RenderQueue& queue)
    {
        const bool idle = kelotest::waitUntil(
            [&] {
                return queue.runState() == RenderQueue::RunState::idle &&
                       !VideoEncoder::sEncoding();
            },
            60000);
        TaskScheduler::sInstance->waitTillFinished();
        return idle;
    }
};

// A run whose job the handler cannot take, since another render runs, ends at once with
// the job back to none rather than waiting for ever; the next run renders it and unchecks
// it.
TEST_F(RenderQueueTest, ARunThatCannotStartEndsAndTheNextRendersTheJob)
{
    RenderInstanceSettings* const other = newJob(qtrleOutput(), path("other.mov"));
    RenderQueue queue(handler);
    RenderInstanceSettings* const job = queue.createJob(scene);
    job->setOutputSettings(qtrleOutput());
    job->setOutputDestination(path("queued.mov"));
    ASSERT_TRUE(handler->renderFromSettings(other));
    queue.render();
    EXPECT_EQ(queue.runState(), RenderQueue::RunState::idle);
    EXPECT_EQ(job->getCurrentState(), RenderState::none);
    EXPECT_TRUE(queue.isChecked(job));
    ASSERT_TRUE(waitForIdle(queue));
    EXPECT_EQ(other->getCurrentState(), RenderState::finished);

    QList<RenderQueue::RunState> states;
    QObject::connect(&queue, &RenderQueue::runStateChanged,
                     [&states](RenderQueue::RunState state) { states << state; });
    queue.render();
    ASSERT_TRUE(waitForIdle(queue));
    EXPECT_EQ(job->getCurrentState(), RenderState::finished);
    EXPECT_FALSE(queue.isChecked(job));
    EXPECT_EQ(states, QList<RenderQueue::RunState>({RenderQueue::RunState::starting,
                                                    RenderQueue::RunState::rendering,
                                                    RenderQueue::RunState::idle}));
    EXPECT_EQ(entries(), QStringList({"other.mov", "queued.mov"}));
}

// A run whose job's scene is deleted while it renders goes on at once with the next job:
// the one whose scene went says so, the next renders whole.
TEST_F(RenderQueueTest, ARunGoesOnPastAJobWhoseSceneIsDeleted)
{
    Canvas* const doomed = newScene({{0, 10.}, {kLastFrame, 54.}});
    doomed->prp_setName("Doomed");
    document().setActiveScene(doomed);
    RenderQueue queue(handler);
    RenderInstanceSettings* const first = queue.createJob(doomed);
    first->setOutputSettings(qtrleOutput());
    first->setOutputDestination(path("doomed.mov"));
    RenderInstanceSettings* const second = queue.createJob(scene);
    second->setOutputSettings(qtrleOutput());
    second->setOutputDestination(path("next.mov"));
    QObject::connect(first, &RenderInstanceSettings::renderFrameChanged, [](int f) {
        if (f == 5)
            deleteActiveSceneLater();
    });
    queue.render();
    const bool idle = waitForIdle(queue);
    // a run that waits is stopped, so that the next test finds the encoder free
    if (!idle) {
        queue.stopRendering();
        waitForIdle(queue);
    }
    ASSERT_TRUE(idle) << "the run waited for the deleted scene";
    EXPECT_EQ(first->getCurrentState(), RenderState::error);
    EXPECT_EQ(first->getRenderError(), "The scene \"Doomed\" was deleted while it rendered");
    EXPECT_EQ(second->getCurrentState(), RenderState::finished);
    EXPECT_EQ(entries(), QStringList({"next.mov"}));
}

// A hostile file of the regression inputs: its bytes, and the project version a job record's
// second byte picks.
struct HostileFile
{
    QByteArray bytes;
    int version;
};

HostileFile hostileFile(const char* name)
{
    QFile file(kelotest::regressionInput(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    const QByteArray bytes = file.readAll();
    if (!QByteArray(name).endsWith(".bin"))
        return {bytes, FileFooter::sCurrentVersion};
    EXPECT_GT(bytes.size(), 2) << name;
    return {bytes.mid(2), 1 + quint8(bytes.at(1)) % FileFooter::sCurrentVersion};
}

// a project's render queue section holding the one job record, checked
QByteArray queueSection(const QByteArray& jobRecord, const int version)
{
    return kelotest::written(
        [&](kWriteStream& s) {
            s << 1;
            s.write(jobRecord.constData(), jobRecord.size());
            s << true;
        },
        {}, version);
}

// The settings a profile file names, each looked up as FFmpeg finds it and none checked: what
// the project of a build that took the profile holds.
OutputSettings settingsNamedIn(const QByteArray& text)
{
    OutputSettings s;
    for (const QByteArray& line : text.split('\n')) {
        const int colon = line.indexOf(':');
        const QByteArray key = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (key == "Format")
            s.outputFormat = av_guess_format(value, nullptr, nullptr);
        else if (key == "Video enabled")
            s.videoEnabled = value == "true";
        else if (key == "Video codec")
            s.videoCodec = avcodec_find_encoder_by_name(value);
        else if (key == "Pixel format")
            s.videoPixelFormat = av_get_pix_fmt(value);
        else if (key == "Video bitrate")
            s.videoBitrate = value.toInt();
        else if (key == "Audio enabled")
            s.audioEnabled = value == "true";
        else if (key == "Audio codec")
            s.audioCodec = avcodec_find_encoder_by_name(value);
        else if (key == "Sample format")
            s.audioSampleFormat = av_get_sample_fmt(value);
        else if (key == "Channel layout")
            s.audioChannelsLayout = value.startsWith("0x")
                                        ? value.mid(2).toULongLong(nullptr, 16)
                                        : OutputSettings::sGetChannelLayout(value);
        else if (key == "Audio sample-rate")
            s.audioSampleRate = value.toInt();
        else if (key == "Audio bitrate")
            s.audioBitrate = value.toInt();
    }
    return s;
}

double rms(const QVector<float>& samples)
{
    double sum = 0;
    for (const float sample : samples)
        sum += double(sample) * sample;
    return samples.isEmpty() ? 0 : std::sqrt(sum / samples.count());
}

// Output settings from files that crashed a render: a subtitle encoder as the sound's (dvdsub
// at the first sound frame; xsub at the end of an encoder MP4 refused), planar sound of 12
// channels (planes past the eighth read from elsewhere), and a DASH job at 2.95e+262 fps with
// sound at 68 Hz (a division by zero at the file's end). Each comes as a profile file from
// the profile folder and as a job of a project's render queue, and is rendered with the
// queue's Render: a value no dialog offers is refused, saying which, when the profile loads
// or the job starts; what the program can write is written whole.
TEST_F(RenderQueueTest, OutputSettingsFromHostileFilesAreRefusedSayingWhyOrRenderWhole)
{
    const struct
    {
        const char* file;
        // why the profile is refused when it loads, and why its job is at its start
        const char* loadRefusal;
        const char* profileStartRefusal;
        // why the project's job is refused at its start
        const char* projectStartRefusal;
    } cases[] = {
        {"output-profile-audio-dvdsub.kprof", "encodes subtitles, not sound",
         "Audio is enabled without an encoder", "encodes subtitles, not sound"},
        {"output-profile-audio-xsub.kprof", "encodes subtitles, not sound",
         "Audio is enabled without an encoder", "encodes subtitles, not sound"},
        {"output-profile-wavpack-fltp-12ch.kprof", nullptr, nullptr, nullptr},
        {"output-job-dash-fpe-min-156B.bin", nullptr,
         "Audio sample rate 68 is below 1000, the least the sound mixer takes",
         "Frame rate 2.95208e+262 is not within 1 to 300"},
    };
    addTone(scene, 0);
    // a short job: each frame's sound is enough
    scene->setFrameRange({0, 2});
    const QString profiles = kSettings::sSettingsDir() + "/OutputProfiles";
    ASSERT_TRUE(QDir().mkpath(profiles));
    for (const auto& c : cases) {
        const HostileFile file = hostileFile(c.file);
        const bool jobRecord = QByteArray(c.file).endsWith(".bin");
        // the job record's settings, or the profile file's as an earlier build saved them
        QByteArray record;
        QByteArray profileText = file.bytes;
        if (jobRecord) {
            record = file.bytes;
            RenderInstanceSettings read;
            kelotest::readFrom(record, file.version, [&](kReadStream& s) { read.read(s); });
            const auto saved = SelfRef::sCreate<OutputSettingsProfile>();
            saved->setName(c.file);
            saved->setSettings(read.getOutputSettings());
            saved->save();
            QFile savedFile(saved->getPath());
            ASSERT_TRUE(savedFile.open(QIODevice::ReadOnly));
            profileText = savedFile.readAll();
            savedFile.remove();
        }
        for (const bool fromProject : {false, true}) {
            const std::string name =
                std::string(c.file) + (fromProject ? ", project" : ", profile");
            SCOPED_TRACE(name);
            RenderQueue queue(handler);
            RenderInstanceSettings* job = nullptr;
            const QString output = path(QString("out%1.").arg(fromProject)) +
                                   (jobRecord ? "mpd" : QFileInfo(c.file).baseName());
            qsptr<OutputSettingsProfile> profile;
            if (fromProject) {
                if (!jobRecord) {
                    // the profile's names as the project of an earlier build held them
                    RenderInstanceSettings earlier(scene);
                    earlier.setOutputSettings(settingsNamedIn(profileText));
                    record = kelotest::written([&](kWriteStream& s) { earlier.write(s); });
                }
                const int version = jobRecord ? file.version : FileFooter::sCurrentVersion;
                kelotest::readFrom(queueSection(record, version), version,
                                   [&](kReadStream& s) { queue.read(s); });
                ASSERT_EQ(queue.count(), 1);
                job = queue.jobs().first();
                // as when the job found the scene it names: the settings read stay
                job->setTargetCanvas(scene, false);
            } else {
                // the folder's file, loaded as the queue's first job loads it
                const QString profileFile =
                    profiles + "/" + QFileInfo(c.file).baseName() + ".kProf";
                {
                    QFile out(profileFile);
                    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
                    out.write(profileText);
                }
                profile = SelfRef::sCreate<OutputSettingsProfile>();
                const std::string failure =
                    kelotest::failureOf([&] { profile->load(profileFile); });
                QFile::remove(profileFile);
                if (c.loadRefusal)
                    EXPECT_NE(failure.find(c.loadRefusal), std::string::npos) << failure;
                else
                    EXPECT_EQ(failure, "");
                job = queue.createJob(scene);
                job->setOutputSettingsProfile(profile.get());
            }
            job->setOutputDestination(output);
            const char* const refusal = fromProject ? c.projectStartRefusal : c.profileStartRefusal;
            queue.render();
            ASSERT_TRUE(waitForIdle(queue));
            if (refusal) {
                EXPECT_EQ(job->getCurrentState(), RenderState::error);
                EXPECT_TRUE(job->getRenderError().contains(refusal))
                    << job->getRenderError().toStdString();
                EXPECT_EQ(entries(), QStringList());
                continue;
            }
            ASSERT_EQ(job->getCurrentState(), RenderState::finished)
                << job->getRenderError().toStdString();
            // the job's three frames of the tone in all twelve channels
            EXPECT_EQ(kelotest::probedStreams(output).value("0.channels"), "12");
            const QVector<float> decoded = kelotest::referenceDecode(output);
            EXPECT_EQ(decoded.count() / 2, qRound64(44100 * 3 / 24.0));
            EXPECT_GT(rms(decoded), 0.03);
            for (const QString& entry : entries())
                QFile::remove(path(entry));
        }
    }
}

} // namespace
