#ifndef SVGIMPORTATTRIBUTES_H
#define SVGIMPORTATTRIBUTES_H

#include "Animators/paintsettingsapplier.h"
#include "Animators/painttype.h"
#include "Animators/transformvalues.h"
#include "Graphics/kfont.h"
#include "Graphics/kpath.h"
#include "Graphics/kstrokestyle.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QMatrix>
#include <QPainter>
#include <QPointF>
#include <QString>
#include <QStringList>

class BoundingBox;
class Gradient;
class QDomElement;
class SmartVectorPath;

// What the SVG importer knows of an element besides its geometry: paint, stroke, font,
// fill rule, transform, opacity and id, inherited from the enclosing element, read from
// the style and the presentation attributes, and applied to the box made for it.

// One entry of a style attribute, as written.
struct SvgAttribute
{
    QString fName;
    QString fValue;
};

// A gradient definition under its id; no gradient while it waits for one it refers to.
struct SvgGradient
{
    Gradient* fGradient = nullptr;
    QPointF fStartPoint;
    QPointF fEndPoint;
    QMatrix fTransform;
    GradientType fType = GradientType::linear;
    // the points in 0..1 of the painted shape's bounding box (SVG's default units)
    bool fObjectUnits = true;
};

// The two process-wide tables of one import: gradients by id, and for each id the ids of
// the gradients that refer to it and were defined before it.
struct SvgImportTables
{
    static QMap<QString, SvgGradient> sGradients;
    static QMap<QString, QStringList> sPendingLinks;
    static void clear();
};

class FillSvgAttributes
{
public:
    void setColorOpacity(double opacity);
    void setColor(const QColor& color);
    void setPaintType(PaintType type) { mPaintType = type; }
    void setGradient(const SvgGradient& gradient);

    const QColor& getColor() const { return mColor; }
    PaintType getPaintType() const { return mPaintType; }
    Gradient* getGradient() const { return mGradient; }
    GradientType getGradientType() const { return mGradientType; }
    QPointF getGradientStart() const { return mGradientStart; }
    QPointF getGradientEnd() const { return mGradientEnd; }

    // objectBounds: the painted shape's bounding box, for gradients in its units
    void apply(BoundingBox* box, PaintSetting::Target target,
               const QRectF& objectBounds = QRectF()) const;
    void apply(BoundingBox* box) const { apply(box, PaintSetting::FILL); }

private:
    double mColorOpacity = 1;
    QColor mColor;
    PaintType mPaintType = PaintType::none;
    Gradient* mGradient = nullptr;
    GradientType mGradientType = GradientType::linear;
    // already mapped through the gradient's transform
    QPointF mGradientStart;
    QPointF mGradientEnd;
    QMatrix mGradientTransform;
    bool mGradientObjectUnits = false;
};

class StrokeSvgAttributes : public FillSvgAttributes
{
public:
    double getLineWidth() const { return mLineWidth; }
    void setLineWidth(double width) { mLineWidth = width; }
    kStrokeStyle::Cap getCapStyle() const { return mCapStyle; }
    void setCapStyle(kStrokeStyle::Cap cap) { mCapStyle = cap; }
    kStrokeStyle::Join getJoinStyle() const { return mJoinStyle; }
    void setJoinStyle(kStrokeStyle::Join join) { mJoinStyle = join; }
    QPainter::CompositionMode getOutlineCompositionMode() const { return mOutlineCompositionMode; }
    void setOutlineCompositionMode(QPainter::CompositionMode mode)
    {
        mOutlineCompositionMode = mode;
    }

    // the width as given (the box's transform scales it), then the paint to the outline
    void apply(BoundingBox* box, const QRectF& objectBounds = QRectF()) const;

private:
    kStrokeStyle::Cap mCapStyle = kStrokeStyle::Cap::round;
    kStrokeStyle::Join mJoinStyle = kStrokeStyle::Join::round;
    QPainter::CompositionMode mOutlineCompositionMode = QPainter::CompositionMode_Source;
    double mLineWidth = 0;
};

