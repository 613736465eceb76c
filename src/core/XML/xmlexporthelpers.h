#ifndef XMLEXPORTHELPERS_H
#define XMLEXPORTHELPERS_H

#include "Graphics/kblendmode.h"
#include "exceptions.h"

#include <QString>
#include <QStringRef>
#include <QTransform>

// Text forms of plain values in XML attributes. Parsing is strict: a text that is
// not a number fails instead of reading as 0.
namespace XmlExportHelpers {

// The composite-operation names of layered image files; modes without one are
// written as "svg:src-over", and unknown texts read as source-over.
QString blendModeToString(const kBlendMode mode);
// Also reads the names of stackBlendModeToString.
kBlendMode stringToBlendMode(const QString& text);
// The project's own stack lists name every mode: the names above where the table
// has one, names of their own for the rest.
QString stackBlendModeToString(const kBlendMode mode);

// "m11 m12 m21 m22 dx dy", six significant digits each.
QString matrixToString(const QTransform& m);
QTransform stringToMatrix(const QString& text);

double stringToDouble(const QStringRef& text);
double stringToDouble(const QString& text);
int stringToInt(const QStringRef& text);
int stringToInt(const QString& text);

// The integer in the text as an enumeration value. The range is checked on the
// integer itself, so a value that would wrap into the enumeration's type fails too.
template <typename T, typename S> T stringToEnum(const S& text, const int min, const int max)
{
    const int value = stringToInt(text);
    if (value < min || value > max)
        RuntimeThrow("Value outside of enum value range");
    return static_cast<T>(value);
}

} // namespace XmlExportHelpers

#endif // XMLEXPORTHELPERS_H
