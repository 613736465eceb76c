#include "brushcost.h"

#include "brushreach.h"
#include "brushsettingranges.h"

#include <mypaint-brush.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// The library's own bounds for a dab's radius.
constexpr double sSmallestRadius = 0.2;
constexpr double sLargestRadius = BrushReach::sMaxDabRadius;
// It samples the colour over at least this radius.
constexpr double sSmallestSampleRadius = 1;
// What a dab costs beside its mask's pixels, and a sample beside its own, in mask pixels:
// measured on one core, a mask pixel takes about 4 ns, a dab's own work about 0.6 us and a
// sample's about 2 us whatever their size.
constexpr double sDabPixels = 150;
constexpr double sSamplePixels = 450;
// A plain brush makes this many dabs per radius moved.
constexpr double sPlainDabsPerRadius = 2;
// The painter's radius runs from the smallest the library paints to the largest, in steps of
// this in its logarithm.
constexpr double sRadiusStep = 0.25;

using Range = BrushSettingRanges::Range;

double clampedRadius(const double radius)
{
    return std::clamp(radius, sSmallestRadius, sLargestRadius);
}

// The mask of a dab covers the square around its radius and fringe.
double maskPixels(const double radius)
{
    const double side = 2 * radius + 2;
    return side * side;
}

// The library's random spread of the radius: a sum of four uniform numbers, shifted and scaled
// to mean 0 and spread 1. Its values at the middles of equal slices of its range, weighted.
struct Spread
{
    static constexpr int sSlices = 64;
    std::array<double, sSlices> value;
    std::array<double, sSlices> weight;

    Spread()
    {
        double total = 0;
        for (int i = 0; i < sSlices; i++) {
            const double sum = 4 * (i + 0.5) / sSlices;
            value[i] = (sum - 2) * BrushSettingRanges::sGaussReach / 2;
            weight[i] = density(sum);
            total += weight[i];
        }
        for (double& w : weight)
            w /= total;
    }

    // of a sum of four uniform numbers
    static double density(const double sum)
    {
        const double binomial[] = {1, 4, 6, 4, 1};
        double density = 0;
        for (int k = 0; k <= int(sum); k++)
            density += (k % 2 ? -1 : 1) * binomial[k] * std::pow(sum - k, 3);
        return density / 6;
    }
};

const Spread& spread()
{
    static const Spread s;
    return s;
}

// What the brush's settings are while it paints, as they bear on the cost.
struct CostSettings
{
    // what the curves add to the painter's radius
    Range logRadius;
    double randomRadius;
    double dabsPerActualRadius;
    double dabsPerBasicRadius;
    double dabsPerSecond;
    double speed;
    double ellipse;
    double antiAliasing;
    // the share of dabs that sample, 0 for a brush that does not smudge
    double sampling;
    double logSampleRadius;
    // of the settings above, those beyond a plain brush's
    QStringList names;
};

QStringList namesOf(const CostSettings& s)
{
    QStringList names;
    const auto name = [&names](const bool dearer, const MyPaintBrushSetting setting) {
        if (dearer)
            names << mypaint_brush_setting_info(setting)->cname;
    };
    name(s.logRadius.lo != 0 || s.logRadius.hi != 0, MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC);
    name(s.randomRadius > 0, MYPAINT_BRUSH_SETTING_RADIUS_BY_RANDOM);
    name(s.dabsPerActualRadius > sPlainDabsPerRadius, MYPAINT_BRUSH_SETTING_DABS_PER_ACTUAL_RADIUS);
    name(s.dabsPerBasicRadius > 0, MYPAINT_BRUSH_SETTING_DABS_PER_BASIC_RADIUS);
    name(s.dabsPerSecond > 0, MYPAINT_BRUSH_SETTING_DABS_PER_SECOND);
    name(s.ellipse > 1, MYPAINT_BRUSH_SETTING_ELLIPTICAL_DAB_RATIO);
    name(s.sampling > 0, MYPAINT_BRUSH_SETTING_SMUDGE);
    name(s.sampling > 0, MYPAINT_BRUSH_SETTING_SMUDGE_LENGTH);
    name(s.sampling > 0 && s.logSampleRadius > 0, MYPAINT_BRUSH_SETTING_SMUDGE_RADIUS_LOG);
    return names;
}

