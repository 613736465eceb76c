/*
 * Mixes hand-made blocks with the sound merger and checks the resulting samples. A test queues
 * entries with addSoundToMerge, runs process on its own thread and then reads samples. The
 * parameterised tests cover silence, clamping, placement and foreign blocks in every listed sample
 * format; the others use float to check mirroring, stretching and animated volume. The global
 * format must be set before a merger is made, and the fixtures do this through a member.
 */
#include "Sound/soundmerger.h"
#include "soundtestsupport.h"
#include "support/kelotest.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace soundtest;

namespace {

// The numbers are in the format's own units, as read back from a block.
struct FormatCase
{
    AVSampleFormat format;
    double silence;
    // a value whose double overflows the type, and what the sum of two of it becomes
    double loud;
    double loudSum;
    double quiet;
    double quietSum;
};

void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << av_get_sample_fmt_name(c.format);
}

// As a double this rounds to 2^63, and so does the largest 64-bit sample once converted, which
// lets the two compare equal. Subtracting 1 from the negated value changes nothing at this size.
constexpr double sS64Max = 9223372036854775807.0;

// Unsigned samples are summed around their silence of 127: 250 + 250 - 127 = 373 is cut to 255, 5
// + 5 - 127 = -117 to 0, and 127 + 127 - 127 stays 127. The signed types clamp at their limits, as
// 60000 does to 32767, while the floating ones keep 1.5.
const FormatCase sFormats[] = {
    {AV_SAMPLE_FMT_U8, 127, 250, 255, 5, 0},
    {AV_SAMPLE_FMT_U8P, 127, 250, 255, 5, 0},
    {AV_SAMPLE_FMT_S16, 0, 30000, 32767, -30000, -32768},
    {AV_SAMPLE_FMT_S16P, 0, 30000, 32767, -30000, -32768},
    {AV_SAMPLE_FMT_S32, 0, 2e9, 2147483647, -2e9, -2147483648.0},
    {AV_SAMPLE_FMT_S32P, 0, 2e9, 2147483647, -2e9, -2147483648.0},
    {AV_SAMPLE_FMT_FLT, 0, 0.75, 1.5, -0.75, -1.5},
    {AV_SAMPLE_FMT_FLTP, 0, 0.75, 1.5, -0.75, -1.5},
    {AV_SAMPLE_FMT_DBL, 0, 0.75, 1.5, -0.75, -1.5},
    {AV_SAMPLE_FMT_DBLP, 0, 0.75, 1.5, -0.75, -1.5},
    {AV_SAMPLE_FMT_S64, 0, 6e18, sS64Max, -6e18, -sS64Max - 1},
    {AV_SAMPLE_FMT_S64P, 0, 6e18, sS64Max, -6e18, -sS64Max - 1},
};

constexpr int sRate = 1000;

} // namespace

// One second of 1000 stereo samples in each of the twelve formats.
class MergerFormatTest : public ::testing::TestWithParam<FormatCase>
{
protected:
    MergerFormatTest() : mFormat({sRate, GetParam().format, 3}), mGlobal(mFormat) {}

    std::shared_ptr<SoundMerger> merger(const int second = 0)
    {
        // The range is inclusive and counted from the scene's start, so second 3 covers 3000 to
        // 3999.
        return StdSelfRef::sCreate<SoundMerger>(
            second, iValueRange{second * sRate, (second + 1) * sRate - 1}, nullptr);
    }

    SingleSoundData entry(const std::shared_ptr<Samples>& samples, const int shift = 0)
    {
        SingleSoundData data;
        data.sampleShift = shift;
        // By default an entry may be heard everywhere, at full volume and unstretched; tests
        // narrow just what they are about.
        data.sampleRange = {INT_MIN, INT_MAX};
        data.volume = QrealSnapshot(1, 1, 1);
        data.samples = samples;
        return data;
    }

