/*
 * Pins how the editor's quality, the output's quality and the one in force depend on each other.
 * Setters store their own quality, and the one in force follows only the setter that the render
 * mode selects: the editor's in mode 0, the output's in mode 1. The fixture collects each emitted
 * quality, so a test can tell a stored value from an announced one.
 */
#include "Private/kfiltersettings.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct FilterSettingsTest : public ::testing::Test
{
    void SetUp() override
    {
        QObject::connect(&settings, &kFilterSettings::renderFilterChanged,
                         [this](kFilterQuality q) { emitted.push_back(q); });
    }

    kFilterSettings settings;
    std::vector<kFilterQuality> emitted;
};

TEST_F(FilterSettingsTest, StartsHighForRenderingAndDynamicForDisplay)
{
    EXPECT_EQ(kFilterSettings::sInstance, &settings);
    EXPECT_EQ(settings.editorRenderFilter, kFilterQuality::high);
    EXPECT_EQ(settings.outputRenderFilter, kFilterQuality::high);
    EXPECT_EQ(settings.currentRenderFilter, kFilterQuality::high);
    EXPECT_EQ(settings.renderMode, 0);
    EXPECT_TRUE(settings.smartDisplay);
    EXPECT_EQ(settings.displayFilter, kFilterQuality::none);
}

TEST_F(FilterSettingsTest, OnlyTheQualityInForceChangesTheCurrentOne)
{
    settings.setKeloRenderFilter(kFilterQuality::high);
    EXPECT_TRUE(emitted.empty());

    settings.setKeloRenderFilter(kFilterQuality::low);
    EXPECT_EQ(settings.currentRenderFilter, kFilterQuality::low);
    EXPECT_EQ(emitted, std::vector<kFilterQuality>{kFilterQuality::low});

    // Mode 0 stores the output quality without putting it in force, so the count of signals stays
    // at 1.
    settings.setOutputRenderFilter(kFilterQuality::low);
    EXPECT_EQ(settings.outputRenderFilter, kFilterQuality::low);
    EXPECT_EQ(emitted.size(), 1u);

    // Assigning the mode emits nothing by itself, which is why the list ends as low, medium.
    settings.renderMode = 1;
    settings.setOutputRenderFilter(kFilterQuality::medium);
    EXPECT_EQ(settings.currentRenderFilter, kFilterQuality::medium);
    settings.setKeloRenderFilter(kFilterQuality::none);
    EXPECT_EQ(settings.editorRenderFilter, kFilterQuality::none);
    EXPECT_EQ(settings.currentRenderFilter, kFilterQuality::medium);
    EXPECT_EQ(emitted, (std::vector<kFilterQuality>{kFilterQuality::low, kFilterQuality::medium}));
}

} // namespace
