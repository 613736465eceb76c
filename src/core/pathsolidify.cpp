#include "pathsolidify.h"

#include "Graphics/kpathops.h"
#include "Graphics/kstrokestyle.h"
#include "Segments/pointhelpers.h"
#include "simplemath.h"

#include <QPainterPath>

#include <cmath>

bool gSolidify(double width, const kPath& src, kPath* dst)
{
    if (!dst)
        return false;
    if (isZero4Dec(width)) {
        *dst = src;
        return true;
    }
    kStrokeStyle style;
    style.width = static_cast<float>(std::abs(2 * width));
    style.join = kStrokeStyle::Join::round;
    style.cap = kStrokeStyle::Cap::round;
    kPath poly = gPathToPolyline(src);
    poly.setFillType(src.fillType());
    // The stroker's outline overlaps itself at every join, which the intersection graph
    // cannot take; Qt merges it into one simple outline first.
    QPainterPath stroke = gStrokePath(poly, style).toQPainterPath();
    stroke.setFillRule(Qt::WindingFill);
    const kPath band = kPath::fromQPainterPath(stroke.simplified());
    kPath result;
    const bool done =
        gPathOp(poly, band, width > 0 ? kPathOp::unite : kPathOp::difference, &result);
    if (done)
        *dst = result;
    dst->setFillType(src.fillType());
    return done;
}
