/*
 * Tests a colour setting, which carries a colour model, the changed component, three values, alpha
 * and a phase, and is applied to a colour animator. The first tests read the values back in other
 * models; the rest apply settings to an animator that belongs to a scene and check the result
 * through the scene's undo and redo. A setting is converted to the animator's current model,
 * unless it is one that switches the model itself. An edit may be a single apply or a run of
 * start, change and finish.
 */
#include "colorsetting.h"

#include "Animators/coloranimator.h"
#include "Animators/qrealanimator.h"
#include "canvas.h"

#include <array>
#include <gtest/gtest.h>

namespace {

TEST(ColorSetting, ValuesReadBackInEveryModel)
{
    const ColorSetting red(ColorMode::rgb, ColorParameter::red, 1, 0, 0, 0.5,
                           ColorSettingType::apply);
    EXPECT_EQ(red.getType(), ColorSettingType::apply);
    EXPECT_EQ(red.getChangedValue(), ColorParameter::red);
    EXPECT_EQ(red.getColor(), QColor::fromRgbF(1, 0, 0, 0.5));

    double a, b, c;
    red.getValuesIn(ColorMode::hsv, a, b, c);
    EXPECT_DOUBLE_EQ(a, 0);
    // Converted values go through QColor, whose limited precision calls for the tolerance.
    EXPECT_NEAR(b, 1, 1e-4);
    EXPECT_NEAR(c, 1, 1e-4);
    red.getValuesIn(ColorMode::hsl, a, b, c);
    EXPECT_NEAR(c, 0.5, 1e-4);

    const ColorSetting hsl(ColorMode::hsl, ColorParameter::lightness, 2. / 3, 1, 0.5, 1,
                           ColorSettingType::change);
    hsl.getValuesIn(ColorMode::rgb, a, b, c);
    EXPECT_NEAR(a, 0, 1e-4);
    EXPECT_NEAR(b, 0, 1e-4);
    EXPECT_NEAR(c, 1, 1e-4);
    // Values in the same model pass unchanged, without QColor's rounding.
    hsl.getValuesIn(ColorMode::hsl, a, b, c);
    EXPECT_EQ(a, 2. / 3);
}

TEST(ColorSetting, GreyGivenInRgbHasNoHueInOtherModels)
{
    const ColorSetting grey(ColorMode::rgb, ColorParameter::all, 0.4, 0.4, 0.4, 1,
                            ColorSettingType::apply);
    double h, s, v;
    grey.getValuesIn(ColorMode::hsv, h, s, v);
    // The -1 is QColor's mark for a colour without hue. Callers of getValuesIn() receive it as it
    // is, while applying such a grey to an animator stores a hue of 0, as a case further down
    // expects.
    EXPECT_EQ(h, -1);
    EXPECT_EQ(s, 0);
    EXPECT_NEAR(v, 0.4, 1e-4);
    grey.getValuesIn(ColorMode::hsl, h, s, v);
    EXPECT_EQ(h, -1);
}

struct ApplyFixture : public ::testing::Test
{
    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    qsptr<ColorAnimator> color = SelfRef::sCreate<ColorAnimator>("fill");
    // The animator has to be a child of the scene for its changes to reach the undo history the
    // tests use.
    void SetUp() override { scene->ca_addChild(color); }

