#ifndef KPIECEBLUR_H
#define KPIECEBLUR_H

#include "krect.h"

#include <QImage>

#include <vector>

// A Gaussian blur of premultiplied ARGB32 pixels, one piece of an image at a time on the
// calling thread: three extended boxes a direction with running sums (a sampled kernel
// below sigma 2), pixels outside the image transparent. A piece reads the source only
// within reach() of its edges and writes only itself, and its cost per pixel does not grow
// with sigma, so the pieces of one image can be blurred on several threads and join
// without seams. No colour comes out above its alpha.
class kPieceBlur
{
public:
    explicit kPieceBlur(float sigma);

    // How far outside an area the source is read.
    int reach() const { return mReach; }

    // Blurs the area of src (src's pixels, right and bottom exclusive; it may lie partly
    // or wholly outside src) into dst, which has the area's size.
    void blur(const QImage& src, const kIRect& area, QImage& dst) const;

private:
    struct Scratch;
    // Blurs the scratch's lines: n positions of lanes values each, held after guard()
    // positions of its line buffer; returns the first position of the result.
    qint32* blurLines(Scratch& scratch, int n, int lanes) const;
    int guard() const;

    int mReach = 0;
    // the sampled kernel, empty when the boxes blur
    std::vector<float> mKernel;
    int mBoxRadius = 0;
    float mEndWeight = 0.f;
    float mScale = 1.f;
};

#endif // KPIECEBLUR_H
