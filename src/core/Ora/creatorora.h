#ifndef CREATORORA_H
#define CREATORORA_H

#include "Ora/oraimage.h"

class QIODevice;
class ZipFileSaver;

// Writes layered images as OpenRaster archives: "mimetype" first and stored, the stack,
// the layer files depth first, and on request the merged image with its thumbnail.
namespace CreatorOra {

// dst must be open for writing and seekable.
void save(QIODevice* dst, const OraImageQ& image, bool withMerged);
// Replaces the file at the path only once the archive is complete.
void save(const QString& path, const OraImageQ& image, bool withMerged);
void save(ZipFileSaver& saver, const OraImageQ& image, bool withMerged);

// The PNG layers painted source-over, bottom first, each at its own offset: 16 bits a
// channel, premultiplied, the canvas's size.
QImage mergedImage(const OraImageQ& image);

// The longer side of the thumbnail.
constexpr int sThumbnailSide = 256;

} // namespace CreatorOra

#endif // CREATORORA_H
