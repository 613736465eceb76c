#include "brushcost.h"

#include "brushreach.h"
#include "brushsettingranges.h"

#include <mypaint-brush.h>

#include <algorithm>
#include <array>
#include <cmath>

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
};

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
    // a tablet's pressure
    const BrushSettingRanges ranges(brush, 1, speed);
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
            worst = {times, radius, dabs, pixels.drawn, pixels.sampled};
    }
}

} // namespace

BrushCost::Estimate BrushCost::sAt(MyPaintBrush* const brush, const double speed,
                                   const double radius)
{
    Estimate e;
    takeWorst(e, costSettingsOf(brush, speed), std::log(radius));
    return e;
}

BrushCost::Estimate BrushCost::sAt(MyPaintBrush* const brush, const double speed)
{
    const CostSettings s = costSettingsOf(brush, speed);
    Estimate worst;
    const double last = std::log(sLargestRadius) + sRadiusStep;
    for (double log = std::log(sSmallestRadius); log < last; log += sRadiusStep)
        takeWorst(worst, s, log);
    return worst;
}

QString BrushCost::sTooMuch(MyPaintBrush* const brush)
{
    // whole from a hundred on, three digits below
    const auto number = [](const double value) {
        return value >= 100 ? QString::number(qRound64(value)) : QString::number(value, 'g', 3);
    };
    for (const Limit& limit : sLimits) {
        const Estimate e = sAt(brush, limit.speed);
        if (e.timesPlain > limit.mostTimesPlain)
            return "Strokes at " + number(limit.speed) + " pixels a second would cost up to " +
                   number(e.timesPlain) + " times a plain round brush's work, beyond " +
                   number(limit.mostTimesPlain) + " (at a radius of " + number(e.radius) + ": " +
                   number(e.dabsPerPixel) + " dabs a pixel, each drawing " + number(e.drawnPixels) +
                   " pixels and sampling " + number(e.sampledPixels) + ")";
    }
    return QString();
}
