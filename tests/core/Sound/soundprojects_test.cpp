/*
 * Takes sounds through whole documents: saving and loading in two formats, importing with undo,
 * the tracks of videos, links, and playback compared sample by sample with decoded references. The
 * tests build a scene, act on it, and then look at the scene's tree and at its sound composition,
 * which holds the sounds that take part in the mix. File handlers and shown messages are kept
 * outside the document, so they carry over from one document to the next. A test that reloads a
 * project therefore clears the handlers after saving, or the loaded document would meet files that
 * are already open.
 */
#include "Animators/qrealanimator.h"
#include "Animators/qrealkey.h"
#include "Boxes/containerbox.h"
#include "Boxes/internallinkbox.h"
#include "Boxes/internallinkgroupbox.h"
#include "Boxes/videobox.h"
#include "FileCacheHandlers/fileshandler.h"
#include "Private/Tasks/taskscheduler.h"
#include "Sound/kindependentsound.h"
#include "Sound/ksoundlink.h"
#include "Sound/kvideosound.h"
#include "Sound/soundcomposition.h"
#include "Timeline/durationrectangle.h"
#include "actions.h"
#include "canvas.h"
#include "document.h"
#include "soundfilefixture.h"
#include "support/filereads.h"
#include "support/kelotest.h"
#include "support/projectfile.h"
#include "support/regressioninputs.h"
#include "support/videoclips.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

class SoundProjects : public ::testing::Test
{
protected:
    SoundProjects()
    {
        scene = document.createNewScene();
        scene->setFps(24);
        document.addVisibleScene(scene);
        document.setActiveScene(scene);
        // Messages are collected for the whole process; those of an earlier test would spoil the
        // counts.
        kelotest::clearShownMessages();
    }
    // Runs before the members are destroyed, so the handlers are dropped while the document and
    // scheduler still exist, and the next test starts with none.
    ~SoundProjects() override { FilesHandler::sInstance->clear(); }

    QString soundFile(const QString& name, double seconds = 2)
    {
        const QString path = dir.path() + "/" + name;
        kelotest::makeSound(path, kelotest::SoundSignal::sine, 8000, 1, seconds);
        return path;
    }
    QString clip(const QString& name, bool withSound)
    {
        const QString path = dir.path() + "/" + name;
        // The picture runs for 2 s at 24 frames a second, so a clip has 48 frames, matching the
        // scene's rate.
        QStringList args{"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=24:duration=2"};
        if (withSound)
            args << "-f"
                 << "lavfi"
                 << "-i"
                 << "sine=sample_rate=8000:duration=2";
        // FFmpeg applies options to the next file named, so the encoder options must follow the
        // inputs and come before the output path, which is appended last.
        args << "-c:v"
             << "mpeg4";
        if (withSound)
            args << "-c:a"
                 << "aac";
        kelotest::runFfmpeg(args + QStringList{path});
        return path;
    }
    qsptr<kIndependentSound> sound(ContainerBox* into, const QString& path)
    {
        const auto made = SelfRef::sCreate<kIndependentSound>();
        made->setFilePath(path);
        into->addContained(made);
        return made;
    }
    // every independent sound of the tree, as "group/name path volume enabled", bottom first
    static QStringList sounds(ContainerBox* group, const QString& at = QString())
    {
        // The file's name is listed without its folder. A sound of a.wav with volume 150 that is
        // enabled ends in "a.wav 150 1", a hidden one in 0.
        QStringList found;
        for (const auto& obj : group->getContained()) {
            if (const auto s = obj->tokIndependentSound()) {
                found << QString("%1%2 %3 %4 %5")
                             .arg(at, s->prp_getName(), QFileInfo(s->getFilePath()).fileName())
                             .arg(s->getVolumeAnimator()->getCurrentBaseValue())
                             .arg(s->isVisible());
            } else if (const auto inner = obj->toContainerBox()) {
                // Depth first: a group's sounds take the group's place in the list, with its name
                // put before theirs. A group without sounds adds nothing.
                found << sounds(inner, at + inner->prp_getName() + "/");
            }
        }
        return found;
    }

    // Each of the first three needs the one above it: the document is built from the scheduler and
    // the actions from the document, so this order must stay.
    TaskScheduler scheduler{2};
    Document document{scheduler};
    Actions actions{document};
    Canvas* scene = nullptr;
    QTemporaryDir dir;
};

