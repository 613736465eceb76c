#include "RasterEffects/rastereffectcollection.h"

#include "RasterEffects/rastereffectcaller.h"
#include "ReadWrite/customidentifier.h"
#include "core/Animators/recordhelpers.h"
#include "core/Boxes/filltestrenderdata.h"
#include "support/kelotest.h"

#include <gtest/gtest.h>

namespace {

// A raster effect of any support, stored under any code, with a settable margin.
class TestRasterEffect : public RasterEffect
{
public:
    TestRasterEffect(HardwareSupport support = HardwareSupport::cpuOnly,
                     bool interchangeable = false, qint16 code = 0)
        : RasterEffect("test", support, interchangeable, RasterEffectType(code))
    {
    }

    stdsptr<RasterEffectCaller> getEffectCaller(qreal, qreal resolution, qreal,
                                                BoxRenderData*) const override
    {
        if (nothingToDo)
            return nullptr;
        const int m = qRound(margin * resolution);
        return std::make_shared<RasterEffectCaller>(instanceHwSupport(), forced,
                                                    QMargins(m, m, m, m));
    }
    bool forceMargin() const override { return forced; }
    QMargins getMargin() const override { return QMargins(margin, margin, margin, margin); }

    bool forced = false;
    int margin = 0;
    bool nothingToDo = false;
};

qsptr<TestRasterEffect> forcing(int margin)
{
    const auto effect = SelfRef::sCreate<TestRasterEffect>();
    effect->forced = true;
    effect->margin = margin;
    return effect;
}

struct InitialCase
{
    HardwareSupport declared;
    bool interchangeable;
    HardwareSupport instance;
};

class InitialSupportTest : public ::testing::TestWithParam<InitialCase>
{
};

} // namespace

TEST_P(InitialSupportTest, InstanceStartsOnTheHardwareItCanKeep)
{
    const auto& c = GetParam();
    const auto effect = SelfRef::sCreate<TestRasterEffect>(c.declared, c.interchangeable);
    EXPECT_EQ(effect->instanceHwSupport(), c.instance);
}

using HS = HardwareSupport;
INSTANTIATE_TEST_SUITE_P(RasterEffect, InitialSupportTest,
                         ::testing::Values(InitialCase{HS::cpuOnly, true, HS::cpuOnly},
                                           InitialCase{HS::gpuOnly, false, HS::gpuOnly},
                                           InitialCase{HS::cpuPreffered, true, HS::cpuPreffered},
                                           InitialCase{HS::gpuPreffered, true, HS::gpuPreffered},
                                           InitialCase{HS::cpuPreffered, false, HS::cpuOnly},
                                           InitialCase{HS::gpuPreffered, false, HS::gpuOnly}));

TEST(RasterEffect, HardwareToggleCyclesAndInvalidatesOnlyWhenFramesDiffer)
{
    struct Case
    {
        HardwareSupport declared;
        bool interchangeable;
        QList<HardwareSupport> presses;
        int rangeReports;
        int notices;
    };
    const Case cases[] = {
        {HS::gpuPreffered, true, {HS::gpuOnly, HS::cpuOnly, HS::gpuPreffered}, 0, 3},
        {HS::gpuPreffered, false, {HS::cpuOnly, HS::gpuOnly}, 2, 2},
        {HS::cpuOnly, true, {HS::cpuOnly}, 0, 0},
        {HS::gpuOnly, false, {HS::gpuOnly}, 0, 0},
    };
    for (const auto& c : cases) {
        const auto effect = SelfRef::sCreate<TestRasterEffect>(c.declared, c.interchangeable);
        int changed = 0;
        int ranges = 0;
        QObject::connect(effect.get(), &RasterEffect::hardwareSupportChanged, [&]() { changed++; });
        QObject::connect(effect.get(), &Property::prp_absFrameRangeChanged, [&]() { ranges++; });
        for (const auto expected : c.presses) {
            effect->switchInstanceHwSupport();
            EXPECT_EQ(effect->instanceHwSupport(), expected) << int(c.declared);
        }
        EXPECT_EQ(changed, c.notices) << int(c.declared);
        EXPECT_EQ(ranges, c.rangeReports) << int(c.declared);
    }
}

