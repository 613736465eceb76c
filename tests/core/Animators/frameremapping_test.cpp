/*
 * Checks an animator that maps playback frames to source frames while enabled and lets them pass
 * while disabled. The fixture puts the fractional kind in a scene, so that enabling it makes an
 * undo step and the scene's frame can drive its value. The whole-frame kind is tested alone,
 * mainly for its rounding and its limits.
 */
#include "Animators/frameremapping.h"

#include "Animators/qrealkey.h"
#include "canvas.h"
#include "recordhelpers.h"

#include <gtest/gtest.h>

namespace {

// A remapping held by a scene, so that its switches are recorded.
class RemappingFixture : public ::testing::Test
{
protected:
    RemappingFixture()
    {
        scene->ca_addChild(remap);
        scene->newUndoRedoSet();
    }
    QString closeSet()
    {
        scene->newUndoRedoSet();
        return scene->getUndoRedoStack()->undoText().remove(QRegExp("^Undo "));
    }
    qreal keyValueAt(int frame) const
    {
        // A missing key gives -1, which cannot be mistaken for a keyed value because the ranges
        // used in these tests start at 0.
        const auto key = remap->anim_getKeyAtRelFrame<QrealKey>(frame);
        return key ? key->getValue() : -1;
    }

    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    qsptr<QrealFrameRemapping> remap = SelfRef::sCreate<QrealFrameRemapping>();
};

TEST_F(RemappingFixture, DisabledRemappingPassesFramesThrough)
{
    EXPECT_FALSE(remap->enabled());
    EXPECT_EQ(remap->prp_getName(), "frame");
    // Fractions and negative frames must come through unchanged, neither rounded nor clamped.
    for (const qreal frame : {2.5, -2.5, -0.4, 17.0})
        EXPECT_EQ(remap->frame(frame), frame);
}

TEST_F(RemappingFixture, EnablingKeysTheSourceFramesWherePlainPlaybackShowsThem)
{
    // Source frames 0 to 9 are shown from frame 5 on: one key at 5 with value 0, the other at 5 +
    // 9 = 14 with value 9.
    remap->enableAction(0, 9, 5);
    EXPECT_TRUE(remap->enabled());
    EXPECT_EQ(keyValueAt(5), 0);
    EXPECT_EQ(keyValueAt(14), 9);
    EXPECT_EQ(remap->frame(5), 0);
    EXPECT_EQ(remap->frame(14), 9);
    EXPECT_EQ(closeSet(), "Enable Frame Remapping");

    // enabling again changes and records nothing
    const int sets = scene->getUndoRedoStack()->undoSetCount();
    remap->enableAction(20, 30, 0);
    closeSet();
    EXPECT_EQ(scene->getUndoRedoStack()->undoSetCount(), sets);
    EXPECT_EQ(remap->getMaxPossibleValue(), 9);

    // undo restores the switch only
    scene->undo();
    EXPECT_FALSE(remap->enabled());
    EXPECT_EQ(keyValueAt(14), 9);
    EXPECT_EQ(remap->getMaxPossibleValue(), 9);
}

TEST_F(RemappingFixture, ASingleFrameRangeGetsNoKeys)
{
    // With equal ends both keys would fall on frame 3, so none are made and the base value holds
    // the one source frame.
    remap->enableAction(0, 0, 3);
    EXPECT_TRUE(remap->enabled());
    EXPECT_FALSE(remap->anim_hasKeys());
    EXPECT_EQ(remap->getCurrentBaseValue(), 0);
    EXPECT_EQ(remap->getMaxPossibleValue(), 0);
}

TEST_F(RemappingFixture, DisablingDropsTheKeysAndKeepsTheValueShown)
{
    remap->enableAction(0, 10, 0);
    // The value to keep depends on the scene's frame, so the scene moves to 4 first. The value is
    // read before disabling, because the keys it is interpolated from are gone afterwards.
    scene->anim_setAbsFrame(4);
    const qreal shown = remap->getEffectiveValue(4);
    remap->disableAction();
    EXPECT_FALSE(remap->enabled());
    EXPECT_FALSE(remap->anim_hasKeys());
    EXPECT_DOUBLE_EQ(remap->getCurrentBaseValue(), shown);
    EXPECT_EQ(remap->frame(4), 4);
}

TEST_F(RemappingFixture, RecordsCarryTheSwitch)
{
    remap->enableAction(0, 10, 2);
    const QByteArray data =
        kelotest::written([&](kWriteStream& dst) { remap->prp_writeProperty_impl(dst); });
    const auto read = SelfRef::sCreate<QrealFrameRemapping>();
    kelotest::readFrom(data, FileFooter::sCurrentVersion,
                       [&](kReadStream& src) { read->prp_readProperty_impl(src); });
    EXPECT_TRUE(read->enabled());
    // The last key sits at 2 + 10 = 12 with value 10. A disabled remapping would answer 12, so
    // this needs both the switch and the keys.
    EXPECT_EQ(read->frame(12), 10);

    records::XmlContext context;
    QDomElement ele = remap->prp_writePropertyXKL_impl(context.exporter());
    EXPECT_EQ(ele.attribute("enabled"), "true");
    // Only the exact text "true" switches it on. The empty entry stands for a missing attribute,
    // which also reads as disabled.
    for (const char* text : {"", "True", "yes"}) {
        SCOPED_TRACE(text);
        if (*text)
            ele.setAttribute("enabled", text);
        else
            ele.removeAttribute("enabled");
        const auto xml = SelfRef::sCreate<QrealFrameRemapping>();
        xml->prp_readPropertyXKL_impl(ele, context.importer());
        EXPECT_FALSE(xml->enabled());
    }
}

} // namespace

namespace {

TEST(IntFrameRemapping, RoundsToWholeFramesWithHalvesUp)
{
    const auto remap = SelfRef::sCreate<IntFrameRemapping>();
    EXPECT_EQ(remap->getNumberDecimals(), 0u);
    const struct
    {
        qreal relFrame;
        int frame;
    } disabled[] = {{2.5, 3}, {-2.5, -2}, {-0.4, 0}, {9.49, 9}, {-3, -3}};
    for (const auto& c : disabled)
        EXPECT_EQ(remap->frame(c.relFrame), c.frame) << c.relFrame;

    remap->enableAction(0, 9, 5);
    EXPECT_EQ(remap->frame(5.0), 0);
    EXPECT_EQ(remap->frame(14.0), 9);

    // Four frames are numbered 0 to 3, so the upper limit becomes the count minus one and replaces
    // the 9 set by enabling.
    remap->setFrameCount(4);
    EXPECT_EQ(remap->getMinPossibleValue(), 0);
    EXPECT_EQ(remap->getMaxPossibleValue(), 3);
}

} // namespace
