#ifndef IMAGEPOOL_H
#define IMAGEPOOL_H

#include <QImage>
#include <QtGlobal>

// Keeps the pixels of large render images whose last copy went, for the next image of
// the same size: a scene frame dropped by an edit hands its memory to the render that
// replaces it, which would otherwise fault in fresh pages for every frame.
class ImagePool
{
public:
    // A premultiplied image of the size, its pixels not initialised; large ones come
    // from the pool (a kept buffer of the size or up to a quarter larger) and go back to
    // it when their last copy is destroyed.
    static QImage sMakeImage(int width, int height);

    // Frees every kept buffer.
    static void sClear();
    static qint64 sKeptBytes();
    static int sKeptCount();

    // Smaller images are left to the allocator, which reuses them well.
    static constexpr qint64 sMinPooledBytes = 1 << 20;
    static constexpr qint64 sMaxKeptBytes = qint64(512) << 20;
    // A buffer not asked for again this long is freed at the next pool call.
    static constexpr qint64 sKeepMsecs = 10000;
};

#endif // IMAGEPOOL_H
