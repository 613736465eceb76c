#include "pathboxrenderdata.h"

#include "Graphics/kcanvas.h"
#include "Paint/autotiledsurface.h"
#include "Paint/brushreach.h"
#include "Paint/brushstrokeset.h"
#include "Paint/simplebrushwrapper.h"
#include "pathbox.h"
#include "simplemath.h"
#include "skia/skqtconversions.h"

#include <mypaint-brush.h>

#include <algorithm>

namespace {

// Brush positions along the outline, and the spacing of the outline strokes.
constexpr double sBrushStep = 5;
constexpr double sOutlineLineDistance = 5;

float unitValue(const qreal value)
{
    return static_cast<float>(qBound(0., value, 1.));
}

// A grey's hue reads as -1 in Qt: clamped, it paints with hue 0.
void setBrushColor(MyPaintBrush* brush, const QColor& color)
{
    const QColor hsv = color.toHsv();
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_COLOR_H, unitValue(hsv.hsvHueF()));
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_COLOR_S,
                                 unitValue(hsv.hsvSaturationF()));
    mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_COLOR_V, unitValue(hsv.valueF()));
}

qCubicSegment1D scaled(const qCubicSegment1D& curve, const qreal by)
{
    return qCubicSegment1D(curve.p0() * by, curve.c1() * by, curve.c2() * by, curve.p1() * by);
}

} // namespace

PathBoxRenderData::PathBoxRenderData(BoundingBox* box) : BoxRenderData(box) {}

PathBoxRenderData::~PathBoxRenderData()
{
    if (!mSpares)
        return;
    // mostly the path itself, and going anyway: let go first so the path is held alone;
    // a path the base effects did not make is still the edit path's too, so not kept
    fillPath = kPath();
    outlineBasePath = kPath();
    mSpares->keep(path, outlinePath);
}

// The tight bounds of both paths together, without joining them into a copy;
// a flat path still counts, as it would inside the joined one.
void PathBoxRenderData::updateRelBoundingRect()
{
    if (fillPath.isEmpty() || outlinePath.isEmpty()) {
        const kPath& only = fillPath.isEmpty() ? outlinePath : fillPath;
        fRelBoundingRect = toQRectF(only.computeTightBounds());
        return;
    }
    const kRect a = fillPath.computeTightBounds();
    const kRect b = outlinePath.computeTightBounds();
    fRelBoundingRect = toQRectF(kRect(std::min(a.left, b.left), std::min(a.top, b.top),
                                      std::max(a.right, b.right), std::max(a.bottom, b.bottom)));
}

QPointF PathBoxRenderData::getCenterPosition()
{
    return toQRectF(editPath.computeTightBounds()).center();
}

void PathBoxRenderData::quePathEffectsTask(PathEffectCallerList&& base, PathEffectCallerList&& fill,
                                           PathEffectCallerList&& outlineBase,
                                           PathEffectCallerList&& outline)
{
    // only a task that strokes again writes an outline of its own
    const bool strokes = !base.isEmpty() || !outlineBase.isEmpty();
    if (const auto box = parentBox(); strokes && box && box->toPathBox())
        mSpares = box->toPathBox()->sparePaths();
    const auto task = StdSelfRef::sCreate<PathEffectsTask>(
        this, mShapePaths, std::move(base), std::move(fill), std::move(outlineBase),
        std::move(outline), mSpares ? mSpares->take() : SparePaths::Storage());
    task->addDependent(this);
    fDelayDataSet = true;
    task->queTask();
}

bool PathBoxRenderData::canDrawDirectly() const
{
    return !fForceRasterize && strokeSettings.fPaintType != PaintType::brush &&
           !effectsRenderer().hasEffects() && fBlendMode == kBlendMode::kSrcOver;
}

void PathBoxRenderData::setupRenderData()
{
    directDraw = canDrawDirectly();
    if (!directDraw)
        return;
    fBaseMargin = QMargins();
    dataSet();
    updateGlobalRect();
    // a transparent render is finished by the base once this returns
    if (!isZero4Dec(fOpacity))
        finishedProcessing();
}

void PathBoxRenderData::copyFrom(BoxRenderData* source)
{
    BoxRenderData::copyFrom(source);
    const auto pathSource = dynamic_cast<PathBoxRenderData*>(source);
    if (!pathSource)
        return;
    directDraw = pathSource->directDraw;
    if (!directDraw)
        return;
    paintSettings = pathSource->paintSettings;
    fillPath = pathSource->fillPath;
    strokeSettings = pathSource->strokeSettings;
    outlinePath = pathSource->outlinePath;
}

