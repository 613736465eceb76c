/*
 * Tests an animated colour held as three channels plus alpha, whose mode decides whether the
 * channels mean RGB, HSV or HSL. Changing the mode renames the channels and converts their values
 * so that the colour stays the same, either as current values or, once there are keys, on each
 * keyed frame. Other tests write and read the colour as binary and XML, where stored values must
 * come back unconverted, and check what scripts, SVG output and the tree view menu make of it.
 * ColorFixture supplies a canvas with one colour and helpers for its channels.
 */
#include "recordhelpers.h"
#include "testanimators.h"

#include "Animators/coloranimator.h"
#include "Animators/qrealanimator.h"
#include "svgexporter.h"
#include "typemenu.h"

#include <QJSEngine>
#include <gtest/gtest.h>

namespace {

struct ColorFixture : public ::testing::Test
{
    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    qsptr<ColorAnimator> color = SelfRef::sCreate<ColorAnimator>("fill");
    void SetUp() override { scene->ca_addChild(color); }

    // The animators are fetched on each call, in the order that names, setValues and expectValues
    // share, with alpha last.
    QList<QrealAnimator*> channels() const
    {
        return {color->getVal1Animator(), color->getVal2Animator(), color->getVal3Animator(),
                color->getAlphaAnimator()};
    }
    QStringList names() const
    {
        QStringList result;
        for (const auto channel : channels())
            result << channel->prp_getName();
        return result;
    }
    void setValues(qreal v1, qreal v2, qreal v3, qreal alpha)
    {
        color->setCurrentVal1Value(v1);
        color->setCurrentVal2Value(v2);
        color->setCurrentVal3Value(v3);
        color->setCurrentAlphaValue(alpha);
    }
    // QColor keeps its components in 16 bits, so values converted through it are rounded; the
    // tolerance allows for that.
    void expectValues(qreal v1, qreal v2, qreal v3, qreal alpha) const
    {
        const qreal expected[] = {v1, v2, v3, alpha};
        for (int i = 0; i < 4; i++)
            EXPECT_NEAR(channels().at(i)->getCurrentBaseValue(), expected[i], 1e-4) << i;
    }
    void addKey(QrealAnimator* channel, int frame, qreal value)
    {
        channel->anim_appendKey(StdSelfRef::sCreate<QrealKey>(value, frame, channel));
    }
};

TEST_F(ColorFixture, NewColourIsOpaqueBlackAndSetColorEmitsPerChannel)
{
    EXPECT_EQ(color->getColor(), QColor(0, 0, 0, 255));
    EXPECT_EQ(names(), (QStringList{"red", "green", "blue", "alpha"}));
    EXPECT_EQ(color->getColorMode(), ColorMode::rgb);

    QList<QColor> emitted;
    QObject::connect(color.get(), &ColorAnimator::colorChanged,
                     [&](const QColor& c) { emitted << c; });
    color->setColor(Qt::white);
    // From black, red, green and blue go to 1 one after another, so listeners see red and yellow
    // before white. Alpha was 1 already and adds no fourth signal.
    EXPECT_EQ(emitted,
              (QList<QColor>{QColor(255, 0, 0), QColor(255, 255, 0), QColor(255, 255, 255)}));
    // moves under 0.0001 are no change
    emitted.clear();
    color->setColor(QColor::fromRgbF(1, 1, 0.99995));
    EXPECT_TRUE(emitted.isEmpty());

    // QColor gives greys the hue -1; the channel keeps to its bounds
    color->setColorMode(ColorMode::hsv);
    color->setColor(QColor::fromRgbF(0.4, 0.4, 0.4));
    expectValues(0, 0, 0.4, 1);
}

TEST_F(ColorFixture, ModeChangeWithoutKeysConvertsCurrentValues)
{
    color->setColor(QColor::fromRgbF(1, 0, 0, 0.25));
    int modeSignals = 0;
    QObject::connect(color.get(), &ColorAnimator::colorModeChanged, [&]() { modeSignals++; });
    // The colour starts in RGB, so this is a request for the current mode: no signal and no
    // conversion.
    color->setColorMode(ColorMode::rgb);
    EXPECT_EQ(modeSignals, 0);
    expectValues(1, 0, 0, 0.25);

    struct Step
    {
        ColorMode mode;
        QStringList names;
        qreal v1, v2, v3;
    };
    // Starting from RGB, the six steps take each of the six changes between two different modes
    // once. Red with hue 0 and saturation 1 has value 1 in HSV but lightness 0.5 in HSL.
    const Step steps[] = {
        {ColorMode::hsv, {"hue", "saturation", "value", "alpha"}, 0, 1, 1},
        {ColorMode::hsl, {"hue", "saturation", "lightness", "alpha"}, 0, 1, 0.5},
        {ColorMode::rgb, {"red", "green", "blue", "alpha"}, 1, 0, 0},
        {ColorMode::hsl, {"hue", "saturation", "lightness", "alpha"}, 0, 1, 0.5},
        {ColorMode::hsv, {"hue", "saturation", "value", "alpha"}, 0, 1, 1},
        {ColorMode::rgb, {"red", "green", "blue", "alpha"}, 1, 0, 0},
    };
    int expectedSignals = 0;
    for (const auto& step : steps) {
        color->setColorMode(step.mode);
        EXPECT_EQ(color->getColorMode(), step.mode);
        EXPECT_EQ(names(), step.names);
        expectValues(step.v1, step.v2, step.v3, 0.25);
        // Comparing QColor objects directly would also compare how they are specified, RGB against
        // HSV or HSL, so both sides are turned into rgba64 first.
        EXPECT_EQ(color->getColor().rgba64(), QColor::fromRgbF(1, 0, 0, 0.25).rgba64());
        EXPECT_EQ(modeSignals, ++expectedSignals);
        EXPECT_FALSE(color->anim_hasKeys());
    }
    // an unknown mode from a caller changes nothing
    color->setColorMode(static_cast<ColorMode>(7));
    EXPECT_EQ(color->getColorMode(), ColorMode::rgb);
    EXPECT_EQ(modeSignals, expectedSignals);
    EXPECT_FALSE(scene->newUndoRedoSet());
}

TEST_F(ColorFixture, ModeChangeKeysEveryChannelOnEveryKeyedFrame)
{
    // only alpha is animated: the colour channels gain keys on its frames
    color->setColor(QColor::fromRgbF(0, 0, 1));
    addKey(color->getAlphaAnimator(), 0, 1);
    addKey(color->getAlphaAnimator(), 10, 0.5);
    color->setColorMode(ColorMode::hsv);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(complexKeyFrames(channels().at(i)), (QList<int>{0, 10})) << i;
        EXPECT_TRUE(channels().at(i)->anim_isRecording()) << i;
        // Blue is hue 240 of 360 degrees, stored as 2/3, with full saturation and value.
        EXPECT_NEAR(channels().at(i)->getBaseValue(10), (QList<qreal>{2. / 3, 1, 1}).at(i), 1e-4);
    }
    EXPECT_EQ(complexKeyFrames(color->getAlphaAnimator()), (QList<int>{0, 10}));
    EXPECT_DOUBLE_EQ(color->getAlphaAnimator()->getBaseValue(10), 0.5);
}

