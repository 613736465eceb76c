#ifndef SVGIMPORTER_H
#define SVGIMPORTER_H

#include "smartPointers/selfref.h"

#include <QByteArray>
#include <QSharedPointer>
#include <QString>

#include <functional>

class BoundingBox;
class Gradient;
class QDomDocument;
class QIODevice;

// Turns an SVG document into boxes: paths, polylines and polygons into vector paths,
// rectangles, circles and ellipses, text spans, groups, and gradients made through the
// caller's creator in the target scene. The result is the only box the document makes,
// the group of them when it makes more, or null. Runs on the GUI thread, one import at
// a time; a failed import takes back the gradients it made. Elements of other tags are
// passed over with all they hold.
namespace ImportSVG {

using GradientCreator = std::function<Gradient*()>;

// A file whose drawing lies only in elements the import passes over (a "switch", "use",
// "line", ...) fails, naming them: "Nothing could be imported from <path>: its drawing is
// inside <switch>, which is not supported". One without any drawing gives null.
QSharedPointer<BoundingBox> loadSVGFile(const QString& path, const GradientCreator& creator);
// The user's import of a file: as loadSVGFile, and a file without any drawing fails too
// ("... it holds no drawing"), so that an import never adds nothing in silence.
QSharedPointer<BoundingBox> importSVGFile(const QString& path, const GradientCreator& creator);
// The text is scanned against the XML limits before it is parsed.
QSharedPointer<BoundingBox> loadSVGFile(QIODevice* device, const GradientCreator& creator);
QSharedPointer<BoundingBox> loadSVGFile(const QByteArray& data, const GradientCreator& creator);
QSharedPointer<BoundingBox> loadSVGFile(const QDomDocument& document,
                                        const GradientCreator& creator);

// Runs import with a creator that notes the gradients it makes; when import throws, they
// go back out of their scenes before the failure goes on, so a failed import leaves none.
void takeBackGradientsOnFailure(const GradientCreator& creator,
                                const std::function<void(const GradientCreator&)>& import);

} // namespace ImportSVG

#endif // SVGIMPORTER_H