void PathBoxRenderData::drawSk(kCanvas* canvas)
{
    kPaint paint;
    paint.setAntiAlias(true);
    paint.setStyle(kPaint::Style::fill);
    if (!fillPath.isEmpty()) {
        paintSettings.applyPainterSettingsSk(paint, 1);
        canvas->drawPath(fillPath, paint);
    }
    if (outlinePath.isEmpty())
        return;
    paint.setShader(QBrush());
    if (strokeSettings.fPaintType != PaintType::brush) {
        strokeSettings.applyPainterSettingsSk(paint, 1);
        canvas->drawPath(outlinePath, paint);
    } else if (strokeSettings.fStrokeBrush) {
        // the surface takes over the bitmap, which the canvas must let go of first
        canvas->painter().end();
        paintBrushStroke();
    }
}

void PathBoxRenderData::paintBrushStroke()
{
    const QPoint origin = fGlobalRect.topLeft();
    AutoTiledSurface surface;
    surface.setPixelClamp(fMaxBoundsRect.translated(-origin));
    surface.loadPixmap(fBitmap);

    const QTransform toBitmap =
        toSkMatrix(fScaledTransform) * QTransform::fromTranslate(-origin.x(), -origin.y());
    const kPath mapped = outlineBasePath.transformed(toBitmap);
    const auto& s = strokeSettings;
    const auto sets = BrushStrokeSet::sOutlineStrokesForSkPath(
        mapped, s.fTimeCurve, s.fPressureCurve, scaled(s.fWidthCurve, fResolution), s.fSpacingCurve,
        sOutlineLineDistance, sOutlineLineDistance);
    const auto brush = s.fStrokeBrush->getBrush();
    setBrushColor(brush, s.fPaintColor);
    // only what can reach the tiles the surface keeps: an outline far outside costs nothing
    const double reach = BrushReach::sOf(brush, sets);
    const QRectF within =
        QRectF(surface.getAutoTilesData().pixelClampRect()).adjusted(-reach, -reach, reach, reach);
    for (const auto& set : sets)
        set.execute(brush, surface.getMyPaintSurface(), sBrushStep, within);

    fBitmap = QImage();
    const auto& tiles = surface.getAutoTilesData();
    const QRect grid = tiles.pixelBoundingRect().translated(origin);
    setBaseGlobalRect(grid);
    const QRect& final = fGlobalRect;
    const QMargins margins(grid.left() - final.left(), grid.top() - final.top(),
                           final.right() - grid.right(), final.bottom() - grid.bottom());
    fBitmap = tiles.toBitmap(margins).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void PathBoxRenderData::drawOnParentLayer(kCanvas* canvas, kPaint& paint)
{
    if (!directDraw)
        return BoxRenderData::drawOnParentLayer(canvas, paint);
    if (isZero4Dec(fOpacity))
        return;
    if (fUseRenderTransform)
        canvas->concat(toSkMatrix(fRenderTransform));
    canvas->concat(toSkMatrix(fScaledTransform));
    paint.setBlendMode(fBlendMode);
    paint.setAntiAlias(true);
    paint.setStyle(kPaint::Style::fill);
    const float opacity = static_cast<float>(fOpacity * 0.01);
    if (!fillPath.isEmpty()) {
        paintSettings.applyPainterSettingsSk(paint, opacity);
        canvas->drawPath(fillPath, paint);
    }
    if (!outlinePath.isEmpty()) {
        paint.setShader(QBrush());
        strokeSettings.applyPainterSettingsSk(paint, opacity);
        canvas->drawPath(outlinePath, paint);
    }
}

bool PathBoxRenderData::boundsOnParentLayer(QRect& bounds) const
{
    if (!directDraw)
        return BoxRenderData::boundsOnParentLayer(bounds);
    if (isZero4Dec(fOpacity)) {
        bounds = QRect();
        return true;
    }
    if (fUseRenderTransform)
        return false;
    // the paths' own bounds, not the global rectangle: that one stops at the
    // maximum bounds, which direct drawing does not; a pixel more for rounding
    const QRect drawn = fScaledTransform.mapRect(fRelBoundingRect).toAlignedRect();
    bounds = drawn.isEmpty() ? QRect() : drawn.adjusted(-1, -1, 1, 1);
    return true;
}
