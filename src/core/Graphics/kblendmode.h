#ifndef KBLENDMODE_H
#define KBLENDMODE_H

#include <QImage>
#include <QPainter>

// How a drawn layer combines with what lies below it. The codes are stored in
// files: keep them.
enum class kBlendMode : int
{
    kClear = 0,
    kSrc = 1,
    kDst = 2,
    kSrcOver = 3,
    kDstOver = 4,
    kSrcIn = 5,
    kDstIn = 6,
    kSrcOut = 7,
    kDstOut = 8,
    kSrcATop = 9,
    kDstATop = 10,
    kXor = 11,
    kPlus = 12,
    kModulate = 13,
    kScreen = 14,
    kOverlay = 15,
    kDarken = 16,
    kLighten = 17,
    kColorDodge = 18,
    kColorBurn = 19,
    kHardLight = 20,
    kSoftLight = 21,
    kDifference = 22,
    kExclusion = 23,
    kMultiply = 24,
    kHue = 25,
    kSaturation = 26,
    kColor = 27,
    kLuminosity = 28,
    kLastMode = kLuminosity
};

// Codes outside 0 to 28 give srcOver.
kBlendMode gBlendModeFromCode(int code);

// Qt's composition mode for the mode; false for the modes Qt lacks (modulate, hue,
// saturation, color, luminosity), which gCompositeImage does pixel by pixel.
bool gQtCompositionMode(kBlendMode mode, QPainter::CompositionMode* qtMode);

// Composites src onto dst (premultiplied ARGB32) with its top left corner at pos, for
// any mode. coverage, when given, is a mask of src's size whose alpha says how much of
// each pixel the drawing covers: dst becomes coverage * blend + (1 - coverage) * dst.
// Pixels outside src are left alone.
void gCompositeImage(const QImage& src, QImage& dst, const QPoint& pos, kBlendMode mode,
                     const QImage* coverage = nullptr);

#endif // KBLENDMODE_H
