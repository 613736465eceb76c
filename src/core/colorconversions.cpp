/*
 * Converts colours in place between RGB, HSV and HSL, with one set of templates behind both the
 * float and the double functions. Conversions from RGB clamp their input to 0 to 1; those to RGB
 * also wrap the hue, so 1 is red again. Between HSV and HSL the hue passes through untouched and
 * nothing is clamped. As the arguments are input and output at once, inputs are copied or used up
 * before a result overwrites them. The pointer tests at the end share one rule in HSV.
 */
#include "colorconversions.h"

#include <algorithm>
#include <cmath>

namespace {

// NaN becomes 0, because std::max keeps its first argument when the comparison fails.
template <typename T> T clamp01(T x)
{
    return std::min(T(1), std::max(T(0), x));
}

// Wraps from either side: 1.25 and -0.75 both give 0.25.
template <typename T> T fraction(T x)
{
    const T f = x - std::floor(x);
    // A tiny negative hue can round up to a whole turn.
    return f >= T(1) ? T(0) : f;
}

// Hue in sixths of a turn from the component that holds the maximum.
template <typename T> T hueSixths(T r, T g, T b, T max, T delta)
{
    // Negative when blue exceeds green: (1, 0, 0.5) gives -0.5, and the callers then add a whole
    // turn.
    if (r == max)
        return (g - b) / delta;
    if (g == max)
        return (b - r) / delta + 2;
    if (b == max)
        return (r - g) / delta + 4;
    return 0;
}

template <typename T> void rgbToHsv(T& r, T& g, T& b)
{
    r = clamp01(r);
    g = clamp01(g);
    b = clamp01(b);
    const T max = std::max({r, g, b});
    const T min = std::min({r, g, b});
    const T delta = max - min;
    T h = 0;
    T s = 0;
    // Near-greys keep hue and saturation 0; this also keeps black from dividing by a zero maximum.
    if (delta > T(0.0001)) {
        s = delta / max;
        h = hueSixths(r, g, b, max, delta);
        if (h < 0)
            h += 6;
        h /= 6;
    }
    r = h;
    g = s;
    b = max;
}

template <typename T> void hsvToRgb(T& h, T& s, T& v)
{
    const T sat = clamp01(s);
    const T val = clamp01(v);
    const T hue = fraction(h);
    if (sat == 0) {
        h = s = v = val;
        return;
    }
    const T h6 = hue * 6;
    // For (0.5, 0.5, 0.8) the sector is 3 and f is 0, so p is 0.4 and q 0.8: the result is (0.4,
    // 0.8, 0.8).
    const T sector = std::floor(h6);
    const T f = h6 - sector;
    const T p = val * (1 - sat);
    const T q = val * (1 - sat * f);
    const T t = val * (1 - sat * (1 - f));
    T r, g, b;
    switch (static_cast<int>(sector) % 6) {
    case 0:
        r = val;
        g = t;
        b = p;
        break;
    case 1:
        r = q;
        g = val;
        b = p;
        break;
    case 2:
        r = p;
        g = val;
        b = t;
        break;
    case 3:
        r = p;
        g = q;
        b = val;
        break;
    case 4:
        r = t;
        g = p;
        b = val;
        break;
    default:
        r = val;
        g = p;
        b = q;
        break;
    }
    h = r;
    s = g;
    v = b;
}

template <typename T> void rgbToHsl(T& r, T& g, T& b)
{
    r = clamp01(r);
    g = clamp01(g);
    b = clamp01(b);
    const T max = std::max({r, g, b});
    const T min = std::min({r, g, b});
    const T l = (max + min) / 2;
    T h = 0;
    T s = 0;
    if (max != min) {
        const T delta = max - min;
        // The largest possible delta shrinks towards black and towards white, hence a divisor for
        // each half.
        s = l <= T(0.5) ? delta / (max + min) : delta / (2 - max - min);
        h = hueSixths(r, g, b, max, delta) / 6;
        if (h < 0)
            h += 1;
    }
    r = h;
    g = s;
    b = l;
}

// One channel at x sixths of a turn: it climbs from m1 to m2, stays there for two sixths, falls
// back and rests at m1.
template <typename T> T hslChannel(T m1, T m2, T x)
{
    // The callers shift a hue below 6 by at most 2, so one wrap is enough.
    if (x < 0) {
        x += 6;
    } else if (x > 6) {
        x -= 6;
    }
    if (x < 1)
        return m1 + (m2 - m1) * x;
    if (x < 3)
        return m2;
    if (x < 4)
        return m1 + (m2 - m1) * (4 - x);
    return m1;
}

template <typename T> void hslToRgb(T& h, T& s, T& l)
{
    const T sat = clamp01(s);
    const T light = clamp01(l);
    const T hue = fraction(h);
    if (sat == 0) {
        h = s = l = light;
        return;
    }
    const T m2 = light <= T(0.5) ? light * (1 + sat) : light + sat - light * sat;
    const T m1 = 2 * light - m2;
    const T h6 = hue * 6;
    h = hslChannel(m1, m2, h6 + 2);
    s = hslChannel(m1, m2, h6);
    l = hslChannel(m1, m2, h6 - 2);
}

template <typename T> void hsvToHsl(T& h, T& s, T& v)
{
    // d is twice the lightness. Saturation 0.5 and value 0.8 give d = 1.2, saturation 0.4 / 0.8 =
    // 0.5 and lightness 0.6.
    const T d = (2 - s) * v;
    T sat = d <= 1 ? s * v / d : s * v / (2 - d);
    // Black, and white without saturation, divide 0 by 0.
    if (std::isnan(sat))
        sat = 0;
    s = sat;
    v = d / 2;
}

template <typename T> void hslToHsv(T& h, T& s, T& l)
{
    const T t = 2 * l;
    const T e = t <= 1 ? s * t : s * (2 - t);
    // t + e is twice the value; only black makes it 0 / 0 for components in range.
    T sat = 2 * e / (t + e);
    if (std::isnan(sat))
        sat = 0;
    s = sat;
    l = (t + e) / 2;
}

} // namespace

