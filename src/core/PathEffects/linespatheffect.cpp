#include "linespatheffect.h"

#include "Segments/cubiclist.h"
#include "patheffectgeometry.h"

LinesEffectCaller::LinesEffectCaller(double angle, double distance)
    : mAngle(angle), mDistance(distance)
{
}

void LinesEffectCaller::apply(kPath& path)
{
    const auto contours = CubicList::sMakeFromSkPath(path);
    HatchLines hatch;
    const bool laid = hatch.lay(path.bounds().toQRectF(), mAngle, mDistance);
    const auto fillType = path.fillType();
    path.reset();
    path.setFillType(fillType);
    if (!laid)
        return;
    for (const auto& line : hatch.lines) {
        for (const auto& piece : gHatchPieces(line, contours)) {
            path.moveTo(kPoint::fromQPointF(piece.p1()));
            path.lineTo(kPoint::fromQPointF(piece.p2()));
        }
    }
}
