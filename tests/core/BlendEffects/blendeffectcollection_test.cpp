#include "core/Animators/recordhelpers.h"
#include "core/Animators/streamtable.h"
#include "core/Boxes/testbox.h"
#include "core/Boxes/testeffects.h"
#include "support/kelotest.h"

#include "Animators/comboboxproperty.h"
#include "Animators/intanimator.h"
#include "BlendEffects/blendeffectcollection.h"
#include "BlendEffects/moveblendeffect.h"
#include "BlendEffects/targetedblendeffect.h"

#include <gtest/gtest.h>

namespace {

// an int after the list shows that the list read exactly its own bytes
constexpr int sSentinel = 0x5eed;

// a move effect raised by 3 and hidden, then a targeted one placed below
void fillKnownKinds(BlendEffectCollection& list)
{
    const auto move = SelfRef::sCreate<MoveBlendEffect>();
    move->getZIndexAnimator()->setCurrentBaseValue(3);
    move->setVisible(false);
    list.addChild(move);
    const auto targeted = SelfRef::sCreate<TargetedBlendEffect>();
    targeted->getPositionProperty()->setCurrentValue(1);
    list.addChild(targeted);
}

// the zipped-XML records hold the properties only, not the switch
void expectKnownKinds(const BlendEffectCollection& list, bool switchKept = true)
{
    ASSERT_EQ(list.ca_getNumberOfChildren(), 2);
    const auto move = dynamic_cast<MoveBlendEffect*>(list.childAt(0).get());
    ASSERT_TRUE(move);
    EXPECT_EQ(move->zIndex(0), 3);
    EXPECT_EQ(move->isVisible(), !switchKept);
    const auto targeted = dynamic_cast<TargetedBlendEffect*>(list.childAt(1).get());
    ASSERT_TRUE(targeted);
    EXPECT_FALSE(targeted->above());
}

TEST(BlendEffectCollection, UnknownKindsAreSkippedOneByOne)
{
    BlendEffectCollection src;
    fillKnownKinds(src);
    src.insertChild(SelfRef::sCreate<TestBlendEffect>(BlendEffectType(5)), 1);
    src.SWT_setVisible(true);
    const auto data = tabled::write([&](kWriteStream& dst) {
        src.prp_writeProperty(dst);
        dst << sSentinel;
    });

    kelotest::clearShownMessages();
    BlendEffectCollection dst;
    tabled::read(data, [&](kReadStream& s) {
        dst.prp_readProperty(s);
        int sentinel;
        s >> sentinel;
        EXPECT_EQ(sentinel, sSentinel);
    });
    expectKnownKinds(dst);
    EXPECT_TRUE(dst.SWT_isVisible());
    const auto& shown = kelotest::shownMessages();
    ASSERT_EQ(shown.count(), 1);
    EXPECT_TRUE(shown.at(0).text.contains("createBlendEffectForType"));
    EXPECT_TRUE(shown.at(0).text.contains("Invalid blend effect type '5'"));
}

TEST(BlendEffectCollection, KindsRoundTripInZippedXml)
{
    BlendEffectCollection src;
    fillKnownKinds(src);
    records::XmlContext xml;
    const auto ele = src.prp_writePropertyXKL(xml.exporter());
    ASSERT_FALSE(ele.isNull());
    EXPECT_EQ(ele.firstChildElement().attribute("type"), "0");
    EXPECT_EQ(ele.lastChildElement().attribute("type"), "1");
    BlendEffectCollection dst;
    dst.prp_readPropertyXKL(ele, xml.importer());
    expectKnownKinds(dst, false);
}

TEST(BlendEffectCollection, OnlyTheTwoKindsHaveCodes)
{
    EXPECT_TRUE(dynamic_cast<MoveBlendEffect*>(createBlendEffectForType(BlendEffectType(0)).get()));
    EXPECT_TRUE(
        dynamic_cast<TargetedBlendEffect*>(createBlendEffectForType(BlendEffectType(1)).get()));
    for (const int code : {-1, 2}) {
        const auto failure =
            kelotest::failureOf([code]() { createBlendEffectForType(BlendEffectType(code)); });
        EXPECT_NE(failure.find("Invalid blend effect type '" + std::to_string(code) + "'"),
                  std::string::npos)
            << failure;
    }
}

TEST(BlendEffectCollection, FilesBeforeListsHoldNoRecord)
{
    const auto data = kelotest::written([](kWriteStream& dst) { dst << sSentinel; });
    BlendEffectCollection list;
    kelotest::readFrom(data, 11, [&](kReadStream& s) {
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
    const auto childrenOnly = kelotest::written(
        [&](kWriteStream& dst) { effect.StaticComplexAnimator::prp_writeProperty_impl(dst); });
    const auto full =
        kelotest::written([&](kWriteStream& dst) { effect.prp_writeProperty_impl(dst); });
    EXPECT_EQ(full, childrenOnly + QByteArray(1, '\0'));

    TestBlendEffect old;
    kelotest::readFrom(childrenOnly, 12, [&](kReadStream& s) { old.prp_readProperty_impl(s); });
    EXPECT_TRUE(old.isVisible());
    TestBlendEffect current;
    kelotest::readFrom(full, 13, [&](kReadStream& s) { current.prp_readProperty_impl(s); });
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
