#include "brushstroke.h"

#include "Segments/cubicpieces.h"
#include "cpuvectorstate.h"

#include <mypaint-brush-settings.h>

#include <algorithm>
#include <cmath>
#include <vector>

// The settings the strokes set, by the numbers the library gives them.
static_assert(MYPAINT_BRUSH_SETTING_OPAQUE == 0, "opacity setting moved");
static_assert(MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC == 3, "radius setting moved");
static_assert(MYPAINT_BRUSH_SETTING_DABS_PER_ACTUAL_RADIUS == 7, "spacing setting moved");
static_assert(MYPAINT_BRUSH_SETTING_COLOR_H == 20 && MYPAINT_BRUSH_SETTING_COLOR_S == 21 &&
                  MYPAINT_BRUSH_SETTING_COLOR_V == 22,
              "colour settings moved");

namespace {

void setWidthAndSpacing(MyPaintBrush* brush, double width, double spacing)
{
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_ACTUAL_RADIUS,
                                 float(spacing));
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC,
                                 float(std::log(width)));
}

QRect strokeTo(MyPaintBrush* brush, MyPaintSurface* surface, const QPointF& pos, double pressure,
               double xTilt, double yTilt, double dtime)
{
    const float x = float(pos.x());
    const float y = float(pos.y());
    // the library aborts the program on a position beyond its range, and an undefined one
    const auto limit = float(BrushStroke::sMaxPosition);
    if (!(std::abs(x) < limit && std::abs(y) < limit))
        return QRect();
    // the library's SSE code after Qt's drawing on the same thread
    gClearUpperVectorState();
    mypaint_surface_begin_atomic(surface);
    mypaint_brush_stroke_to(brush, surface, x, y, float(pressure), float(xTilt), float(yTilt),
                            dtime);
    MyPaintRectangle roi{0, 0, 0, 0};
    mypaint_surface_end_atomic(surface, &roi);
    if (roi.width <= 0 || roi.height <= 0)
        return QRect();
    return QRect(roi.x, roi.y, roi.width, roi.height);
}

// Arc length along a run of pieces of a segment, to the segment's t and the point there;
// cheapest asked at growing lengths.
class RunWalk
{
public:
    explicit RunWalk(const QList<CubicPiece>& run) : mRun(run)
    {
        double length = 0;
        for (const auto& piece : run) {
            length += piece.fSegment.length();
            mEnds.append(length);
        }
    }

    double length() const { return mEnds.last(); }

    std::pair<double, QPointF> at(const double length)
    {
        while (mAt > 0 && length <= mEnds.at(mAt - 1))
            mAt--;
        while (mAt + 1 < mRun.count() && length > mEnds.at(mAt))
            mAt++;
        const auto& piece = mRun.at(mAt);
        const double start = mAt == 0 ? 0 : mEnds.at(mAt - 1);
        const double u = piece.fSegment.tAtLength(length - start);
        return {piece.fMinT + (piece.fMaxT - piece.fMinT) * u, piece.fSegment.posAtT(u)};
    }

private:
    const QList<CubicPiece>& mRun;
    QList<double> mEnds;
    int mAt = 0;
};

// The arc lengths along a run of its steps, the last at the run's end. The steps keep the
// segment's own grid, which starts at the segment's start, or at its end for a run that ends the
// segment but starts inside it.
std::vector<double> stepsAlong(const double runLength, const double step, const bool fromEnd)
{
    // a step this little short of the end is the end
    const double slack = step * 1e-6;
    const double first =
        fromEnd ? std::max(0., runLength - std::floor((runLength + slack) / step) * step) : 0;
    std::vector<double> steps;
    for (double k = 0; first + k * step < runLength - slack; k++)
        steps.push_back(first + k * step);
    steps.push_back(runLength);
    return steps;
}

} // namespace

QRectF BrushStroke::sLibraryRange()
{
    return QRectF(-sMaxPosition / 2, -sMaxPosition / 2, sMaxPosition, sMaxPosition);
}

