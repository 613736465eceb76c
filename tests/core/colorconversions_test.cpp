/*
 * Tests the conversions between RGB, HSV and HSL, and the choice of a light or dark pointer over a
 * colour. The conversions exist in float and in double and work in place, so a small adapter turns
 * either kind into a function from triple to triple that the tables and loops can share. Fixed
 * cases pin down known colours and edge inputs, then a grid sweep checks that conversions invert
 * each other and agree with QColor.
 */
#include "colorconversions.h"

#include <QColor>

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace {

using Triple = std::array<double, 3>;

template <typename T> using Conversion = void (*)(T&, T&, T&);

// The conversion overwrites its arguments, so it works on local copies in its own precision.
// Results are widened to double, which lets one comparison serve both families.
template <typename T> Triple convert(Conversion<T> f, const Triple& in)
{
    T a = T(in[0]), b = T(in[1]), c = T(in[2]);
    f(a, b, c);
    return {double(a), double(b), double(c)};
}

void expectNear(const Triple& actual, const Triple& expected, double tolerance)
{
    for (int i = 0; i < 3; i++)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

// Both precisions run every case: the two families must agree.
struct Pair
{
    const char* name;
    Conversion<float> single;
    Conversion<double> twice;
};

const Pair gRgbToHsv{"rgb->hsv", rgb_to_hsv_float, qrgb_to_hsv};
const Pair gHsvToRgb{"hsv->rgb", hsv_to_rgb_float, qhsv_to_rgb};
const Pair gRgbToHsl{"rgb->hsl", rgb_to_hsl_float, qrgb_to_hsl};
const Pair gHslToRgb{"hsl->rgb", hsl_to_rgb_float, qhsl_to_rgb};
const Pair gHsvToHsl{"hsv->hsl", hsv_to_hsl, qhsv_to_hsl};
const Pair gHslToHsv{"hsl->hsv", hsl_to_hsv, qhsl_to_hsv};

struct Case
{
    Pair conversion;
    Triple in;
    Triple out;
};

TEST(ColorConversions, KnownColoursAndEdges)
{
    // Hues run from 0 to 1 around the circle, not in degrees: red is 0, green a third, blue two
    // thirds and magenta 5/6.
    const double third = 1. / 3, twoThirds = 2. / 3;
    // RGB (0.75, 0.5, 0.25) has maximum 0.75 and minimum 0.25: lightness 0.5, saturation 0.5 / 1
    // and hue (0.25 / 0.5) / 6 = 1/12. Hues outside the circle wrap, so 1.25 and -0.75 both act as
    // 0.25, while saturation, value and lightness are clamped. From HSV (0.4, 0.5, 0.5), lightness
    // is 0.5 * (1 - 0.25) = 0.375 and saturation 0.125 / 0.375 = 1/3.
    const Case cases[] = {
        {gRgbToHsv, {1, 0, 0}, {0, 1, 1}},
        {gRgbToHsl, {1, 0, 0}, {0, 1, 0.5}},
        {gRgbToHsv, {0, 0, 1}, {twoThirds, 1, 1}},
        {gRgbToHsl, {0, 0, 1}, {twoThirds, 1, 0.5}},
        {gRgbToHsv, {0, 1, 0}, {third, 1, 1}},
        {gRgbToHsv, {1, 0, 1}, {5. / 6, 1, 1}},
        {gRgbToHsl, {1, 0, 1}, {5. / 6, 1, 0.5}},
        {gRgbToHsv, {0.25, 0.5, 0.5}, {0.5, 0.5, 0.5}},
        {gRgbToHsl, {0.75, 0.5, 0.25}, {1. / 12, 0.5, 0.5}},
        {gRgbToHsl, {0.9, 0.8, 0.85}, {11. / 12, 1. / 3, 0.85}},
        // Out-of-range components are clamped first.
        {gRgbToHsv, {1.5, -1, 0}, {0, 1, 1}},
        // Nearly grey: no hue in HSV, while HSL still computes one.
        {gRgbToHsv, {0.5, 0.50005, 0.5}, {0, 0, 0.50005}},
        {gRgbToHsl, {0.5, 0.5, 0.5}, {0, 0, 0.5}},
        {gHsvToRgb, {0, 1, 1}, {1, 0, 0}},
        {gHsvToRgb, {twoThirds, 1, 1}, {0, 0, 1}},
        {gHsvToRgb, {1.25, 1, 1}, {0.5, 1, 0}},
        {gHsvToRgb, {0.25, 1, 1}, {0.5, 1, 0}},
        {gHsvToRgb, {-0.75, 1, 1}, {0.5, 1, 0}},
        {gHsvToRgb, {0.25, 1.5, 1}, {0.5, 1, 0}},
        {gHsvToRgb, {0.3, 0.7, -0.2}, {0, 0, 0}},
        {gHsvToRgb, {0.3, 0, 0.4}, {0.4, 0.4, 0.4}},
        {gHsvToRgb, {5.5 / 6, 1, 1}, {1, 0, 0.5}},
        {gHslToRgb, {0, 1, 0.5}, {1, 0, 0}},
        {gHslToRgb, {twoThirds, 1, 0.5}, {0, 0, 1}},
        {gHslToRgb, {1. / 12, 0.5, 0.5}, {0.75, 0.5, 0.25}},
        {gHslToRgb, {1. / 12 + 2, 0.5, 0.5}, {0.75, 0.5, 0.25}},
        {gHslToRgb, {0.5, 0, 0.3}, {0.3, 0.3, 0.3}},
        {gHslToRgb, {0.5, 1, 1.5}, {1, 1, 1}},
        {gHsvToHsl, {0.4, 1, 1}, {0.4, 1, 0.5}},
        {gHsvToHsl, {0.4, 0.5, 0}, {0.4, 0, 0}},
        {gHsvToHsl, {0.4, 0, 1}, {0.4, 0, 1}},
        {gHsvToHsl, {0.4, 0.5, 0.5}, {0.4, 1. / 3, 0.375}},
        {gHslToHsv, {0.4, 1, 0.5}, {0.4, 1, 1}},
        {gHslToHsv, {0.4, 0.5, 0}, {0.4, 0, 0}},
        {gHslToHsv, {0.4, 1. / 3, 0.375}, {0.4, 0.5, 0.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.conversion.name << " (" << c.in[0] << ", " << c.in[1]
                                          << ", " << c.in[2] << ")");
        // Float carries only about seven significant digits, and inputs such as 1/3 are rounded on
        // the way in, hence the wider tolerance for the single version.
        expectNear(convert(c.conversion.twice, c.in), c.out, 1e-9);
        expectNear(convert(c.conversion.single, c.in), c.out, 1e-5);
    }
}

// Sweeps a grid of colours through each pair of conversions and back, and
// checks the forward result against QColor's own model conversions.
TEST(ColorConversions, RoundTripsOverAGridAgreeWithQColor)
{
    // Thirteen values per channel, both ends included, give 2197 colours, among them black, white,
    // the pure hues and every grey of the grid.
    const int steps = 12;
    for (int i = 0; i <= steps; i++) {
        for (int j = 0; j <= steps; j++) {
            for (int k = 0; k <= steps; k++) {
                const Triple rgb{double(i) / steps, double(j) / steps, double(k) / steps};
                SCOPED_TRACE(::testing::Message()
                             << "rgb " << rgb[0] << ", " << rgb[1] << ", " << rgb[2]);
                QColor reference;
                reference.setRgbF(rgb[0], rgb[1], rgb[2]);
                // Compares the integer indices, so the test for grey does not depend on rounding.
                const bool grey = i == j && j == k;

                const Triple hsv = convert(gRgbToHsv.twice, rgb);
                expectNear(convert(gHsvToRgb.twice, hsv), rgb, 1e-9);
                expectNear(convert(gHsvToRgb.single, convert(gRgbToHsv.single, rgb)), rgb, 1e-5);
                // QColor keeps its components as 16-bit integers, so its answers are coarser than
                // the double results and need 1e-4.
                EXPECT_NEAR(hsv[2], reference.valueF(), 1e-4);
                EXPECT_NEAR(hsv[1], reference.hsvSaturationF(), 1e-4);
                // For a grey QColor reports the hue as -1, while the conversions here give 0, so
                // the two can only be compared on real colours.
                if (!grey) {
                    EXPECT_NEAR(hsv[0], reference.hsvHueF(), 1e-4);
                }

                const Triple hsl = convert(gRgbToHsl.twice, rgb);
                expectNear(convert(gHslToRgb.twice, hsl), rgb, 1e-9);
                expectNear(convert(gHslToRgb.single, convert(gRgbToHsl.single, rgb)), rgb, 1e-5);
                EXPECT_NEAR(hsl[2], reference.lightnessF(), 1e-4);
                EXPECT_NEAR(hsl[1], reference.hslSaturationF(), 1e-4);

                // Between HSV and HSL the hue is kept; grey ends lose nothing else.
                const Triple hslFromHsv = convert(gHsvToHsl.twice, hsv);
                // Exact equality is intended: the hue has to pass through untouched, not be
                // recomputed from RGB.
                EXPECT_EQ(hslFromHsv[0], hsv[0]);
                // Takes the long way round, RGB to HSV to HSL to RGB, so an error in the direct
                // step between the two hue models shows up as a wrong colour.
                expectNear(convert(gHslToRgb.twice, hslFromHsv), rgb, 1e-9);
                const Triple hsvFromHsl = convert(gHslToHsv.twice, hsl);
                expectNear(convert(gHsvToRgb.twice, hsvFromHsl), rgb, 1e-9);
            }
        }
    }
}

TEST(ColorConversions, ValuePointerIsLightOverDarkAndDeepBlueColours)
{
    struct PointerCase
    {
        // Wrapping the call lets functions that take HSV, RGB or HSL arguments share one table;
        // each runs only in the loop below.
        std::function<bool()> light;
        bool expected;
        const char* what;
    };
    // Some rows bracket a switch: the lilac changes between values 0.65 and 0.8, the olive between
    // 0.59 and 0.65. At the same value of 0.65 the lilac wants a light pointer and the olive does
    // not, so value alone does not decide. Full blue wants a light one even at value 1.
    const PointerCase cases[] = {
        {[] { return shouldValPointerBeLightHSV(0, 0, 1); }, false, "white"},
        {[] { return shouldValPointerBeLightHSV(0, 0, 0); }, true, "black"},
        {[] { return shouldValPointerBeLightHSV(2.f / 3, 1, 1); }, true, "blue"},
        {[] { return shouldValPointerBeLightHSV(0.6f, 0.3f, 0.65f); }, true, "dim lilac"},
        {[] { return shouldValPointerBeLightHSV(0.6f, 0.3f, 0.8f); }, false, "pale lilac"},
        {[] { return shouldValPointerBeLightHSV(0.2f, 1, 0.65f); }, false, "olive"},
        {[] { return shouldValPointerBeLightHSV(0.2f, 1, 0.59f); }, true, "dark olive"},
        {[] { return shouldValPointerBeLightRGB(1, 1, 1); }, false, "white in rgb"},
        {[] { return shouldValPointerBeLightRGB(0, 0, 1); }, true, "blue in rgb"},
        {[] { return shouldValPointerBeLightRGB(1, 1, 0); }, false, "yellow in rgb"},
        {[] { return shouldValPointerBeLightHSL(0, 0, 1); }, false, "white in hsl"},
        {[] { return shouldValPointerBeLightHSL(2.f / 3, 1, 0.5f); }, true, "blue in hsl"},
        {[] { return shouldValPointerBeLightHSL(0, 0, 0); }, true, "black in hsl"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.light(), c.expected) << c.what;
}

} // namespace
