#ifndef BRUSHSETTINGRANGES_H
#define BRUSHSETTINGRANGES_H

#include <mypaint-brush-settings.h>

struct MyPaintBrush;

// What a loaded brush's settings can be while it paints: each base value plus what the curve
// of every input adds, each input over its range. A curve is straight between its points and
// goes on along its end slopes, as the library reads it. Reads the brush only; any thread that
// owns it.
class BrushSettingRanges
{
public:
    struct Range
    {
        double lo;
        double hi;
        // the furthest from zero
        double size() const;
    };

    // Pressure runs from 0 to pressureTop before the brush's own gain, and the speed inputs
    // follow the pointer's speed from 0 to speedTop pixels a second; the custom input stays
    // within what its setting can be. Any other input whose range the library leaves open,
    // and the speeds without a top, run over sOpenInputEnd either way, as its header advises.
    BrushSettingRanges(MyPaintBrush* brush, double pressureTop, double speedTop = sNoTop);

    // The setting's base value, or the given one in its place, plus what its curves add.
    Range of(MyPaintBrushSetting setting) const;
    Range of(MyPaintBrushSetting setting, double base) const;
    // Whether any setting has a curve of this input.
    bool uses(MyPaintBrushInput input) const;
    // Whether the setting has a curve at all, however flat.
    bool hasCurves(MyPaintBrushSetting setting) const;

    static constexpr double sOpenInputEnd = 20;
    static constexpr double sNoTop = -1;
    // The library's random spreads (a radius, an offset) are a setting times a sum of four
    // uniform numbers scaled to a unit spread: none goes further than this from the mean.
    static constexpr double sGaussReach = 3.4641016151377544;

private:
    Range inputRange(MyPaintBrushInput input) const;
    Range speedRange(MyPaintBrushSetting gamma) const;
    Range customRange() const;
    Range curveRange(MyPaintBrushSetting setting, MyPaintBrushInput input) const;
    double curveAt(MyPaintBrushSetting setting, MyPaintBrushInput input, int n, double x) const;

    MyPaintBrush* const mBrush;
    const double mPressureTop;
    const double mSpeedTop;
};

#endif // BRUSHSETTINGRANGES_H
