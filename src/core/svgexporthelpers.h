#ifndef SVGEXPORTHELPERS_H
#define SVGEXPORTHELPERS_H

#include <QDomElement>
#include <QString>

class SvgExporter;
class kPath;
struct iValueRange;

// Small operations every SVG writer shares.
namespace SvgExportHelpers {

// An element id made from an object's address: "0x" and 16 lower-case hex digits.
QString ptrToStr(const void* ptr);
// Repeats the animation forever, or makes it keep its last value.
void assignLoop(QDomElement& animation, bool loop);
// Shows the element only over the given scene frames of the export; nothing when
// they cover the whole export.
void assignVisibility(SvgExporter& exp, QDomElement& ele, const iValueRange& absRange);

// The path's "d" text: absolute moves, lines, quadratics, cubics and closes, the
// numbers as short as they print; empty for an empty path.
QString pathToSvgString(const kPath& path);

} // namespace SvgExportHelpers

#endif // SVGEXPORTHELPERS_H
