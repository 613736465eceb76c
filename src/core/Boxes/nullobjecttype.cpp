/*
 * Builds a null object's outline and guide lines, draws them and tests points against the shape.
 * The path is cached in mPath and rebuilt when the shape or size changes frame; drawing and bounds
 * read that cache, while hit tests build the filled shape anew.
 */
#include "nullobjecttype.h"

#include "Animators/coloranimator.h"
#include "Animators/qrealanimator.h"
#include "Graphics/kcanvas.h"
#include "Graphics/kpaint.h"
#include "skia/skqtconversions.h"

#include <QPainterPath>

#include <cmath>

namespace {

constexpr qreal sSqrt3 = 1.7320508075688772;

// the triangle's side and the height of its lower edge below the centre
void triangleGeometry(const qreal r, qreal& side, qreal& lowerY)
{
    side = 3 * r / sSqrt3;
    // For r = 10 the side is 17.32 and the lower edge lies at 5, so all three corners are 10 from
    // the centre.
    lowerY = (sSqrt3 * side / 6 + r) - r;
}

} // namespace

NullObjectType::NullObjectType(ColorAnimator* const color, QrealAnimator* const size)
    : ComboBoxProperty("type", {"square", "circle", "triangle"}), mColor(color), mSize(size)
{
    prp_setDrawingOnCanvasEnabled(true);
    connect(this, &Property::prp_currentFrameChanged, this, &NullObjectType::updatePath);
    connect(size, &Property::prp_currentFrameChanged, this, &NullObjectType::updatePath);
    updatePath();
}

qreal NullObjectType::halfExtent() const
{
    // A size of 1 gives 10, hence a square 20 units wide.
    return 10 * mSize->getEffectiveValue();
}

void NullObjectType::updatePath()
{
    const qreal r = halfExtent();
    const float f = float(r);
    mPath.reset();
    switch (getCurrentValue()) {
    case square:
        mPath.moveTo(-f, -f).lineTo(f, -f).lineTo(f, f).lineTo(-f, f).lineTo(-f, -f);
        break;
    case circle:
        mPath.addCircle(0, 0, f);
        break;
    case triangle: {
        qreal side;
        qreal lowerY;
        triangleGeometry(r, side, lowerY);
        const float halfSide = float(side / 2);
        const float y = float(lowerY);
        mPath.moveTo(0, -f).lineTo(halfSide, y).lineTo(-halfSide, y).lineTo(0, -f);
        mPath.moveTo(0, -f).lineTo(0, 0);
        mPath.moveTo(halfSide, y).lineTo(0, 0);
        mPath.moveTo(-halfSide, y).lineTo(0, 0);
        // The triangle has its own spokes from corners to centre, so it skips the diagonals below.
        return;
    }
    default:
        return;
    }
    mPath.moveTo(-f, -f).lineTo(f, f);
    mPath.moveTo(f, -f).lineTo(-f, f);
}

void NullObjectType::prp_drawCanvasControls(kCanvas* const canvas, const CanvasMode,
                                            const float invScale, const bool)
{
    // The path is mapped before stroking, so the box's scale changes the shape but not the line
    // width.
    const kPath mapped = mPath.transformed(toSkMatrix(getTransform()));
    kPaint paint;
    paint.setAntiAlias(true);
    paint.setStyle(kPaint::Style::stroke);
    paint.setStrokeWidth(2 * invScale);
    paint.setColor(QColor(0xCC, 0xCC, 0xCC));
    canvas->drawPath(mapped, paint);
    // The thinner second stroke leaves a grey rim of half an invScale on either side.
    paint.setStrokeWidth(invScale);
    paint.setColor(mColor->getColor());
    canvas->drawPath(mapped, paint);
}

bool NullObjectType::relPointInsidePath(const QPointF& relPos) const
{
    // The guide lines do not count: with r = 10, the point (9, 9) lies on a circle's diagonal but
    // 12.7 from the centre, so it misses.
    const qreal r = halfExtent();
    const QRectF square(-r, -r, 2 * r, 2 * r);
    QPainterPath path;
    switch (getCurrentValue()) {
    case NullObjectType::square:
        return square.contains(relPos);
    case circle:
        path.addEllipse(square);
        return path.contains(relPos);
    case triangle: {
        qreal side;
        qreal lowerY;
        triangleGeometry(r, side, lowerY);
        path.moveTo(0, -r);
        path.lineTo(side / 2, lowerY);
        path.lineTo(-side / 2, lowerY);
        path.closeSubpath();
        return path.contains(relPos);
    }
    default:
        return false;
    }
}

QRectF NullObjectType::relBoundingRect() const
{
    return toQRectF(mPath.computeTightBounds());
}
