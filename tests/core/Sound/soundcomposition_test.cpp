/*
 * Tests how a scene's sound composition mixes, caches and serves audio one second at a time.
 * Seconds are scheduled directly or by frame range, mixed by tasks of the scheduler and stored in
 * the cache handler, from which read copies bytes at the moving sample position. Since mixing runs
 * beside the test, results are waited for before they are checked. Other tests put blocks straight
 * into the cache through secondFinished, and the rest cover edits, cancelling, format changes,
 * temporary files and the use range.
 */
#include "CacheHandlers/soundcachecontainer.h"
#include "Private/Tasks/taskscheduler.h"
#include "Sound/soundcomposition.h"
#include "Sound/soundmerger.h"
#include "blocksound.h"
#include "canvas.h"
#include "document.h"
#include "support/kelotest.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace soundtest;

namespace {
// The positions and byte counts below hold only while the global format is 44100 Hz float stereo.
constexpr int sRate = 44100;
// float stereo
constexpr int sFrameBytes = 8;
} // namespace

// A 24 fps scene whose composition is read as playback reads it.
class CompositionTest : public ::testing::Test
{
protected:
    CompositionTest()
    {
        scene = document.createNewScene();
        // At 24 fps a frame lasts 44100 / 24 = 1837.5 samples, so odd frames start between two
        // samples.
        scene->setFps(24);
        composition = scene->getSoundComposition();
    }

    // a sound of the given length in seconds, second s at level(s), in the scene
    QSharedPointer<BlockSound>
    addSound(const double seconds, const std::function<double(int)>& level, const int shift = 0)
    {
        // The length is turned into frames at the scene's 24 fps, so 4 seconds give 96 frames;
        // shift is in frames too.
        const auto sound = SelfRef::sCreate<BlockSound>(seconds, int(seconds * 24), level);
        sound->shift = shift;
        // Adding the sound to the scene also lists it in the composition.
        scene->addContained(sound);
        return sound;
    }

    // the block of a second in the global format at one level
    std::shared_ptr<Samples> levelBlock(const int second, const double level) const
    {
        // The small slope gives neighbouring samples different values, as 1e-7 is more than a
        // float's step at 0.5, about 6e-8. A read that is off by one sample therefore shows.
        return block(kSoundSettings::sData(), {second * sRate, (second + 1) * sRate - 1},
                     [level](qint64 i) { return level + i * 1e-7; });
    }

    bool mixed(const QList<int>& seconds)
    {
        // All the seconds must be present at the same moment, so a caller can read any of them
        // straight afterwards.
        return kelotest::waitUntil([&]() {
            for (const int s : seconds) {
                if (!composition->mixedSecond(s))
                    return false;
            }
            return true;
        });
    }

    QByteArray read(const qint64 size)
    {
        QByteArray bytes(int(size), 0);
        // Cut to what was delivered, so an empty array means that nothing could be served.
        bytes.resize(int(composition->read(bytes.data(), size)));
        return bytes;
    }

    // Declared before the document, which refers to it: it is built first and destroyed last.
    TaskScheduler scheduler{2};
    Document document{scheduler};
    Canvas* scene = nullptr;
    SoundComposition* composition = nullptr;
};

TEST_F(CompositionTest, ASceneWithoutSoundsSchedulesAndServesNothing)
{
    // Null means no task was made.
    EXPECT_EQ(composition->scheduleSecond(0), nullptr);
    EXPECT_TRUE(composition->secondsBeingMixed().isEmpty());
    composition->start(0);
    EXPECT_TRUE(read(4096).isEmpty());
}

TEST_F(CompositionTest, StartPlacesThePositionAtTheFrameHalvesUp)
{
    composition->start(48);
    // Frame 48 is 2 seconds in, at sample 88200. Frame 1 falls on 1837.5 and is rounded up to
    // 1838.
    EXPECT_EQ(composition->samplePosition(), 2 * sRate);
    composition->start(1);
    EXPECT_EQ(composition->samplePosition(), 1838);
    composition->stop();
    EXPECT_EQ(composition->samplePosition(), 1838);
}

