#ifndef MEDIAFACTORIES_H
#define MEDIAFACTORIES_H

#include "smartPointers/selfref.h"

#include <QString>

#include <functional>

class kBoxOrSound;

// Makers of the objects that media files become. The media boxes install
// them; a kind without a maker fails its import with a message naming it.
namespace MediaFactories {
enum class Kind
{
    image,
    imageSequence,
    video,
    sound,
    svgLink
};
using Factory = std::function<qsptr<kBoxOrSound>(const QString& path)>;
// returns the maker it replaces; an empty one removes it
Factory install(Kind kind, const Factory& factory);
} // namespace MediaFactories

// an image box named after the file
qsptr<kBoxOrSound> createImageBox(const QString& path);
// the images of a folder
qsptr<kBoxOrSound> createImageSequenceBox(const QString& path);
qsptr<kBoxOrSound> createVideoForPath(const QString& path);
qsptr<kBoxOrSound> createSoundForPath(const QString& path);
// a box that shows an SVG file and follows its changes
qsptr<kBoxOrSound> createSvgLinkBox(const QString& path);

#endif // MEDIAFACTORIES_H
