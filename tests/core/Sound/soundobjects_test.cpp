/*
 * Checks how sounds behave in a 24 fps scene and outside one: which source seconds a scene second
 * needs, how stretch sets the length in frames, how readers are handed out, and what links and
 * menu entries do. The fixture holds a scheduler, a document and one scene, and the tests fill
 * that scene with generated tones or block sounds. Samples are read on the scheduler, so a test
 * that needs them first asks for a reader and then waits until the second is there.
 */
#include "Private/Tasks/taskscheduler.h"
#include "Sound/kindependentsound.h"
#include "Sound/ksoundlink.h"
#include "Sound/soundcomposition.h"
#include "Timeline/durationrectangle.h"
#include "blocksound.h"
#include "canvas.h"
#include "document.h"
#include "modalhooks.h"
#include "soundfilefixture.h"
#include "support/kelotest.h"
#include "typemenu.h"

#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QAction* findAction(const QMenu& menu, const QString& text)
{
    for (const auto action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    // Records the miss and carries on: gtest's fatal assertions return without a value, so they
    // can't be used in a function that returns a pointer.
    ADD_FAILURE() << "no entry " << text.toStdString();
    return nullptr;
}

// a file of the given whole seconds, made once
QString toneFile(const QString& name, const double seconds)
{
    // Static, so the files are shared by the tests of one run and go away when the program ends. A
    // file is known by its name alone: "ten.wav" asked for again with another length would give
    // back the first file, so a name must keep one length.
    static QTemporaryDir sDir;
    const QString path = sDir.path() + "/" + name;
    if (!QFile::exists(path))
        kelotest::makeSound(path, kelotest::SoundSignal::sine, 8000, 1, seconds);
    return path;
}

} // namespace

class SoundObjectsTest : public ::testing::Test
{
protected:
    SoundObjectsTest()
    {
        scene = document.createNewScene();
        scene->setFps(24);
    }

    QSharedPointer<kIndependentSound> fileSound(const QString& path)
    {
        const auto sound = SelfRef::sCreate<kIndependentSound>();
        sound->setFilePath(path);
        scene->addContained(sound);
        return sound;
    }

    // The document is built from the scheduler, so the scheduler must be declared first; it is
    // then also destroyed after the document.
    TaskScheduler scheduler{2};
    Document document{scheduler};
    Canvas* scene = nullptr;
};

struct MappingCase
{
    double stretch;
    int sceneSecond;
    // Both ends count, so {3, 3} is one second and {0, -1} is the empty range.
    iValueRange sourceSeconds;
};

// gtest finds this by argument lookup, so it must stay in the namespace of MappingCase; without it
// a failing case is printed as raw bytes.
void PrintTo(const MappingCase& c, std::ostream* os)
{
    *os << "stretch " << c.stretch << " second " << c.sceneSecond;
}

class SourceSecondsTest : public SoundObjectsTest, public ::testing::WithParamInterface<MappingCase>
{
};

TEST_P(SourceSecondsTest, ASceneSecondNeedsTheSourceSecondsItCovers)
{
    // A scene second is divided by the stretch to find its source. At stretch 0.4, scene second 1
    // covers 1 to 2 s, which is 2.5 to 5 s of the source, so seconds 2 to 4 are needed. At stretch
    // 2, scene seconds 2 and 3 are the two halves of source second 1.
    const MappingCase& c = GetParam();
    // 10.0 s of source, for a long time in the scene
    const auto sound = SelfRef::sCreate<BlockSound>(10.0, 100000, [](int) { return 0.; });
    scene->addContained(sound);
    sound->stretch = c.stretch;
    EXPECT_EQ(sound->absSecondToRelSeconds(c.sceneSecond), c.sourceSeconds);
}

// Backwards at -0.5 the 10 s file lasts 5 s: scene second 1 runs from 8 s down to 6 s of the
// source, which gives {6, 7}.
INSTANTIATE_TEST_SUITE_P(
    Stretches, SourceSecondsTest,
    ::testing::Values(MappingCase{1, 3, {3, 3}}, MappingCase{0.5, 3, {6, 7}},
                      MappingCase{2, 3, {1, 1}}, MappingCase{2, 2, {1, 1}},
                      MappingCase{0.4, 0, {0, 2}}, MappingCase{0.4, 1, {2, 4}},
                      // the whole file at once, and nothing past it however far
                      MappingCase{0, 0, {0, 9}}, MappingCase{0, 215, {0, -1}},
                      MappingCase{0, 100000, {0, -1}},
                      // played backwards, scene second 0 is the file's last
                      MappingCase{-1, 0, {9, 9}}, MappingCase{-1, 9, {0, 0}},
                      MappingCase{-0.5, 1, {6, 7}}, MappingCase{1, 12, {0, -1}}));

