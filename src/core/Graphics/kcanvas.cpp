/*
 * Renders shapes and images into one premultiplied ARGB32 image through a QPainter that stays open
 * on it and holds the matrix and the hard clip; anti-aliased clips are kept beside it as a
 * coverage image. Rectangles, ovals, circles and lines become a kPath for drawPath, which reduces
 * style and stroke width to outlines for drawShape. That paints directly when Qt has the blend
 * mode and no filter, colour matrix or soft clip is in play, and otherwise goes through
 * drawThroughLayer, which renders a temporary image and blends it in. drawImageRect chooses
 * between the same two routes for images.
 */
#include "kcanvas.h"

#include "kdashpath.h"

#include <QPainterPath>

#include <cmath>

namespace {

// How much the transform stretches lengths along x and y.
QPointF axisScales(const QTransform& m)
{
    // The rows of the matrix are where the unit vectors land, so their lengths are the scales even
    // under rotation: a quarter turn with scale 2 has m11 = 0 and m12 = 2, giving 2.
    return QPointF(std::hypot(m.m11(), m.m12()), std::hypot(m.m21(), m.m22()));
}

// Grows a device rectangle by three sigmas in pixels plus one: sigma 2 at scale 1.5 gives a margin
// of 3 * 2 * 1.5 + 1 = 10.
QRectF filterMargins(const kImageFilter& f, const QTransform& m, QRectF bounds)
{
    if (f.kind == kImageFilter::Kind::none)
        return bounds;
    const QPointF s = axisScales(m);
    const qreal mx = 3 * f.sigmaX * s.x() + 1;
    const qreal my = 3 * f.sigmaY * s.y() + 1;
    QRectF r = bounds;
    if (f.kind == kImageFilter::Kind::dropShadow) {
        // Subtracting the mapped origin drops the translation, leaving only scale and rotation:
        // with scale 2 and a move by (100, 50), an offset of (3, 4) gives (106, 58) - (100, 50) =
        // (6, 8).
        const QPointF off = m.map(QPointF(f.dx, f.dy)) - m.map(QPointF(0, 0));
        r = r.united(bounds.translated(off));
    }
    return r.adjusted(-mx, -my, mx, my);
}

} // namespace

kCanvas::kCanvas(QImage* target) : mTarget(target)
{
    // Converts the caller's own image, and must do so before begin(), since an image cannot be
    // replaced while a painter is open on it.
    if (mTarget->format() != QImage::Format_ARGB32_Premultiplied)
        *mTarget = mTarget->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    mPainter.begin(mTarget);
}

// Returns the count from before the save, so restoreToCount() with that value undoes this save and
// any nested in it.
int kCanvas::save()
{
    mPainter.save();
    // Pushed in step with the painter's stack, as QPainter knows nothing of the soft clip. QImage
    // shares its pixels, so this copies no image data.
    mSavedSoftClips << mSoftClip;
    return mSaveCount++;
}

void kCanvas::restore()
{
    // A count of 1 is the state at construction; going below it would call takeLast() on an empty
    // list.
    if (mSaveCount <= 1)
        return;
    mPainter.restore();
    mSoftClip = mSavedSoftClips.takeLast();
    mSaveCount--;
}

void kCanvas::restoreToCount(int count)
{
    while (mSaveCount > std::max(1, count))
        restore();
}

void kCanvas::translate(float dx, float dy)
{
    mPainter.translate(dx, dy);
}
void kCanvas::scale(float sx, float sy)
{
    mPainter.scale(sx, sy);
}
void kCanvas::rotate(float degrees)
{
    mPainter.rotate(degrees);
}
void kCanvas::concat(const QTransform& matrix)
{
    // With true, points go through the new matrix first and then through the one already set.
    mPainter.setWorldTransform(matrix, true);
}
void kCanvas::setMatrix(const QTransform& matrix)
{
    mPainter.setWorldTransform(matrix);
}

void kCanvas::clipRect(const kRect& rect)
{
    mPainter.setClipRect(rect.toQRectF(), Qt::IntersectClip);
}

void kCanvas::clipPath(const kPath& path)
{
    mPainter.setClipPath(path.toQPainterPath(), Qt::IntersectClip);
}

