/*
 * Checks the process-wide sound format: its defaults, saving and restoring, change signals, and
 * the static accessors that work through the current instance. Most tests make a local instance,
 * which takes over as the current one until it is destroyed. The fixture then puts the process's
 * own instance and format back.
 */
#include "Sound/ksoundsettings.h"
#include "core/signalcounter.h"

#include <gtest/gtest.h>

// Every test leaves the process's instance in place with the format it had; an instance a
// test makes takes its place while it lives.
class SoundSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kSoundSettings::sInstance);
        mBefore = kSoundSettings::sData();
    }
    void TearDown() override
    {
        // The pointer has to be put back by hand, because the end of a local instance leaves it
        // null.
        kSoundSettings::sInstance = mProcess;
        mProcess->setAll(mBefore);
    }

    kSoundSettings* const mProcess = kSoundSettings::sInstance;
    kSoundSettingsData mBefore;
};

TEST_F(SoundSettingsTest, RestoreWithoutSaveGivesTheDefaults)
{
    kSoundSettings settings;
    settings.setAll({22050, AV_SAMPLE_FMT_S16, 4});
    // Without an earlier save, restore falls back to the defaults and not to the format the
    // instance had before setAll.
    settings.restore();
    EXPECT_EQ(settings.sampleRate, 44100);
    EXPECT_EQ(settings.sampleFormat, AV_SAMPLE_FMT_FLT);
    EXPECT_EQ(settings.channelLayout, 3u);
}

TEST_F(SoundSettingsTest, RestoreGivesTheLastSaveAndCanRepeat)
{
    kSoundSettings settings;
    settings.setSampleRate(22050);
    settings.save();
    settings.setSampleRate(48000);
    settings.save();
    settings.setSampleRate(96000);
    // Counting starts after the setup, so only the restores are seen: the first goes from 96000 to
    // 48000 and signals, the second changes nothing and stays silent.
    const auto changes = countOf(&settings, &kSoundSettings::settingsChanged);
    settings.restore();
    EXPECT_EQ(settings.sampleRate, 48000);
    settings.restore();
    EXPECT_EQ(settings.sampleRate, 48000);
    EXPECT_EQ(*changes, 1);
}

TEST_F(SoundSettingsTest, SetAllSignalsOnceAndOnlyForAChange)
{
    kSoundSettings settings;
    const auto changes = countOf(&settings, &kSoundSettings::settingsChanged);
    // Setting the values already held is no change and must not signal.
    settings.setAll(settings);
    EXPECT_EQ(*changes, 0);
    kSoundSettingsData other = settings;
    other.channelLayout = 4;
    settings.setAll(other);
    EXPECT_EQ(*changes, 1);
    // Three fields change in one call, yet the count rises only from 1 to 2.
    settings.setAll({8000, AV_SAMPLE_FMT_DBL, 3});
    EXPECT_EQ(*changes, 2);
    settings.setSampleRate(8000);
    EXPECT_EQ(*changes, 2);
}

TEST_F(SoundSettingsTest, ListenersReadTheNewFormat)
{
    kSoundSettings settings;
    int seen = 0;
    // The listener reads through the static accessor, so the new rate must be stored before the
    // signal goes out.
    QObject::connect(&settings, &kSoundSettings::settingsChanged,
                     [&]() { seen = kSoundSettings::sSampleRate(); });
    kSoundSettings::sSetSampleRate(32000);
    EXPECT_EQ(seen, 32000);
}

TEST_F(SoundSettingsTest, DerivedValuesFollowFormatAndLayout)
{
    kSoundSettings::sSetSampleFormat(AV_SAMPLE_FMT_FLTP);
    EXPECT_TRUE(kSoundSettings::sPlanarFormat());
    EXPECT_EQ(kSoundSettings::sBytesPerSample(), 4);
    // The layout is a mask with one bit per channel: 4 has one bit set and gives one channel,
    // while 3 would give two.
    kSoundSettings::sSetChannelLayout(4);
    EXPECT_EQ(kSoundSettings::sChannelCount(), 1);
    kSoundSettings::sSetSampleFormat(AV_SAMPLE_FMT_S16);
    EXPECT_FALSE(kSoundSettings::sPlanarFormat());
    EXPECT_EQ(kSoundSettings::sBytesPerSample(), 2);
}

TEST_F(SoundSettingsTest, TheLatestInstanceServesAndItsEndClearsIt)
{
    {
        kSoundSettings inner;
        EXPECT_EQ(kSoundSettings::sInstance, &inner);
        inner.setSampleRate(11025);
        EXPECT_EQ(kSoundSettings::sSampleRate(), 11025);
    }
    // nothing reaches the destroyed one; the statics fall back to the defaults
    EXPECT_EQ(kSoundSettings::sInstance, nullptr);
    EXPECT_EQ(kSoundSettings::sSampleRate(), 44100);
    // Runs with no current instance; the call has to return without touching one.
    kSoundSettings::sSetSampleRate(8000);
}
