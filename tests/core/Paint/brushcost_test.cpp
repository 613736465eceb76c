#include "painttestsupport.h"

#include "Paint/brushcost.h"
#include "Paint/brushsettingranges.h"
#include "support/brushes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using Brush = std::unique_ptr<MyPaintBrush, decltype(&mypaint_brush_unref)>;

Brush brushOf(const QByteArray& file)
{
    Brush brush(mypaint_brush_new(), &mypaint_brush_unref);
    EXPECT_TRUE(mypaint_brush_from_string(brush.get(), file.constData())) << file.toStdString();
    return brush;
}

double maskPixels(const double radius)
{
    return (2 * radius + 2) * (2 * radius + 2);
}

} // namespace

// What the estimate counts is what the library does: a long straight stroke at a thousand
// pixels a second, a dab's radius unmoved by curves, no anti-aliasing to widen the dabs. The
// dabs it makes per pixel, and the mask pixels each draws and samples on average, come within
// a few percent of what the library hands a surface (the random radius within its spread).
TEST(BrushCost, EstimatesTheDabsAndPixelsTheLibraryPaints)
{
    using kelotest::BrushSetting;
    const struct
    {
        const char* what;
        QList<BrushSetting> settings;
        double tolerance;
    } cases[] = {
        {"plain", {}, 0.05},
        {"dabs per actual radius", {{"dabs_per_actual_radius", 20}}, 0.05},
        {"dabs per basic radius", {{"dabs_per_basic_radius", 6}}, 0.05},
        {"dabs a second", {{"dabs_per_second", 80}}, 0.05},
        {"random radius", {{"dabs_per_actual_radius", 20}, {"radius_by_random", 0.5}}, 0.15},
        {"random radius at the largest",
         {{"radius_logarithmic", 6}, {"dabs_per_actual_radius", 60}, {"radius_by_random", 1}},
         0.15},
        {"smudge every dab", {{"smudge", 1}, {"smudge_length", 0}, {"smudge_radius_log", 1}}, 0.05},
        {"smudge every few dabs",
         {{"smudge", 1}, {"smudge_length", 0.5}, {"smudge_length_log", 2}},
         0.05},
    };
    for (const auto& c : cases) {
        const Brush brush = brushOf(
            kelotest::madeUpBrushFile(QList<BrushSetting>{{"anti_aliasing", 0}} + c.settings));
        const double radius = std::exp(
            mypaint_brush_get_base_value(brush.get(), MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC));
        const BrushCost::Estimate e = BrushCost::sAt(brush.get(), 1000, radius);
        painttest::RecordingSurface surface;
        QList<QPointF> points;
        for (int i = 0; i <= 400; i++)
            points << QPointF(10 * i, 0);
        painttest::stroke(brush.get(), surface.get(), points);
        const double length = 4000;
        const auto& dabs = surface.dabs();
        ASSERT_FALSE(dabs.empty()) << c.what;
        double drawn = 0;
        for (const auto& dab : dabs)
            drawn += maskPixels(dab.radius);
        double sampled = 0;
        for (const double r : surface.samples())
            sampled += maskPixels(std::max(1., r));
        const double count = double(dabs.size());
        EXPECT_NEAR(e.dabsPerPixel, count / length, 0.05 * count / length) << c.what;
        EXPECT_NEAR(e.drawnPixels, drawn / count, c.tolerance * drawn / count) << c.what;
        EXPECT_NEAR(e.sampledPixels, sampled / count, c.tolerance * sampled / count + 1e-9)
            << c.what;
    }
}

// The estimate against a plain brush: the same for any radius the painter sets, many times
// more where the settings multiply each other's work, and the dearest radius found.
TEST(BrushCost, CombinedSettingsMultiplyTheWork)
{
    using kelotest::BrushSetting;
    const auto times = [](const QList<BrushSetting>& settings, const double radius) {
        return BrushCost::sAt(brushOf(kelotest::madeUpBrushFile(settings)).get(), 1000, radius)
            .timesPlain;
    };
    for (const double radius : {0.5, 7., 100.})
        EXPECT_NEAR(times({{"anti_aliasing", 0}}, radius), 1, 0.01) << radius;
    const QList<BrushSetting> dabs = {{"dabs_per_actual_radius", 20}};
    const QList<BrushSetting> smudge = {
        {"smudge", 1}, {"smudge_length", 0}, {"smudge_radius_log", 1}};
    const double both = times(dabs + smudge, 20);
    EXPECT_NEAR(both, times(dabs, 20) * times(smudge, 20), 0.05 * both);
    EXPECT_GT(both, 50);
    const Brush brush = brushOf(kelotest::madeUpBrushFile(dabs + smudge));
    const BrushCost::Estimate dearest = BrushCost::sAt(brush.get(), 1000);
    for (const double radius : {0.2, 1., 20., 1000.})
        EXPECT_LE(BrushCost::sAt(brush.get(), 1000, radius).timesPlain, dearest.timesPlain);
}

// The one reading of what a brush's settings can be, which the cost and a stroke's reach share:
// each curve over its input's range, on past its end points along its end slopes.
TEST(BrushSettingRanges, TakesEachCurveOverItsInputsRange)
{
    const auto setting = [](const char* inputs, const char* also = "") {
        return QByteArray(R"({"version": 3, "settings": {)") + also +
               R"("opaque": {"base_value": 1, "inputs": {)" + inputs + "}}}}";
    };
    const struct
    {
        QByteArray file;
        double speedTop;
        double lo;
        double hi;
    } cases[] = {
        {setting(R"("pressure": [[0, 0], [1, 2]])"), -1, 1, 3},
        // on past the last point
        {setting(R"("pressure": [[0, 0], [0.5, 2]])"), -1, 1, 5},
        // the brush's own gain
        {setting(R"("pressure": [[0, 0], [1, 1]])",
                 R"("pressure_gain_log": {"base_value": 1, "inputs": {}}, )"),
         -1, 1, 1 + std::exp(1)},
        {setting(R"("random": [[0, -1], [1, 1]])"), -1, 0, 2},
        {setting(R"("stroke": [[0, 0], [0.5, 3], [1, 0]])"), -1, 1, 4},
        // a speed of 0 to 1000 pixels a second, the speed's gamma 0: m log(1 + v) + q
        {setting(R"("speed1": [[0, 0], [1, 1]])"), 1000, 1 - 2.1417, 1 + 2.6253},
        {setting(R"("speed1": [[0, 0], [1, 1]])"), -1, 1 - 20, 1 + 20},
        // the custom input moves between 0 and its setting's value
        {setting(R"("custom": [[0, 0], [1, 1]])",
                 R"("custom_input": {"base_value": 3, "inputs": {}}, )"),
         -1, 1, 4},
        {setting(R"("custom": [[0, 0], [1, 1]])",
                 R"("custom_input": {"base_value": 0, "inputs": {"custom": [[0, 0], [1, 1]]}}, )"),
         -1, 1 - 20, 1 + 20},
    };
    for (const auto& c : cases) {
        const Brush brush = brushOf(c.file);
        const BrushSettingRanges ranges(brush.get(), 1,
                                        c.speedTop < 0 ? BrushSettingRanges::sNoTop : c.speedTop);
        const auto range = ranges.of(MYPAINT_BRUSH_SETTING_OPAQUE);
        EXPECT_NEAR(range.lo, c.lo, 1e-3) << c.file.toStdString();
        EXPECT_NEAR(range.hi, c.hi, 1e-3) << c.file.toStdString();
    }
}
