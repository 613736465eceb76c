/*
 * Carries drawing settings as plain values: kPaint gathers colour, brush, stroke, blending and
 * sampling, and holds a kImageFilter and a colour matrix by value. Nothing is drawn here; code
 * that draws reads the settings through the getters. The setters are independent of each other,
 * except that setColor and setAlphaf both write the colour's alpha, so the later call wins.
 */
#ifndef KPAINT_H
#define KPAINT_H

#include "kblendmode.h"
#include "kfilterquality.h"
#include "kimagefilters.h"
#include "kstrokestyle.h"

#include <QBrush>
#include <QColor>

// A blur or a drop shadow applied to what a paint draws.
struct kImageFilter
{
    enum class Kind
    {
        none,
        blur,
        dropShadow
    };
    Kind kind = Kind::none;
    // Standard deviations per axis; gGaussianBlur leaves an axis sharp when its value is not above
    // 0.
    float sigmaX = 0.f;
    float sigmaY = 0.f;
    float dx = 0.f; // shadow offset
    float dy = 0.f;
    QColor color = Qt::black; // shadow colour
    bool shadowOnly = false;

    static kImageFilter blur(float sx, float sy)
    {
        kImageFilter f;
        f.kind = Kind::blur;
        f.sigmaX = sx;
        f.sigmaY = sy;
        return f;
    }
    static kImageFilter dropShadow(float x, float y, float sx, float sy, const QColor& c,
                                   bool only = false)
    {
        // blur() sets the kind to blur, so the kind has to be overwritten after it.
        kImageFilter f = blur(sx, sy);
        f.kind = Kind::dropShadow;
        f.dx = x;
        f.dy = y;
        f.color = c;
        f.shadowOnly = only;
        return f;
    }
};

// How shapes and images are drawn: colour or brush, fill or outline, blending, sampling
// and filters.
class kPaint
{
public:
    enum class Style
    {
        fill,
        stroke,
        strokeAndFill
    };

    kPaint() = default;
    explicit kPaint(const QColor& color) : mColor(color) {}

    const QColor& color() const { return mColor; }
    void setColor(const QColor& color) { mColor = color; }
    // Replaces the colour's alpha rather than scaling it: 0.5 set twice stays 0.5, and 1.7 is
    // stored as 1.
    void setAlphaf(float alpha) { mColor.setAlphaF(qBound(0.f, alpha, 1.f)); }
    // A gradient or pattern brush replaces the colour; the colour's alpha still applies.
    const QBrush& shader() const { return mShader; }
    // A default QBrush has the style Qt::NoBrush, so passing one removes the shader.
    void setShader(const QBrush& brush) { mShader = brush; }
    bool hasShader() const { return mShader.style() != Qt::NoBrush; }

    bool isAntiAlias() const { return mAntiAlias; }
    void setAntiAlias(bool aa) { mAntiAlias = aa; }
    Style style() const { return mStyle; }
    void setStyle(Style style) { mStyle = style; }

    // Stroke width 0 draws a one pixel hairline whatever the scale.
    const kStrokeStyle& strokeStyle() const { return mStroke; }
    // Gives direct access to the paint's own stroke; changes through the reference take effect at
    // once.
    kStrokeStyle& strokeStyle() { return mStroke; }
    void setStrokeWidth(float width) { mStroke.width = width; }
    float strokeWidth() const { return mStroke.width; }
    void setStrokeCap(kStrokeStyle::Cap cap) { mStroke.cap = cap; }
    void setStrokeJoin(kStrokeStyle::Join join) { mStroke.join = join; }
    void setStrokeMiter(float limit) { mStroke.miterLimit = limit; }
    void setDash(const QVector<float>& intervals, float phase)
    {
        mStroke.dashIntervals = intervals;
        mStroke.dashPhase = phase;
    }

    kBlendMode blendMode() const { return mBlendMode; }
    void setBlendMode(kBlendMode mode) { mBlendMode = mode; }
    kFilterQuality filterQuality() const { return mFilterQuality; }
    void setFilterQuality(kFilterQuality quality) { mFilterQuality = quality; }

    const kImageFilter& imageFilter() const { return mImageFilter; }
    void setImageFilter(const kImageFilter& filter) { mImageFilter = filter; }
    bool hasColorMatrix() const { return mHasColorMatrix; }
    const kColorMatrix& colorMatrix() const { return mColorMatrix; }
    void setColorMatrix(const kColorMatrix& matrix)
    {
        // The flag tells a matrix that was set from the initial one. clearColorMatrix() lowers
        // only the flag and leaves the old values readable, so callers must ask hasColorMatrix()
        // first.
        mColorMatrix = matrix;
        mHasColorMatrix = true;
    }
    void clearColorMatrix() { mHasColorMatrix = false; }

private:
    QColor mColor = Qt::black;
    QBrush mShader;
    bool mAntiAlias = false;
    Style mStyle = Style::fill;
    kStrokeStyle mStroke = hairlineStroke();
    // Sets the width explicitly so that a new paint starts as a hairline whatever kStrokeStyle's
    // own default is.
    static kStrokeStyle hairlineStroke()
    {
        kStrokeStyle s;
        s.width = 0.f;
        return s;
    }
    kBlendMode mBlendMode = kBlendMode::kSrcOver;
    kFilterQuality mFilterQuality = kFilterQuality::none;
    kImageFilter mImageFilter;
    // The braces zero the array, which would otherwise start indeterminate. All zeros is not the
    // identity: applied, it would turn every pixel transparent.
    kColorMatrix mColorMatrix{};
    bool mHasColorMatrix = false;
};

#endif // KPAINT_H
