/*
 * Turns SVG attribute text into typed values and sets them on boxes. The free functions read
 * numbers, lengths, colors, links and transform lists; the attribute classes collect the results
 * for one element. An element's attributes start as a copy of the parent's through setParent(),
 * then loadBoundingBoxAttributes() lays the element's own over them and splits its transform into
 * parts, and apply() hands the outcome to the box. Gradient links resolve through a shared static
 * table, so a gradient has to be in it before a paint naming it is read.
 */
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
#include <QVarLengthArray>
#include <QtMath>

#include <cmath>

// Keyed by the id without its leading '#', which is how getGradientFromString() looks a gradient
// up.
QMap<QString, SvgGradient> SvgImportTables::sGradients;
QMap<QString, QStringList> SvgImportTables::sPendingLinks;

// The tables are static and keep their entries until this runs; ids left from one document would
// otherwise resolve while reading the next.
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

// Keeps infinities and NaN, from text such as "1e999" or from a product that overflows, out of the
// values set on boxes.
double finiteOrZero(const double value)
{
    return std::isfinite(value) ? value : 0;
}

// One number of a transform list, as SVG writes it: a sign, digits with at most one dot
// and at least one digit, then an exponent with digits; the longest such text at the
// position, which moves past it. False, with the position kept, when none starts there.
bool readListNumber(const QChar*& position, const QChar* const end, double& value)
{
    // Works on a copy, so a failed read leaves the caller's position alone. Numbers need no
    // separator between them: "10-5" reads as 10 and then -5, and "1.5.5" as 1.5 and then .5.
    const QChar* p = position;
    const auto isDigit = [&p, end]() {
        return p < end && p->unicode() >= '0' && p->unicode() <= '9';
    };
    if (p < end && (*p == '-' || *p == '+'))
        p++;
    bool digits = false;
    while (isDigit()) {
        p++;
        digits = true;
    }
    if (p < end && *p == '.') {
        const QChar* const dot = p++;
        bool fraction = false;
        while (isDigit()) {
            p++;
            fraction = true;
        }
        // A dot with no digit on either side belongs to no number, so it is given back; "5." and
        // ".5" both keep theirs.
        if (!digits && !fraction)
            p = dot;
        digits = digits || fraction;
    }
    if (!digits)
        return false;
    if (p < end && (*p == 'e' || *p == 'E')) {
        const QChar* const mark = p++;
        if (p < end && (*p == '-' || *p == '+'))
            p++;
        // An 'e' without digits after it is not an exponent: "2em" reads as 2 and leaves "em" in
        // place.
        if (!isDigit())
            p = mark;
        while (isDigit())
            p++;
    }
    // The raw-data string borrows the characters instead of copying them, which holds because it
    // is gone before this call returns.
    value = toFiniteDouble(QString::fromRawData(position, int(p - position)));
    position = p;
    return true;
}

void skipSpaces(const QChar*& position, const QChar* const end)
{
    while (position < end && position->isSpace())
        position++;
}

// One function at the position, white space around it and a comma after it allowed:
// a name of letters, then numbers in parentheses separated by white space and/or one
// comma. False when the text there is not one.
bool readFunction(const QChar*& position, const QChar* const end, QString& name,
                  QVector<double>& values)
{
    // The caller's position moves only once the whole function has been read, but name and values
    // may already be overwritten when this returns false.
    const QChar* p = position;
    skipSpaces(p, end);
    const QChar* const nameStart = p;
    const auto isLetter = [](const QChar c) {
        const ushort u = c.unicode();
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
    };
    while (p < end && isLetter(*p))
        p++;
    if (p == nameStart)
        return false;
    name = QString(nameStart, int(p - nameStart));
    skipSpaces(p, end);
    if (p == end || *p != '(')
        return false;
    p++;
    skipSpaces(p, end);
    values.clear();
    double value = 0;
    // Stops at the first text that is not a number, and the check for ')' after the loop decides
    // whether that was the proper end. Empty parentheses pass here with no values and are turned
    // down by applyFunction(), which has no function without numbers.
    while (readListNumber(p, end, value)) {
        values << value;
        skipSpaces(p, end);
        if (p < end && *p == ',')
            p++;
        skipSpaces(p, end);
    }
    if (p == end || *p != ')')
        return false;
    p++;
    skipSpaces(p, end);
    if (p < end && *p == ',')
        p++;
    position = p;
    return true;
}

