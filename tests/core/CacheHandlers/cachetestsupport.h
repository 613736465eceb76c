#ifndef CACHETESTSUPPORT_H
#define CACHETESTSUPPORT_H

#include "CacheHandlers/hddcachablecachehandler.h"
#include "CacheHandlers/imagecachecontainer.h"
#include "framerange.h"

#include <QImage>

#include <ostream>

inline void PrintTo(const iValueRange& r, std::ostream* os)
{
    *os << "[" << r.min << ", " << r.max << "]";
}

namespace cachetest {

// A small opaque image whose pixels depend on seed, so round trips can be compared.
inline QImage patternImage(const int width, const int height, const int seed = 0,
                           const QImage::Format format = QImage::Format_RGBA8888_Premultiplied)
{
    QImage image(width, height, format);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            image.setPixel(
                x, y,
                qRgba((x * 7 + seed) & 255, (y * 13 + seed) & 255, (x + y + seed) & 255, 255));
        }
    }
    return image;
}

// An image container of range added to handler.
inline ImageCacheContainer* addImageCont(HddCachableCacheHandler& handler, const iValueRange& range,
                                         const QImage& image)
{
    const auto cont = StdSelfRef::sCreate<ImageCacheContainer>(image, range, &handler);
    return handler.addContainer(cont) ? cont.get() : nullptr;
}

} // namespace cachetest

#endif // CACHETESTSUPPORT_H