QRect BrushStroke::pressAt(MyPaintBrush* brush, MyPaintSurface* surface, const double t,
                           const QPointF& pos) const
{
    setWidthAndSpacing(brush, fWidthCurve.valAtT(t), fSpacingCurve.valAtT(t));
    mypaint_brush_reset(brush);
    mypaint_brush_new_stroke(brush);
    return strokeTo(brush, surface, pos, fPressure.valAtT(t), fXTilt.valAtT(t), fYTilt.valAtT(t),
                    1.0);
}

QRect BrushStroke::moveTo(MyPaintBrush* brush, MyPaintSurface* surface, const double t,
                          const QPointF& pos, const double timeScale) const
{
    setWidthAndSpacing(brush, fWidthCurve.valAtT(t), fSpacingCurve.valAtT(t));
    return strokeTo(brush, surface, pos, fPressure.valAtT(t), fXTilt.valAtT(t), fYTilt.valAtT(t),
                    timeScale * fTimeCurve.valAtT(t));
}

QRect BrushStroke::executePress(MyPaintBrush* brush, MyPaintSurface* surface) const
{
    return pressAt(brush, surface, 0, fStroke.p0());
}

QRect BrushStroke::executeMove(MyPaintBrush* brush, MyPaintSurface* surface, double t,
                               double timeScale) const
{
    return moveTo(brush, surface, t, fStroke.posAtT(t), timeScale);
}

void BrushStroke::applyColor(MyPaintBrush* brush) const
{
    if (!fUseColor)
        return;
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_COLOR_H,
                                 float(qMax(0., fColor.hueF()))); // grey has no hue: -1
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_COLOR_S, float(fColor.saturationF()));
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_COLOR_V, float(fColor.valueF()));
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_OPAQUE, float(fColor.alphaF()));
}

QRect BrushStroke::execute(MyPaintBrush* brush, MyPaintSurface* surface, bool pressFirst,
                           double largestStep) const
{
    bool down = !pressFirst;
    return executeWithin(brush, surface, down, largestStep, sLibraryRange());
}

QRect BrushStroke::executeWithin(MyPaintBrush* brush, MyPaintSurface* surface, bool& down,
                                 const double largestStep, const QRectF& within) const
{
    applyColor(brush);
    const QRectF region = within & sLibraryRange();
    const double length = fStroke.length();
    QRect changed;
    if (!(length > 0) || !std::isfinite(length) || !(largestStep > 0)) {
        // nothing to step along: a press where the segment starts
        if (!down && region.contains(fStroke.p0())) {
            changed = pressAt(brush, surface, 0, fStroke.p0());
            down = true;
        }
        return changed;
    }
    const double step = length / std::ceil(length / largestStep);
    // room for the step before the region, where a new press goes
    const double margin = 2 * largestStep;
    const auto runs =
        gPiecesWithin(fStroke, region.adjusted(-margin, -margin, margin, margin), largestStep);
    bool painted = false;
    for (const auto& run : runs) {
        const bool fromStart = run.first().fMinT == 0;
        const bool toEnd = run.last().fMaxT == 1;
        RunWalk walk(run);
        const auto steps = stepsAlong(walk.length(), step, !fromStart && toEnd);
        size_t from = 0;
        if (!fromStart || !down) {
            // a new press on the last step before the region, so that where it falls (and so
            // where the dabs after it fall) depends on the region and the grid alone
            while (from < steps.size() && !region.contains(walk.at(steps[from]).second))
                from++;
            if (from == steps.size())
                continue;
            from = from > 0 ? from - 1 : 0;
            const auto [t, pos] = walk.at(steps[from]);
            changed |= pressAt(brush, surface, t, pos);
        }
        for (size_t i = from + 1; i < steps.size(); i++) {
            const auto [t, pos] = walk.at(steps[i]);
            // the time of a step in proportion to its length: the speed stays the segment's
            changed |= moveTo(brush, surface, t, pos, (steps[i] - steps[i - 1]) / length);
        }
        painted = toEnd;
    }
    down = painted;
    return changed;
}