    // Must stay above mGlobal, which is initialised from it.
    const kSoundSettingsData mFormat;
    const GlobalFormat mGlobal;
};

TEST_P(MergerFormatTest, NothingToMixGivesOneSecondOfSilence)
{
    const auto task = merger(3);
    task->process();
    const auto& out = task->samples();
    ASSERT_TRUE(out);
    EXPECT_EQ(out->sampleRange(), (iValueRange{3000, 3999}));
    for (int i = 0; i < sRate; i += 97)
        EXPECT_EQ(sampleAt(*out, i, 1), GetParam().silence);
}

TEST_P(MergerFormatTest, SumsClampToTheTypeAndSilencePlusSilenceStaysSilent)
{
    const FormatCase& c = GetParam();
    const auto task = merger();
    // samples 0 to 9 loud, 10 to 19 quiet, the rest silence, twice over
    const auto values = [&](qint64 i) { return i < 10 ? c.loud : i < 20 ? c.quiet : c.silence; };
    task->addSoundToMerge(entry(block(mFormat, {0, 999}, values)));
    task->addSoundToMerge(entry(block(mFormat, {0, 999}, values)));
    task->process();
    const auto& out = *task->samples();
    EXPECT_EQ(sampleAt(out, 5, 0), c.loudSum);
    EXPECT_EQ(sampleAt(out, 15, 1), c.quietSum);
    EXPECT_EQ(sampleAt(out, 500, 0), c.silence);
}

TEST_P(MergerFormatTest, ASoundIsHeardOnlyWhereItMayBe)
{
    const FormatCase& c = GetParam();
    const auto task = merger();
    // Shifted by 100, the block would run to 1099; what lies past the end of the mix is left out.
    auto data = entry(block(mFormat, {0, 999}, [&](qint64) { return c.loud; }), 100);
    // placed from 100 on, heard up to 599
    data.sampleRange = {0, 599};
    task->addSoundToMerge(std::move(data));
    task->process();
    const auto& out = *task->samples();
    EXPECT_EQ(sampleAt(out, 99, 0), c.silence);
    EXPECT_EQ(sampleAt(out, 100, 0), c.loud);
    EXPECT_EQ(sampleAt(out, 599, 1), c.loud);
    EXPECT_EQ(sampleAt(out, 600, 1), c.silence);
}

TEST_P(MergerFormatTest, ABlockInAnotherFormatIsSkipped)
{
    const FormatCase& c = GetParam();
    const auto task = merger();
    kSoundSettingsData other = mFormat;
    // Only the rate differs, so the data would fit in size. The block is still left out entirely
    // and not resampled.
    other.sampleRate = 2000;
    task->addSoundToMerge(entry(block(other, {0, 999}, [&](qint64) { return c.loud; })));
    task->process();
    EXPECT_EQ(sampleAt(*task->samples(), 0, 0), c.silence);
}

INSTANTIATE_TEST_SUITE_P(Formats, MergerFormatTest, ::testing::ValuesIn(sFormats));

class MergerTest : public ::testing::Test
{
protected:
    std::shared_ptr<SoundMerger> merger(const iValueRange& range)
    {
        return StdSelfRef::sCreate<SoundMerger>(0, range, nullptr);
    }
    SingleSoundData entry(const std::shared_ptr<Samples>& samples, const double stretch = 1)
    {
        SingleSoundData data;
        data.sampleRange = {INT_MIN, INT_MAX};
        data.volume = QrealSnapshot(1, 1, 1);
        data.stretch = stretch;
        data.samples = samples;
        return data;
    }

    const kSoundSettingsData mFormat{sRate, AV_SAMPLE_FMT_FLT, 3};
    // Makes the blocks' format the global one, since a block in any other format would be skipped.
    const GlobalFormat mGlobal{mFormat};
};

