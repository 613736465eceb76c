#ifndef KPARSEPATH_H
#define KPARSEPATH_H

#include <QByteArray>

class kPath;

// Reads SVG path data: every command in its absolute and relative form, implicit
// repeats, arcs turned into cubics, numbers with exponents and arc flags without
// separators. The counterpart of SvgExportHelpers::pathToSvgString.
namespace kParsePath {

// False, with result untouched, when the text does not follow the grammar.
bool FromSVGString(const QByteArray& text, kPath* result);

} // namespace kParsePath

#endif // KPARSEPATH_H