TEST(ColorShift, ConvertedKeysStayOnTheirFramesUnderAShiftedOwner)
{
    // With the owner shifted by 5, a conversion that mixed the owner's frames with the colour's
    // would put the new keys 5 frames off; they have to stay on 0 and 10.
    ShiftedGroup box("box", 5);
    const auto color = SelfRef::sCreate<ColorAnimator>("fill");
    box.ca_addChild(color);
    const auto alpha = color->getAlphaAnimator();
    alpha->anim_appendKey(StdSelfRef::sCreate<QrealKey>(1, 0, alpha));
    alpha->anim_appendKey(StdSelfRef::sCreate<QrealKey>(0.5, 10, alpha));
    color->setColorMode(ColorMode::hsl);
    EXPECT_EQ(complexKeyFrames(color->getVal1Animator()), (QList<int>{0, 10}));
    EXPECT_EQ(complexKeyFrames(color.get()), (QList<int>{0, 10}));
}

TEST_F(ColorFixture, ModeChangesKeepTheColourOnEveryKeyedFrame)
{
    // keys of different channels on different frames: each frame converts the
    // colour as it stands there
    addKey(color->getVal1Animator(), 0, 1);
    addKey(color->getVal1Animator(), 20, 0.2);
    addKey(color->getVal2Animator(), 10, 0.6);
    addKey(color->getVal3Animator(), 5, 0.3);
    addKey(color->getVal3Animator(), 20, 0.9);
    // The frames of all channels' keys together: red has 0 and 20, green 10, blue 5 and 20.
    const QList<int> frames{0, 5, 10, 20};
    QList<QColor> before;
    for (const int frame : frames)
        before << color->getBaseColor(frame);

    // Each mode converts the result of the one before, so rounding adds up and the tolerance is
    // wider. Only keyed frames are compared, since values interpolated in HSL or HSV pass through
    // other colours than in RGB.
    for (const auto mode : {ColorMode::hsl, ColorMode::hsv, ColorMode::rgb}) {
        color->setColorMode(mode);
        EXPECT_EQ(complexKeyFrames(color.get()), frames);
        for (int i = 0; i < frames.count(); i++) {
            const QColor c = color->getBaseColor(frames.at(i));
            EXPECT_NEAR(c.redF(), before.at(i).redF(), 1e-3) << frames.at(i);
            EXPECT_NEAR(c.greenF(), before.at(i).greenF(), 1e-3) << frames.at(i);
            EXPECT_NEAR(c.blueF(), before.at(i).blueF(), 1e-3) << frames.at(i);
        }
    }
    // back in RGB the stored values are the original ones
    EXPECT_NEAR(color->getVal2Animator()->getBaseValue(0), 0.6, 1e-4);
    EXPECT_NEAR(color->getVal3Animator()->getBaseValue(10), 0.3 + 0.6 * 5 / 15, 1e-3);
}