// Applies one function to the matrix, inside what it holds already; false for a name or
// count of numbers SVG does not know.
bool applyFunction(const QString& name, const QVector<double>& v, QMatrix& matrix)
{
    // Lower case on both sides, so "skewX" and "skewx" are the same function.
    const QString lower = name.toLower();
    const int n = v.count();
    if (lower == "matrix" && n == 6) {
        // QMatrix multiplies row vectors, so the left factor acts on a point first; translate(),
        // scale() and the others below add their step on that same inner side. With "translate(10)
        // scale(2)", x = 3 is first scaled to 6 and then moved to 16.
        matrix = QMatrix(v[0], v[1], v[2], v[3], v[4], v[5]) * matrix;
    } else if (lower == "translate" && (n == 1 || n == 2)) {
        // A single number moves along x alone, while a single scale number below serves both axes.
        matrix.translate(v[0], n == 2 ? v[1] : 0);
    } else if (lower == "scale" && (n == 1 || n == 2)) {
        matrix.scale(v[0], n == 2 ? v[1] : v[0]);
    } else if (lower == "rotate" && (n == 1 || n == 3)) {
        // Three numbers turn about the point (v[1], v[2]). As inner steps act first, a point is
        // moved by the negative offset, rotated, and moved back by the translation made here.
        if (n == 3)
            matrix.translate(v[1], v[2]);
        matrix.rotate(v[0]);
        if (n == 3)
            matrix.translate(-v[1], -v[2]);
    } else if (lower == "skewx" && n == 1) {
        matrix.shear(std::tan(qDegreesToRadians(v[0])), 0);
    } else if (lower == "skewy" && n == 1) {
        matrix.shear(0, std::tan(qDegreesToRadians(v[0])));
    } else {
        return false;
    }
    return true;
}

// The whole text as a list of functions, applied left to right as SVG does; false
// when any part does not read (the matrix is then left as it was).
bool readTransformList(const QString& text, QMatrix& matrix, const QString& only = QString())
{
    // Functions collect in a copy that starts from the caller's matrix, so the list lands inside
    // whatever that matrix holds and a failure halfway changes nothing.
    QMatrix result = matrix;
    const QChar* position = text.constData();
    const QChar* const end = position + text.size();
    int count = 0;
    QString name;
    QVector<double> values;
    while (position < end) {
        if (!readFunction(position, end, name, values)) {
            // White space left after a trailing comma, as in "scale(2), ", ends the list without
            // being an error; other unread text fails the whole list.
            skipSpaces(position, end);
            if (position == end)
                break;
            return false;
        }
        if (!only.isEmpty() && name.compare(only, Qt::CaseInsensitive) != 0)
            return false;
        if (!applyFunction(name, values, result))
            return false;
        count++;
    }
    // Blank text is not a transform. With a name in only, the list has to be that single function:
    // "scale(2) scale(3)" fails for "scale".
    if (count == 0 || (!only.isEmpty() && count != 1))
        return false;
    matrix = result;
    return true;
}

} // namespace

QString stripPx(QString text)
{
    return text.remove("px");
}

