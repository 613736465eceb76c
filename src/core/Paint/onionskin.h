#ifndef ONIONSKIN_H
#define ONIONSKIN_H

#include "smartPointers/stdpointer.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>

class DrawableAutoTiledSurface;
class kCanvas;

// The painted frames around the one being painted, drawn below it as tinted,
// half-transparent silhouettes: earlier frames in one colour, later ones in
// another, fainter the farther they are. Each side is tinted into one image once
// per set-up and then drawn as that image. GUI thread only.
class OnionSkin
{
public:
    struct Skin
    {
        Skin(DrawableAutoTiledSurface* surface, float weight);

        // the surface's tiles in pixels, inclusive; empty once the surface is gone
        QRect boundingRect() const;

        // guarded: a surface deleted before the next set-up is skipped
        StdPointer<DrawableAutoTiledSurface> fSurface;
        float fWeight;
    };

    class SkinsSide
    {
    public:
        explicit SkinsSide(const QColor& color) : fColor(color) {}

        QRect boundingRect() const;
        void clear();
        void setupImage();
        void draw(kCanvas* canvas);

        QColor fColor;
        QList<Skin> fSkins;
        // null until first drawn after a set-up
        QImage fImage;
        QPoint fImagePos;

    private:
        // the last image's pixels, reused by the next set-up of the same size
        QImage mStorage;
    };

    OnionSkin();

    void clear();
    void draw(kCanvas* canvas);

    SkinsSide fPrev;
    SkinsSide fNext;
};

#endif // ONIONSKIN_H
