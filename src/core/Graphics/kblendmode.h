#ifndef KBLENDMODE_H
#define KBLENDMODE_H

#include <QImage>
#include <QPainter>

// How a drawn colour combines with what is below. The codes are stored in files.
enum class kBlendMode {
    clear = 0, src, dst, srcOver, dstOver, srcIn, dstIn, srcOut, dstOut, srcATop, dstATop,
    xorMode, plus, modulate, screen, overlay, darken, lighten, colorDodge, colorBurn,
    hardLight, softLight, difference, exclusion, multiply, hue, saturation, color, luminosity,
    lastMode = luminosity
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
