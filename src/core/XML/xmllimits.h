#ifndef XMLLIMITS_H
#define XMLLIMITS_H

#include <QByteArray>

class QIODevice;

// Bounds on XML that comes from outside (SVG files, layered-image stacks, project
// entries). The document tree is built recursively and holds every element, so a text
// past these is refused from a streaming scan before any tree is built.
namespace XmlLimits {

// Nesting levels of elements; no drawing or layer stack comes near it.
constexpr int sMaxDepth = 256;
constexpr int sMaxElements = 1000000;

// The whole content of the device; throws when it holds more than
// ZipFileLoader::sMaxXmlEntrySize bytes or cannot be read.
QByteArray readAll(QIODevice* device);
// Throws naming the limit when the text is larger, nests deeper or holds more elements
// than allowed, and with the reader's message when it is not well-formed XML.
void scan(const QByteArray& xml);

} // namespace XmlLimits

#endif // XMLLIMITS_H