// The parameter is both the file extension and the choice of writer and reader, so a project must
// be loaded under the same parameter it was saved with.
class SoundProjectFormats : public SoundProjects, public ::testing::WithParamInterface<const char*>
{
protected:
    QString save(const Document& from, const QString& name)
    {
        const QString path = dir.path() + "/" + name + "." + GetParam();
        // Turned into a QString to compare the text; two const char pointers would be compared by
        // address.
        if (QString(GetParam()) == "kl")
            kelotest::saveKl(from, path);
        else
            kelotest::saveXkl(from, path);
        return path;
    }
    void load(Document& into, const QString& path)
    {
        if (QString(GetParam()) == "kl")
            kelotest::loadKl(into, path);
        else
            kelotest::loadXkl(into, path);
    }
};

} // namespace

TEST_P(SoundProjectFormats, SoundsAmongBoxesInNestedGroupsComeBack)
{
    const QString a = soundFile("a.wav");
    const QString b = soundFile("b.wav");
    const auto group = SelfRef::sCreate<ContainerBox>("outer", kBoxType::group);
    scene->addContained(group);
    const auto inner = SelfRef::sCreate<ContainerBox>("inner", kBoxType::layer);
    group->addContained(inner);
    // The sounds sit at three depths and differ in volume or enabled state, so one that comes back
    // in the wrong group or with the wrong settings changes its line in the list.
    sound(scene, a)->getVolumeAnimator()->setCurrentBaseValue(150);
    sound(group.get(), b)->hide();
    const auto locked = sound(inner.get(), a);
    locked->setLocked(true);
    // An empty group beside a sound: loading has to tell boxes from sounds within one parent. It
    // adds no line, so the count stays three.
    inner->addContained(SelfRef::sCreate<ContainerBox>("box", kBoxType::group));
    const QStringList before = sounds(scene);
    ASSERT_EQ(before.count(), 3);

    const QString path = save(document, "nested");
    // Without this the loaded sounds could use the handlers of the first document, and the files
    // would not be opened from the saved paths.
    FilesHandler::sInstance->clear();
    Document read(scheduler);
    load(read, path);
    Canvas* const again = read.getScenes().first().get();
    EXPECT_EQ(sounds(again), before);
    // The composition takes in sounds from nested groups too, and the hidden one still counts as a
    // member.
    EXPECT_EQ(again->getSoundComposition()->sounds().count(), 3);
    EXPECT_TRUE(kelotest::shownMessages().isEmpty());
}

TEST_P(SoundProjectFormats, AMissingOrSilentFileOpensReportedOnceAndKeepsItsPath)
{
    const QString gone = soundFile("gone.wav");
    const QString text = dir.path() + "/text.wav";
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no sound");
    file.close();
    // Two sounds for each file, so that a report per sound would give four messages and not two.
    for (const QString& each : {gone, gone, text, text})
        sound(scene, each);
    const QString path = save(document, "broken");
    // Removed after saving, so that the project holds the path of a file that was sound when it
    // was added.
    ASSERT_TRUE(QFile::remove(gone));
    FilesHandler::sInstance->clear();
    // Adding text.wav above may already have been reported; what counts here is what loading
    // shows.
    kelotest::clearShownMessages();

    Document read(scheduler);
    load(read, path);
    const auto paths = [](const Document& doc) {
        QStringList found;
        for (const auto& obj : doc.getScenes().first()->getContained())
            found << obj->tokIndependentSound()->getFilePath();
        return found;
    };
    // The contained objects are listed newest first, so the order is the reverse of the one they
    // were added in.
    EXPECT_EQ(paths(read), (QStringList{text, text, gone, gone}));
    // once per file, naming it
    ASSERT_EQ(kelotest::shownMessages().count(), 2);
    // Each contains() adds 0 or 1, so the files may be reported in either order.
    int named = 0;
    for (const auto& message : kelotest::shownMessages())
        named += message.whole().contains(gone) + message.whole().contains(text);
    EXPECT_EQ(named, 2);
    // Saving again from sounds that could not be loaded must still write their paths, so a project
    // opened while its files are away loses nothing.
    const QString resaved = save(read, "resaved");
    Document reread(scheduler);
    load(reread, resaved);
    EXPECT_EQ(paths(reread), paths(read));
}