// A difference is rewritten as an intersection with the image area minus the path, so both
// operators share the code below.
void kCanvas::clipPath(const kPath& path, const kClipOp op, const bool antiAlias)
{
    QPainterPath shape = path.toQPainterPath();
    if (op == kClipOp::difference) {
        QPainterPath all;
        // The path is in local coordinates, so the image rectangle is mapped back to them first:
        // at scale 2, a 100 pixel image is 50 units wide.
        all.addPolygon(
            mPainter.worldTransform().inverted().map(QPolygonF(QRectF(mTarget->rect()))));
        shape = all.subtracted(shape);
    }
    if (!antiAlias) {
        mPainter.setClipPath(shape, Qt::IntersectClip);
        return;
    }
    // the painter's own clip has hard edges: the soft one is kept as coverage
    QImage coverage(mTarget->size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before anything is drawn on it.
    coverage.fill(Qt::transparent);
    {
        // The block ends this painter before the image is assigned to mSoftClip; copying an image
        // that is still being painted would duplicate its pixels.
        QPainter cp(&coverage);
        cp.setRenderHint(QPainter::Antialiasing);
        cp.setWorldTransform(mPainter.worldTransform());
        cp.fillPath(shape, Qt::white);
        if (!mSoftClip.isNull()) {
            cp.resetTransform();
            // Multiplies the new coverage by the old: a pixel half covered by both clips ends at a
            // quarter.
            cp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            cp.drawImage(0, 0, mSoftClip);
        }
    }
    mSoftClip = coverage;
}

kIRect kCanvas::deviceClipBounds() const
{
    QRect r = mTarget->rect();
    if (mPainter.hasClipping()) {
        // clipPath() answers in local coordinates, hence the mapping. toAlignedRect() rounds
        // outwards, so a clip from 10.2 to 19.5 gives pixels 10 to 20 and partly touched ones are
        // kept.
        r = mPainter.transform()
                .map(mPainter.clipPath())
                .boundingRect()
                .toAlignedRect()
                .intersected(r);
    }
    return kIRect::fromXYWH(r.x(), r.y(), r.width(), r.height());
}

void kCanvas::drawInLayer(const std::function<void(kCanvas&)>& draw)
{
    const kIRect bounds = deviceClipBounds();
    if (bounds.isEmpty())
        return;
    QImage layer(bounds.width(), bounds.height(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        kCanvas layerCanvas(&layer);
        // Moves device pixels into the layer: with the clip's corner at (30, 20), device pixel
        // (35, 25) becomes (5, 5).
        const QTransform toLayer = QTransform::fromTranslate(-bounds.left, -bounds.top);
        if (mPainter.hasClipping()) {
            const QPainterPath deviceClip = mPainter.transform().map(mPainter.clipPath());
            // Must come before setMatrix(): the path is already in layer pixels, and the new
            // painter still has the identity matrix.
            layerCanvas.mPainter.setClipPath(toLayer.map(deviceClip));
        }
        layerCanvas.setMatrix(totalMatrix() * toLayer);
        draw(layerCanvas);
    }
    mPainter.save();
    // The layer is already in device pixels, so the matrix must not act on it a second time.
    mPainter.resetTransform();
    mPainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    mPainter.drawImage(QPoint(bounds.left, bounds.top), layer);
    mPainter.restore();
}

void kCanvas::clear(const QColor& color)
{
    // kSrc replaces instead of blending, so a transparent colour erases.
    drawColor(color, kBlendMode::kSrc);
}

void kCanvas::drawColor(const QColor& color, kBlendMode mode)
{
    kPaint paint(color);
    paint.setBlendMode(mode);
    drawPaint(paint);
}

void kCanvas::drawPaint(const kPaint& paint)
{
    QPainterPath all;
    all.addPolygon(mPainter.worldTransform().inverted().map(QPolygonF(QRectF(mTarget->rect()))));
    kPaint fill(paint);
    fill.setStyle(kPaint::Style::fill);
    drawShape(all, nullptr, fill);
}

QBrush kCanvas::brushFor(const kPaint& paint) const
{
    // A plain colour carries its alpha in the brush. A shader does not carry the paint's alpha,
    // which drawShape adds as opacity.
    if (!paint.hasShader())
        return QBrush(paint.color());
    return paint.shader();
}

void kCanvas::drawPath(const kPath& path, const kPaint& paint)
{
    QPainterPath shape;
    const bool stroke = paint.style() != kPaint::Style::fill;
    const bool fill = paint.style() != kPaint::Style::stroke;
    // Written as a negation so that a NaN width counts as a hairline too, along with zero and
    // negative ones.
    const bool hairline = stroke && !(paint.strokeWidth() > 0.f);
    if (fill) {
        shape = path.toQPainterPath();
        if (path.isInverseFillType()) {
            QPainterPath all;
            all.addPolygon(
                mPainter.worldTransform().inverted().map(QPolygonF(QRectF(mTarget->rect()))));
            shape = all.subtracted(shape);
        }
    }
    if (stroke && !hairline) {
        const QPainterPath outline = gStrokePath(path, paint.strokeStyle()).toQPainterPath();
        // One united shape rather than two draws: at alpha 0.5, the overlap of fill and stroke
        // would otherwise reach 0.75.
        shape = fill ? shape.united(outline) : outline;
    }
    if (hairline) {
        // A cosmetic pen of width 0 stays one pixel wide whatever the matrix, so a hairline is
        // stroked by the painter and not turned into an outline.
        QPen pen(brushFor(paint), 0);
        pen.setCosmetic(true);
        if (fill)
            drawShape(shape, nullptr, paint);
        // the dash is measured along the path in its own units, as for wide strokes
        kPath dashed;
        const kDashPattern dash{paint.strokeStyle().dashIntervals, paint.strokeStyle().dashPhase};
        const bool isDashed = !dash.intervals.isEmpty() && gDashPath(path, dash, &dashed);
        // When gDashPath refuses the pattern, the line is drawn solid.
        drawShape((isDashed ? dashed : path).toQPainterPath(), &pen, paint);
        return;
    }
    drawShape(shape, nullptr, paint);
}

void kCanvas::drawShape(const QPainterPath& shape, const QPen* hairline, const kPaint& paint)
{
    const QBrush brush = brushFor(paint);
    // Set only for shaders: a plain colour already has its alpha in the brush, and 0.5 applied
    // twice would give 0.25.
    const qreal opacity = paint.hasShader() ? paint.color().alphaF() : 1.0;
    auto draw = [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, paint.isAntiAlias());
        if (p.opacity() != opacity)
            p.setOpacity(opacity);
        if (hairline) {
            p.strokePath(shape, *hairline);
        } else {
            p.fillPath(shape, brush);
        }
    };
    QPainter::CompositionMode qtMode;
    const bool qtBlend = gQtCompositionMode(paint.blendMode(), &qtMode);
    // Each of these conditions needs the drawing's pixels or coverage in an image of its own,
    // which a direct draw cannot give.
    if (qtBlend && paint.imageFilter().kind == kImageFilter::Kind::none &&
        !paint.hasColorMatrix() && mSoftClip.isNull()) {
        // Only what draw() changes is put back: a full save() costs more than a small fill.
        const QPainter::CompositionMode oldMode = mPainter.compositionMode();
        const bool oldAntiAlias = mPainter.testRenderHint(QPainter::Antialiasing);
        const qreal oldOpacity = mPainter.opacity();
        if (oldMode != qtMode)
            mPainter.setCompositionMode(qtMode);
        draw(mPainter);
        if (oldMode != qtMode)
            mPainter.setCompositionMode(oldMode);
        mPainter.setRenderHint(QPainter::Antialiasing, oldAntiAlias);
        mPainter.setOpacity(oldOpacity);
        return;
    }
    // The control points enclose the curves, so their box is a cheap outer bound; the two extra
    // pixels leave room for hairlines and soft edges.
    const QRectF bounds =
        mPainter.worldTransform().map(shape).controlPointRect().adjusted(-2, -2, 2, 2);
    if (paint.imageFilter().kind != kImageFilter::Kind::none || paint.hasColorMatrix()) {
        drawThroughLayer(bounds, draw, DrawFunc(), paint);
        return;
    }
    // Blend modes of our own: the brush over the whole layer, the shape as coverage.
    auto source = [&](QPainter& p) {
        p.setOpacity(opacity);
        // The layer's pixel rectangle is mapped back to local coordinates, so that the fill covers
        // the whole layer while gradients and patterns keep their place under the matrix.
        const QRectF local = p.worldTransform().inverted().mapRect(
            QRectF(0, 0, p.device()->width(), p.device()->height()));
        p.fillRect(local, brush);
    };
    auto coverage = [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, paint.isAntiAlias());
        if (hairline) {
            QPen pen(*hairline);
            // Only alpha matters in a coverage mask, so it is drawn opaque; the brush's own alpha
            // is already in the source layer.
            pen.setColor(Qt::white);
            p.strokePath(shape, pen);
        } else {
            p.fillPath(shape, Qt::white);
        }
    };
    drawThroughLayer(bounds, source, coverage, paint);
}

