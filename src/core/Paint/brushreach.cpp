#include "brushreach.h"

#include "brushstrokeset.h"

#include <mypaint-brush-settings.h>
#include <mypaint-brush.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace {

constexpr double sInfinity = std::numeric_limits<double>::infinity();
// The library's random offsets are sums of four uniform numbers scaled to a unit spread:
// none lands further than 2 * sqrt(3) from the mean.
constexpr double sGaussReach = 3.4641016151377544;
// An input whose range the library leaves open counts over this range, as its header advises.
constexpr double sOpenInputEnd = 20;
// The library's position follows the pointer with a time constant of a hundredth of this setting.
constexpr double sSlowTrackingSeconds = 0.01;
// A dab is thrown ahead by this share of the speed times its setting.
constexpr double sOffsetBySpeedSeconds = 0.1;
// Time constants a smoothed state takes to come within a percent of a steady stroke's.
constexpr double sSettlingTimes = 5;

const MyPaintBrushSetting sDirectionalOffsets[] = {
    MYPAINT_BRUSH_SETTING_OFFSET_X,           MYPAINT_BRUSH_SETTING_OFFSET_Y,
    MYPAINT_BRUSH_SETTING_OFFSET_ANGLE,       MYPAINT_BRUSH_SETTING_OFFSET_ANGLE_ASC,
    MYPAINT_BRUSH_SETTING_OFFSET_ANGLE_VIEW,  MYPAINT_BRUSH_SETTING_OFFSET_ANGLE_2,
    MYPAINT_BRUSH_SETTING_OFFSET_ANGLE_2_ASC, MYPAINT_BRUSH_SETTING_OFFSET_ANGLE_2_VIEW,
};

struct Range
{
    double lo;
    double hi;
    double size() const { return std::max(-lo, hi); }
};

// What the strokes hand to the library at the most.
struct Extent
{
    double width = 0;
    double pressure = 0;
    // pixels a second
    double speed = 0;
    // dabs per radius, the fewest
    double spacing = sInfinity;
};

Extent extentOf(const QList<BrushStrokeSet>& sets)
{
    Extent e;
    for (const auto& set : sets) {
        for (const auto& stroke : set.fStrokes) {
            e.width = std::max(e.width, stroke.fWidthCurve.maxPointValue());
            e.pressure = std::max(e.pressure, stroke.fPressure.maxPointValue());
            e.spacing = std::min(e.spacing, stroke.fSpacingCurve.minPointValue());
            // a segment takes the time of its curve whatever its length
            const double time = stroke.fTimeCurve.minPointValue();
            const double length = stroke.fStroke.length();
            e.speed = std::max(e.speed, time > 0 ? length / time : length > 0 ? sInfinity : 0);
        }
    }
    return e;
}

class SettingRanges
{
public:
    SettingRanges(MyPaintBrush* brush, const double pressureTop)
        : mBrush(brush), mPressureTop(pressureTop)
    {
    }

    // The setting's base value plus what each of its curves adds.
    Range of(const MyPaintBrushSetting setting, const double base) const
    {
        Range range{base, base};
        for (int i = 0; i < MYPAINT_BRUSH_INPUTS_COUNT; i++) {
            const Range added = curveRange(setting, MyPaintBrushInput(i));
            range.lo += added.lo;
            range.hi += added.hi;
        }
        return range;
    }
    Range of(const MyPaintBrushSetting setting) const
    {
        return of(setting, mypaint_brush_get_base_value(mBrush, setting));
    }
    bool uses(const MyPaintBrushInput input) const
    {
        for (int i = 0; i < MYPAINT_BRUSH_SETTINGS_COUNT; i++) {
            if (mypaint_brush_get_mapping_n(mBrush, MyPaintBrushSetting(i), input) > 0)
                return true;
        }
        return false;
    }

private:
    Range inputRange(const MyPaintBrushInput input) const
    {
        if (input == MYPAINT_BRUSH_INPUT_PRESSURE)
            return {0, mPressureTop};
        const auto info = mypaint_brush_input_info(input);
        const auto end = [](const float value, const double open) {
            return std::abs(value) >= FLT_MAX ? open : double(value);
        };
        return {end(info->hard_min, -sOpenInputEnd), end(info->hard_max, sOpenInputEnd)};
    }

