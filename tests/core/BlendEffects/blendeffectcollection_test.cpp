#include "core/Animators/recordhelpers.h"
#include "core/Animators/streamtable.h"
#include "core/Boxes/testbox.h"
#include "core/Boxes/testeffects.h"
#include "support/kelotest.h"

#include "BlendEffects/blendeffectcollection.h"

#include <gtest/gtest.h>

namespace {

// an int after the list shows that the list read exactly its own bytes
constexpr int sSentinel = 0x5eed;

TEST(BlendEffectCollection, KindsThisBuildLacksAreSkippedOneByOne)
{
    BlendEffectCollection src;
    src.addChild(SelfRef::sCreate<TestBlendEffect>(BlendEffectType::move));
    src.addChild(SelfRef::sCreate<TestBlendEffect>(BlendEffectType(5)));
    src.SWT_setVisible(true);
    const auto data = tabled::write([&](kWriteStream& dst) {
        src.prp_writeProperty(dst);
        dst << sSentinel;
    });

    kelotest::clearShownMessages();
    BlendEffectCollection dst;
    dst.SWT_setVisible(false);
    tabled::read(data, [&](kReadStream& s) {
        dst.prp_readProperty(s);
        int sentinel;
        s >> sentinel;
        EXPECT_EQ(sentinel, sSentinel);
    });
    EXPECT_FALSE(dst.ca_hasChildren());
    EXPECT_TRUE(dst.SWT_isVisible());
    const auto& shown = kelotest::shownMessages();
    ASSERT_EQ(shown.count(), 2);
    EXPECT_TRUE(shown.at(0).text.contains("Blend effect type '0' is not available"));
    EXPECT_TRUE(shown.at(1).text.contains("Invalid blend effect type '5'"));
}

TEST(BlendEffectCollection, FilesBeforeListsHoldNoRecord)
{
    const auto data = records::write([](kWriteStream& dst) { dst << sSentinel; });
    BlendEffectCollection list;
    records::read(data, 11, [&](kReadStream& s) {
        list.prp_readProperty(s);
        int sentinel;
        s >> sentinel;
        EXPECT_EQ(sentinel, sSentinel);
    });
    EXPECT_FALSE(list.ca_hasChildren());
}

TEST(BlendEffectCollection, EffectRecordsGainTheirSwitchInVersion13)
{
    TestBlendEffect effect;
    effect.setVisible(false);
    const auto childrenOnly = records::write(
        [&](kWriteStream& dst) { effect.StaticComplexAnimator::prp_writeProperty_impl(dst); });
    const auto full =
        records::write([&](kWriteStream& dst) { effect.prp_writeProperty_impl(dst); });
    EXPECT_EQ(full, childrenOnly + QByteArray(1, '\0'));

    TestBlendEffect old;
    records::read(childrenOnly, 12, [&](kReadStream& s) { old.prp_readProperty_impl(s); });
    EXPECT_TRUE(old.isVisible());
    TestBlendEffect current;
    records::read(full, 13, [&](kReadStream& s) { current.prp_readProperty_impl(s); });
    EXPECT_FALSE(current.isVisible());
}

// hidden effects take no part in drawing but keep their box-list entries, and a
// box whose blend effects are off consults none of them
TEST(BlendEffectCollection, SetupsReachTheEffectsTheyShould)
{
    TestBox box;
    const auto shown = SelfRef::sCreate<TestBlendEffect>();
    const auto hidden = SelfRef::sCreate<TestBlendEffect>();
    box.getBlendEffectCollection()->addChild(shown);
    box.getBlendEffectCollection()->addChild(hidden);
    hidden->setVisible(false);

    QList<DelayedDrawFunc> draws;
    QList<DelayedPlacementFunc> placements;
    int index = 0;
    const auto runAll = [&]() {
        box.detachedBlendSetup(nullptr, kFilterQuality::none, index, draws);
        box.getBlendEffectCollection()->detachedBlendUISetup(index, placements);
        box.getBlendEffectCollection()->drawBlendSetup(nullptr);
    };
    runAll();
    EXPECT_EQ(shown->fCalls[2], 0);

    box.setBlendEffectsVisible(true);
    runAll();
    const int shownCalls[4] = {0, 2, 1, 2};
    const int hiddenCalls[4] = {0, 2, 0, 0};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(shown->fCalls[i], shownCalls[i]) << i;
        EXPECT_EQ(hidden->fCalls[i], hiddenCalls[i]) << i;
    }
}

} // namespace
