#ifndef BRUSHCOST_H
#define BRUSHCOST_H

#include <QString>
#include <QStringList>

#include <mypaint-brush-settings.h>

struct MyPaintBrush;

// What painting with a brush costs the painting library, against a plain round brush (two dabs
// a radius, no smudge) painting dabs of the same radius. Its time goes into the pixels of each
// dab's mask and, for a brush that smudges, of the mask it samples the colour under, plus a
// little for every dab. Dabs come per pixel moved (per actual and per basic radius, more across
// an elliptical dab) and per second; a random radius makes the average dab larger; the smudge
// samples a multiple of the dab's radius every dab or every few. Read from the brush's settings
// and curves over their inputs' ranges while a hand paints, at every radius the painter can
// set: the painter sets the radius's base value, the brush's curves move it from there. Reads
// the brush only; any thread that owns it.
class BrushCost
{
public:
    // For strokes at one speed, the most over the painter's radii, and where.
    struct Estimate
    {
        // the work of a pixel moved, in times a plain brush's with dabs of the radius the
        // brush's curves make of the painter's
        double timesPlain = 0;
        // where: the painter's radius, the dabs a pixel moved makes there and the pixels of the
        // masks each draws and samples on average, over the dabs that do not sample too
        double radius = 0;
        double dabsPerPixel = 0;
        double drawnPixels = 0;
        double sampledPixels = 0;
        // the settings that make it dearer than a plain brush
        QStringList settings;
    };
    // Strokes at up to a speed, in pixels a second, at the radius the painter sets or at the
    // dearest of all.
    static Estimate sAt(MyPaintBrush* brush, double speed, double radius);
    static Estimate sAt(MyPaintBrush* brush, double speed);

    // Beyond these a brush is refused: half again the most an installed brush reaches at each
    // speed (of both collections of the system's package, in the comments), where installed
    // brushes reach it only at their dearest radius and speed. A slow stroke counts the dabs a
    // brush makes per second, a fast one the curves of the speed inputs.
    struct Limit
    {
        double speed;
        double mostTimesPlain;
    };
    static constexpr Limit sLimits[] = {
        // 529, tanda/acrylic-03-paint: smudging dabs a fifth of a pixel wide
        {1000, 800},
        // 995, deevad/grainy_blending: a slow stroke with a brush that makes dabs a second
        {100, 1500},
        // 2769, experimental/fur: its speed curves grow its dabs a thousandfold
        {10000, 4200},
    };

    // Each setting that decides the cost is held on its own as well, its base value and curves
    // over strokes up to a fast hand's speed: the reason then names the one setting to mend.
    static constexpr double sSettingSpeed = 1000;
    // The most such a setting may reach; infinity for a setting not held on its own.
    static double sSettingLimit(MyPaintBrushSetting setting);
    // A brush's curves are read over a tablet's pressure, from 0 to this.
    static constexpr double sPressureTop = 1;

    // Why painting with the brush would take too long, naming the settings, or an empty text.
    static QString sTooMuch(MyPaintBrush* brush);
};

#endif // BRUSHCOST_H