// Works in a fixed order: source, colour matrix, filter, then blending onto the target. The filter
// therefore sees recoloured pixels, and the clip is applied only at the end.
void kCanvas::drawThroughLayer(QRectF bounds, const DrawFunc& drawSource,
                               const DrawFunc& drawCoverage, const kPaint& paint)
{
    const QTransform ctm = mPainter.worldTransform();
    const kImageFilter& filter = paint.imageFilter();
    bounds = filterMargins(filter, ctm, bounds);
    // Content just off the image still blurs into it.
    const QRectF reach = filterMargins(filter, ctm, QRectF(mTarget->rect()));
    // With a margin of 10 on a 100 pixel wide image, reach runs from -10 to 110: a shape just left
    // of the image still gets a layer, one farther off is dropped.
    const QRect area = bounds.intersected(reach).toAlignedRect();
    if (area.isEmpty())
        return;
    const QTransform toLayer = ctm * QTransform::fromTranslate(-area.x(), -area.y());
    QPainterPath clip;
    const bool clipped = mPainter.hasClipping();
    if (clipped)
        clip = ctm.map(mPainter.clipPath()).translated(-area.topLeft());

    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        // No clip is set here: what lies outside it must still be able to blur or cast a shadow
        // into it.
        lp.setWorldTransform(toLayer);
        drawSource(lp);
    }
    if (paint.hasColorMatrix())
        gApplyColorMatrix(layer, paint.colorMatrix());
    if (filter.kind != kImageFilter::Kind::none) {
        // Sigmas are in local units while the filters work on pixels, so they are scaled by the
        // matrix.
        const QPointF s = axisScales(ctm);
        if (filter.kind == kImageFilter::Kind::blur) {
            gGaussianBlur(layer, filter.sigmaX * s.x(), filter.sigmaY * s.y());
        } else {
            const QPointF off = ctm.map(QPointF(filter.dx, filter.dy)) - ctm.map(QPointF(0, 0));
            layer = gDropShadow(layer, off.x(), off.y(), filter.sigmaX * s.x(),
                                filter.sigmaY * s.y(), filter.color, filter.shadowOnly);
        }
    }
    QPainter::CompositionMode qtMode;
    // Here mPainter lays down the layer and so applies its own hard clip; no coverage image is
    // needed.
    if (!drawCoverage && mSoftClip.isNull() && gQtCompositionMode(paint.blendMode(), &qtMode)) {
        mPainter.save();
        mPainter.resetTransform();
        mPainter.setCompositionMode(qtMode);
        mPainter.drawImage(area.topLeft(), layer);
        mPainter.restore();
        return;
    }
    // gCompositeImage writes pixels without the painter, so hard clip, shape and soft clip must
    // all be gathered in this mask.
    QImage coverage(area.size(), QImage::Format_ARGB32_Premultiplied);
    coverage.fill(Qt::transparent);
    {
        QPainter cp(&coverage);
        // Set before the world transform, because the clip is already in layer pixels.
        if (clipped)
            cp.setClipPath(clip);
        if (drawCoverage) {
            cp.setWorldTransform(toLayer);
            drawCoverage(cp);
        } else {
            cp.fillRect(coverage.rect(), Qt::white);
        }
        if (!mSoftClip.isNull()) {
            cp.resetTransform();
            cp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            // The soft clip has the target's size, so it is shifted until its pixel at the area's
            // corner falls on (0, 0) of the mask.
            cp.drawImage(-area.x(), -area.y(), mSoftClip);
        }
    }
    // The painter holds the image open; composite through a pointer to the same pixels.
    gCompositeImage(layer, *mTarget, area.topLeft(), paint.blendMode(), &coverage);
}

