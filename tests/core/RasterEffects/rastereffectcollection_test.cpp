/*
 * Checks the list of raster effects on a box: which effects hand callers to a frame's renderer,
 * how much margin they force, and how they are stored and exported. An effect with settable
 * support, code, margin and failure drives the list through cases the built kinds do not offer.
 * The built kinds go through binary and XML records and back, with helpers that share one ordered
 * list of kinds. The SVG checks build a small scene, export its effects and read the filters left
 * in the exporter's definitions.
 */
#include "RasterEffects/rastereffectcollection.h"

#include "Animators/basictransformanimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Boxes/containerbox.h"
#include "RasterEffects/colorizeeffect.h"
#include "RasterEffects/rastereffectcaller.h"
#include "ReadWrite/customidentifier.h"
#include "canvas.h"
#include "core/Animators/recordhelpers.h"
#include "core/Boxes/filltestrenderdata.h"
#include "core/Boxes/testbox.h"
#include "support/kelotest.h"
#include "svgexporter.h"

#include <gtest/gtest.h>

#include <QDomDocument>

namespace {

// A raster effect of any support, stored under any code, with a settable margin.
class TestRasterEffect : public RasterEffect
{
public:
    // Takes any 16-bit code, even one that belongs to no kind, so a list can be written with
    // records that reading cannot turn into effects.
    TestRasterEffect(HardwareSupport support = HardwareSupport::cpuOnly,
                     bool interchangeable = false, qint16 code = 0)
        : RasterEffect("test", support, interchangeable, RasterEffectType(code))
    {
    }

    // A null result means there is nothing to do in this frame, an exception means the effect
    // failed. The list adds no caller in either case, but reports the failure.
    stdsptr<RasterEffectCaller> getEffectCaller(qreal, qreal resolution, qreal,
                                                BoxRenderData*) const override
    {
        if (nothingToDo)
            return nullptr;
        if (fails)
            RuntimeThrow("no caller today");
        // The margin is kept unscaled and becomes pixels here: 3 at a resolution of 0.5 gives
        // qRound(1.5) = 2. getMargin returns the unscaled value.
        const int m = qRound(margin * resolution);
        // Passes the support of the instance, not the declared one, so the caller follows the
        // hardware the effect was switched to.
        return std::make_shared<RasterEffectCaller>(instanceHwSupport(), forced,
                                                    QMargins(m, m, m, m));
    }
    bool forceMargin() const override { return forced; }
    QMargins getMargin() const override { return QMargins(margin, margin, margin, margin); }

    bool forced = false;
    int margin = 0;
    bool nothingToDo = false;
    bool fails = false;
};

// The fields are filled in before the effect joins a list: they are plain members that send no
// signal, so a list already holding the effect would not hear of a later change.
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

// A preference is kept when the two sides are interchangeable. Otherwise the instance is pinned to
// the preferred side, so gpuPreffered starts as gpuOnly.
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

// From gpuPreffered an interchangeable effect steps to gpuOnly, cpuOnly and back, with a notice
// for each press but no changed frame range, as both sides draw the same. One that is not
// interchangeable starts pinned at gpuOnly and flips between two states, and each flip also
// reports the range. Effects declared for a single side ignore the press and send nothing.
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

// The hidden effect and the one returning null leave no gap: the renderer holds two callers, and
// the next hardware is that of the first effect in the list.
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
    // The same list with a last argument of 0.00005 instead of 1: a value this small adds no
    // caller at all.
    list.addEffects(0, none.get(), 0.00005);
    EXPECT_TRUE(none->effectsRenderer().isEmpty());
}