// The smudge samples under a dab when its length is below 1 and the smudge is on, or may be.
// It does not sample again while its colour is recent: with a length of l and a length
// logarithm of L, a sample lasts the fewest k dabs with l^k below (l / 2)^L.
double samplingOf(const BrushSettingRanges& ranges)
{
    const Range smudge = ranges.of(MYPAINT_BRUSH_SETTING_SMUDGE);
    const bool on =
        smudge.lo != 0 || smudge.hi != 0 || ranges.hasCurves(MYPAINT_BRUSH_SETTING_SMUDGE);
    const double length = ranges.of(MYPAINT_BRUSH_SETTING_SMUDGE_LENGTH).lo;
    if (!on || length >= 1)
        return 0;
    // most often at the shortest length and the lowest logarithm
    const double l = std::max(0.01, length);
    const double log = std::max(0., ranges.of(MYPAINT_BRUSH_SETTING_SMUDGE_LENGTH_LOG).lo);
    return 1 / (std::floor(log * std::log(0.5 * l) / std::log(l)) + 1);
}

CostSettings costSettingsOf(MyPaintBrush* const brush, const double speed)
{
    const BrushSettingRanges ranges(brush, BrushCost::sPressureTop, speed);
    const auto hi = [&ranges](const MyPaintBrushSetting setting) {
        return std::max(0., ranges.of(setting).hi);
    };
    // Painting through mypaint_brush_stroke_to the library counts dabs by the base values of
    // their settings alone; their curves count all the same, as its other ways of painting
    // follow them.
    CostSettings s;
    s.logRadius = ranges.of(MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC, 0);
    s.randomRadius = ranges.of(MYPAINT_BRUSH_SETTING_RADIUS_BY_RANDOM).size();
    s.dabsPerActualRadius = hi(MYPAINT_BRUSH_SETTING_DABS_PER_ACTUAL_RADIUS);
    s.dabsPerBasicRadius = hi(MYPAINT_BRUSH_SETTING_DABS_PER_BASIC_RADIUS);
    s.dabsPerSecond = hi(MYPAINT_BRUSH_SETTING_DABS_PER_SECOND);
    s.speed = speed;
    s.ellipse = std::max(1., hi(MYPAINT_BRUSH_SETTING_ELLIPTICAL_DAB_RATIO));
    s.antiAliasing = hi(MYPAINT_BRUSH_SETTING_ANTI_ALIASING);
    s.sampling = samplingOf(ranges);
    s.logSampleRadius = ranges.of(MYPAINT_BRUSH_SETTING_SMUDGE_RADIUS_LOG).hi;
    s.names = namesOf(s);
    return s;
}

// On average over the random radius, for dabs of this actual radius: the mask pixels each
// draws and samples.
struct DabPixels
{
    double drawn = 0;
    double sampled = 0;
};

DabPixels dabPixelsAt(const CostSettings& s, const double actualRadius)
{
    const Spread& g = spread();
    DabPixels pixels;
    for (int i = 0; i < Spread::sSlices; i++) {
        const double radius = clampedRadius(actualRadius * std::exp(s.randomRadius * g.value[i]));
        // anti-aliasing widens a hard dab by up to half its fringe
        pixels.drawn += g.weight[i] * maskPixels(radius + s.antiAliasing / 2);
        const double sampleRadius =
            std::max(sSmallestSampleRadius, clampedRadius(radius * std::exp(s.logSampleRadius)));
        pixels.sampled += g.weight[i] * s.sampling * maskPixels(sampleRadius);
    }
    return pixels;
}

double plainDabAt(const double radius)
{
    return sDabPixels + maskPixels(radius);
}

void takeWorst(BrushCost::Estimate& worst, const CostSettings& s, const double logRadius)
{
    const double radius = clampedRadius(std::exp(logRadius));
    // the cost is convex in the actual radius: the most lies at one end of its range
    for (const double added : {s.logRadius.lo, s.logRadius.hi}) {
        const double actual = clampedRadius(std::exp(logRadius + added));
        const double dabs =
            s.ellipse * (s.dabsPerActualRadius / actual + s.dabsPerBasicRadius / radius) +
            s.dabsPerSecond / s.speed;
        const DabPixels pixels = dabPixelsAt(s, actual);
        const double work = sDabPixels + pixels.drawn + s.sampling * sSamplePixels + pixels.sampled;
        // against a plain brush painting dabs of the same radius
        const double plainPerPixel = sPlainDabsPerRadius / actual * plainDabAt(actual);
        const double times = dabs * work / plainPerPixel;
        if (times > worst.timesPlain)
            worst = {times, radius, dabs, pixels.drawn, pixels.sampled, {}};
    }
}

