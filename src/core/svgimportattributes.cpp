#include "svgimportattributes.h"

#include "Animators/SmartPath/smartpathcollection.h"
#include "Animators/boxtransformanimator.h"
#include "Animators/outlinesettingsanimator.h"
#include "Animators/qrealaction.h"
#include "Boxes/pathbox.h"
#include "Boxes/smartvectorpath.h"
#include "Boxes/textbox.h"
#include "Segments/matrixdecomposition.h"
#include "simplemath.h"

#include <QDomElement>
#include <QRegularExpression>
#include <QtMath>

#include <cmath>

QMap<QString, SvgGradient> SvgImportTables::sGradients;
QMap<QString, QStringList> SvgImportTables::sPendingLinks;

void SvgImportTables::clear()
{
    sGradients.clear();
    sPendingLinks.clear();
}

namespace {

// Patterns match the whole text, whatever the case.
QRegularExpression wholeMatch(const QString& pattern)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                              QRegularExpression::CaseInsensitiveOption);
}

double finiteOrZero(const double value)
{
    return std::isfinite(value) ? value : 0;
}

// The numbers of one transform function: digits, dots and bars with an optional leading
// minus; separators of one comma, bar, white-space character or plus sign.
const QString sNumber = "\\s*(-?[\\.|\\d]+)\\s*";
const QString sSeparator = "[,|\\s+]";

QString functionPattern(const QString& name, const int arguments)
{
    QStringList numbers;
    for (int i = 0; i < arguments; i++)
        numbers << sNumber;
    return "\\s*" + name + "\\(" + numbers.join(sSeparator) + "\\)\\s*";
}

// the captures from first on as numbers, or false when the pattern does not match
bool captures(const QRegularExpression& pattern, const QString& text, double* values,
              const int count)
{
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    for (int i = 0; i < count; i++)
        values[i] = toFiniteDouble(match.captured(i + 1));
    return true;
}

} // namespace

QString stripPx(QString text)
{
    return text.remove("px");
}

double readNumber(const QChar*& position)
{
    const QChar* const start = position;
    const QChar* p = position;
    constexpr int maxLength = 255;
    const auto take = [&](const auto pred) {
        bool any = false;
        while (p - start < maxLength && pred(*p)) {
            p++;
            any = true;
        }
        return any;
    };
    const auto isDigit = [](const QChar c) { return c >= '0' && c <= '9'; };
    const auto isSign = [](const QChar c) { return c == '-' || c == '+'; };
    bool sign = false;
    take([&](const QChar c) { return !sign && isSign(c) && (sign = true); });
    take(isDigit);
    bool dot = false;
    take([&](const QChar c) { return !dot && c == '.' && (dot = true); });
    take(isDigit);
    bool exponent = false;
    if (p - start < maxLength && (*p == 'e' || *p == 'E')) {
        const QChar* const mark = p;
        p++;
        bool expSign = false;
        take([&](const QChar c) { return !expSign && isSign(c) && (expSign = true); });
        exponent = take(isDigit);
        if (!exponent)
            p = mark;
    }
    position = p;
    const int length = int(p - start);
    if (length == 0)
        return 0;
    const QString token(start, length);
    if (length <= 9 && !exponent) {
        // the common short token, read without the general conversion
        qint64 digits = 0;
        qint64 scale = 1;
        bool negative = false;
        bool fraction = false;
        for (const QChar c : token) {
            if (c == '-') {
                negative = true;
            } else if (c == '.') {
                fraction = true;
            } else if (c != '+') {
                digits = digits * 10 + (c.unicode() - '0');
                if (fraction)
                    scale *= 10;
            }
        }
        return (negative ? -double(digits) : double(digits)) / scale;
    }
    return finiteOrZero(token.toLatin1().toDouble());
}

double readNumber(const QString& text)
{
    const QChar* position = text.constData();
    return readNumber(position);
}

double toFiniteDouble(const QString& text)
{
    return finiteOrZero(text.toDouble());
}

