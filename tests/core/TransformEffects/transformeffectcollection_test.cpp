#include "core/Animators/recordhelpers.h"
#include "core/Animators/streamtable.h"
#include "core/Boxes/testbox.h"
#include "core/Boxes/testeffects.h"
#include "support/kelotest.h"

#include "Animators/boxtransformanimator.h"
#include "TransformEffects/transformeffectcollection.h"

#include <gtest/gtest.h>

namespace {

constexpr int sSentinel = 0x5eed;

TEST(TransformEffectCollection, EffectsComposeInListOrderSkippingSwitchedOff)
{
    TestBox box;
    const auto list = box.getTransformEffectCollection();
    QMatrix unchanged = box.getRelativeTransformAtFrame(3);
    EXPECT_EQ(unchanged, QMatrix());

    const auto first = SelfRef::sCreate<TestTransformEffect>(10);
    const auto off = SelfRef::sCreate<TestTransformEffect>(20);
    const auto last = SelfRef::sCreate<TestTransformEffect>(30);
    for (const auto& effect : {first, off, last})
        list->addChild(effect);
    off->setVisible(false);

    const QMatrix turned = box.getRelativeTransformAtFrame(3);
    QMatrix expected;
    expected.rotate(40);
    EXPECT_TRUE(qFuzzyCompare(turned, expected));
    EXPECT_DOUBLE_EQ(last->fSeenRot, 10);
}

TEST(TransformEffectCollection, ListRecordDependsOnTheFileVersion)
{
    TransformEffectCollection empty;
    const auto abstraction =
        records::write([&](kWriteStream& s) { empty.SWT_writeAbstraction(s); });
    struct Case
    {
        int version;
        QByteArray record;
    };
    const QByteArray count = records::write([](kWriteStream& s) { s << 0; });
    const Case cases[] = {
        {23, QByteArray()},
        {24, count + QByteArray(1, '\1') + abstraction},
        {25, count + abstraction},
    };
    for (const auto& c : cases) {
        const auto data = c.record + records::write([](kWriteStream& s) { s << sSentinel; });
        TransformEffectCollection list;
        records::read(data, c.version, [&](kReadStream& s) {
            list.prp_readProperty(s);
            int sentinel;
            s >> sentinel;
            EXPECT_EQ(sentinel, sSentinel) << c.version;
        });
    }
}

TEST(TransformEffectCollection, KindsThisBuildLacksAreSkippedOneByOne)
{
    TransformEffectCollection src;
    src.addChild(SelfRef::sCreate<TestTransformEffect>(5, TransformEffectType::parent));
    src.addChild(SelfRef::sCreate<TestTransformEffect>(5, TransformEffectType(-1)));
    const auto data = tabled::write([&](kWriteStream& dst) {
        src.prp_writeProperty(dst);
        dst << sSentinel;
    });

    kelotest::clearShownMessages();
    TransformEffectCollection dst;
    tabled::read(data, [&](kReadStream& s) {
        dst.prp_readProperty(s);
        int sentinel;
        s >> sentinel;
        EXPECT_EQ(sentinel, sSentinel);
    });
    EXPECT_FALSE(dst.ca_hasChildren());
    const auto& shown = kelotest::shownMessages();
    ASSERT_EQ(shown.count(), 2);
    EXPECT_TRUE(shown.at(0).text.contains("Transform effect type '4' is not available"));
    EXPECT_TRUE(shown.at(1).text.contains("Invalid transform effect type '-1'"));
}

} // namespace