// Each setting that decides the cost of a stroke, held to a wide margin over the most an
// installed brush reaches at a fast hand's speed (both collections of the system's package, in
// the comments).
struct SettingLimit
{
    MyPaintBrushSetting setting;
    double highest;
};

const SettingLimit sSettingLimits[] = {
    // 6.44; the library paints no dab larger than 1000 pixels (e^6.9)
    {MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC, 7},
    // 1.5, the library's own limit for the base value: the radius times e^(3.5 x this) at most
    {MYPAINT_BRUSH_SETTING_RADIUS_BY_RANDOM, 2},
    // 6
    {MYPAINT_BRUSH_SETTING_DABS_PER_BASIC_RADIUS, 20},
    // 69.4
    {MYPAINT_BRUSH_SETTING_DABS_PER_ACTUAL_RADIUS, 100},
    // 80
    {MYPAINT_BRUSH_SETTING_DABS_PER_SECOND, 200},
    // 1.45: the smudge samples the radius times e^this
    {MYPAINT_BRUSH_SETTING_SMUDGE_RADIUS_LOG, 2},
};

// The painter sets the radius's base value itself, so what a brush adds to it through its
// curves is held too. 5.55 is the most an installed brush adds.
constexpr double sMostRadiusCurvesAdd = 6;

// whole from a hundred on, three digits below
QString number(const double value)
{
    return value >= 100 ? QString::number(qRound64(value)) : QString::number(value, 'g', 3);
}

// "Setting a makes", "Settings a, b and c make"
QString theyMake(const QStringList& names)
{
    if (names.isEmpty())
        return "Its settings make";
    if (names.size() == 1)
        return "Setting " + names.first() + " makes";
    return "Settings " + names.mid(0, names.size() - 1).join(", ") + " and " + names.last() +
           " make";
}

QString settingBeyondItsLimit(MyPaintBrush* const brush)
{
    const BrushSettingRanges ranges(brush, BrushCost::sPressureTop, BrushCost::sSettingSpeed);
    const auto beyond = [](const MyPaintBrushSetting setting, const QString& what,
                           const double value, const double limit) {
        return "Setting " + QString(mypaint_brush_setting_info(setting)->cname) + what +
               number(value) + ", beyond " + number(limit);
    };
    for (const SettingLimit& limit : sSettingLimits) {
        const double highest = ranges.of(limit.setting).hi;
        if (highest > limit.highest)
            return beyond(limit.setting, " can reach ", highest, limit.highest);
    }
    const double added = ranges.of(MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC, 0).hi;
    if (added > sMostRadiusCurvesAdd)
        return beyond(MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC, "'s curves can add ", added,
                      sMostRadiusCurvesAdd);
    return QString();
}

} // namespace

BrushCost::Estimate BrushCost::sAt(MyPaintBrush* const brush, const double speed,
                                   const double radius)
{
    const CostSettings s = costSettingsOf(brush, speed);
    Estimate e;
    takeWorst(e, s, std::log(radius));
    e.settings = s.names;
    return e;
}

BrushCost::Estimate BrushCost::sAt(MyPaintBrush* const brush, const double speed)
{
    const CostSettings s = costSettingsOf(brush, speed);
    Estimate worst;
    const double last = std::log(sLargestRadius) + sRadiusStep;
    for (double log = std::log(sSmallestRadius); log < last; log += sRadiusStep)
        takeWorst(worst, s, log);
    worst.settings = s.names;
    return worst;
}

double BrushCost::sSettingLimit(const MyPaintBrushSetting setting)
{
    for (const SettingLimit& limit : sSettingLimits) {
        if (limit.setting == setting)
            return limit.highest;
    }
    return std::numeric_limits<double>::infinity();
}

QString BrushCost::sTooMuch(MyPaintBrush* const brush)
{
    const QString setting = settingBeyondItsLimit(brush);
    if (!setting.isEmpty())
        return setting;
    for (const Limit& limit : sLimits) {
        const Estimate e = sAt(brush, limit.speed);
        if (e.timesPlain > limit.mostTimesPlain)
            return theyMake(e.settings) + " a stroke at " + number(limit.speed) +
                   " pixels a second up to " + number(e.timesPlain) +
                   " times the work of a plain round brush, beyond " + number(limit.mostTimesPlain);
    }
    return QString();
}