TEST_F(MergerTest, NegativeStretchPlaysTheBlockMirrored)
{
    // a source of two whole seconds: sample x plays at 2000 - 1 - x
    const auto task = merger({0, 999});
    // The value function counts from the start of the block, not of the source. Position 400
    // therefore plays source sample 1999 - 400 = 1599, which is index 599 of the block and holds
    // 0.599.
    auto data = entry(block(mFormat, {1000, 1999}, [](qint64 i) { return i * 0.001; }), -1);
    data.mirrorEnd = 2000;
    task->addSoundToMerge(std::move(data));
    task->process();
    const auto& out = *task->samples();
    // position 0 plays source 1999, the block's last
    EXPECT_FLOAT_EQ(sampleAt(out, 0, 0), 0.999f);
    EXPECT_FLOAT_EQ(sampleAt(out, 999, 1), 0.0f);
    EXPECT_FLOAT_EQ(sampleAt(out, 400, 0), 0.599f);
}

TEST_F(MergerTest, StretchTwoSpreadsABlockOverTwiceItsLength)
{
    // file samples 0 to 99 cover scene positions 0 to 198; the mix spans 0 to 149
    const auto task = merger({0, 149});
    // The mix ends at 149, before the stretched block does, so the output has to be cut off there.
    task->addSoundToMerge(entry(block(mFormat, {0, 99}, [](qint64) { return 0.5; }), 2));
    task->process();
    const auto& out = *task->samples();
    // past the filter's start the level holds
    for (int i = 40; i < 150; i += 10)
        EXPECT_NEAR(sampleAt(out, i, 0), 0.5, 0.02) << i;

    // Here the mix is longer than the stretched block. The check starts at 260, leaving room after
    // position 198 for the filter to run out.
    const auto wide = merger({0, 999});
    wide->addSoundToMerge(entry(block(mFormat, {0, 99}, [](qint64) { return 0.5; }), 2));
    wide->process();
    // nothing is heard well after the stretched block ends
    for (int i = 260; i < 1000; i += 20)
        EXPECT_EQ(sampleAt(*wide->samples(), i, 0), 0.0) << i;
}

TEST_F(MergerTest, AnimatedVolumeRampsLinearlyBetweenItsSamples)
{
    const kSoundSettingsData format{3000, AV_SAMPLE_FMT_FLT, 3};
    // Replaces the fixture's 1000 Hz format, so that samples 0 to 2999 are one second.
    const GlobalFormat global(format);
    const auto task = StdSelfRef::sCreate<SoundMerger>(0, iValueRange{0, 2999}, nullptr);
    auto data = entry(block(format, {0, 2999}, [](qint64) { return 1.0; }));
    data.volume = QrealSnapshot(0, 1, 1);
    // Key positions are in samples here. The control points sit at thirds of the way, (1000, 1/3)
    // and (2000, 2/3), which makes the curve a straight line: sample 1500 gets volume 0.5.
    data.volume.appendKey(0, 0, 0, 0, 1000, 1. / 3);
    data.volume.appendKey(2000, 2. / 3, 3000, 1, 3000, 1);
    task->addSoundToMerge(std::move(data));
    task->process();
    for (int i = 0; i < 3000; i += 125)
        EXPECT_NEAR(sampleAt(*task->samples(), i, 1), i / 3000., 1e-4) << i;
}

TEST_F(MergerTest, AnUnknownFormatIsRefusedByName)
{
    // The block serves as both source and target; the call is meant to fail on the format before
    // any sample matters.
    const auto block = Samples::sCreateSilent({0, 9}, sRate, AV_SAMPLE_FMT_FLT, 3);
    const QrealSnapshot volume(1, 1, 1);
    const auto failure = kelotest::failureOf([&]() {
        mergeData(block->data(), {0, 9}, block->data(), {0, 9}, 10, volume, 0, AV_SAMPLE_FMT_NONE,
                  2);
    });
    EXPECT_NE(failure.find("Unsupported format"), std::string::npos) << failure;
}