// The margin is rounded up to a multiple of ten: 12 gives 20, and 20 stays 20. The signal tells of
// growth in the rounded value, so adding the effect of 20 sends none.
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
    // How many signals the growth takes is left open. From here on the count must stand still,
    // both for a margin that already fits and for removals.
    const int grown = signalled;
    EXPECT_GE(grown, 1);
    list.addChild(twenty);
    EXPECT_EQ(list.getMaxForcedMargin(), QMargins(20, 20, 20, 20));
    list.removeChild(twelve);
    list.removeChild(twenty);
    list.removeChild(three);
    EXPECT_EQ(list.getMaxForcedMargin(), QMargins());
    EXPECT_EQ(signalled, grown);

    // Zero is not rounded up to ten: an effect that forces a margin of 0 leaves the list without
    // one.
    RasterEffectCollection shadowOnly;
    shadowOnly.addChild(forcing(0));
    EXPECT_EQ(shadowOnly.getMaxForcedMargin(), QMargins());
}

TEST(RasterEffectCollection, InvalidOrMissingKindsFailNamingThem)
{
    // Returns the exception's text, or an empty string when the read succeeds, in which case find
    // gives npos and the check fails. The 30 is the version the bytes are read as.
    const auto readFails = [](const QByteArray& bytes) -> std::string {
        try {
            kelotest::readFrom(bytes, 30, [](kReadStream& src) { readIdCreateRasterEffect(src); });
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
    // a shader effect whose definition is not loaded
    const QByteArray shader = kelotest::written([](kWriteStream& dst) {
        // The code is followed by the fields of a shader record in the order the reader takes
        // them. It has to get past the code and read the name to be able to report it.
        const qint16 type = 3;
        dst.write(&type, sizeof(type));
        dst << QString("gone") << QString("/nowhere/gone.gre") << 0;
    });
    EXPECT_NE(readFails(shader).find("No compatible ShaderEffect found for gone"),
              std::string::npos);
    const QByteArray custom = kelotest::written([](kWriteStream& dst) {
        const qint16 type = 2;
        dst.write(&type, sizeof(type));
        CustomIdentifier{"kelo.test.blur", "Blur", {1, 0, 0}}.write(dst);
    });
    EXPECT_NE(readFails(custom).find("Unrecognized CustomRasterEffect identifier"),
              std::string::npos);
}

namespace {

// Kinds that can be built from the type alone. The order matters, since expectEveryKind compares
// by index, and a kind added here is at once covered by the checks of the codes and of both
// formats.
const QList<RasterEffectType> sBuiltKinds = {
    RasterEffectType::BLUR,        RasterEffectType::SHADOW,
    RasterEffectType::MOTION_BLUR, RasterEffectType::OIL,
    RasterEffectType::WIPE,        RasterEffectType::NOISE_FADE,
    RasterEffectType::COLORIZE,    RasterEffectType::BRIGHTNESS_CONTRAST};

// the first of the effect's values that is a number
QrealAnimator* firstValue(Property* effect)
{
    // The cast is unchecked, so the property must be a ComplexAnimator, as raster effects are.
    // Null means no child is a number; the callers here use the result directly and so rely on the
    // kind having one. For a blur or a shadow it is the radius, for a colorize the influence.
    const auto complex = static_cast<ComplexAnimator*>(effect);
    for (int i = 0; i < complex->ca_getNumberOfChildren(); i++) {
        if (const auto value = dynamic_cast<QrealAnimator*>(complex->ca_getChildAt(i)))
            return value;
    }
    return nullptr;
}

// every built kind, each with its first value changed
void fillWithEveryKind(RasterEffectCollection& list)
{
    for (const auto type : sBuiltKinds) {
        const auto effect = createRasterEffectForNonCustomType(type);
        // 0.5 has an exact binary form, so it can be compared for equality after a trip through
        // bytes or text.
        firstValue(effect.get())->setCurrentBaseValue(0.5);
        list.addChild(effect);
    }
}

void expectEveryKind(const RasterEffectCollection& list)
{
    // Stops before childAt could be asked for an index past the end. A failed ASSERT leaves just
    // this helper, and the test that called it runs on.
    ASSERT_EQ(list.ca_getNumberOfChildren(), sBuiltKinds.count());
    for (int i = 0; i < sBuiltKinds.count(); i++) {
        EXPECT_EQ(list.childAt(i)->getType(), sBuiltKinds.at(i)) << i;
        EXPECT_EQ(firstValue(list.childAt(i).get())->getCurrentBaseValue(), 0.5) << i;
    }
}

} // namespace

// Both formats hold the same number, as two bytes in binary and as decimal text in XML. Stored
// files depend on it, so giving a kind another code would make them read as something else.
TEST(RasterEffectCollection, KindsAreWrittenAsTheirCodes)
{
    for (const auto type : sBuiltKinds) {
        const auto effect = createRasterEffectForNonCustomType(type);
        ASSERT_TRUE(effect) << int(type);
        EXPECT_EQ(effect->getType(), type);
        const QByteArray id =
            kelotest::written([&](kWriteStream& dst) { writeRasterEffectType(effect.get(), dst); });
        EXPECT_EQ(id, (records::Bytes() << qint16(type)).fData) << int(type);
        QDomDocument doc;
        auto ele = doc.createElement("Effect");
        writeRasterEffectTypeXKL(effect.get(), ele);
        EXPECT_EQ(ele.attribute("type"), QString::number(int(type)));
    }
    EXPECT_FALSE(createRasterEffectForNonCustomType(RasterEffectType::CUSTOM_SHADER));
}

// Writing the read list again and comparing the output covers what expectEveryKind does not look
// at, such as the effects' other values.
TEST(RasterEffectCollection, EveryKindRoundTripsInBothFormats)
{
    RasterEffectCollection list;
    fillWithEveryKind(list);
    const QByteArray bytes =
        kWriteStream::sWriteTabled([&](kWriteStream& dst) { list.prp_writeProperty(dst); });
    RasterEffectCollection read;
    kReadStream::sReadTabled(bytes, [&](kReadStream& src) { read.prp_readProperty(src); });
    expectEveryKind(read);
    EXPECT_EQ(kWriteStream::sWriteTabled([&](kWriteStream& dst) { read.prp_writeProperty(dst); }),
              bytes);

    records::XmlContext xml;
    const auto ele = list.prp_writePropertyXKL(xml.exporter());
    RasterEffectCollection readXml;
    readXml.prp_readPropertyXKL(ele, xml.importer());
    expectEveryKind(readXml);
    // A DOM node belongs to its document, so both results are deep-copied into documents of their
    // own before their text is compared.
    QDomDocument first;
    first.appendChild(first.importNode(ele, true));
    QDomDocument again;
    again.appendChild(again.importNode(readXml.prp_writePropertyXKL(xml.exporter()), true));
    EXPECT_EQ(again.toString(), first.toString());
}

// Blur and colorize are mixed with effects of codes 11, 12 and 10. To reach the next effect,
// reading has to get to the end of a refused record without knowing what it holds. Of five written
// effects two come back, closed up to indexes 0 and 1, with one message for each refusal in list
// order.
TEST(RasterEffectCollection, ListReadSkipsEffectsItCannotCreateAndGoesOn)
{
    kelotest::clearShownMessages();
    RasterEffectCollection list;
    const auto blur = createRasterEffectForNonCustomType(RasterEffectType::BLUR);
    firstValue(blur.get())->setCurrentBaseValue(25);
    list.addChild(SelfRef::sCreate<TestRasterEffect>(HS::cpuOnly, false, 11));
    list.addChild(blur);
    list.addChild(SelfRef::sCreate<TestRasterEffect>(HS::cpuOnly, false, 12));
    list.addChild(SelfRef::sCreate<TestRasterEffect>(HS::cpuOnly, false, 10));
    list.addChild(createRasterEffectForNonCustomType(RasterEffectType::COLORIZE));
    const QByteArray bytes = kWriteStream::sWriteTabled([&](kWriteStream& dst) {
        list.prp_writeProperty(dst);
        // Marks the spot right after the list: if a skipped record were left too early or too
        // late, another number would be read here.
        dst << 1234;
    });
    RasterEffectCollection read;
    int after = 0;
    kReadStream::sReadTabled(bytes, [&](kReadStream& src) {
        read.prp_readProperty(src);
        src >> after;
    });
    EXPECT_EQ(after, 1234);
    ASSERT_EQ(read.ca_getNumberOfChildren(), 2);
    EXPECT_EQ(read.childAt(0)->getType(), RasterEffectType::BLUR);
    EXPECT_EQ(firstValue(read.childAt(0).get())->getCurrentBaseValue(), 25);
    EXPECT_EQ(read.childAt(1)->getType(), RasterEffectType::COLORIZE);
    ASSERT_EQ(kelotest::shownMessages().count(), 3);
    EXPECT_TRUE(kelotest::shownMessages().at(0).whole().contains("Invalid RasterEffect type '11'"));
    EXPECT_TRUE(kelotest::shownMessages().at(1).whole().contains("Invalid RasterEffect type '12'"));
    EXPECT_TRUE(kelotest::shownMessages().at(2).whole().contains("Invalid RasterEffect type '10'"));
}

TEST(RasterEffectCollection, ColorizeBeforeVersion23ReadsWithoutItsInfluence)
{
    // a version 22 record: hue, saturation and lightness, then the visibility
    QrealAnimator hue(200, -9999, 9999, 1, "hue");
    QrealAnimator saturation(0.25, 0, 1, 0.01, "saturation");
    QrealAnimator lightness(-0.5, -1, 1, 0.01, "lightness");
    const QByteArray old = kelotest::written([&](kWriteStream& dst) {
        for (const QrealAnimator* value : {&hue, &saturation, &lightness})
            value->prp_writeProperty(dst);
        dst << true;
        dst << 1234;
    });
    const auto colorize = createRasterEffectForNonCustomType(RasterEffectType::COLORIZE);
    const auto influence = firstValue(colorize.get());
    // Set before the read and equal to none of the stored numbers. If the old record were read as
    // a new one, the hue would be taken for the influence and the later values would shift by one.
    influence->setCurrentBaseValue(0.3);
    int after = 0;
    kelotest::readFrom(old, ColorizeEffect::sInfluenceVersion - 1, [&](kReadStream& src) {
        colorize->prp_readProperty_impl(src);
        src >> after;
    });
    EXPECT_EQ(after, 1234);
    EXPECT_EQ(influence->getCurrentBaseValue(), 0.3);
    EXPECT_EQ(colorize->ca_getChildAt<QrealAnimator>(1)->getCurrentBaseValue(), 200);
    EXPECT_EQ(colorize->ca_getChildAt<QrealAnimator>(2)->getCurrentBaseValue(), 0.25);
    EXPECT_EQ(colorize->ca_getChildAt<QrealAnimator>(3)->getCurrentBaseValue(), -0.5);
}

// An exception in getEffectCaller costs the frame that one effect: those before and after it still
// add their callers, 2 in each frame. It fails three times but is shown once, with the effect's
// name and the exception's text.
TEST(RasterEffectCollection, EffectThatFailsIsLeftOutOfTheFrameAndReportedOnce)
{
    kelotest::clearShownMessages();
    RasterEffectCollection list;
    const auto failing = SelfRef::sCreate<TestRasterEffect>();
    failing->fails = true;
    failing->prp_setName("flaky");
    list.addChild(SelfRef::sCreate<TestRasterEffect>(HS::gpuOnly));
    list.addChild(failing);
    list.addChild(SelfRef::sCreate<TestRasterEffect>(HS::cpuOnly));
    for (int frame = 0; frame < 3; frame++) {
        const auto data = StdSelfRef::sCreate<FillTestRenderData>(QRectF(), Qt::red);
        list.addEffects(frame, data.get(), 1);
        EXPECT_EQ(data->effectsRenderer().count(), 2) << frame;
    }
    ASSERT_EQ(kelotest::shownMessages().count(), 1);
    EXPECT_TRUE(kelotest::shownMessages().first().whole().contains("'flaky'"));
    EXPECT_TRUE(kelotest::shownMessages().first().whole().contains("no caller today"));
}

// A blur's radius goes through the same rounding: 41 gives 50 and 5 gives 10. Growth over several
// steps at once sends a single signal, and shrinking sends none.
TEST(RasterEffectCollection, MaxForcedMarginFollowsABlursRadius)
{
    RasterEffectCollection list;
    int signalled = 0;
    QObject::connect(&list, &RasterEffectCollection::forcedMarginChanged, [&]() { signalled++; });
    const auto blur = createRasterEffectForNonCustomType(RasterEffectType::BLUR);
    list.addChild(blur);
    EXPECT_EQ(list.getMaxForcedMargin(), QMargins(10, 10, 10, 10));
    const int added = signalled;
    firstValue(blur.get())->setCurrentBaseValue(41);
    EXPECT_EQ(list.getMaxForcedMargin(), QMargins(50, 50, 50, 50));
    EXPECT_EQ(signalled, added + 1);
    firstValue(blur.get())->setCurrentBaseValue(5);
    EXPECT_EQ(list.getMaxForcedMargin(), QMargins(10, 10, 10, 10));
    EXPECT_EQ(signalled, added + 1);
    // a removed effect no longer moves the list
    list.removeChild(blur);
    firstValue(blur.get())->setCurrentBaseValue(100);
    EXPECT_EQ(list.getMaxForcedMargin(), QMargins());
}

TEST(RasterEffectCollection, BlurredGroupKeepsRoomForItsGrownRadius)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    scene->setCanvasSize(200, 100);
    const auto group = SelfRef::sCreate<ContainerBox>("group", kBoxType::group);
    scene->addContained(group);
    // at the scene's border: the room a blur needs lies outside the scene
    group->getTransformAnimator()->setPosition(-100, -50);
    const auto blur = createRasterEffectForNonCustomType(RasterEffectType::BLUR);
    group->addRasterEffect(blur);
    // A QRect made from two points includes both corners, so this spans 400 x 200, twice the scene
    // each way. The blur's rounded margin is added on top: a radius of 33 adds 40 on each side and
    // moves the left edge from -100 to -140.
    const QRect plain(QPoint(-100, -50), QPoint(299, 149));
    EXPECT_EQ(group->currentGlobalBounds(), plain.adjusted(-10, -10, 10, 10));
    firstValue(blur.get())->setCurrentBaseValue(33);
    EXPECT_EQ(group->currentGlobalBounds(), plain.adjusted(-40, -40, 40, 40));
}

namespace {

struct SvgCase
{
    const char* name;
    QPointF scale;
    qreal degrees;
    QString blurDeviation;
    QString dx;
    QString dy;
    QString shadowDeviation;
};

class SvgScaleTest : public ::testing::TestWithParam<SvgCase>
{
};

// A box in a group, with a blur of radius 12 and a shadow of radius 6 moved by (10, 4).
struct SvgScene
{
    // The member initializers have run by now, so the boxes and effects exist when they are
    // linked. The list becomes blur, colorize, shadow. Child 0 of the shadow is its radius and
    // child 1 its offset.
    SvgScene()
    {
        scene->addContained(group);
        group->addContained(box);
        auto& list = *box->getRasterEffectCollection();
        list.addChild(blur);
        list.addChild(createRasterEffectForNonCustomType(RasterEffectType::COLORIZE));
        list.addChild(shadow);
        firstValue(blur.get())->setCurrentBaseValue(12);
        firstValue(shadow.get())->setCurrentBaseValue(6);
        shadow->ca_getChildAt<QPointFAnimator>(1)->setBaseValue(QPointF(10, 4));
    }

    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    qsptr<ContainerBox> group = SelfRef::sCreate<ContainerBox>("group", kBoxType::group);
    qsptr<TestBox> box = SelfRef::sCreate<TestBox>();
    qsptr<RasterEffect> blur = createRasterEffectForNonCustomType(RasterEffectType::BLUR);
    qsptr<RasterEffect> shadow = createRasterEffectForNonCustomType(RasterEffectType::SHADOW);
};

} // namespace

TEST(RasterEffectCollection, SvgNestsBlursAndShadowsInListOrderOnly)
{
    SvgScene s;
    // The list is now new blur, blur, colorize, shadow. The export wraps from first to last, so
    // the last effect ends up as the outermost group.
    s.box->getRasterEffectCollection()->insertChild(
        createRasterEffectForNonCustomType(RasterEffectType::BLUR), 0);
    SvgExporter exp({0, 0});
    const auto own = exp.createElement("rect");
    const auto out = s.box->getRasterEffectCollection()->saveEffectsSVG(exp, {0, 0}, own);
    // shadow around the second blur around the first around the box's own element
    const QStringList filters = {"feDropShadow", "feGaussianBlur", "feGaussianBlur"};
    QDomElement at = out;
    for (const auto& filter : filters) {
        ASSERT_EQ(at.tagName(), "g");
        // The attribute has the form url(#id): mid(5) drops the five characters up to the hash and
        // chopped(1) the closing bracket, so "url(#a)" gives "a".
        const QString id = at.attribute("filter").mid(5).chopped(1);
        QDomElement def;
        for (auto e = exp.defs().firstChildElement("filter"); !e.isNull();
             e = e.nextSiblingElement("filter")) {
            if (e.attribute("id") == id)
                def = e;
        }
        ASSERT_FALSE(def.isNull()) << id.toStdString();
        EXPECT_EQ(def.firstChildElement().tagName(), filter);
        at = at.firstChildElement();
    }
    // QDom nodes are equal when they are the same node, so the walk has to end at the element
    // passed in, not at a copy. The colorize adds neither a group nor a filter, hence 3 below.
    EXPECT_EQ(at, own);
    EXPECT_EQ(exp.defs().elementsByTagName("filter").count(), 3);
}

// The deviation is a third of the radius: 12 gives 4 and 6 gives 2. Lengths are then divided by
// the length of the group's x axis, dy included, so a scale of 2 across turns an offset of (10, 4)
// into (5, 2).
TEST_P(SvgScaleTest, LengthsFollowTheGroupsXAxis)
{
    const auto& c = GetParam();
    SvgScene s;
    s.group->getTransformAnimator()->setScale(c.scale.x(), c.scale.y());
    s.group->getTransformAnimator()->setRotation(c.degrees);
    SvgExporter exp({0, 0});
    s.box->getRasterEffectCollection()->saveEffectsSVG(exp, {0, 0}, exp.createElement("rect"));
    const auto blur = exp.defs().elementsByTagName("feGaussianBlur").at(0).toElement();
    const auto shadow = exp.defs().elementsByTagName("feDropShadow").at(0).toElement();
    EXPECT_EQ(blur.attribute("stdDeviation"), c.blurDeviation) << c.name;
    EXPECT_EQ(shadow.attribute("dx"), c.dx) << c.name;
    EXPECT_EQ(shadow.attribute("dy"), c.dy) << c.name;
    EXPECT_EQ(shadow.attribute("stdDeviation"), c.shadowDeviation) << c.name;
    EXPECT_EQ(shadow.attribute("flood-color"), "#000000") << c.name;
    EXPECT_EQ(shadow.attribute("flood-opacity"), "1") << c.name;
}

// In the mirrored row the x axis points backwards but is still 2 long, so the offset is halved and
// keeps its sign: dx is 5, not -5.
INSTANTIATE_TEST_SUITE_P(
    RasterEffectCollection, SvgScaleTest,
    ::testing::Values(SvgCase{"unscaled", {1, 1}, 0, "4", "10", "4", "2"},
                      SvgCase{"scaled 2 across", {2, 1}, 0, "2", "5", "2", "1"},
                      // m11 is 0 turned: the axis keeps its length
                      SvgCase{"turned 90 degrees", {1, 1}, 90, "4", "10", "4", "2"},
                      SvgCase{"mirrored and scaled 2", {-2, 1}, 0, "2", "5", "2", "1"}));
