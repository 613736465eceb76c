/*
 * Turns one change from a colour widget into edits of an animator's components. apply() picks the
 * steps by the setting's type: start opens transforms on the components about to move, change
 * writes the colour, and finish writes it once more and closes the edit. Values are converted to
 * the target's own colour model on each write, so the widget and the animator may use different
 * models. The target must not be null.
 */
#include "colorsetting.h"

#include "Animators/coloranimator.h"
#include "Animators/qrealanimator.h"
#include "simplemath.h"

ColorSetting::ColorSetting(ColorMode mode, ColorParameter parameter, double value1, double value2,
                           double value3, double alpha, ColorSettingType type)
    : mType(type), mSettingMode(mode), mChangedValue(parameter), mVal1(value1), mVal2(value2),
      mVal3(value3), mAlpha(alpha)
{
}

QColor ColorSetting::getColor() const
{
    return valuesToColor(mVal1, mVal2, mVal3, mAlpha, mSettingMode);
}

void ColorSetting::getValuesIn(ColorMode mode, double& value1, double& value2, double& value3) const
{
    // Returning the stored values avoids a round trip through QColor, which can round them and
    // lose the hue of a grey.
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

void ColorSetting::apply(ColorAnimator* const target) const
{
    // A change of model sets nothing else: the values and the type of the setting are ignored.
    if (mChangedValue == ColorParameter::colorMode) {
        target->setColorMode(mSettingMode);
        return;
    }
    if (mType == ColorSettingType::start || mType == ColorSettingType::apply)
        startColorTransform(target);
    if (mType == ColorSettingType::change || mType == ColorSettingType::apply)
        changeColor(target);
    if (mType == ColorSettingType::finish || mType == ColorSettingType::apply)
        finishColorTransform(target);
}

void ColorSetting::startColorTransform(ColorAnimator* const target) const
{
    // One component in the setting's model can move several in the target's: turning hue from red
    // to green changes both red and green of an RGB target. So all three are started.
    const bool otherMode = target->getColorMode() != mSettingMode;
    if (otherMode || mChangedValue == ColorParameter::all) {
        target->startVal1Transform();
        target->startVal2Transform();
        target->startVal3Transform();
    } else {
        switch (mChangedValue) {
        case ColorParameter::red:
        case ColorParameter::hue:
            target->startVal1Transform();
            break;
        case ColorParameter::green:
        case ColorParameter::hsvSaturation:
        case ColorParameter::hslSaturation:
            target->startVal2Transform();
            break;
        case ColorParameter::blue:
        case ColorParameter::value:
        case ColorParameter::lightness:
            target->startVal3Transform();
            break;
        default:
            break;
        }
        // Any other component the change moves is recorded too, whatever the
        // parameter, so that undo brings the whole colour back.
        if (!isZero4Dec(target->getVal1Animator()->getCurrentBaseValue() - mVal1))
            target->startVal1Transform();
        if (!isZero4Dec(target->getVal2Animator()->getCurrentBaseValue() - mVal2))
            target->startVal2Transform();
        if (!isZero4Dec(target->getVal3Animator()->getCurrentBaseValue() - mVal3))
            target->startVal3Transform();
    }
    // Alpha belongs to no model, so it is checked apart from the three values, whichever branch
    // ran.
    if (mChangedValue == ColorParameter::alpha || mChangedValue == ColorParameter::all ||
        !isZero4Dec(target->getAlphaAnimator()->getCurrentBaseValue() - mAlpha)) {
        target->startAlphaTransform();
    }
    // Written only after the transforms have started, so that they begin from the old values. A
    // start setting therefore already shows its colour.
    changeColor(target);
}

// Writes all four components, not just the one the user touched, and starts no transform itself.
void ColorSetting::changeColor(ColorAnimator* const target) const
{
    double value1 = mVal1;
    double value2 = mVal2;
    double value3 = mVal3;
    getValuesIn(target->getColorMode(), value1, value2, value3);
    target->setCurrentVal1Value(value1);
    target->setCurrentVal2Value(value2);
    target->setCurrentVal3Value(value3);
    target->setCurrentAlphaValue(mAlpha);
}

void ColorSetting::finishColorTransform(ColorAnimator* const target) const
{
    // The last values must go in before the transform is closed, or they would fall outside the
    // edit.
    changeColor(target);
    target->prp_finishTransform();
}