class TextSvgAttributes
{
public:
    void setFontFamily(const QString& family) { mFamily = family; }
    // a size of 0 or less is 1
    void setFontSize(int size) { mSize = size > 0 ? size : 1; }
    void setFontSlant(int slant) { mSlant = slant; }
    void setFontWeight(int weight) { mWeight = weight; }
    int getFontWeight() const { return mWeight; }
    void setFontAlignment(Qt::Alignment alignment) { mAlignment = alignment; }
    Qt::Alignment getFontAlignment() const { return mAlignment; }

    kFont getFont() const;

private:
    Qt::Alignment mAlignment = Qt::AlignLeft;
    float mSize = 1;
    int mSlant = kFontStyle::upright;
    int mWeight = 400;
    QString mFamily;
};

class BoxSvgAttributes
{
public:
    // a black fill with the nonzero rule, SVG's defaults
    BoxSvgAttributes();
    // takes paint, stroke, font and fill rule; id, opacity and transform start afresh
    void setParent(const BoxSvgAttributes& parent);
    void loadBoundingBoxAttributes(const QDomElement& element);
    void setFillAttribute(const QString& value);
    void setStrokeAttribute(const QString& value);

    bool hasTransform() const;
    // the shape's bounding box in its own coordinates, for gradients in its units
    void setObjectBounds(const QRectF& bounds) { mObjectBounds = bounds; }
    kPath::FillType getFillRule() const { return mFillRule; }
    const QMatrix& getRelTransform() const { return mRelTransform; }
    const TransformValues& getDecomposedTransform() const { return mDecomposedTransform; }
    double getOpacity() const { return mOpacity; }
    const QString& getId() const { return mId; }
    const FillSvgAttributes& getFillAttributes() const { return mFillAttributes; }
    const StrokeSvgAttributes& getStrokeAttributes() const { return mStrokeAttributes; }
    const TextSvgAttributes& getTextAttributes() const { return mTextAttributes; }

    void apply(BoundingBox* box) const;

private:
    void applyStyleEntry(const SvgAttribute& entry);
    void applyTransform(const QString& value);

    // SVG's default: nonzero
    kPath::FillType mFillRule = kPath::FillType::winding;
    TransformValues mDecomposedTransform;
    // in percent
    double mOpacity = 100;
    QMatrix mRelTransform;
    QString mId;
    FillSvgAttributes mFillAttributes;
    StrokeSvgAttributes mStrokeAttributes;
    TextSvgAttributes mTextAttributes;
    QRectF mObjectBounds;
};

class VectorPathSvgAttributes : public BoxSvgAttributes
{
public:
    kPath& path() { return mPath; }
    // the path, one editable path per contour, the fill rule, then the attributes
    void apply(SmartVectorPath* path);

private:
    kPath mPath;
};

// The parsers of values; every number that is not finite reads as 0.
QString stripPx(QString text);
// One number from the position, which moves past what was read.
double readNumber(const QChar*& position);
double readNumber(const QString& text);
// The text as a number through QString::toDouble; 0 when not finite or not a number.
double toFiniteDouble(const QString& text);
bool toColor(const QString& text, QColor& color);
bool getFlatColorFromString(const QString& text, FillSvgAttributes* paint);
bool getGradientFromString(const QString& text, FillSvgAttributes* paint);
bool getUrlId(const QString& text, QString* id);
bool extractTranslation(const QString& text, QMatrix& matrix);
bool extractScale(const QString& text, QMatrix& matrix);
bool extractRotate(const QString& text, QMatrix& matrix);
bool extractWholeMatrix(const QString& text, QMatrix& matrix);
// A transform list, functions applied left to right; the identity when any does not read.
QMatrix getMatrixFromString(const QString& text);
// A length with an optional CSS unit (px, pt, pc, mm, cm, in), in pixels at 96 an inch.
double readLength(const QString& text);
void extractSvgAttributes(const QString& style, QList<SvgAttribute>* attributes);

#endif // SVGIMPORTATTRIBUTES_H
