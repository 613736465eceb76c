#ifndef SVGEXPORTHELPERS_H
#define SVGEXPORTHELPERS_H

#include <QByteArray>
#include <QDomElement>
#include <QString>

class QImage;

class ComplexTask;
class SvgExporter;
class kTaskBase;
class kPath;
struct iValueRange;

// Small operations every SVG writer shares.
namespace SvgExportHelpers {

// Repeats the animation forever, or makes it keep its last value.
void assignLoop(QDomElement& animation, bool loop);
// Shows the element only over the given scene frames of the export; nothing when
// they cover the whole export.
void assignVisibility(SvgExporter& exp, QDomElement& ele, const iValueRange& absRange);

// Appends to the definitions an "image" of the picture's pixel size at (0, 0) under the
// id, embedded as a PNG data URI. A picture that cannot be encoded gives an image of size
// 0 without a link, and the export reports it once.
void defImage(SvgExporter& exp, const QImage& image, const QString& id);
// defImage, unless the definitions already hold an "image" of the id: boxes sharing a
// picture, or a frame shown twice, use one definition.
void defImageOnce(SvgExporter& exp, const QImage& image, const QString& id);

// A key time or a duration in seconds as the animations write them: 6 significant digits.
QString timeText(double value);
// Gives the element each attribute's first value; with more than one key, appends an
// "animate" per attribute that switches to the next value at each key time (fractions of
// the export), holding the first value from 0 and the last up to 1. The attributes named
// in discrete jump instead of sliding between keys.
void assignSwitches(SvgExporter& exp, QDomElement& element, QStringList keyTimes,
                    QList<QPair<QString, QStringList>> attributes, const QStringList& discrete);
// Runs the saver's first step; when it is not done then, the scheduler keeps it and it is
// returned for the element's task to wait for.
kTaskBase* startSaver(const QSharedPointer<ComplexTask>& saver);

// The path's "d" text: absolute moves, lines, quadratics, cubics and closes, the
// numbers as short as they print; empty for an empty path.
QString pathToSvgString(const kPath& path);

} // namespace SvgExportHelpers

// "data:image/png;base64," and the Base64 of the picture as PNG (Qt's default compression:
// at full quality it would be stored uncompressed); empty when it cannot be encoded.
QByteArray asDataUri(const QImage& image);

#endif // SVGEXPORTHELPERS_H