    // What the first three numbers mean depends on the animator's current model, so results are
    // only comparable with values given in that same model.
    std::array<double, 4> values() const
    {
        return {color->getVal1Animator()->getCurrentBaseValue(),
                color->getVal2Animator()->getCurrentBaseValue(),
                color->getVal3Animator()->getCurrentBaseValue(),
                color->getAlphaAnimator()->getCurrentBaseValue()};
    }
    static void expectNear(const std::array<double, 4>& a, const std::array<double, 4>& b,
                           const std::string& what)
    {
        for (int i = 0; i < 4; i++)
            EXPECT_NEAR(a[i], b[i], 1e-4) << what << " channel " << i;
    }
};

TEST_F(ApplyFixture, OneStepSettingIsOneUndoableEdit)
{
    struct Case
    {
        const char* what;
        ColorMode targetMode;
        std::array<double, 4> before; // in the target's model
        ColorSetting setting;
        std::array<double, 4> after; // in the target's model
    };
    const auto set = [](ColorMode mode, ColorParameter parameter, double v1, double v2, double v3,
                        double alpha) {
        return ColorSetting(mode, parameter, v1, v2, v3, alpha, ColorSettingType::apply);
    };
    // The named parameter does not limit what is written: the case naming green also changes red,
    // blue and alpha. In the last case HSV (1/3, 1, 1) reaches an HSL target as (1/3, 1, 0.5),
    // since lightness is 1 * (1 - 1/2).
    const Case cases[] = {
        {"one component",
         ColorMode::rgb,
         {0.2, 0.3, 0.4, 1},
         set(ColorMode::rgb, ColorParameter::red, 0.9, 0.3, 0.4, 1),
         {0.9, 0.3, 0.4, 1}},
        {"named and other components",
         ColorMode::rgb,
         {0.2, 0.3, 0.4, 1},
         set(ColorMode::rgb, ColorParameter::green, 0.5, 0.8, 0.1, 0.5),
         {0.5, 0.8, 0.1, 0.5}},
        {"alpha alone",
         ColorMode::hsv,
         {0.5, 0.5, 0.5, 1},
         set(ColorMode::hsv, ColorParameter::alpha, 0.5, 0.5, 0.5, 0.2),
         {0.5, 0.5, 0.5, 0.2}},
        // components the widget moves along with the alpha are undone too
        {"alpha with components",
         ColorMode::hsv,
         {0.5, 0.5, 0.5, 1},
         set(ColorMode::hsv, ColorParameter::alpha, 0.1, 0.2, 0.3, 0.2),
         {0.1, 0.2, 0.3, 0.2}},
        {"all in another model",
         ColorMode::hsv,
         {0.5, 0.5, 0.5, 0.7},
         set(ColorMode::rgb, ColorParameter::all, 0, 0, 1, 0.7),
         {2. / 3, 1, 1, 0.7}},
        {"grey into a model with hue",
         ColorMode::hsl,
         {0.5, 0.5, 0.5, 1},
         set(ColorMode::rgb, ColorParameter::all, 0.4, 0.4, 0.4, 1),
         {0, 0, 0.4, 1}},
        {"hue from another model",
         ColorMode::hsl,
         {0, 1, 0.5, 1},
         set(ColorMode::hsv, ColorParameter::hue, 1. / 3, 1, 1, 1),
         {1. / 3, 1, 0.5, 1}},
    };
    for (const auto& c : cases) {
        // The model is set first because the starting values below are given in it; switching
        // afterwards would convert them.
        color->setColorMode(c.targetMode);
        color->setCurrentVal1Value(c.before[0]);
        color->setCurrentVal2Value(c.before[1]);
        color->setCurrentVal3Value(c.before[2]);
        color->setCurrentAlphaValue(c.before[3]);
        // Closes the setup into its own undo set. Otherwise the undo below would also revert the
        // starting values.
        scene->newUndoRedoSet();

        c.setting.apply(color.get());
        EXPECT_EQ(color->getColorMode(), c.targetMode) << c.what;
        expectNear(values(), c.after, c.what);
        // True means the setting left something to undo, and the single undo that follows has to
        // take back all channels together.
        EXPECT_TRUE(scene->newUndoRedoSet()) << c.what;
        scene->undo();
        expectNear(values(), c.before, std::string(c.what) + " undone");
        scene->redo();
        expectNear(values(), c.after, std::string(c.what) + " redone");
    }
}

TEST_F(ApplyFixture, EditFromStartToFinishUndoesToItsStart)
{
    color->setColor(QColor::fromRgbF(0.1, 0.2, 0.3, 1));
    scene->newUndoRedoSet();
    // Only red varies; green and blue repeat the animator's starting 0.2 and 0.3, so the run must
    // leave them as they were.
    const auto step = [](double red, ColorSettingType type) {
        return ColorSetting(ColorMode::rgb, ColorParameter::red, red, 0.2, 0.3, 1, type);
    };
    step(0.4, ColorSettingType::start).apply(color.get());
    EXPECT_NEAR(values()[0], 0.4, 1e-9);
    for (const double red : {0.5, 0.6, 0.7}) {
        step(red, ColorSettingType::change).apply(color.get());
        EXPECT_NEAR(values()[0], red, 1e-9);
    }
    step(0.8, ColorSettingType::finish).apply(color.get());
    expectNear(values(), {0.8, 0.2, 0.3, 1}, "finished");
    // The five steps make one set, so the undo goes from 0.8 straight back to 0.1 and not to 0.7
    // or another step in between.
    EXPECT_TRUE(scene->newUndoRedoSet());
    scene->undo();
    expectNear(values(), {0.1, 0.2, 0.3, 1}, "undone");
    scene->redo();
    expectNear(values(), {0.8, 0.2, 0.3, 1}, "redone");
    // After finish no transform may still be open on the component.
    EXPECT_FALSE(color->getVal1Animator()->transformRunning());
}

TEST_F(ApplyFixture, ModeSettingOnlySwitchesTheModel)
{
    color->setColor(QColor::fromRgbF(1, 0, 0, 0.5));
    scene->newUndoRedoSet();
    // the values of a mode setting are not applied
    ColorSetting(ColorMode::hsl, ColorParameter::colorMode, 0.5, 0.5, 0.5, 1,
                 ColorSettingType::apply)
        .apply(color.get());
    EXPECT_EQ(color->getColorMode(), ColorMode::hsl);
    // The existing red is re-expressed in HSL with its alpha of 0.5 kept; had the setting's own
    // values been used, this would read 0.5, 0.5, 0.5, 1.
    expectNear(values(), {0, 1, 0.5, 0.5}, "hsl");
    // Switching the model records nothing, so there is no new undo set to close.
    EXPECT_FALSE(scene->newUndoRedoSet());
}

} // namespace
