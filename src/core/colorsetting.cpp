#include "colorsetting.h"

ColorSetting::ColorSetting(ColorMode mode, ColorParameter parameter, double value1, double value2,
                           double value3, double alpha, ColorSettingType type)
    : mType(type), mSettingMode(mode), mChangedValue(parameter), mVal1(value1), mVal2(value2),
      mVal3(value3), mAlpha(alpha)
{
}

QColor ColorSetting::getColor() const
{
    QColor color;
    switch (mSettingMode) {
    case ColorMode::rgb:
        color.setRgbF(mVal1, mVal2, mVal3, mAlpha);
        break;
    case ColorMode::hsv:
        color.setHsvF(mVal1, mVal2, mVal3, mAlpha);
        break;
    case ColorMode::hsl:
        color.setHslF(mVal1, mVal2, mVal3, mAlpha);
        break;
    }
    return color;
}

void ColorSetting::getValuesIn(ColorMode mode, double& value1, double& value2, double& value3) const
{
    if (mode == mSettingMode) {
        value1 = mVal1;
        value2 = mVal2;
        value3 = mVal3;
        return;
    }
    const QColor color = getColor();
    switch (mode) {
    case ColorMode::rgb:
        value1 = color.redF();
        value2 = color.greenF();
        value3 = color.blueF();
        break;
    case ColorMode::hsv:
        value1 = color.hsvHueF();
        value2 = color.hsvSaturationF();
        value3 = color.valueF();
        break;
    case ColorMode::hsl:
        value1 = color.hslHueF();
        value2 = color.hslSaturationF();
        value3 = color.lightnessF();
        break;
    }
}
