#include "zigzagpatheffect.h"

#include "Segments/cubiclist.h"
#include "patheffectgeometry.h"

ZigZagEffectCaller::ZigZagEffectCaller(double angle, double distance)
    : mAngle(angle), mDistance(distance)
{
}

void ZigZagEffectCaller::apply(kPath& path)
{
    const auto contours = CubicList::sMakeFromSkPath(path);
    HatchLines hatch;
    const bool laid = hatch.lay(path.bounds().toQRectF(), mAngle, mDistance);
    const auto fillType = path.fillType();
    path.reset();
    path.setFillType(fillType);
    if (!laid)
        return;
    QList<QLineF> previous;
    for (const auto& line : hatch.lines) {
        const auto pieces = gHatchPieces(line, contours);
        if (previous.count() == 1 && pieces.count() == 1) {
            path.lineTo(kPoint::fromQPointF(pieces.first().p1()));
            path.lineTo(kPoint::fromQPointF(pieces.first().p2()));
        } else {
            for (const auto& piece : pieces) {
                path.moveTo(kPoint::fromQPointF(piece.p1()));
                path.lineTo(kPoint::fromQPointF(piece.p2()));
            }
        }
        previous = pieces;
    }
}
