#ifndef KCANVAS_H
#define KCANVAS_H

#include "kpaint.h"
#include "kpath.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <functional>

// How a clip path combines with the clip so far.
enum class kClipOp
{
    difference,
    intersect
};

// Draws paths and images into a premultiplied ARGB32 image with a transform and clip
// that can be saved and restored. The image must outlive the canvas.
class kCanvas
{
public:
    explicit kCanvas(QImage* target);
    kCanvas(const kCanvas&) = delete;
    kCanvas& operator=(const kCanvas&) = delete;

    QImage* target() const { return mTarget; }
    int width() const { return mTarget->width(); }
    int height() const { return mTarget->height(); }

    int save();
    void restore();
    int saveCount() const { return mSaveCount; }
    void restoreToCount(int count);

    void translate(float dx, float dy);
    void scale(float sx, float sy);
    void rotate(float degrees);
    void concat(const QTransform& matrix);
    void setMatrix(const QTransform& matrix);
    void resetMatrix() { setMatrix(QTransform()); }
    QTransform totalMatrix() const { return mPainter.worldTransform(); }

    void clipRect(const kRect& rect);
    void clipPath(const kPath& path);
    // With antiAlias the clip's edge pixels are partly covered, so what is drawn
    // through it fades out over one pixel instead of stepping; shapes and paints
    // honour that part of the clip, images only its hard part.
    void clipPath(const kPath& path, kClipOp op, bool antiAlias);
    // The clip in pixels; the whole image without a clip.
    kIRect deviceClipBounds() const;

    // Replaces every pixel inside the clip by the colour.
    void clear(const QColor& color);
    void drawColor(const QColor& color, kBlendMode mode = kBlendMode::kSrcOver);
    // Fills the whole clip with the paint.
    void drawPaint(const kPaint& paint);
    void drawPath(const kPath& path, const kPaint& paint);
    void drawRect(const kRect& rect, const kPaint& paint);
    void drawOval(const kRect& rect, const kPaint& paint);
    void drawCircle(float cx, float cy, float radius, const kPaint& paint);
    void drawLine(float x0, float y0, float x1, float y1, const kPaint& paint);
    void drawImage(const QImage& image, float x, float y, const kPaint* paint = nullptr);
    void drawImageRect(const QImage& image, const kRect& src, const kRect& dst,
                       const kPaint* paint = nullptr);

    // Runs draw on a transparent layer of the clip's size that has this canvas's
    // matrix and clip, then lays the layer over what is below: what draw blends
    // with is only what it drew itself.
    void drawInLayer(const std::function<void(kCanvas&)>& draw);

    // For drawing this layer does not cover (text, Qt's own widgets' helpers).
    QPainter& painter() { return mPainter; }

private:
    using DrawFunc = std::function<void(QPainter&)>;
    void drawShape(const QPainterPath& shape, const QPen* hairline, const kPaint& paint);
    // Draws through an image of the device area `bounds`: for filters, colour matrices
    // and the blend modes Qt lacks. drawCoverage, when given, draws what the drawing
    // covers, and drawSource then fills the whole layer.
    void drawThroughLayer(QRectF bounds, const DrawFunc& drawSource, const DrawFunc& drawCoverage,
                          const kPaint& paint);
    QBrush brushFor(const kPaint& paint) const;

    QImage* mTarget;
    QPainter mPainter;
    int mSaveCount = 1;
    // coverage of each device pixel by the anti-aliased clips; null when none
    QImage mSoftClip;
    QList<QImage> mSavedSoftClips;
};

#endif // KCANVAS_H
