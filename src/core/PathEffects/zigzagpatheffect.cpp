/*
 * Hatches a shape and links neighbouring hatch lines into a polyline, deciding line by line from
 * the piece counts of the current and the previous line.
 */
#include "zigzagpatheffect.h"

#include "Segments/cubiclist.h"
#include "patheffectgeometry.h"

ZigZagEffectCaller::ZigZagEffectCaller(double angle, double distance)
    : mAngle(angle), mDistance(distance)
{
}

void ZigZagEffectCaller::apply(kPath& path)
{
    QList<CubicList> contours;
    HatchLines hatch;
    if (!gStartHatching(path, mAngle, mDistance, hatch, contours))
        return;
    QList<QLineF> previous;
    for (const auto& line : hatch.lines) {
        const auto pieces = gHatchPieces(line, contours);
        // Piece counts of 1, 1, 2, 1 give a new contour, a joined line, two separate contours and
        // a new contour again. A line without pieces breaks the chain as well.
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

ZigZagPathEffect::ZigZagPathEffect() : HatchingPathEffect("zigzag effect", PathEffectType::ZIGZAG)
{
}

stdsptr<PathEffectCaller> ZigZagPathEffect::getEffectCaller(const qreal relFrame, const qreal) const
{
    return createCaller<ZigZagEffectCaller>(relFrame);
}
