/*
 * Replaces a shape by the parts of parallel lines that lie inside it. The caller lets the shared
 * hatching code lay the lines and empty the path, then draws the pieces of each line into it.
 */
#include "linespatheffect.h"

#include "Segments/cubiclist.h"
#include "patheffectgeometry.h"

LinesEffectCaller::LinesEffectCaller(double angle, double distance)
    : mAngle(angle), mDistance(distance)
{
}

void LinesEffectCaller::apply(kPath& path)
{
    QList<CubicList> contours;
    HatchLines hatch;
    // The call has already emptied path when it returns false, so returning here leaves nothing of
    // the source shape.
    if (!gStartHatching(path, mAngle, mDistance, hatch, contours))
        return;
    for (const auto& line : hatch.lines) {
        for (const auto& piece : gHatchPieces(line, contours)) {
            path.moveTo(kPoint::fromQPointF(piece.p1()));
            path.lineTo(kPoint::fromQPointF(piece.p2()));
        }
    }
}

LinesPathEffect::LinesPathEffect() : HatchingPathEffect("lines effect", PathEffectType::LINES) {}

stdsptr<PathEffectCaller> LinesPathEffect::getEffectCaller(const qreal relFrame, const qreal) const
{
    return createCaller<LinesEffectCaller>(relFrame);
}