void rgb_to_hsv_float(float& r, float& g, float& b)
{
    rgbToHsv(r, g, b);
}
void hsv_to_rgb_float(float& h, float& s, float& v)
{
    hsvToRgb(h, s, v);
}
void rgb_to_hsl_float(float& r, float& g, float& b)
{
    rgbToHsl(r, g, b);
}
void hsl_to_rgb_float(float& h, float& s, float& l)
{
    hslToRgb(h, s, l);
}
void hsv_to_hsl(float& h, float& s, float& v)
{
    hsvToHsl(h, s, v);
}
void hsl_to_hsv(float& h, float& s, float& l)
{
    hslToHsv(h, s, l);
}

void qrgb_to_hsv(double& r, double& g, double& b)
{
    rgbToHsv(r, g, b);
}
void qhsv_to_rgb(double& h, double& s, double& v)
{
    hsvToRgb(h, s, v);
}
void qrgb_to_hsl(double& r, double& g, double& b)
{
    rgbToHsl(r, g, b);
}
void qhsl_to_rgb(double& h, double& s, double& l)
{
    hslToRgb(h, s, l);
}
void qhsv_to_hsl(double& h, double& s, double& v)
{
    hsvToHsl(h, s, v);
}
void qhsl_to_hsv(double& h, double& s, double& l)
{
    hslToHsv(h, s, l);
}

// Dark colours get a light pointer, and so do saturated blues to purples at full value; full
// yellow does not.
bool shouldValPointerBeLightHSV(float h, float s, float v)
{
    return v < 0.6f || (h > 0.55f && (s > 0.5f || v < 0.7f));
}

bool shouldValPointerBeLightRGB(float r, float g, float b)
{
    rgb_to_hsv_float(r, g, b);
    return shouldValPointerBeLightHSV(r, g, b);
}

bool shouldValPointerBeLightHSL(float h, float s, float l)
{
    hsl_to_hsv(h, s, l);
    return shouldValPointerBeLightHSV(h, s, l);
}