    // A curve is straight between its points and goes on along its end slopes, as the
    // library reads it: its extremes over a range lie at the range's ends or at its points.
    Range curveRange(const MyPaintBrushSetting setting, const MyPaintBrushInput input) const
    {
        const int n = mypaint_brush_get_mapping_n(mBrush, setting, input);
        if (n <= 0)
            return {0, 0};
        const Range over = inputRange(input);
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
            if (x > over.lo && x < over.hi)
                take(x);
        }
        return range;
    }

    double curveAt(const MyPaintBrushSetting setting, const MyPaintBrushInput input, const int n,
                   const double x) const
    {
        float x0, y0, x1, y1;
        mypaint_brush_get_mapping_point(mBrush, setting, input, 0, &x0, &y0);
        if (n == 1)
            return y0;
        mypaint_brush_get_mapping_point(mBrush, setting, input, 1, &x1, &y1);
        for (int i = 2; i < n && x > x1; i++) {
            x0 = x1;
            y0 = y1;
            mypaint_brush_get_mapping_point(mBrush, setting, input, i, &x1, &y1);
        }
        if (x0 == x1 || y0 == y1)
            return y0;
        return (y1 * (x - x0) + y0 * (x1 - x)) / (x1 - x0);
    }

    MyPaintBrush* const mBrush;
    const double mPressureTop;
};

} // namespace

double BrushReach::sOf(MyPaintBrush* brush, const QList<BrushStrokeSet>& sets)
{
    const Extent e = extentOf(sets);
    const double gain =
        mypaint_brush_get_base_value(brush, MYPAINT_BRUSH_SETTING_PRESSURE_GAIN_LOG);
    const SettingRanges ranges(brush, e.pressure * std::exp(gain));
    const auto hi = [&](const MyPaintBrushSetting setting) {
        return std::max(0., ranges.of(setting).hi);
    };

    // the strokes set the base radius (the base of the offsets) and the spacing themselves
    const double base = e.width;
    const double logRadius =
        ranges.of(MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC, std::log(base)).hi +
        sGaussReach * hi(MYPAINT_BRUSH_SETTING_RADIUS_BY_RANDOM);
    const double radius = std::min(sMaxDabRadius, std::exp(logRadius));
    const double fringe = hi(MYPAINT_BRUSH_SETTING_ANTI_ALIASING) + 1;

    const double jitter =
        sGaussReach * base *
        (hi(MYPAINT_BRUSH_SETTING_OFFSET_BY_RANDOM) + hi(MYPAINT_BRUSH_SETTING_TRACKING_NOISE));
    double directional = 0;
    for (const auto setting : sDirectionalOffsets)
        directional += ranges.of(setting).size();
    directional *=
        std::max(base, radius) * std::exp(ranges.of(MYPAINT_BRUSH_SETTING_OFFSET_MULTIPLIER).hi);

    // no share of an unbounded speed or gap where the setting is off
    const auto times = [](const double share, const double amount) {
        return share > 0 ? share * amount : 0;
    };
    const double offsetBySpeed = ranges.of(MYPAINT_BRUSH_SETTING_OFFSET_BY_SPEED).size();
    const double lag = sSlowTrackingSeconds * hi(MYPAINT_BRUSH_SETTING_SLOW_TRACKING);
    // a new press starts the brush's smoothed states afresh: this far before what it paints
    // they are steady again
    double settling = lag;
    const auto settle = [&](const bool used, const double seconds) {
        if (used)
            settling = std::max(settling, seconds);
    };
    settle(ranges.uses(MYPAINT_BRUSH_INPUT_SPEED1), hi(MYPAINT_BRUSH_SETTING_SPEED1_SLOWNESS));
    settle(ranges.uses(MYPAINT_BRUSH_INPUT_SPEED2), hi(MYPAINT_BRUSH_SETTING_SPEED2_SLOWNESS));
    settle(offsetBySpeed > 0, hi(MYPAINT_BRUSH_SETTING_OFFSET_BY_SPEED_SLOWNESS));
    settle(ranges.uses(MYPAINT_BRUSH_INPUT_CUSTOM),
           hi(MYPAINT_BRUSH_SETTING_CUSTOM_INPUT_SLOWNESS));
    settle(ranges.uses(MYPAINT_BRUSH_INPUT_DIRECTION) ||
               ranges.uses(MYPAINT_BRUSH_INPUT_DIRECTION_ANGLE),
           sSlowTrackingSeconds * hi(MYPAINT_BRUSH_SETTING_DIRECTION_FILTER));
    const double speedShare =
        sOffsetBySpeedSeconds * offsetBySpeed + lag + sSettlingTimes * settling;
    const double dabsPerRadius =
        ranges.of(MYPAINT_BRUSH_SETTING_DABS_PER_ACTUAL_RADIUS, e.spacing).lo;
    const double dabGap = dabsPerRadius > 0 ? radius / dabsPerRadius : sInfinity;
    const double trail =
        times(speedShare, e.speed) + times(hi(MYPAINT_BRUSH_SETTING_SLOW_TRACKING_PER_DAB), dabGap);
    // an undefined part counts as far as it may
    const auto capped = [](const double value, const double cap) {
        return value < cap ? value : cap;
    };
    const double reach = radius + fringe + jitter + directional + capped(trail, sMaxSpeedReach);
    return capped(reach, sMaxReach);
}
