#ifndef KSTROKESTYLE_H
#define KSTROKESTYLE_H

#include "kpath.h"

#include <QVector>

// How an outline is drawn: width, ends, corners and an optional dash pattern.
struct kStrokeStyle
{
    // The codes are stored in files: keep them.
    enum class Cap
    {
        butt = 0,
        round = 1,
        square = 2
    };
    enum class Join
    {
        miter = 0,
        round = 1,
        bevel = 2
    };

    float width = 1.f;
    Cap cap = Cap::butt;
    Join join = Join::miter;
    // The longest miter, as a multiple of the width, measured from the outer tip to the
    // inner corner; a sharper corner is bevelled.
    float miterLimit = 4.f;
    // Alternating on and off lengths in path units; empty for a solid stroke.
    QVector<float> dashIntervals;
    float dashPhase = 0.f;
};

// The area covered by stroking src; curves stay curves. A width of zero or less gives
// an empty path (hairlines are a drawing matter, not an area).
kPath gStrokePath(const kPath& src, const kStrokeStyle& style);
// The same into dst, whose own storage is written over rather than allocated again.
void gStrokePath(const kPath& src, const kStrokeStyle& style, kPath& dst);

#endif // KSTROKESTYLE_H