TEST_F(ColorFixture, BinaryRecordKeepsModeAndValues)
{
    color->setColorMode(ColorMode::hsl);
    setValues(0.25, 0.5, 0.75, 0.4);
    // the mode closes the colour's own record, after the four channels
    const auto own =
        kelotest::written([&](kWriteStream& dst) { color->prp_writeProperty_impl(dst); });
    records::Bytes tail;
    // HSL is stored as 2 in two bytes, so these are the record's last bytes.
    tail << qint16(2);
    EXPECT_TRUE(own.endsWith(tail.fData));
    const auto data = kelotest::written([&](kWriteStream& dst) { color->prp_writeProperty(dst); });

    ColorAnimator read("fill");
    kelotest::readFrom(data, 19, [&](kReadStream& s) { read.prp_readProperty(s); });
    EXPECT_EQ(read.getColorMode(), ColorMode::hsl);
    EXPECT_EQ(read.getVal3Animator()->prp_getName(), "lightness");
    EXPECT_EQ(read.getVal2Animator()->prp_getName(), "saturation");
    // The mode is read after the channels, so it has to be applied without converting: 0.25 read
    // before the mode is known is already a hue.
    EXPECT_NEAR(read.getVal1Animator()->getCurrentBaseValue(), 0.25, 1e-9);
    EXPECT_NEAR(read.getVal2Animator()->getCurrentBaseValue(), 0.5, 1e-9);
    EXPECT_NEAR(read.getVal3Animator()->getCurrentBaseValue(), 0.75, 1e-9);
    EXPECT_NEAR(read.getAlphaAnimator()->getCurrentBaseValue(), 0.4, 1e-9);

    // a damaged mode is an error, not a colour that silently stops drawing
    auto damaged = own;
    // Removes the two bytes of the mode and puts 9, which is no mode, in their place.
    damaged.chop(2);
    records::Bytes bad;
    bad << qint16(9);
    damaged.append(bad.fData);
    ColorAnimator other("fill");
    EXPECT_THROW(
        kelotest::readFrom(damaged, 19, [&](kReadStream& s) { other.prp_readProperty_impl(s); }),
        std::runtime_error);
}