bool toColor(const QString& text, QColor& color)
{
    static const QRegularExpression rgbAny = wholeMatch("\\s*rgb\\(.*\\)\\s*");
    static const QRegularExpression rgbInts =
        wholeMatch("\\s*rgb\\(\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*\\)\\s*");
    static const QRegularExpression rgbPercents =
        QRegularExpression("\\s*rgb\\(\\s*(\\d+)\\s*%\\s*,\\s*(\\d+)\\s*%\\s*,\\s*(\\d+)\\s*%\\s*"
                           "\\)\\s*",
                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression hex = wholeMatch("\\s*#([A-Fa-f0-9]{6}|[A-Fa-f0-9]{3})\\s*");
    if (rgbAny.match(text).hasMatch()) {
        const QRegularExpressionMatch ints = rgbInts.match(text);
        if (ints.hasMatch()) {
            const auto channel = [&ints](const int i) {
                return qBound(0, ints.captured(i).toInt(), 255);
            };
            color = QColor(channel(1), channel(2), channel(3));
        } else {
            // missing captures read as 0
            const QRegularExpressionMatch percents = rgbPercents.match(text);
            const auto channel = [&percents](const int i) {
                return qBound(0., percents.captured(i).toDouble() / 100, 1.);
            };
            color = QColor::fromRgbF(channel(1), channel(2), channel(3), 1);
        }
        return true;
    }
    if (hex.match(text).hasMatch()) {
        color.setNamedColor(text.trimmed());
        return true;
    }
    return false;
}

bool getFlatColorFromString(const QString& text, FillSvgAttributes* const paint)
{
    QColor color;
    color.setNamedColor(text);
    if (!color.isValid() && !toColor(text, color))
        return false;
    paint->setColor(color);
    paint->setPaintType(PaintType::flat);
    return true;
}

bool getGradientFromString(const QString& text, FillSvgAttributes* const paint)
{
    static const QRegularExpression url = wholeMatch("\\s*url\\(\\s*(.*)\\s*\\)\\s*");
    const QRegularExpressionMatch match = url.match(text);
    if (!match.hasMatch())
        return false;
    QString id = match.captured(1);
    if (id.startsWith('#'))
        id.remove(0, 1);
    const auto found = SvgImportTables::sGradients.constFind(id);
    if (found == SvgImportTables::sGradients.constEnd())
        return false;
    paint->setGradient(*found);
    return true;
}

bool getUrlId(const QString& text, QString* const id)
{
    static const QRegularExpression url = wholeMatch("\\s*url\\(\\s*#(.*)\\)\\s*");
    const QRegularExpressionMatch match = url.match(text);
    if (!match.hasMatch())
        return false;
    *id = match.captured(1);
    return true;
}

bool extractWholeMatrix(const QString& text, QMatrix& matrix)
{
    static const QRegularExpression pattern = wholeMatch(functionPattern("matrix", 6));
    double v[6];
    if (!captures(pattern, text, v, 6))
        return false;
    matrix.setMatrix(v[0], v[1], v[2], v[3], v[4], v[5]);
    return true;
}

bool extractTranslation(const QString& text, QMatrix& matrix)
{
    static const QRegularExpression one = wholeMatch(functionPattern("translate", 1));
    static const QRegularExpression two = wholeMatch(functionPattern("translate", 2));
    double v[2] = {0, 0};
    if (!captures(one, text, v, 1) && !captures(two, text, v, 2))
        return false;
    matrix.translate(v[0], v[1]);
    return true;
}

bool extractScale(const QString& text, QMatrix& matrix)
{
    static const QRegularExpression one = wholeMatch(functionPattern("scale", 1));
    static const QRegularExpression two = wholeMatch(functionPattern("scale", 2));
    double v[2];
    if (captures(one, text, v, 1))
        v[1] = v[0];
    else if (!captures(two, text, v, 2))
        return false;
    matrix.scale(v[0], v[1]);
    return true;
}

bool extractRotate(const QString& text, QMatrix& matrix)
{
    static const QRegularExpression one = wholeMatch(functionPattern("rotate", 1));
    double degrees;
    if (!captures(one, text, &degrees, 1))
        return false;
    matrix.rotate(degrees);
    return true;
}

QMatrix getMatrixFromString(const QString& text)
{
    QMatrix matrix;
    if (text.isEmpty())
        return matrix;
    if (extractWholeMatrix(text, matrix) || extractTranslation(text, matrix) ||
        extractScale(text, matrix) || extractRotate(text, matrix))
        return matrix;
    qDebug().noquote() << "getMatrixFromString - could not extract values from string:" << text;
    return QMatrix();
}

void extractSvgAttributes(const QString& style, QList<SvgAttribute>* const attributes)
{
    for (const QString& part : style.split(';')) {
        const QStringList pieces = part.split(':');
        *attributes << SvgAttribute{pieces.first(), pieces.last()};
    }
}

void FillSvgAttributes::setColorOpacity(const double opacity)
{
    mColor.setAlphaF(qBound(0., opacity, 1.));
    mColorOpacity = opacity;
}

void FillSvgAttributes::setColor(const QColor& color)
{
    mColor = color;
    mColor.setAlphaF(qBound(0., color.alphaF() * mColorOpacity, 1.));
    mPaintType = PaintType::flat;
}

void FillSvgAttributes::setGradient(const SvgGradient& gradient)
{
    mGradient = gradient.fGradient;
    mGradientType = gradient.fType;
    mGradientTransform = gradient.fTransform;
    mGradientStart = gradient.fTransform.map(gradient.fStartPoint);
    mGradientEnd = gradient.fTransform.map(gradient.fEndPoint);
    // a gradient still waiting for its stops leaves the paint as it was
    if (mGradient)
        mPaintType = PaintType::gradient;
}

void FillSvgAttributes::apply(BoundingBox* const box, const PaintSetting::Target target) const
{
    if (!box->toPathBox())
        return;
    if (mPaintType == PaintType::flat) {
        const ColorSetting color(ColorMode::rgb, ColorParameter::all, mColor.redF(),
                                 mColor.greenF(), mColor.blueF(), mColor.alphaF(),
                                 ColorSettingType::change);
        ColorPaintSetting(target, color).apply(box);
    } else if (mPaintType == PaintType::gradient) {
        GradientPaintSetting(target, mGradient).apply(box);
        GradientTypePaintSetting(target, mGradientType).apply(box);
        GradientPtsPosSetting(target, mGradientStart, mGradientEnd).apply(box);
        GradientTransformSetting(target, mGradientTransform).apply(box);
    }
    PaintSettingsAnimator* const settings =
        target == PaintSetting::FILL ? box->getFillSettings() : box->getStrokeSettings();
    if (settings)
        settings->setPaintType(mPaintType);
}

void StrokeSvgAttributes::apply(BoundingBox* const box, const double scale) const
{
    box->strokeWidthAction(QrealAction::sMakeSet(finiteOrZero(scale * mLineWidth)));
    FillSvgAttributes::apply(box, PaintSetting::OUTLINE);
}

kFont TextSvgAttributes::getFont() const
{
    kFontStyle style;
    style.weight = qBound(0, mWeight, 1000);
    style.width = 5;
    style.slant = qBound(0, mSlant, 2);
    return kFont(mFamily, mSize, style);
}

void BoxSvgAttributes::setParent(const BoxSvgAttributes& parent)
{
    mFillAttributes = parent.mFillAttributes;
    mStrokeAttributes = parent.mStrokeAttributes;
    mTextAttributes = parent.mTextAttributes;
    mFillRule = parent.mFillRule;
}

void BoxSvgAttributes::applyTransform(const QString& value)
{
    mRelTransform = getMatrixFromString(value) * mRelTransform;
}

void BoxSvgAttributes::applyStyleEntry(const SvgAttribute& entry)
{
    const QString& name = entry.fName;
    const QString& value = entry.fValue;
    if (name == "fill") {
        setFillAttribute(value);
    } else if (name == "fill-rule") {
        mFillRule = value == "nonzero" ? kPath::FillType::winding : kPath::FillType::evenOdd;
    } else if (name == "fill-opacity") {
        mFillAttributes.setColorOpacity(readNumber(value));
    } else if (name == "color-opacity") {
        QColor color = mFillAttributes.getColor();
        color.setAlphaF(qBound(0., readNumber(value), 1.));
        mFillAttributes.setColor(color);
    } else if (name == "color") {
        QColor color;
        color.setNamedColor(value);
        if (color.isValid() || toColor(value, color))
            mFillAttributes.setColor(color);
    } else if (name == "font-family") {
        mTextAttributes.setFontFamily(QString(value).remove('\''));
    } else if (name == "font-size") {
        // bounded first: a huge size would not fit the integer
        const double size = qBound(-1e6, toFiniteDouble(stripPx(value)), 1e6);
        mTextAttributes.setFontSize(int(std::floor(size + 0.5)));
    } else if (name == "font-style") {
        if (value == "normal")
            mTextAttributes.setFontSlant(kFontStyle::upright);
        else if (value == "italic")
            mTextAttributes.setFontSlant(kFontStyle::italic);
        else if (value == "oblique")
            mTextAttributes.setFontSlant(kFontStyle::oblique);
    } else if (name == "font-weight") {
        const int weight = mTextAttributes.getFontWeight();
        if (value == "normal") {
            mTextAttributes.setFontWeight(400);
        } else if (value == "bold") {
            mTextAttributes.setFontWeight(700);
        } else if (value == "bolder") {
            mTextAttributes.setFontWeight(qMin(900, weight + 100));
        } else if (value == "lighter") {
            mTextAttributes.setFontWeight(qMax(100, weight - 100));
        } else {
            bool ok = false;
            const int read = value.toInt(&ok, 10);
            if (ok)
                mTextAttributes.setFontWeight(read);
            else
                qDebug().noquote() << "Unrecognized font-weight '" + value + "'";
        }
    } else if (name == "id" || name == "xml:id") {
        mId = value;
    } else if (name == "opacity") {
        mOpacity = readNumber(value) * 100;
    } else if (name == "stroke") {
        setStrokeAttribute(value);
    } else if (name == "stroke-linecap") {
        mStrokeAttributes.setCapStyle(value == "butt"    ? kStrokeStyle::Cap::butt
                                      : value == "round" ? kStrokeStyle::Cap::round
                                                         : kStrokeStyle::Cap::square);
    } else if (name == "stroke-linejoin") {
        mStrokeAttributes.setJoinStyle(value == "miter"   ? kStrokeStyle::Join::miter
                                       : value == "round" ? kStrokeStyle::Join::round
                                                          : kStrokeStyle::Join::bevel);
    } else if (name == "stroke-opacity") {
        mStrokeAttributes.setColorOpacity(readNumber(value));
    } else if (name == "stroke-width") {
        const int percent = value.indexOf('%');
        if (percent >= 0) {
            mStrokeAttributes.setLineWidth(mStrokeAttributes.getLineWidth() *
                                           toFiniteDouble(value.left(percent)) / 100);
        } else {
            mStrokeAttributes.setLineWidth(toFiniteDouble(stripPx(value)));
        }
    } else if (name == "text-anchor") {
        // the flags as the format has always read them
        if (value == "end")
            mTextAttributes.setFontAlignment(Qt::AlignLeft);
        else if (value == "middle")
            mTextAttributes.setFontAlignment(Qt::AlignHCenter);
        else if (value == "start")
            mTextAttributes.setFontAlignment(Qt::AlignRight);
    } else if (name == "transform") {
        applyTransform(value);
    }
}

void BoxSvgAttributes::loadBoundingBoxAttributes(const QDomElement& element)
{
    QList<SvgAttribute> style;
    extractSvgAttributes(element.attribute("style"), &style);
    for (const SvgAttribute& entry : qAsConst(style)) {
        if (entry.fName.isEmpty() || entry.fValue == "inherit")
            continue;
        applyStyleEntry(entry);
    }
    // presentation attributes win over the style
    if (element.hasAttribute("id"))
        mId = element.attribute("id");
    const QString fill = element.attribute("fill");
    if (!fill.isEmpty())
        setFillAttribute(fill);
    const QString fillOpacity = element.attribute("fill-opacity");
    if (!fillOpacity.isEmpty())
        mFillAttributes.setColorOpacity(readNumber(fillOpacity));
    const QString stroke = element.attribute("stroke");
    if (!stroke.isEmpty())
        setStrokeAttribute(stroke);
    const QString strokeOpacity = element.attribute("stroke-opacity");
    if (!strokeOpacity.isEmpty())
        mStrokeAttributes.setColorOpacity(readNumber(strokeOpacity));
    const QString transform = element.attribute("transform");
    if (!transform.isEmpty())
        applyTransform(transform);

    mDecomposedTransform = MatrixDecomposition::decompose(mRelTransform);
    const TransformValues& v = mDecomposedTransform;
    const bool finite = std::isfinite(v.fMoveX) && std::isfinite(v.fMoveY) &&
                        std::isfinite(v.fRotation) && std::isfinite(v.fXScale) &&
                        std::isfinite(v.fYScale) && std::isfinite(v.fXShear) &&
                        std::isfinite(v.fYShear);
    if (!finite) {
        qDebug().noquote() << "Transform without a finite decomposition read as the identity:"
                           << element.attribute("transform");
        mRelTransform = QMatrix();
        mDecomposedTransform = TransformValues();
    }
}

void BoxSvgAttributes::setFillAttribute(const QString& value)
{
    if (value.contains("none")) {
        mFillAttributes.setPaintType(PaintType::none);
    } else if (!getFlatColorFromString(value, &mFillAttributes) &&
               !getGradientFromString(value, &mFillAttributes)) {
        qDebug().noquote() << "setFillAttribute - format not recognised:\n" + value;
    }
}

void BoxSvgAttributes::setStrokeAttribute(const QString& value)
{
    if (value.contains("none")) {
        mStrokeAttributes.setPaintType(PaintType::none);
    } else if (!getFlatColorFromString(value, &mStrokeAttributes) &&
               !getGradientFromString(value, &mStrokeAttributes)) {
        qDebug().noquote() << "setStrokeAttribute - format not recognised:\n" + value;
    }
}

bool BoxSvgAttributes::hasTransform() const
{
    const QMatrix& m = mRelTransform;
    return !(isZero4Dec(m.dx()) && isZero4Dec(m.dy()) && isZero4Dec(m.m11() - 1) &&
             isZero4Dec(m.m22() - 1) && isZero4Dec(m.m12()) && isZero4Dec(m.m21()));
}

void BoxSvgAttributes::apply(BoundingBox* const box) const
{
    if (!mId.isEmpty())
        box->prp_setName(mId);
    if (PathBox* const pathBox = box->toPathBox()) {
        const QMatrix& m = mRelTransform;
        const double scale = 0.5 * (std::sqrt(m.m11() * m.m11() + m.m21() * m.m21()) +
                                    std::sqrt(m.m12() * m.m12() + m.m22() * m.m22()));
        mStrokeAttributes.apply(box, scale);
        mFillAttributes.apply(box, PaintSetting::FILL);
        if (const auto text = dynamic_cast<TextBox*>(pathBox))
            text->setFont(mTextAttributes.getFont());
    }
    const TransformValues& v = mDecomposedTransform;
    BoxTransformAnimator* const transform = box->getBoxTransformAnimator();
    transform->setOpacity(finiteOrZero(mOpacity));
    transform->translate(v.fMoveX, v.fMoveY);
    transform->setScale(v.fXScale, v.fYScale);
    transform->setRotation(v.fRotation);
    transform->setShear(v.fXShear, v.fYShear);
}

void VectorPathSvgAttributes::apply(SmartVectorPath* const path)
{
    SmartPathCollection* const paths = path->getPathAnimator();
    paths->loadSkPath(mPath);
    paths->setFillType(getFillRule());
    BoxSvgAttributes::apply(path);
}