void kCanvas::drawRect(const kRect& rect, const kPaint& paint)
{
    kPath p;
    p.addRect(rect);
    drawPath(p, paint);
}

void kCanvas::drawOval(const kRect& rect, const kPaint& paint)
{
    kPath p;
    p.addOval(rect);
    drawPath(p, paint);
}

void kCanvas::drawCircle(float cx, float cy, float radius, const kPaint& paint)
{
    kPath p;
    p.addCircle(cx, cy, radius);
    drawPath(p, paint);
}

void kCanvas::drawLine(float x0, float y0, float x1, float y1, const kPaint& paint)
{
    kPath p;
    p.moveTo(x0, y0).lineTo(x1, y1);
    kPaint stroke(paint);
    // A line encloses no area, so the paint's fill style would draw nothing.
    stroke.setStyle(kPaint::Style::stroke);
    drawPath(p, stroke);
}

void kCanvas::drawImage(const QImage& image, float x, float y, const kPaint* paint)
{
    drawImageRect(image, kRect::fromXYWH(0, 0, image.width(), image.height()),
                  kRect::fromXYWH(x, y, image.width(), image.height()), paint);
}

void kCanvas::drawImageRect(const QImage& image, const kRect& src, const kRect& dst,
                            const kPaint* paint)
{
    if (image.isNull() || src.isEmpty() || dst.isEmpty())
        return;
    const kPaint defaultPaint;
    const kPaint& p = paint ? *paint : defaultPaint;
    QImage source = image;
    QRectF srcRect = src.toQRectF();
    const QRectF dstRect = dst.toQRectF();
    const kFilterQuality quality = p.filterQuality();
    if (quality >= kFilterQuality::medium) {
        // Shrinking past one half: bilinear sampling would skip pixels, so first scale
        // the source down by area averaging to about the size it will cover.
        const QPointF s = axisScales(mPainter.worldTransform());
        // Device pixels per source pixel: 400 source pixels drawn 100 units wide at scale 1.5 give
        // 0.375, and the copy below is made 150 wide.
        const qreal sx = dstRect.width() / srcRect.width() * s.x();
        const qreal sy = dstRect.height() / srcRect.height() * s.y();
        if (sx < 0.5 || sy < 0.5) {
            // The inner limit keeps an axis that is not shrinking from being enlarged; the outer
            // one keeps a very thin result from becoming empty.
            const QSize size(std::max(1, int(std::ceil(srcRect.width() * std::min(1.0, sx)))),
                             std::max(1, int(std::ceil(srcRect.height() * std::min(1.0, sy)))));
            // Cropping comes before scaling, so that averaging does not mix in pixels from outside
            // the wanted part.
            source = image.copy(srcRect.toAlignedRect())
                         .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            // The source is now the reduced crop, so the old rectangle no longer fits it.
            srcRect = QRectF(QPointF(0, 0), QSizeF(source.size()));
        }
    }
    const bool smooth = quality != kFilterQuality::none;
    // Only the alpha of the paint's colour matters for images; red, green and blue are not used.
    const qreal opacity = p.color().alphaF();
    auto draw = [&](QPainter& painter) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        painter.setRenderHint(QPainter::Antialiasing, p.isAntiAlias());
        painter.setOpacity(opacity);
        painter.drawImage(dstRect, source, srcRect);
    };
    QPainter::CompositionMode qtMode;
    const bool qtBlend = gQtCompositionMode(p.blendMode(), &qtMode);
    if (qtBlend && p.imageFilter().kind == kImageFilter::Kind::none && !p.hasColorMatrix()) {
        mPainter.save();
        mPainter.setCompositionMode(qtMode);
        draw(mPainter);
        mPainter.restore();
        return;
    }
    const QRectF bounds = mPainter.worldTransform().mapRect(dstRect).adjusted(-2, -2, 2, 2);
    DrawFunc coverage;
    // With a filter the result spreads past dstRect, and a mask of that rectangle would cut it
    // off.
    if (!qtBlend && p.imageFilter().kind == kImageFilter::Kind::none) {
        coverage = [&](QPainter& painter) {
            painter.setRenderHint(QPainter::Antialiasing, p.isAntiAlias());
            painter.fillRect(dstRect, Qt::white);
        };
    }
    drawThroughLayer(bounds, draw, coverage, p);
}
