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

    // The whole image in two steps, each cut into bands that read nothing twice: every
    // row band of src into the same rows of dst, then every column band of dst in place.
    // The bands of one step may run at once on several threads and in any order; the
    // second step starts when the first is done. dst has src's size and its own pixels
    // (bits and bytes per line of an image not shared). The result is blur()'s of the
    // whole image.
    static int sRowBands(int height);
    static int sColumnBands(int width);
    void blurRowBand(const QImage& src, int band, uchar* dstBits, qsizetype dstStride) const;
    void blurColumnBand(uchar* bits, qsizetype stride, int width, int height, int band) const;

private:
    struct Scratch;
    // Blurs along x the rows top to top + count of src (zero outside it) over the columns
    // left to left + width, into rows of out.
    void blurRows(Scratch& scratch, const QImage& src, int left, int width, int top, int count,
                  uchar* out, qsizetype outStride) const;
    // Blurs along y the columns from to to of count rows at in, with pad rows of zero
    // added above and below, and writes the rows from the reach on, outCount of them, into
    // out (which may be in).
    void blurColumns(Scratch& scratch, const uchar* in, qsizetype inStride, int count, int pad,
                     int from, int to, uchar* out, qsizetype outStride, int outCount) const;
    void reserveLines(Scratch& scratch, int length) const;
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