TEST_F(SoundObjectsTest, ASoundOutsideAnySceneCountsOneFramePerSecond)
{
    // The 10 s of source don't limit the sample range below; it follows the 100 frames.
    const auto sound = SelfRef::sCreate<BlockSound>(10.0, 100, [](int) { return 0.; });
    EXPECT_EQ(sound->getCanvasFPS(), 1.0);
    EXPECT_EQ(sound->absSecondToRelSeconds(3), (iValueRange{3, 3}));
    // its 100 frames of one second each, to the end of the last
    EXPECT_EQ(sound->absSampleRange(), (iValueRange{0, 100 * 44100 - 1}));
}

struct DurationCase
{
    double stretch;
    int frames;
};

void PrintTo(const DurationCase& c, std::ostream* os)
{
    *os << "stretch " << c.stretch;
}

class SoundDurationTest : public SoundObjectsTest,
                          public ::testing::WithParamInterface<DurationCase>
{
};

// The length is the file's seconds times the size of the stretch times 24, rounded up to a whole
// frame: 10 * 1.001 * 24 = 240.24 gives 241. A negative stretch gives the same length as its
// positive twin. The range includes its last frame, hence frames - 1.
TEST_P(SoundDurationTest, TheRectangleSpansTheStretchedFile)
{
    const auto sound = fileSound(toneFile("ten.wav", 10));
    sound->setStretch(GetParam().stretch);
    EXPECT_EQ(sound->getDurationRectangle()->getRelFrameRange(),
              (iValueRange{0, GetParam().frames - 1}));
}

// a stretch of 0 keeps a frame where the sound starts
INSTANTIATE_TEST_SUITE_P(Stretches, SoundDurationTest,
                         ::testing::Values(DurationCase{1, 240}, DurationCase{0.5, 120},
                                           DurationCase{-1, 240}, DurationCase{1.001, 241},
                                           DurationCase{0, 1}));

TEST_F(SoundObjectsTest, AFileNamesItsSoundAndSetsItsLength)
{
    // Two dots in the name tell the complete base name "take.final" from the short one "take"; the
    // dot left in it is then dropped from the sound's name.
    const QString path = toneFile("take.final.wav", 2);
    const auto sound = SelfRef::sCreate<kIndependentSound>();
    sound->setFilePath(path);
    // the complete base name, made a valid name
    EXPECT_EQ(sound->prp_getName(), "takefinal");
    EXPECT_NEAR(sound->durationSeconds(), 2, 0.01);
    // outside a scene the length waits for one
    EXPECT_EQ(sound->getDurationRectangle()->getFrameDuration(), 1);
    scene->addContained(sound);
    EXPECT_EQ(sound->getDurationRectangle()->getFrameDuration(), 48);
    EXPECT_EQ(scene->getSoundComposition()->sounds().count(), 1);
}

// A 10 s file has the seconds 0 to 9, so -1 and 10 lie just outside on either side. Asking twice
// for second 4 must give the same reader, or the second would be read twice.
TEST_F(SoundObjectsTest, ReadersAreFoundNotMadeTwiceAndOnlyForTheFilesSeconds)
{
    const auto sound = fileSound(toneFile("ten.wav", 10));
    EXPECT_EQ(sound->getSecondReader(-1), nullptr);
    EXPECT_EQ(sound->getSecondReader(10), nullptr);
    const auto reader = sound->getSecondReader(4);
    ASSERT_TRUE(reader);
    EXPECT_EQ(sound->getSecondReader(4), reader);
    ASSERT_TRUE(kelotest::waitUntil([&]() { return bool(sound->getSamplesForSecond(4)); }));
    EXPECT_EQ(sound->getSamplesForSecond(4)->sampleRange(),
              (iValueRange{4 * 44100, 5 * 44100 - 1}));
}

