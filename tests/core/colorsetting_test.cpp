#include "colorsetting.h"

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
    EXPECT_EQ(h, -1);
    EXPECT_EQ(s, 0);
    EXPECT_NEAR(v, 0.4, 1e-4);
    grey.getValuesIn(ColorMode::hsl, h, s, v);
    EXPECT_EQ(h, -1);
}

} // namespace