TEST_F(ColorFixture, XmlElementUsesTheModesChannelTags)
{
    records::XmlContext xml;
    color->setColorMode(ColorMode::hsv);
    setValues(0.5, 0.25, 0.75, 0.6);
    const auto ele = color->prp_writePropertyXKL(xml.exporter());
    EXPECT_EQ(ele.tagName(), "Color");
    EXPECT_EQ(ele.attribute("mode"), "1");
    QStringList tags;
    for (auto c = ele.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        tags << c.tagName();
    EXPECT_EQ(tags, (QStringList{"Hue", "Saturation", "Value", "Alpha"}));
    EXPECT_EQ(color->prp_writeNamedPropertyXKL("Shadow", xml.exporter()).tagName(), "Shadow");

    ColorAnimator read("fill");
    read.prp_readPropertyXKL(ele, xml.importer());
    EXPECT_EQ(read.getColorMode(), ColorMode::hsv);
    EXPECT_EQ(read.getVal3Animator()->prp_getName(), "value");
    EXPECT_NEAR(read.getVal1Animator()->getCurrentBaseValue(), 0.5, 1e-9);
    EXPECT_NEAR(read.getVal2Animator()->getCurrentBaseValue(), 0.25, 1e-9);
    EXPECT_NEAR(read.getVal3Animator()->getCurrentBaseValue(), 0.75, 1e-9);
    EXPECT_NEAR(read.getAlphaAnimator()->getCurrentBaseValue(), 0.6, 1e-9);

    // without the attribute the channels are RGB
    ColorMode noAttribute = ColorMode::hsl;
    {
        auto rgb = xml.fDoc.createElement("Color");
        ColorAnimator plain("fill");
        // Starting in HSL shows that the missing attribute sets RGB instead of leaving the mode
        // alone.
        plain.setColorMode(ColorMode::hsl);
        plain.prp_readPropertyXKL(rgb, xml.importer());
        noAttribute = plain.getColorMode();
    }
    EXPECT_EQ(noAttribute, ColorMode::rgb);

    // x1 is no number, while 5 and -1 are numbers without a mode; reading each has to throw and
    // leave the new colour in RGB. The line after the read is reached only when nothing was
    // thrown.
    for (const auto text : {"x1", "5", "-1"}) {
        auto broken = ele.cloneNode(true).toElement();
        broken.setAttribute("mode", text);
        ColorAnimator target("fill");
        try {
            target.prp_readPropertyXKL(broken, xml.importer());
            ADD_FAILURE() << text;
        } catch (const std::runtime_error& e) {
            if (QString(text) == "x1") {
                EXPECT_TRUE(QString(e.what()).endsWith("Invalid value x1")) << e.what();
            }
        }
        EXPECT_EQ(target.getColorMode(), ColorMode::rgb) << text;
    }
}

TEST_F(ColorFixture, ScriptsSeeRgbaArrays)
{
    QJSEngine engine;
    color->setColorMode(ColorMode::hsv);
    setValues(0, 1, 1, 0.5);
    const auto value = color->prp_getEffectiveJSValue(engine);
    ASSERT_TRUE(value.isArray());
    EXPECT_EQ(value.property("length").toInt(), 4);
    const qreal expected[] = {1, 0, 0, 0.5};
    for (int i = 0; i < 4; i++)
        EXPECT_NEAR(value.property(i).toNumber(), expected[i], 1e-4) << i;

    // The keys take the HSV value from 1 to 0: red on frame 0, black on frame 10, which shows in
    // the first array element.
    addKey(color->getVal3Animator(), 0, 1);
    addKey(color->getVal3Animator(), 10, 0);
    EXPECT_NEAR(color->prp_getBaseJSValue(engine, 10).property(0).toNumber(), 0, 1e-4);
    EXPECT_NEAR(color->prp_getEffectiveJSValue(engine, 0).property(0).toNumber(), 1, 1e-4);
}

TEST_F(ColorFixture, SvgValueIsTheRgbNameWithoutAlpha)
{
    SvgExporter exp({0, 10}, 10);
    color->setColor(QColor::fromRgbF(1, 0, 0, 0.5));
    auto still = exp.createElement("rect");
    color->saveColorSVG(exp, still, {0, 10}, "fill");
    EXPECT_EQ(still.attribute("fill"), "#ff0000");
    EXPECT_TRUE(still.firstChildElement().isNull());

    // green rises from frame 0 to 10 in HSL: the values are RGB names per frame
    color->setColorMode(ColorMode::hsl);
    // The colour is red, so in HSL saturation is 1 and lightness 0.5; moving hue from 0 to 1/3
    // ends at green.
    addKey(color->getVal1Animator(), 0, 0);
    addKey(color->getVal1Animator(), 10, 1. / 3);
    auto moving = exp.createElement("rect");
    color->saveColorSVG(exp, moving, {0, 10}, "fill");
    EXPECT_FALSE(moving.hasAttribute("fill"));
    const auto anim = moving.firstChildElement("animate");
    ASSERT_FALSE(anim.isNull());
    EXPECT_EQ(anim.attribute("attributeName"), "fill");
    EXPECT_EQ(anim.attribute("calcMode"), "linear");
    const QStringList values = anim.attribute("values").split(";");
    // One value per frame from 0 to 10, both ends included; a linear blend between just the two
    // RGB ends would not follow the hue.
    ASSERT_EQ(values.count(), 11);
    EXPECT_EQ(values.first(), "#ff0000");
    EXPECT_EQ(values.last(), "#00ff00");
}

TEST(ColorValues, ValuesToColorPerMode)
{
    EXPECT_EQ(valuesToColor(1, 0, 0, 1, ColorMode::rgb), QColor(255, 0, 0));
    // Hue runs from 0 to 1, so 2/3 is blue and 1/3 green; rgb() makes the comparison independent
    // of the colour's form.
    EXPECT_EQ(valuesToColor(2. / 3, 1, 1, 1, ColorMode::hsv).rgb(), QColor(0, 0, 255).rgb());
    EXPECT_EQ(valuesToColor(1. / 3, 1, 0.5, 1, ColorMode::hsl).rgb(), QColor(0, 255, 0).rgb());
    EXPECT_FALSE(valuesToColor(1, 0, 0, 1, static_cast<ColorMode>(3)).isValid());
}

TEST_F(ColorFixture, MenuSwitchesEverySelectedColour)
{
    const auto second = SelfRef::sCreate<ColorAnimator>("stroke");
    scene->ca_addChild(second);
    color->setColor(QColor::fromRgbF(1, 0, 0));
    second->setColor(QColor::fromRgbF(0, 0, 1));
    color->prp_selectionChangeTriggered(false);
    second->prp_selectionChangeTriggered(true);

    QMenu qmenu;
    TypeMenu<Property> menu(&qmenu, scene.get(), nullptr);
    color->prp_setupTreeViewMenu(&menu);
    second->prp_setupTreeViewMenu(&menu);
    // Both colours set up the same menu, yet it holds one entry: the second call adds no submenu
    // of its own.
    ASSERT_EQ(qmenu.actions().count(), 1);
    const auto modeMenu = menu.childMenu("Color Mode");
    ASSERT_NE(modeMenu, nullptr);
    QStringList texts;
    QList<bool> checked;
    for (const auto a : modeMenu->getQMenu()->actions()) {
        texts << a->text();
        checked << a->isChecked();
    }
    EXPECT_EQ(texts, (QStringList{"RGB", "HSV", "HSL"}));
    EXPECT_EQ(checked, (QList<bool>{true, false, false}));

    // One trigger of the HSL entry converts both selected colours from their own values: blue gets
    // hue 2/3 and red lightness 0.5.
    modeMenu->getQMenu()->actions().at(2)->trigger();
    EXPECT_EQ(color->getColorMode(), ColorMode::hsl);
    EXPECT_EQ(second->getColorMode(), ColorMode::hsl);
    EXPECT_NEAR(second->getVal1Animator()->getCurrentBaseValue(), 2. / 3, 1e-4);
    EXPECT_NEAR(color->getVal3Animator()->getCurrentBaseValue(), 0.5, 1e-4);
}

} // namespace