TEST(RasterEffectCollection, AddsCallersOfVisibleEffectsInOrder)
{
    RasterEffectCollection list;
    const auto first = SelfRef::sCreate<TestRasterEffect>(HS::gpuOnly);
    const auto hidden = SelfRef::sCreate<TestRasterEffect>();
    const auto idle = SelfRef::sCreate<TestRasterEffect>();
    const auto last = SelfRef::sCreate<TestRasterEffect>(HS::cpuOnly);
    hidden->setVisible(false);
    idle->nothingToDo = true;
    for (const auto& e : {first, hidden, idle, last})
        list.addChild(e);
    const auto data = StdSelfRef::sCreate<FillTestRenderData>(QRectF(), Qt::red);
    list.addEffects(0, data.get(), 1);
    ASSERT_EQ(data->effectsRenderer().count(), 2);
    EXPECT_EQ(data->effectsRenderer().nextHardwareSupport(), HS::gpuOnly);

    const auto none = StdSelfRef::sCreate<FillTestRenderData>(QRectF(), Qt::red);
    list.addEffects(0, none.get(), 0.00005);
    EXPECT_TRUE(none->effectsRenderer().isEmpty());
}

TEST(RasterEffectCollection, MaxForcedMarginGrowsWithSignalAndShrinksWithout)
{
    RasterEffectCollection list;
    int signalled = 0;
    QObject::connect(&list, &RasterEffectCollection::forcedMarginChanged, [&]() { signalled++; });
    const auto three = forcing(3);
    const auto twelve = forcing(12);
    const auto twenty = forcing(20);
    list.addChild(three);
    list.addChild(twelve);
    EXPECT_EQ(list.getMaxForcedMargin(), QMargins(20, 20, 20, 20));
    const int grown = signalled;
    EXPECT_GE(grown, 1);
    list.addChild(twenty);
    EXPECT_EQ(list.getMaxForcedMargin(), QMargins(20, 20, 20, 20));
    list.removeChild(twelve);
    list.removeChild(twenty);
    list.removeChild(three);
    EXPECT_EQ(list.getMaxForcedMargin(), QMargins());
    EXPECT_EQ(signalled, grown);

    RasterEffectCollection shadowOnly;
    shadowOnly.addChild(forcing(0));
    EXPECT_EQ(shadowOnly.getMaxForcedMargin(), QMargins());
}

TEST(RasterEffectCollection, UnbuiltOrInvalidKindsFailNamingTheirCode)
{
    const auto readFails = [](const QByteArray& bytes) -> std::string {
        try {
            records::read(bytes, 30, [](kReadStream& src) { readIdCreateRasterEffect(src); });
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    };
    EXPECT_NE(
        readFails((records::Bytes() << qint16(10)).fData).find("Invalid RasterEffect type '10'"),
        std::string::npos);
    EXPECT_NE(
        readFails((records::Bytes() << qint16(-1)).fData).find("Invalid RasterEffect type '-1'"),
        std::string::npos);
    EXPECT_NE(readFails((records::Bytes() << qint16(0)).fData).find("type '0' is not available"),
              std::string::npos);
    const QByteArray custom = records::write([](kWriteStream& dst) {
        const qint16 type = 2;
        dst.write(&type, sizeof(type));
        CustomIdentifier{"kelo.test.blur", "Blur", {1, 0, 0}}.write(dst);
    });
    EXPECT_NE(readFails(custom).find("Unrecognized CustomRasterEffect identifier"),
              std::string::npos);
}

TEST(RasterEffectCollection, ListReadSkipsEffectsItCannotCreateAndGoesOn)
{
    kelotest::clearShownMessages();
    RasterEffectCollection list;
    list.addChild(SelfRef::sCreate<TestRasterEffect>(HS::cpuOnly, false, 10));
    list.addChild(SelfRef::sCreate<TestRasterEffect>(HS::cpuOnly, false, 1));
    const QByteArray bytes = kWriteStream::sWriteTabled([&](kWriteStream& dst) {
        list.prp_writeProperty(dst);
        dst << 1234;
    });
    RasterEffectCollection read;
    int after = 0;
    kReadStream::sReadTabled(bytes, [&](kReadStream& src) {
        read.prp_readProperty(src);
        src >> after;
    });
    EXPECT_EQ(after, 1234);
    EXPECT_FALSE(read.hasEffects());
    ASSERT_EQ(kelotest::shownMessages().count(), 2);
    EXPECT_TRUE(kelotest::shownMessages().at(0).text.contains("'10'"));
    EXPECT_TRUE(kelotest::shownMessages().at(1).text.contains("'1'"));
}
