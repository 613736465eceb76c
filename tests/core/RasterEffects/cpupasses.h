#ifndef CPUPASSES_H
#define CPUPASSES_H

#include "RasterEffects/effectsubtaskspawner.h"
#include "RasterEffects/rastereffectcaller.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

// Runs a caller's CPU pass over an image cut into pieces as the spawner cuts them and
// hands them out, one piece after another on this thread; pos is the image's top-left in
// global pixels.
inline QImage runCpuPass(RasterEffectCaller& caller, const QImage& source, int pieces,
                         const QPoint& pos = QPoint())
{
    QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    image.detach();
    const bool separate = caller.srcDstSeparation();
    QImage dst;
    if (separate) {
        dst = QImage(image.size(), QImage::Format_ARGB32_Premultiplied);
        dst.fill(0);
    }
    CpuRenderData data;
    data.fPosX = pos.x();
    data.fPosY = pos.y();
    data.fWidth = image.width();
    data.fHeight = image.height();
    for (const auto& tile :
         EffectSubTaskSpawner::sSplit(kIRect(0, 0, image.width(), image.height()), pieces)) {
        auto tools = EffectSubTaskSpawner::sPieceTools(
            image.bits(), image.width(), image.height(), image.bytesPerLine(),
            separate ? dst.bits() : nullptr, dst.bytesPerLine(), tile);
        data.fTexTile = tile;
        caller.processCpu(tools, data);
    }
    return separate ? dst : image;
}

// A premultiplied image of one pixel.
inline QImage onePixel(QRgb premultiplied)
{
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    reinterpret_cast<QRgb*>(image.scanLine(0))[0] = premultiplied;
    return image;
}

// The premultiplied pixel at (x, y), as stored.
inline QRgb rawPixel(const QImage& image, int x, int y)
{
    return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
}

// Premultiplied noise, the same for the same seed.
inline QImage premultipliedNoise(int width, int height, quint32 seed = 3)
{
    QRandomGenerator random(seed);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const int a = random.bounded(256);
            reinterpret_cast<QRgb*>(image.scanLine(y))[x] =
                qRgba(random.bounded(a + 1), random.bounded(a + 1), random.bounded(a + 1), a);
        }
    }
    return image;
}

// A filled disc and a rectangle of half coverage on transparency.
inline QImage shapes(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(230, 60, 20));
    painter.drawEllipse(QPointF(width * 0.35, height * 0.5), height * 0.3, height * 0.3);
    painter.setBrush(QColor(20, 90, 250, 128));
    painter.drawRect(QRectF(width * 0.6, height * 0.2, width * 0.25, height * 0.5));
    return image;
}

#endif // CPUPASSES_H