struct ReadCase
{
    const char* name;
    bool secondOneCached;
    // Request and delivery are in bytes, the position in samples per channel.
    qint64 request;
    qint64 delivered;
    qint64 positionAfter;
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class CompositionReadTest : public CompositionTest, public ::testing::WithParamInterface<ReadCase>
{
};

TEST_P(CompositionReadTest, ReadsAcrossSecondsUpToTheFirstMissing)
{
    const ReadCase& c = GetParam();
    const auto zero = levelBlock(0, 0.25);
    const auto one = levelBlock(1, 0.5);
    // Hands the block over as a finished mix would, so no sound or task is needed.
    composition->secondFinished(0, zero);
    if (c.secondOneCached)
        composition->secondFinished(1, one);
    composition->start(0);
    // Leaves 100 samples of second 0. A request of 4096 bytes is 512 frames and ends at 44512
    // inside second 1; without that second only 100 * 8 = 800 bytes come and the position stops at
    // 44100. For 4100 bytes the odd 4 are left out, since only whole frames are delivered.
    const qint64 startAt = 44000;
    // reading moves the position as playback does
    QByteArray skip(int(startAt * sFrameBytes), 0);
    ASSERT_EQ(composition->read(skip.data(), skip.size()), skip.size());
    const QByteArray bytes = read(c.request);
    EXPECT_EQ(bytes.size(), c.delivered);
    EXPECT_EQ(composition->samplePosition(), c.positionAfter);
    // every delivered frame is the block's own at its position
    for (qint64 f = 0; f < bytes.size() / sFrameBytes; f += 37) {
        const qint64 pos = startAt + f;
        const auto& src = pos < sRate ? *zero : *one;
        float left;
        std::memcpy(&left, bytes.constData() + f * sFrameBytes, sizeof(float));
        // The position counts from the start of the scene, the index into a block from the start
        // of its second.
        EXPECT_EQ(left, float(sampleAt(src, pos % sRate, 0))) << pos;
    }
}

INSTANTIATE_TEST_SUITE_P(Reads, CompositionReadTest,
                         ::testing::Values(ReadCase{"both", true, 4096, 4096, 44512},
                                           ReadCase{"secondMissing", false, 4096, 800, 44100},
                                           ReadCase{"partialFrame", true, 4100, 4096, 44512}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CompositionTest, FrameRangesScheduleTheirSeconds)
{
    addSound(10, [](int) { return 0.1; });
    // A range takes in the second after the one its last frame lies in: frame 47 is at 1.96 s, yet
    // second 2 is scheduled as well.
    composition->scheduleFrameRange({0, 47});
    EXPECT_EQ(composition->secondsBeingMixed(), (QList<int>{0, 1, 2}));
    // Seconds 0 and 1 are already being mixed, so asking again adds no second task for them.
    composition->scheduleFrameRange({23, 23});
    EXPECT_EQ(composition->secondsBeingMixed(), (QList<int>{0, 1, 2}));
    ASSERT_TRUE(mixed({0, 1, 2}));
    // Frames 30 to 40 lie in second 1, but second 2 is dropped with it by the same widening, while
    // second 0 stays.
    composition->frameRangeChanged({30, 40});
    EXPECT_TRUE(composition->mixedSecond(0));
    EXPECT_FALSE(composition->mixedSecond(1));
    EXPECT_FALSE(composition->mixedSecond(2));
    // Covers seconds 0 and 1 again; only 1 is mixed, as 0 is still cached.
    composition->scheduleFrameRange({23, 23});
    EXPECT_EQ(composition->secondsBeingMixed(), (QList<int>{1}));
}

TEST_F(CompositionTest, MixesEverySoundAtItsPlace)
{
    const auto a = addSound(4, [](int s) { return 0.1 * (s + 1); });
    // b starts a second and a half in, twice as loud
    const auto b = addSound(
        4, [](int) { return 0.05; }, 36);
    // Sound b now adds 0.05 * 2 = 0.1 from frame 36, which is 1.5 s. The first half of second 1 is
    // thus a alone at 0.2, the second half 0.3, and second 2 holds 0.3 + 0.1.
    b->volume = 2;
    // The range starts before the scene's first frame, which must not keep the seconds from 0 on
    // from being mixed.
    composition->scheduleFrameRange({-1, 47});
    ASSERT_TRUE(mixed({0, 1, 2}));
    const auto one = composition->mixedSecond(1);
    EXPECT_FLOAT_EQ(sampleAt(*one, 0, 0), 0.2f);
    EXPECT_FLOAT_EQ(sampleAt(*one, sRate / 2, 1), 0.2f + 0.1f);
    EXPECT_FLOAT_EQ(sampleAt(*composition->mixedSecond(2), 0, 0), 0.3f + 0.1f);
}

TEST_F(CompositionTest, ASoundAddedTwiceIsListedTwiceAndLeavesOnceARemove)
{
    const auto sound = addSound(2, [](int) { return 0.1; });
    // The sound is already listed through the scene, so this makes a second entry; removeSound
    // takes away just one of them.
    composition->addSound(sound);
    EXPECT_EQ(composition->sounds().count(), 2);
    composition->removeSound(sound);
    EXPECT_EQ(composition->sounds().count(), 1);
    sound->removeFromParent_k();
    EXPECT_TRUE(composition->sounds().isEmpty());
}

TEST_F(CompositionTest, AHiddenSoundIsNotMixed)
{
    const auto sound = addSound(2, [](int) { return 0.1; });
    sound->hide();
    composition->scheduleSecond(0);
    // The second is still mixed and cached, as a block of silence and not as a missing one.
    ASSERT_TRUE(mixed({0}));
    EXPECT_EQ(sampleAt(*composition->mixedSecond(0), 100, 0), 0.0);
}

TEST_F(CompositionTest, AFormatChangeDropsEverySecondAndKeepsThePosition)
{
    addSound(2, [](int) { return 0.1; });
    composition->scheduleSecond(0);
    ASSERT_TRUE(mixed({0}));
    composition->start(12);
    const qint64 position = composition->samplePosition();
    // Cached blocks are in the old format and cannot be served any more. The position is kept as a
    // plain sample count, 22050 for frame 12, and is not converted to the new rate.
    const GlobalFormat global({48000, AV_SAMPLE_FMT_FLT, 3});
    EXPECT_EQ(composition->getCacheHandler().count(), 0);
    EXPECT_EQ(composition->samplePosition(), position);
    composition->scheduleSecond(0);
    ASSERT_TRUE(mixed({0}));
    EXPECT_EQ(composition->mixedSecond(0)->sampleRate(), 48000);
}

TEST_F(CompositionTest, ACompositionServesTheFormatCurrentWhenItIsMade)
{
    const GlobalFormat global({22050, AV_SAMPLE_FMT_S16, 4});
    Canvas* const other = document.createNewScene();
    EXPECT_EQ(other->getSoundComposition()->settings(),
              (kSoundSettingsData{22050, AV_SAMPLE_FMT_S16, 4}));
}

TEST_F(CompositionTest, AMixCanceledOrFailedFreesItsSecond)
{
    addSound(2, [](int) { return 0.1; });
    SoundMerger* const first = composition->scheduleSecond(0);
    ASSERT_TRUE(first);
    // While the first task holds the second, another request is turned down with null.
    EXPECT_EQ(composition->scheduleSecond(0), nullptr);
    first->cancel();
    // The second is freed only once the cancelled task is finished with, so the test waits before
    // it schedules again.
    ASSERT_TRUE(kelotest::waitUntil([&]() { return composition->secondsBeingMixed().isEmpty(); }));
    ASSERT_TRUE(composition->scheduleSecond(0));
    ASSERT_TRUE(mixed({0}));
    // a second that came back empty is scheduled again
    composition->frameRangeChanged({0, 0});
    // The cached block was dropped just above, because a second already held would be refused
    // whatever this call did. The null block must neither be stored nor keep the second marked as
    // being mixed.
    composition->secondFinished(0, nullptr);
    EXPECT_TRUE(composition->scheduleSecond(0));
}

TEST_F(CompositionTest, AnEditDuringAMixIsHeard)
{
    const auto sound = addSound(2, [](int) { return 0.1; });
    ASSERT_TRUE(composition->scheduleSecond(0));
    // as a volume key added while the second is mixed
    sound->volume = 0.5;
    composition->frameRangeChanged({0, 10});
    // Waits for the task to end and not for a block: a mix begun before the edit is out of date,
    // so its result must not enter the cache.
    ASSERT_TRUE(kelotest::waitUntil([&]() { return composition->secondsBeingMixed().isEmpty(); }));
    EXPECT_FALSE(composition->mixedSecond(0));
    composition->scheduleSecond(0);
    ASSERT_TRUE(mixed({0}));
    EXPECT_FLOAT_EQ(sampleAt(*composition->mixedSecond(0), 10, 0), 0.05f);
}

TEST_F(CompositionTest, ASecondSwappedToATemporaryFilePlaysAgain)
{
    addSound(2, [](int) { return 0.1; });
    composition->scheduleSecond(0);
    ASSERT_TRUE(mixed({0}));
    composition->start(0);
    const QByteArray before = read(4096);
    ASSERT_EQ(before.size(), 4096);

    // The handler's positions are seconds, not frames, so 0 means second 0.
    auto* const cont =
        static_cast<SoundCacheContainer*>(composition->getCacheHandler().getContainerAtFrame(0));
    ASSERT_TRUE(cont->scheduleSaveToTmpFile());
    // The file must be complete before the memory is freed, or the samples would exist nowhere.
    ASSERT_TRUE(kelotest::waitUntil([&]() { return cont->storesDataInTmpFile(); }));
    cont->free_RAM_k();
    composition->start(0);
    EXPECT_TRUE(read(4096).isEmpty());
    // the read asked for it back
    ASSERT_TRUE(kelotest::waitUntil([&]() { return cont->storesDataInMemory(); }));
    // A second that can be loaded back still counts as held, so it is not mixed anew.
    EXPECT_EQ(composition->scheduleSecond(0), nullptr);
    // No new start is needed: the empty read left the position at 0, so the same bytes come out.
    EXPECT_EQ(read(4096), before);
}

TEST_F(CompositionTest, UseRangeKeepsMixedSecondsInUse)
{
    addSound(3, [](int) { return 0.1; });
    // Frames 30 and 50 lie at 1.25 s and 2.08 s, which makes the range seconds 1 to 2. It is set
    // before anything is mixed, so blocks that arrive later have to be taken into use as well.
    composition->setMinFrameUseRange(30);
    composition->setMaxFrameUseRange(50);
    EXPECT_EQ(composition->useRange().range(), (iValueRange{1, 2}));
    composition->scheduleFrameRange({-1, 71});
    ASSERT_TRUE(mixed({0, 1, 2}));
    const auto inUse = [&](int s) {
        return composition->getCacheHandler().getContainerAtFrame(s)->inUse();
    };
    EXPECT_FALSE(inUse(0));
    EXPECT_TRUE(inUse(1));
    EXPECT_TRUE(inUse(2));
    // Stopping lets go of the blocks held for playback.
    composition->stop();
    EXPECT_FALSE(inUse(1));
}
