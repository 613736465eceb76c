#ifndef BRUSHREACH_H
#define BRUSHREACH_H

#include <QList>

struct MyPaintBrush;
class BrushStrokeSet;

// How far from the positions a stroke hands to the painting library its paint can land: the
// largest dab the brush can make, thrown by its offsets and jitter, with the pointer trailing
// behind by its slow tracking. A part of a stroke this far from some pixels cannot change them,
// and a new press this far away has the brush's smoothed states (speeds, direction) steady
// again by the time it reaches them. Read from the brush's settings and the curves of their
// inputs, each input over its range.
class BrushReach
{
public:
    // In pixels, for the brush painting the sets with their widths, pressures and speeds.
    static double sOf(MyPaintBrush* brush, const QList<BrushStrokeSet>& sets);

    // The library grows no dab past this radius.
    static constexpr double sMaxDabRadius = 1000;
    // What the speed of a stroke adds (dabs thrown ahead, the pointer trailing behind, the
    // states settling) counts up to this: a segment so long that it moves faster hands on what
    // it throws further, and settles after a new press, no more.
    static constexpr double sMaxSpeedReach = 4000;
    // And the whole reach up to this, for widths and curves beyond any sensible brush.
    static constexpr double sMaxReach = 100000;
};

#endif // BRUSHREACH_H
