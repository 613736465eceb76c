/*
 * Converts blend modes, matrices and numbers to attribute text and back. Blend modes go through
 * two tables, one of shared names and one of the project's own, each searched in both directions
 * so that writing and reading cannot drift apart. Matrix parsing builds on the strict number
 * parsers, so one bad component fails the whole matrix, while an unknown blend name falls back to
 * a default.
 */
#include "xmlexporthelpers.h"

#include "exceptions.h"

#include <QVector>

namespace {

struct BlendModeName
{
    kBlendMode mode;
    const char* text;
};

// A mode or a name must appear once across both tables, since each search stops at its first
// match.
const BlendModeName gBlendModeNames[] = {
    {kBlendMode::kSrcOver, "svg:src-over"},
    {kBlendMode::kDstIn, "svg:dst-in"},
    {kBlendMode::kDstOut, "svg:dst-out"},
    {kBlendMode::kSrcATop, "svg:src-atop"},
    {kBlendMode::kDstATop, "svg:dst-atop"},
    {kBlendMode::kPlus, "svg:plus"},
    {kBlendMode::kScreen, "svg:screen"},
    {kBlendMode::kOverlay, "svg:overlay"},
    {kBlendMode::kDarken, "svg:darken"},
    {kBlendMode::kLighten, "svg:lighten"},
    {kBlendMode::kColorDodge, "svg:color-dodge"},
    {kBlendMode::kColorBurn, "svg:color-burn"},
    {kBlendMode::kHardLight, "svg:hard-light"},
    {kBlendMode::kSoftLight, "svg:soft-light"},
    {kBlendMode::kDifference, "svg:difference"},
    {kBlendMode::kMultiply, "svg:multiply"},
    {kBlendMode::kHue, "svg:hue"},
    {kBlendMode::kSaturation, "svg:saturation"},
    {kBlendMode::kColor, "svg:color"},
    {kBlendMode::kLuminosity, "svg:luminosity"},
};

// modes the layered-image table lacks
const BlendModeName gOwnBlendModeNames[] = {
    {kBlendMode::kClear, "kelo:clear"},
    {kBlendMode::kSrc, "kelo:src"},
    {kBlendMode::kDst, "kelo:dst"},
    {kBlendMode::kDstOver, "kelo:dst-over"},
    {kBlendMode::kSrcIn, "kelo:src-in"},
    {kBlendMode::kSrcOut, "kelo:src-out"},
    {kBlendMode::kXor, "kelo:xor"},
    {kBlendMode::kModulate, "kelo:modulate"},
    {kBlendMode::kExclusion, "kelo:exclusion"},
};

// Null tells the caller that this table lacks the mode, leaving the choice of fallback to it.
template <size_t N> const char* nameOfMode(const BlendModeName (&table)[N], const kBlendMode mode)
{
    for (const auto& name : table) {
        if (name.mode == mode)
            return name.text;
    }
    return nullptr;
}

// On a miss the mode argument is left untouched, which lets the caller preset a default and try
// several tables.
template <size_t N>
bool modeOfName(const BlendModeName (&table)[N], const QString& text, kBlendMode& mode)
{
    for (const auto& name : table) {
        if (text == QLatin1String(name.text)) {
            mode = name.mode;
            return true;
        }
    }
    return false;
}

} // namespace

QString XmlExportHelpers::stackBlendModeToString(const kBlendMode mode)
{
    // The own table has to be asked first, because blendModeToString() answers for every mode:
    // kXor gives "kelo:xor" here but would come back from there as "svg:src-over".
    if (const char* const own = nameOfMode(gOwnBlendModeNames, mode))
        return QString::fromLatin1(own);
    return blendModeToString(mode);
}

QString XmlExportHelpers::blendModeToString(const kBlendMode mode)
{
    const char* const name = nameOfMode(gBlendModeNames, mode);
    return QString::fromLatin1(name ? name : "svg:src-over");
}

kBlendMode XmlExportHelpers::stringToBlendMode(const QString& text)
{
    kBlendMode mode = kBlendMode::kSrcOver;
    if (!modeOfName(gBlendModeNames, text, mode))
        modeOfName(gOwnBlendModeNames, text, mode);
    return mode;
}

QString XmlExportHelpers::matrixToString(const QTransform& m)
{
    // Only the affine part is written. A translation of 1234.5678 is stored as "1234.57", so a
    // matrix read back may differ slightly from the one saved.
    return QString("%1 %2 %3 %4 %5 %6")
        .arg(m.m11())
        .arg(m.m12())
        .arg(m.m21())
        .arg(m.m22())
        .arg(m.dx())
        .arg(m.dy());
}

QTransform XmlExportHelpers::stringToMatrix(const QString& text)
{
    // Repeated, leading or trailing spaces do not count as parts, but a missing or extra number
    // fails.
    const QVector<QStringRef> parts = text.splitRef(' ', Qt::SkipEmptyParts);
    if (parts.count() != 6)
        RuntimeThrow("Invalid matrix value '" + text + "'");
    return QTransform(stringToDouble(parts[0]), stringToDouble(parts[1]), stringToDouble(parts[2]),
                      stringToDouble(parts[3]), stringToDouble(parts[4]), stringToDouble(parts[5]));
}

double XmlExportHelpers::stringToDouble(const QStringRef& text)
{
    bool ok = false;
    // This conversion uses the C locale, so "0.5" reads the same whatever the user's decimal
    // separator is.
    const double result = text.toDouble(&ok);
    if (!ok)
        RuntimeThrow("Invalid value " + text.toString());
    return result;
}

double XmlExportHelpers::stringToDouble(const QString& text)
{
    return stringToDouble(QStringRef(&text));
}

int XmlExportHelpers::stringToInt(const QStringRef& text)
{
    bool ok = false;
    // With the base fixed at 10, "010" reads as 10 and "0x10" fails, as does a number too large
    // for an int.
    const int result = text.toInt(&ok, 10);
    if (!ok)
        RuntimeThrow("Invalid value " + text.toString());
    return result;
}

int XmlExportHelpers::stringToInt(const QString& text)
{
    return stringToInt(QStringRef(&text));
}
