#ifndef COLORSETTING_H
#define COLORSETTING_H

#include <QColor>

class ColorAnimator;

enum class ColorMode : short
{
    rgb,
    hsv,
    hsl
};

// Which component a colour widget changed.
enum class ColorParameter : short
{
    none,
    red,
    green,
    blue,
    hue,
    hsvSaturation,
    value,
    hslSaturation,
    lightness,
    alpha,
    colorMode,
    all
};

// Where in an edit a setting stands; apply does start, change and finish at once.
enum class ColorSettingType : short
{
    start,
    change,
    finish,
    apply
};

// One change a colour widget asks for: a colour in one model and the
// component the user touched.
class ColorSetting
{
public:
    ColorSetting() = default;
    ColorSetting(ColorMode mode, ColorParameter parameter, double value1, double value2,
                 double value3, double alpha, ColorSettingType type);

    ColorSettingType getType() const { return mType; }
    ColorMode getColorMode() const { return mSettingMode; }
    ColorParameter getChangedValue() const { return mChangedValue; }
    double getVal1() const { return mVal1; }
    double getVal2() const { return mVal2; }
    double getVal3() const { return mVal3; }
    double getAlpha() const { return mAlpha; }

    // The colour the values stand for, whatever their model.
    QColor getColor() const;
    // The setting's three values read back in another model through QColor,
    // as a target of that model receives them.
    void getValuesIn(ColorMode mode, double& value1, double& value2, double& value3) const;

    // Carries the setting out on an animated colour: one undoable edit from its
    // start to its finish.
    void apply(ColorAnimator* target) const;
    void startColorTransform(ColorAnimator* target) const;
    void changeColor(ColorAnimator* target) const;
    void finishColorTransform(ColorAnimator* target) const;

private:
    ColorSettingType mType = ColorSettingType::apply;
    ColorMode mSettingMode = ColorMode::rgb;
    ColorParameter mChangedValue = ColorParameter::all;
    double mVal1 = 1;
    double mVal2 = 1;
    double mVal3 = 1;
    double mAlpha = 1;
};

#endif // COLORSETTING_H
