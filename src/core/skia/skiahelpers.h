#ifndef SKIAHELPERS_H
#define SKIAHELPERS_H

#include "Graphics/kcanvas.h"
#include "Graphics/kfont.h"
#include "Graphics/kpath.h"

#include <QImage>
#include <QString>

class kReadStream;
class kWriteStream;

// Image helpers shared by rendering, painting and media code, and the raw bitmap record
// of the binary format: width and height as stream ints, then width x height pixels of
// four bytes R, G, B, A, premultiplied, row after row.
namespace SkiaHelpers {

// The pixel description every drawn bitmap uses.
struct ImageInfo
{
    int width = 0;
    int height = 0;
    QImage::Format format = QImage::Format_ARGB32_Premultiplied;
    // An image of this description, its pixels not initialised.
    QImage makeImage() const { return QImage(width, height, format); }
};

ImageInfo getPremulRGBAInfo(int width, int height);

// A copy with its own pixels; null for null.
QImage makeCopy(const QImage& src);
// Hands the bitmap's pixels to the returned image without copying and empties the bitmap;
// an empty bitmap gives null and stays as it was.
QImage transferDataToSkImage(QImage& bitmap);

void writeBitmap(const QImage& bitmap, kWriteStream& dst);
// Fails, before allocating, when the record's size cannot be in what is left of the stream.
QImage readBitmap(kReadStream& src);
void writeImg(const QImage& image, kWriteStream& dst);
QImage readImg(kReadStream& src);

// The outline drawn around selected objects: a black stroke 1.5 screen pixels wide under
// one of 0.75 in the colour; invScale is the inverse of the view zoom.
void drawOutlineOverlay(kCanvas* canvas, const kPath& path, float invScale, bool dashes,
                        float dashLength, const QColor& color);
void drawOutlineOverlay(kCanvas* canvas, const kPath& path, float invScale, const QColor& color);
void drawOutlineOverlay(kCanvas* canvas, const kPath& path, float invScale,
                        const QTransform& transform, bool dashes, float dashLength,
                        const QColor& color);
void drawOutlineOverlay(kCanvas* canvas, const kPath& path, float invScale,
                        const QTransform& transform, const QColor& color);

// The outline of the text laid out from (x, y) on the baseline, into path.
void textToPath(const kFont& font, float x, float y, const QString& text, kPath& path);

// Encodes the image ("png", "jpg", "webp", ... as Qt's image writers name them) at the
// quality 0 to 100 and writes the file.
void saveImage(const QString& path, const QImage& image, const QByteArray& format, int quality);

} // namespace SkiaHelpers

#endif // SKIAHELPERS_H
