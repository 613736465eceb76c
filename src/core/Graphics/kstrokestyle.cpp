#include "kstrokestyle.h"

#include <QPainterPath>
#include <QPainterPathStroker>

#include <cmath>

namespace {

Qt::PenCapStyle toQtCap(kStrokeStyle::Cap cap)
{
    switch (cap) {
    case kStrokeStyle::Cap::round:
        return Qt::RoundCap;
    case kStrokeStyle::Cap::square:
        return Qt::SquareCap;
    default:
        return Qt::FlatCap;
    }
}

Qt::PenJoinStyle toQtJoin(kStrokeStyle::Join join)
{
    switch (join) {
    case kStrokeStyle::Join::round:
        return Qt::RoundJoin;
    case kStrokeStyle::Join::bevel:
        return Qt::BevelJoin;
    // Qt's plain miter join ignores the limit; the SVG one bevels past it, and Qt
    // measures its limit in the same unit we do (checked on a 60 degree corner).
    default:
        return Qt::SvgMiterJoin;
    }
}

} // namespace

kPath gStrokePath(const kPath& src, const kStrokeStyle& style)
{
    kPath result;
    gStrokePath(src, style, result);
    return result;
}

void gStrokePath(const kPath& src, const kStrokeStyle& style, kPath& dst)
{
    if (!(style.width > 0.f) || src.isEmpty()) {
        dst.reset();
        dst.setFillType(kPath::FillType::winding);
        return;
    }
    QPainterPathStroker stroker;
    stroker.setWidth(style.width);
    stroker.setCapStyle(toQtCap(style.cap));
    stroker.setJoinStyle(toQtJoin(style.join));
    stroker.setMiterLimit(std::max(style.miterLimit, 1.f));
    QVector<qreal> pattern;
    qreal total = 0;
    for (const float v : style.dashIntervals) {
        // Qt's dash lengths are in units of the width.
        pattern << std::max(0.f, v) / style.width;
        total += std::max(0.f, v);
    }
    if (pattern.count() >= 2 && pattern.count() % 2 == 0 && total > 0) {
        stroker.setDashPattern(pattern);
        stroker.setDashOffset(style.dashPhase / style.width);
    }
    QPainterPath qsrc = src.toQPainterPath();
    qsrc.setFillRule(Qt::WindingFill);
    const QPainterPath stroke = stroker.createStroke(qsrc);
    dst.assignQPainterPath(stroke);
    dst.setFillType(kPath::FillType::winding);
}