// Reads the longest number at the position and moves past it; with none there it returns 0 and
// stays put. There is no end pointer: the scan stops at the first character that does not fit, so
// the text has to be null-terminated, as QString's own data is. Leading white space is not
// skipped, so callers trim or skip it first.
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
    // The test sets its own flag as it accepts a character, which limits take() to one sign; the
    // dot and the exponent's sign below work the same way.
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
        // Gives back an 'e' that starts no exponent, so readLength() still finds the unit in
        // "2em".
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
        // Counts the fraction's digits as a power of ten: "-12.50" gives digits 1250 and scale
        // 100, so -12.5. At most nine characters keep both numbers exact in a double, so the
        // single division rounds as the general conversion would.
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
    // The token holds nothing but ASCII digits, signs, dots and an exponent mark, so Latin-1 loses
    // nothing. A value too large for a double becomes 0.
    return finiteOrZero(token.toLatin1().toDouble());
}

// Text after the number is ignored: "12abc" gives 12.
double readNumber(const QString& text)
{
    const QChar* position = text.constData();
    return readNumber(position);
}

// The whole text has to be a number, unlike in readNumber(): "12px" gives 0 here.
double toFiniteDouble(const QString& text)
{
    return finiteOrZero(text.toDouble());
}

// Covers the rgb() and '#' forms; color names are handled by getFlatColorFromString(). The color
// is left as it was when this returns false.
bool toColor(const QString& text, QColor& color)
{
    // Static, so the patterns are built on the first call and shared by later ones.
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
                // Out-of-range channels are clamped rather than refused: "rgb(300, 0, 0)" is full
                // red.
                return qBound(0, ints.captured(i).toInt(), 255);
            };
            color = QColor(channel(1), channel(2), channel(3));
        } else {
            // missing captures read as 0
            const QRegularExpressionMatch percents = rgbPercents.match(text);
            const auto channel = [&percents](const int i) {
                // Percentages map to 0 to 1, so "rgb(50%, 0%, 120%)" gives 0.5, 0 and 1.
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
    // Qt reads color names and plain '#' forms; toColor() then adds rgb() and '#' forms with white
    // space around them. The paint is touched only after one of the two succeeds.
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
    // constFind() looks without inserting, where operator[] would leave an empty gradient under an
    // unknown id. An id not in the table returns false and leaves the paint alone.
    const auto found = SvgImportTables::sGradients.constFind(id);
    if (found == SvgImportTables::sGradients.constEnd())
        return false;
    paint->setGradient(*found);
    return true;
}

// Needs the '#', unlike getGradientFromString(), and returns the id without looking it up. The id
// is written on success alone.
bool getUrlId(const QString& text, QString* const id)
{
    static const QRegularExpression url = wholeMatch("\\s*url\\(\\s*#(.*)\\)\\s*");
    const QRegularExpressionMatch match = url.match(text);
    if (!match.hasMatch())
        return false;
    *id = match.captured(1);
    return true;
}

// Accepts a single matrix() and multiplies it inside the matrix given, which stays unchanged on
// failure. The three functions after this do the same for one other name each;
// getMatrixFromString() takes whole lists.
bool extractWholeMatrix(const QString& text, QMatrix& matrix)
{
    return readTransformList(text, matrix, "matrix");
}

bool extractTranslation(const QString& text, QMatrix& matrix)
{
    return readTransformList(text, matrix, "translate");
}

bool extractScale(const QString& text, QMatrix& matrix)
{
    return readTransformList(text, matrix, "scale");
}

bool extractRotate(const QString& text, QMatrix& matrix)
{
    return readTransformList(text, matrix, "rotate");
}

// All or nothing: one function that does not read makes the whole list the identity, with a line
// in the debug output. Blank text is the identity without that message.
QMatrix getMatrixFromString(const QString& text)
{
    QMatrix matrix;
    if (text.trimmed().isEmpty())
        return matrix;
    if (readTransformList(text, matrix))
        return matrix;
    qDebug().noquote() << "getMatrixFromString - could not extract values from string:" << text;
    return QMatrix();
}

double readLength(const QString& text)
{
    const QChar* position = text.constData();
    // The end is moved back over trailing white space below, so the unit is compared without it.
    const QChar* end = position + text.size();
    skipSpaces(position, end);
    const double number = readNumber(position);
    skipSpaces(position, end);
    while (end > position && (end - 1)->isSpace())
        end--;
    // CSS units at 96 pixels an inch; an unknown unit reads as pixels
    const QStringRef unit(&text, int(position - text.constData()), int(end - position));
    const auto is = [&unit](const char* name) {
        return unit.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    // Pixels per unit: "12pt" becomes 12 * 96 / 72 = 16.
    double perUnit = 1;
    if (is("pt"))
        perUnit = 96. / 72;
    else if (is("pc"))
        perUnit = 16;
    else if (is("mm"))
        perUnit = 96. / 25.4;
    else if (is("cm"))
        perUnit = 96. / 2.54;
    else if (is("in"))
        perUnit = 96;
    return finiteOrZero(number * perUnit);
}

void extractSvgAttributes(const QString& style, QList<SvgAttribute>* const attributes)
{
    // CSS declarations: the name up to the first colon, white space around both trimmed
    for (const QString& part : style.split(';')) {
        // Splitting at the first colon keeps later ones in the value. A part without a colon, such
        // as the empty one after a final ';', is dropped, while an empty name is kept here and
        // skipped by loadBoundingBoxAttributes().
        const int colon = part.indexOf(':');
        if (colon < 0)
            continue;
        *attributes << SvgAttribute{part.left(colon).trimmed(), part.mid(colon + 1).trimmed()};
    }
}

// Replaces the current color's alpha and remembers the opacity, so that a color set later is
// scaled by it too.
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
    mGradientObjectUnits = gradient.fObjectUnits;
    // a gradient still waiting for its stops leaves the paint as it was
    if (mGradient)
        mPaintType = PaintType::gradient;
}

void FillSvgAttributes::apply(BoundingBox* const box, const PaintSetting::Target target,
                              const QRectF& objectBounds) const
{
    // Other boxes take no paint of their own; their attributes still reach child elements through
    // setParent().
    if (!box->toPathBox())
        return;
    // a gradient in the shape's own units spans its bounding box
    QMatrix units;
    // Maps the unit square onto the bounds: with a 100 by 50 box at (10, 20), the point (0.5, 1)
    // becomes (60, 70). isValid() asks for a width and height above 0; otherwise the units stay
    // the identity.
    if (mGradientObjectUnits && objectBounds.isValid())
        units = QMatrix(objectBounds.width(), 0, 0, objectBounds.height(), objectBounds.x(),
                        objectBounds.y());
    if (mPaintType == PaintType::flat) {
        const ColorSetting color(ColorMode::rgb, ColorParameter::all, mColor.redF(),
                                 mColor.greenF(), mColor.blueF(), mColor.alphaF(),
                                 ColorSettingType::change);
        ColorPaintSetting(target, color).apply(box);
    } else if (mPaintType == PaintType::gradient) {
        GradientPaintSetting(target, mGradient).apply(box);
        GradientTypePaintSetting(target, mGradientType).apply(box);
        GradientPtsPosSetting(target, units.map(mGradientStart), units.map(mGradientEnd))
            .apply(box);
        GradientTransformSetting(target, mGradientTransform * units).apply(box);
    }
    PaintSettingsAnimator* const settings =
        target == PaintSetting::FILL ? box->getFillSettings() : box->getStrokeSettings();
    // Set for all paint types, as "none" goes through neither branch above and is recorded here
    // alone.
    if (settings)
        settings->setPaintType(mPaintType);
}

void StrokeSvgAttributes::apply(BoundingBox* const box, const QRectF& objectBounds) const
{
    // the box's own transform scales the line as it draws it
    box->strokeWidthAction(QrealAction::sMakeSet(finiteOrZero(mLineWidth)));
    FillSvgAttributes::apply(box, PaintSetting::OUTLINE, objectBounds);
}

// Weight and slant are clamped here because the setters get them as read: a font-weight of 5000
// arrives unbounded and becomes 1000.
kFont TextSvgAttributes::getFont() const
{
    kFontStyle style;
    style.weight = qBound(0, mWeight, 1000);
    style.width = 5;
    style.slant = qBound(0, mSlant, 2);
    return kFont(mFamily, mSize, style);
}

BoxSvgAttributes::BoxSvgAttributes()
{
    // what SVG paints a shape with when nothing says otherwise
    mFillAttributes.setColor(Qt::black);
}

// Copies what SVG inherits; the id, opacity and transform belong to each element and are left out.
// It overwrites the black default fill and any values read before, so it has to run before the
// element's own attributes are loaded.
void BoxSvgAttributes::setParent(const BoxSvgAttributes& parent)
{
    mFillAttributes = parent.mFillAttributes;
    mStrokeAttributes = parent.mStrokeAttributes;
    mTextAttributes = parent.mTextAttributes;
    mFillRule = parent.mFillRule;
}

// The new transform goes inside the one already held, so it acts on points first and the two
// combine instead of the later replacing the earlier.
void BoxSvgAttributes::applyTransform(const QString& value)
{
    mRelTransform = getMatrixFromString(value) * mRelTransform;
}

// Takes presentation attributes and style declarations alike. Names are matched exactly and
// unknown ones are ignored. A later entry normally replaces an earlier one, but relative values
// such as "bolder" or a percentage width build on what is held at that moment, often the parent's
// value.
void BoxSvgAttributes::applyStyleEntry(const SvgAttribute& entry)
{
    const QString& name = entry.fName;
    const QString& value = entry.fValue;
    if (name == "fill") {
        setFillAttribute(value);
    } else if (name == "fill-rule") {
        // Any value other than "nonzero" selects even-odd.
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
        const double size = qBound(-1e6, readLength(value), 1e6);
        // Rounds to the nearest whole pixel: "9.5pt" is 12.67 pixels and becomes 13.
        mTextAttributes.setFontSize(int(std::floor(size + 0.5)));
    } else if (name == "font-style") {
        if (value == "normal")
            mTextAttributes.setFontSlant(kFontStyle::upright);
        else if (value == "italic")
            mTextAttributes.setFontSlant(kFontStyle::italic);
        else if (value == "oblique")
            mTextAttributes.setFontSlant(kFontStyle::oblique);
    } else if (name == "font-weight") {
        // The weight so far, normally the parent's, from which "bolder" and "lighter" step by 100
        // and stop at 900 and 100: 700 becomes 800, and 900 stays.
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
        // Kept in percent, the form apply() passes to the box: 0.5 becomes 50.
        mOpacity = readNumber(value) * 100;
    } else if (name == "stroke") {
        setStrokeAttribute(value);
    } else if (name == "stroke-linecap") {
        // Values other than "butt" and "round" give square caps; for joins below, the fallback is
        // bevel.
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
            // A percentage is taken of the width held so far: "50%" under a parent's width of 4
            // gives 2.
            mStrokeAttributes.setLineWidth(mStrokeAttributes.getLineWidth() *
                                           toFiniteDouble(value.left(percent)) / 100);
        } else {
            mStrokeAttributes.setLineWidth(readLength(value));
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
    // presentation attributes first: the style wins over them, as in CSS. Applied in this
    // order whatever their order in the element (the fill before its opacity); the
    // element's attributes are walked once, as most elements carry few of them.
    static const QStringList presentation = {
        "fill",         "fill-opacity", "fill-rule",      "stroke",         "stroke-opacity",
        "stroke-width", "opacity",      "font-family",    "font-size",      "font-style",
        "font-weight",  "text-anchor",  "stroke-linecap", "stroke-linejoin"};
    // One slot per name in the list above, so the index found for an attribute also fixes when it
    // is applied.
    QVarLengthArray<QString, 16> given(presentation.count());
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); i++) {
        const QDomAttr attribute = attributes.item(i).toAttr();
        const int index = presentation.indexOf(attribute.name());
        if (index >= 0)
            given[index] = attribute.value().trimmed();
    }
    for (int i = 0; i < presentation.count(); i++) {
        // Skipping "inherit" is enough to inherit, since setParent() has already put the parent's
        // value in place.
        if (!given[i].isEmpty() && given[i] != "inherit")
            applyStyleEntry({presentation.at(i), given[i]});
    }
    if (element.hasAttribute("id"))
        mId = element.attribute("id");
    // Declarations are applied in written order, so the last of two with the same name wins.
    QList<SvgAttribute> style;
    extractSvgAttributes(element.attribute("style"), &style);
    for (const SvgAttribute& entry : qAsConst(style)) {
        if (entry.fName.isEmpty() || entry.fValue == "inherit")
            continue;
        applyStyleEntry(entry);
    }
    const QString transform = element.attribute("transform");
    // Comes after the style, so a transform given there stays outside this one.
    if (!transform.isEmpty())
        applyTransform(transform);

    // apply() reads these parts, not the matrix. applyTransform() does not refresh them, so a
    // transform added after this call would show in hasTransform() but not on the box.
    mDecomposedTransform = MatrixDecomposition::decompose(mRelTransform);
    const TransformValues& v = mDecomposedTransform;
    const bool finite = std::isfinite(v.fMoveX) && std::isfinite(v.fMoveY) &&
                        std::isfinite(v.fRotation) && std::isfinite(v.fXScale) &&
                        std::isfinite(v.fYScale) && std::isfinite(v.fXShear) &&
                        std::isfinite(v.fYShear);
    if (!finite) {
        qDebug().noquote() << "Transform without a finite decomposition read as the identity:"
                           << element.attribute("transform");
        // The matrix and its parts are reset together, so hasTransform() and apply() keep
        // agreeing.
        mRelTransform = QMatrix();
        mDecomposedTransform = TransformValues();
    }
}