TEST_F(SoundObjectsTest, AMissingOrUnreadableFileLeavesASilentSoundWithItsPath)
{
    const QString missing = toneFile("ten.wav", 10) + ".missing.wav";
    const QString noAudio = toneFile("ten.wav", 10) + ".text.wav";
    QFile text(noAudio);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no sound here");
    // Closed before a sound opens it, so that the text is on disk and not in the buffer.
    text.close();
    for (const QString& path : {missing, noAudio}) {
        // Cleared for each path, so that the count below belongs to this file alone.
        kelotest::clearShownMessages();
        const auto a = fileSound(path);
        const auto b = fileSound(path);
        EXPECT_EQ(a->getFilePath(), path);
        EXPECT_EQ(a->durationSeconds(), 0);
        EXPECT_EQ(a->getSecondReader(0), nullptr);
        // once for the file, however many sounds play it
        ASSERT_EQ(kelotest::shownMessages().count(), 1);
        EXPECT_TRUE(kelotest::shownMessages().first().whole().contains(path));
    }
}

TEST_F(SoundObjectsTest, LinksFollowTheirTargetAndGoSilentWithIt)
{
    auto target = SelfRef::sCreate<BlockSound>(3.0, 72, [](int) { return 0.5; });
    const auto link = target->createLink().staticCast<kSoundLink>();
    scene->addContained(link);
    // A link made from a link points at the original target, not at the link in between, so chains
    // don't grow.
    const auto linkOfLink = link->createLink().staticCast<kSoundLink>();
    EXPECT_EQ(linkOfLink->target(), target.get());
    target->hide();
    EXPECT_FALSE(link->isVisible());
    EXPECT_FALSE(linkOfLink->isVisible());
    target->show();
    EXPECT_TRUE(link->isVisible());
    EXPECT_TRUE(link->getSamplesForSecond(1));

    // The links don't keep their target alive: dropping this pointer destroys it, and the links
    // must then answer with a null target, no length and empty ranges.
    target.reset();
    EXPECT_EQ(link->target(), nullptr);
    EXPECT_EQ(link->durationSeconds(), 0);
    EXPECT_FALSE(link->getSamplesForSecond(1));
    EXPECT_EQ(link->getSecondReader(1), nullptr);
    EXPECT_EQ(link->absSecondToRelSeconds(0), (iValueRange{0, -1}));
}

TEST_F(SoundObjectsTest, MenuEntriesActOnEverySelectedSound)
{
    const QString path = toneFile("ten.wav", 10);
    QList<QSharedPointer<kIndependentSound>> sounds;
    for (int i = 0; i < 3; i++) {
        sounds << fileSound(path);
        // False for the first sound and true for the others adds the later ones to the selection,
        // so three are selected in the end.
        sounds.last()->prp_selectionChangeTriggered(i > 0);
    }
    // The sounds now differ in enabled state and in stretch, so the checks below can tell setting
    // one value for the selection from changing each sound by itself.
    sounds[1]->hide();
    sounds[0]->setStretch(1.5);
    QStringList asked;
    // Stands in for the integer dialog: it notes what was asked, answers -50 percent and accepts.
    // It refers to the local list, so the old hook must be put back before this test ends.
    const auto old =
        ModalHooks::sSetIntHook([&](QWidget*, const QString& title, const QString& label,
                                    int& value, int min, int max, int step) {
            asked << QString("%1|%2|%3|%4|%5|%6")
                         .arg(title, label)
                         .arg(value)
                         .arg(min)
                         .arg(max)
                         .arg(step);
            value = -50;
            return true;
        });
    QMenu qMenu;
    TypeMenu<Property> menu(&qMenu, scene, nullptr);
    // Two sounds fill the same menu, yet it must hold three entries and not six: the second call
    // adds no entries of its own.
    sounds[0]->prp_setupTreeViewMenu(&menu);
    sounds[1]->prp_setupTreeViewMenu(&menu);
    EXPECT_EQ(qMenu.actions().count(), 3);
    findAction(qMenu, "Stretch...")->trigger();
    ModalHooks::sSetIntHook(old);
    // once for them all, from the stretch of the sound the menu was built for
    EXPECT_EQ(asked, QStringList{"Stretch 3 Selected|Stretch:|150|-1000|1000|1"});
    for (const auto& sound : sounds)
        EXPECT_EQ(sound->getStretch(), -0.5);
    // built from an enabled sound: every selected one goes off
    findAction(qMenu, "Enabled")->trigger();
    // The sound hidden at the start stays hidden, so the entry sets one state for the selection
    // and doesn't flip each sound.
    for (const auto& sound : sounds)
        EXPECT_FALSE(sound->isVisible());
}