TEST_P(SoundProjectFormats, AVideoTrackKeepsItsVolumeAndEnabledState)
{
    const auto box = SelfRef::sCreate<VideoBox>();
    box->setFilePathNoRename(clip("talk.mp4", true));
    scene->addContained(box);
    // Enabled at first, so the disabled state found after loading can only come from hide().
    ASSERT_TRUE(box->getSound()->isVisible());
    box->getSound()->getVolumeAnimator()->setCurrentBaseValue(40);
    box->getSound()->hide();
    const QString path = save(document, "video");
    FilesHandler::sInstance->clear();
    Document read(scheduler);
    load(read, path);
    const auto again =
        static_cast<VideoBox*>(read.getScenes().first()->getContainedBoxes().first());
    EXPECT_EQ(again->getSound()->getVolumeAnimator()->getCurrentBaseValue(), 40);
    EXPECT_FALSE(again->getSound()->isVisible());
    // A video without sound has a disabled track as well. The handler shows that the sound was
    // found, so the track is off because its state was saved.
    EXPECT_TRUE(again->getSound()->getSoundHandler());
}

// Names the cases by format, such as Formats/kl; gtest allows only letters, digits and underscores
// there.
INSTANTIATE_TEST_SUITE_P(Formats, SoundProjectFormats, ::testing::Values("kl", "xkl"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(SoundProjects, ImportingASoundStartsAtItsFrameAndUndoesInOneStep)
{
    const QString path = soundFile("voice.wav", 3);
    kBoxOrSound* const imported = actions.importFile(path, scene, 0, QPointF(), 10);
    ASSERT_TRUE(imported && imported->tokIndependentSound());
    EXPECT_EQ(imported->getDurationRectangle()->getMinAbsFrame(), 10);
    // 3 s at 24 fps are 72 frames, so the sound covers frames 10 to 81.
    EXPECT_EQ(imported->getDurationRectangle()->getFrameDuration(), 72);
    EXPECT_EQ(scene->getSoundComposition()->sounds().count(), 1);
    EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo Import File");
    // One undo must take the sound out of the tree and out of the mix.
    scene->undo();
    EXPECT_TRUE(scene->getContained().isEmpty());
    EXPECT_TRUE(scene->getSoundComposition()->sounds().isEmpty());
}

// A long MP3 imports as File > Import does, and opens with its project, without the window's
// thread reading it through: its file is opened once and little of it is read.
TEST_F(SoundProjects, ALongMp3ImportsAndOpensWithItsProjectReadingLittleOfIt)
{
    // 20 minutes, 9.7 MB: a tone of 10 s copied after itself, with an info frame for all
    const QString tone = dir.path() + "/tone.mp3";
    kelotest::makeSound(tone, kelotest::SoundSignal::sine, 8000, 1, 10, {"-b:a", "64k"});
    const QString path = dir.path() + "/long.mp3";
    // Loops the tone 119 times after its first run, 120 * 10 s = 1200 s, and copies the frames
    // without encoding them again. At 64 kbit/s that is 8000 bytes a second, about 9.6 MB.
    kelotest::runFfmpeg({"-stream_loop", "119", "-i", tone, "-c", "copy", path});
    const qint64 bytes = QFileInfo(path).size();
    ASSERT_GT(bytes, 9000000);
    // what a project's first read reads besides (fonts), and the start of the file
    const qint64 little = bytes / 4;
    constexpr double kSeconds = 20 * 60;
    const auto durationOf = [](kBoxOrSound* const obj) {
        return obj->tokIndependentSound()->durationSeconds();
    };
    kBoxOrSound* imported = nullptr;
    {
        // Counts from here to the end of this block; the load further down gets a counter of its
        // own, so the two limits are checked apart.
        kelotest::FileReads reads(path);
        ASSERT_TRUE(reads.counting());
        imported = actions.importFile(path, scene, 0, QPointF(), 0);
        ASSERT_TRUE(imported && imported->tokIndependentSound());
        EXPECT_EQ(reads.opens(), 1);
        EXPECT_LT(reads.threadBytes(), little);
        EXPECT_GE(durationOf(imported), kSeconds);
    }
    const QString project = dir.path() + "/long.kl";
    kelotest::saveKl(document, project);
    FilesHandler::sInstance->clear();
    Document read(scheduler);
    // Starts after the handlers were cleared, so the one open expected below is the loaded
    // project's own.
    kelotest::FileReads reads(path);
    kelotest::loadKl(read, project);
    EXPECT_EQ(reads.opens(), 1);
    EXPECT_LT(reads.threadBytes(), little);
    const auto& contained = read.getScenes().first()->getContained();
    ASSERT_EQ(contained.count(), 1);
    // The first document is still alive here, so the imported sound can still be asked for its
    // length.
    EXPECT_EQ(durationOf(contained.first().get()), durationOf(imported));
}

// An Ogg stream whose first granule lies 10 s in spans the frames of the second its decoder
// gives, not those up to its end's time.
TEST_F(SoundProjects, AnImportedOggStreamThatStartsLateSpansWhatItHolds)
{
    // Counted up to its end's time of 11 s, this stream would span 264 frames.
    const QString path = kelotest::regressionInput("sound-opus-oga-start-10s.oga");
    kBoxOrSound* const imported = actions.importFile(path, scene, 0, QPointF(), 0);
    ASSERT_TRUE(imported && imported->tokIndependentSound());
    // one second at 24 fps
    EXPECT_EQ(imported->getDurationRectangle()->getFrameDuration(), 24);
}

TEST_F(SoundProjects, ImportingAFileThatIsNoAudioFailsAndImportsNothing)
{
    const QString text = dir.path() + "/text.mp3";
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no sound");
    file.close();
    // The failure is caught and returned as text, so the test can go on to check that nothing was
    // left behind.
    const std::string failure =
        kelotest::failureChainOf([&]() { actions.importFile(text, scene, 0, QPointF(), 0); });
    EXPECT_NE(failure.find(text.toStdString()), std::string::npos) << failure;
    EXPECT_TRUE(scene->getContained().isEmpty());
    // The handler made for the attempt must go as well, or a later import of the same path would
    // find it.
    EXPECT_TRUE(FilesHandler::sInstance->handlers().isEmpty());
}

TEST_F(SoundProjects, AVideosTrackJoinsTheMixOnlyWithSoundAndFollowsTheBox)
{
    const auto silent = SelfRef::sCreate<VideoBox>();
    silent->setFilePathNoRename(clip("silent.mp4", false));
    scene->addContained(silent);
    EXPECT_FALSE(silent->getSound()->isVisible());
    EXPECT_FALSE(silent->getSound()->SWT_isVisible());
    EXPECT_TRUE(scene->getSoundComposition()->sounds().isEmpty());

    const auto talking = SelfRef::sCreate<VideoBox>();
    talking->setFilePathNoRename(clip("talk.mp4", true));
    scene->addContained(talking);
    // The track belongs to the box and stays the same object when the file changes; only its
    // handler and its place in the mix come and go.
    kVideoSound* const track = talking->getSound();
    EXPECT_TRUE(track->isVisible());
    EXPECT_EQ(scene->getSoundComposition()->sounds().count(), 1);
    talking->setStretch(2);
    EXPECT_EQ(track->getStretch(), 2);

    // replaced by a file without sound, the track leaves
    talking->getFileHandler()->setPath(dir.path() + "/silent.mp4");
    EXPECT_FALSE(track->getSoundHandler());
    EXPECT_TRUE(scene->getSoundComposition()->sounds().isEmpty());
}

TEST_F(SoundProjects, LinksPlayTheirTargetsSoundAtTheirPlace)
{
    const auto video = SelfRef::sCreate<VideoBox>();
    video->setFilePathNoRename(clip("talk.mp4", true));
    scene->addContained(video);
    const auto link = SelfRef::sCreate<InternalLinkBox>(video.get(), false);
    scene->addContained(link);
    ASSERT_TRUE(link->getSoundLink());
    EXPECT_EQ(link->getSoundLink()->target(), video->getSound());
    // The video's track and the link's sound are two members of the mix, though they play the same
    // file.
    EXPECT_EQ(scene->getSoundComposition()->sounds().count(), 2);
    EXPECT_EQ(link->getSoundLink()->absSampleRange(), video->getSound()->absSampleRange());

    const auto group = SelfRef::sCreate<ContainerBox>("group", kBoxType::group);
    scene->addContained(group);
    sound(group.get(), soundFile("a.wav"));
    const auto groupLink = SelfRef::sCreate<InternalLinkGroupBox>(group.get(), false);
    scene->addContained(groupLink);
    // The link to a group has a sound of its own for the one in the group, so the mix grows by two
    // here, from 2 to 4.
    ASSERT_EQ(groupLink->getContained().count(), 1);
    EXPECT_TRUE(groupLink->getContained().first()->tokSound());
    EXPECT_EQ(scene->getSoundComposition()->sounds().count(), 4);

    // the video's own track leaves with it; the link plays on
    scene->removeContained(video);
    // The video pointer above still holds the box, so the link's target is alive. What remains is
    // the link's sound, the group's sound and its link.
    EXPECT_EQ(scene->getSoundComposition()->sounds().count(), 3);
}

TEST_F(SoundProjects, PlaybackReadsTheMixOfTheDecodedFilesPeriodByPeriod)
{
    constexpr int rate = 44100;
    const QString aPath = SoundFiles::path("pink44s.wav");
    const QString bPath = SoundFiles::path("pink22m.wav");
    const auto a = sound(scene, aPath);
    const auto b = sound(scene, bPath);
    // b starts 1.5 s in; a's volume rises to 200 % over the first two seconds
    b->shiftAll(36);
    QrealAnimator* const volume = a->getVolumeAnimator();
    volume->anim_appendKey(StdSelfRef::sCreate<QrealKey>(100, 0, volume));
    volume->anim_appendKey(StdSelfRef::sCreate<QrealKey>(200, 48, volume));
    SoundComposition* const composition = scene->getSoundComposition();
    // Frame 94 lies at 3.9 s, so the range reaches into second 3. The seconds are mixed by the
    // scheduler and must be waited for before playback reads them.
    composition->scheduleFrameRange({-1, 94});
    ASSERT_TRUE(kelotest::waitUntil([&]() {
        return composition->mixedSecond(0) && composition->mixedSecond(1) &&
               composition->mixedSecond(2) && composition->mixedSecond(3);
    }));

    // as the audio output takes it: one period at a time, paused and resumed
    constexpr int period = 4410;
    // Two channels of 4-byte floats make 8 bytes a sample frame, so a period of 4410 frames is 0.1
    // s.
    QByteArray played;
    const auto playPeriods = [&](int count) {
        for (int i = 0; i < count; i++) {
            QByteArray bytes(period * 8, 0);
            // Cut to the bytes that read() gives, so a short read at the end adds no zeros that
            // would be compared as sound.
            bytes.resize(int(composition->read(bytes.data(), bytes.size())));
            played += bytes;
        }
    };
    // Ten periods are one second, from frame 36 to frame 60. The second start takes up exactly
    // there, so the played bytes join without a gap and one running position serves for both
    // parts.
    composition->start(36);
    playPeriods(10);
    composition->stop();
    composition->start(60);
    playPeriods(20);
    composition->stop();

    const QVector<float>& refA = SoundFiles::reference("pink44s.wav");
    const QVector<float>& refB = SoundFiles::reference("pink22m.wav");
    // a's volume as the mixer reads it: sampled every 1000 positions from each second's start
    const QrealSnapshot snapA = a->getVolumeSnap();
    QVector<double> volumeA;
    // A new iterator for each second, because the steps count from its start: second 1 begins at
    // 44100, while steps of 1000 running on from 0 would fall at 44000 and 45000.
    for (int second = 0; second < 4; second++) {
        QrealSnapshot::Iterator it(second * rate, 1000, &snapA);
        for (int i = 0; i < rate; i++)
            volumeA << it.getValueAndProgress(1);
    }
    // 36 * 44100 / 24 = 66150, the position at which playback starts.
    const qint64 first = 36 * rate / 24;
    const qint64 frames = played.size() / 8;
    // The first ten periods give exactly 44100 frames, so more than that shows that playback went
    // on after the pause.
    ASSERT_GT(frames, rate);
    double worst = 0;
    qint64 worstAt = -1;
    for (qint64 f = 0; f < frames; f++) {
        const qint64 pos = first + f;
        for (int c = 0; c < 2; c++) {
            double expected = 0;
            // each heard within its own rectangle
            if (a->absSampleRange().inRange(int(pos)) && pos * 2 + c < refA.size())
                expected += refA[int(pos * 2 + c)] * float(volumeA[int(pos)]);
            // This works as b's own position because b was shifted by the same 36 frames at which
            // playback starts; if one of them changes, this line must follow.
            const qint64 inB = pos - first;
            if (b->absSampleRange().inRange(int(pos)) && inB * 2 + c < refB.size())
                expected += refB[int(inB * 2 + c)];
            float got;
            // Copied bytewise, since the byte array isn't an array of floats. The index counts
            // floats, two to a frame, and times 4 gives bytes.
            std::memcpy(&got, played.constData() + (f * 2 + c) * 4, 4);
            // Keeps the largest difference and its position, so a failure gives one message and
            // not one for every sample.
            if (std::abs(got - expected) > worst) {
                worst = std::abs(got - expected);
                worstAt = pos;
            }
        }
    }
    EXPECT_LT(worst, 1e-5) << "at " << worstAt << " of " << first << " to " << first + frames;
}
