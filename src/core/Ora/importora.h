#ifndef IMPORTORA_H
#define IMPORTORA_H

#include "Ora/oraimage.h"

#include <QSize>

#include <memory>

class QIODevice;

// Reads OpenRaster archives: the whole layered image, only its stored merged image, or
// only its canvas size. Failures throw, naming the entry and the archive; the stack
// text and every picture are checked against the XML and image limits before they are
// parsed or decoded.
namespace ImportORA {

// Layers as their files decode.
std::shared_ptr<OraImageQ> readOraFileQImage(const QString& path);
// Layers premultiplied, ready to draw.
std::shared_ptr<OraImageQ> readOraFileSkImage(const QString& path);
// The stored "mergedimage.png", premultiplied; null when it does not decode.
QImage loadContainedMerged(const QString& path);

// The stack of a stack.xml text, layer files not loaded. A "w" or "h" that is missing or
// not a non-negative integer reads as 0; a "layer" whose "src" ends neither in "png" nor
// in "svg" is left out.
std::shared_ptr<OraImageQ> parseStackXml(QIODevice* src);
// Only the canvas size; -1 for a missing or invalid side.
QSize parseOraSize(QIODevice* src);

// How messages name a layer: its name and its file in the archive.
QString describeLayer(const OraLayer& layer);

} // namespace ImportORA

#endif // IMPORTORA_H