void BoxSvgAttributes::setFillAttribute(const QString& value)
{
    // Tries "none", then a color, then a gradient link. A value that fits none of them leaves the
    // paint from the parent or an earlier entry and is logged; setStrokeAttribute() does the same
    // for the outline.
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
    // The two scale entries are compared after taking away 1, their value in the identity; the
    // other four should be 0.
    return !(isZero4Dec(m.dx()) && isZero4Dec(m.dy()) && isZero4Dec(m.m11() - 1) &&
             isZero4Dec(m.m22() - 1) && isZero4Dec(m.m12()) && isZero4Dec(m.m21()));
}

// Expects loadBoundingBoxAttributes() to have run, which fills the transform parts, and the object
// bounds to be set when a gradient uses the shape's own units. Name, opacity and transform go to
// any box; paint and font go to path boxes and text boxes.
void BoxSvgAttributes::apply(BoundingBox* const box) const
{
    // Without an id the box keeps the name it has.
    if (!mId.isEmpty())
        box->prp_setName(mId);
    if (PathBox* const pathBox = box->toPathBox()) {
        mStrokeAttributes.apply(box, mObjectBounds);
        mFillAttributes.apply(box, PaintSetting::FILL, mObjectBounds);
        if (const auto text = dynamic_cast<TextBox*>(pathBox))
            text->setFont(mTextAttributes.getFont());
    }
    const TransformValues& v = mDecomposedTransform;
    BoxTransformAnimator* const transform = box->getBoxTransformAnimator();
    // The conversion to percent can overflow even from a finite number: 1e307 * 100 is infinite
    // and becomes 0.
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
    // Has to come before the base apply() below, which places gradients in the shape's own units
    // by these bounds. They are taken from the path as read, before the box's transform.
    setObjectBounds(mPath.computeTightBounds().toQRectF());
    paths->setFillType(getFillRule());
    BoxSvgAttributes::apply(path);
}
