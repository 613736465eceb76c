#include "brushreach.h"

#include "brushsettingranges.h"
#include "brushstrokeset.h"

#include <mypaint-brush-settings.h>
#include <mypaint-brush.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double sInfinity = std::numeric_limits<double>::infinity();
constexpr double sGaussReach = BrushSettingRanges::sGaussReach;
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

} // namespace

double BrushReach::sOf(MyPaintBrush* brush, const QList<BrushStrokeSet>& sets)
{
    const Extent e = extentOf(sets);
    const BrushSettingRanges ranges(brush, e.pressure);
    const auto hi = [&](const MyPaintBrushSetting setting) {
        return std::max(0., ranges.of(setting).hi);
    };

    // the strokes set the base radius (the base of the offsets) and the spacing themselves
    const double base = e.width;
    const double logRadius =
        ranges.of(MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC, std::log(base)).hi +
        sGaussReach * ranges.of(MYPAINT_BRUSH_SETTING_RADIUS_BY_RANDOM).size();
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
