/*
 * Bounds the values a brush's settings can take while it paints. A setting's range is its base
 * value plus the extremes of its curve over each input; those come from the input's own range,
 * which may in turn depend on other settings of the brush. The brush is only read, through a bare
 * pointer, so it must outlive this object.
 */
#include "brushsettingranges.h"

#include <mypaint-brush.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace {
constexpr double sInfinity = std::numeric_limits<double>::infinity();
} // namespace

double BrushSettingRanges::Range::size() const
{
    // The largest distance from 0 to either side: {-3, 2} gives 3, {1, 2} gives 2.
    return std::max(-lo, hi);
}

BrushSettingRanges::BrushSettingRanges(MyPaintBrush* const brush, const double pressureTop,
                                       const double speedTop)
    : mBrush(brush), mPressureTop(pressureTop), mSpeedTop(speedTop)
{
}

BrushSettingRanges::Range BrushSettingRanges::of(const MyPaintBrushSetting setting) const
{
    return of(setting, mypaint_brush_get_base_value(mBrush, setting));
}

BrushSettingRanges::Range BrushSettingRanges::of(const MyPaintBrushSetting setting,
                                                 const double base) const
{
    Range range{base, base};
    for (int i = 0; i < MYPAINT_BRUSH_INPUTS_COUNT; i++) {
        // Inputs count as independent, each at its extreme at once, so the sum may be wider than a
        // real stroke reaches. A base of 1 with curves over -0.5..0.2 and 0..0.3 gives {0.5, 1.5}.
        const Range added = curveRange(setting, MyPaintBrushInput(i));
        range.lo += added.lo;
        range.hi += added.hi;
    }
    return range;
}

bool BrushSettingRanges::uses(const MyPaintBrushInput input) const
{
    for (int i = 0; i < MYPAINT_BRUSH_SETTINGS_COUNT; i++) {
        if (mypaint_brush_get_mapping_n(mBrush, MyPaintBrushSetting(i), input) > 0)
            return true;
    }
    return false;
}

bool BrushSettingRanges::hasCurves(const MyPaintBrushSetting setting) const
{
    return !mypaint_brush_is_constant(mBrush, setting);
}

BrushSettingRanges::Range BrushSettingRanges::inputRange(const MyPaintBrushInput input) const
{
    if (input == MYPAINT_BRUSH_INPUT_PRESSURE) {
        // The gain is a logarithm: 0 leaves the top pressure as it is.
        const double gain =
            mypaint_brush_get_base_value(mBrush, MYPAINT_BRUSH_SETTING_PRESSURE_GAIN_LOG);
        return {0, mPressureTop * std::exp(gain)};
    }
    // A negative top speed means none was given; the speed inputs then fall through to the
    // library's declared limits below.
    if (input == MYPAINT_BRUSH_INPUT_SPEED1 && mSpeedTop >= 0)
        return speedRange(MYPAINT_BRUSH_SETTING_SPEED1_GAMMA);
    if (input == MYPAINT_BRUSH_INPUT_SPEED2 && mSpeedTop >= 0)
        return speedRange(MYPAINT_BRUSH_SETTING_SPEED2_GAMMA);
    if (input == MYPAINT_BRUSH_INPUT_CUSTOM)
        return customRange();
    const auto info = mypaint_brush_input_info(input);
    const auto end = [](const float value, const double open) {
        return std::abs(value) >= FLT_MAX ? open : double(value);
    };
    return {end(info->hard_min, -sOpenInputEnd), end(info->hard_max, sOpenInputEnd)};
}

// The library maps a speed v to m log(g + v) + q, with g from the setting and m and q such that
// 45 maps to 0.5 at a slope of 0.015.
BrushSettingRanges::Range BrushSettingRanges::speedRange(const MyPaintBrushSetting gamma) const
{
    const double g = std::exp(mypaint_brush_get_base_value(mBrush, gamma));
    const double m = 0.015 * (45 + g);
    const double q = 0.5 - m * std::log(45 + g);
    // The logarithm rises with the speed and m is positive, so standstill and top speed give the
    // two ends. With g = 1, m is 0.69 and q about -2.14: a top speed of 1000 gives about {-2.14,
    // 2.63}.
    return {m * std::log(g) + q, m * std::log(g + mSpeedTop) + q};
}

// The input starts at 0 and moves towards the setting's value, never past it.
BrushSettingRanges::Range BrushSettingRanges::customRange() const
{
    // a setting that follows its own input could run anywhere
    if (mypaint_brush_get_mapping_n(mBrush, MYPAINT_BRUSH_SETTING_CUSTOM_INPUT,
                                    MYPAINT_BRUSH_INPUT_CUSTOM) > 0)
        return {-sOpenInputEnd, sOpenInputEnd};
    // This reads the setting's curves, and one over the custom input would lead back here without
    // end; the return above rules that out.
    const Range setting = of(MYPAINT_BRUSH_SETTING_CUSTOM_INPUT);
    return {std::min(0., setting.lo), std::max(0., setting.hi)};
}

// Its extremes over a range lie at the range's ends or at its points.
BrushSettingRanges::Range BrushSettingRanges::curveRange(const MyPaintBrushSetting setting,
                                                         const MyPaintBrushInput input) const
{
    const int n = mypaint_brush_get_mapping_n(mBrush, setting, input);
    if (n <= 0)
        return {0, 0};
    const Range over = inputRange(input);
    // Inverted, so that the first value taken sets both ends.
    Range range{sInfinity, -sInfinity};
    const auto take = [&](const double x) {
        const double y = curveAt(setting, input, n, x);
        range.lo = std::min(range.lo, y);
        range.hi = std::max(range.hi, y);
    };
    take(over.lo);
    take(over.hi);
    for (int i = 0; i < n; i++) {
        float x, y;
        mypaint_brush_get_mapping_point(mBrush, setting, input, i, &x, &y);
        // Points outside the range cannot be reached, and its ends are already taken.
        if (x > over.lo && x < over.hi)
            take(x);
    }
    return range;
}

double BrushSettingRanges::curveAt(const MyPaintBrushSetting setting, const MyPaintBrushInput input,
                                   const int n, const double x) const
{
    float x0, y0, x1, y1;
    mypaint_brush_get_mapping_point(mBrush, setting, input, 0, &x0, &y0);
    if (n == 1)
        return y0;
    mypaint_brush_get_mapping_point(mBrush, setting, input, 1, &x1, &y1);
    // Moves on to the segment holding x but stops at the last one. Beyond the outer points the
    // line is extended: (0, 0) and (1, 2) give 3 at x = 1.5.
    for (int i = 2; i < n && x > x1; i++) {
        x0 = x1;
        y0 = y1;
        mypaint_brush_get_mapping_point(mBrush, setting, input, i, &x1, &y1);
    }
    // Two points at the same x would divide by zero below; the earlier one's value is used.
    if (x0 == x1 || y0 == y1)
        return y0;
    return (y1 * (x - x0) + y0 * (x1 - x)) / (x1 - x0);
}
