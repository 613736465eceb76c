#ifndef KELOTEST_GOLDEN_H
#define KELOTEST_GOLDEN_H

#include <QString>

#include <gtest/gtest.h>

class QImage;

namespace kelotest {

// Whether image equals, pixel for pixel, the PNG at path. With KELO_UPDATE_GOLDENS
// set the image is written there instead. A mismatch names the first differing pixel.
::testing::AssertionResult matchesGolden(const QImage& image, const QString& path);

// How far a picture of widgets may stray from its golden: rendering details (anti-aliased
// text, a font hinting change) move few pixels a little, a wrong layout moves many.
struct GoldenTolerance
{
    // a pixel counts as different when a channel is off by more than this
    int channel = 16;
    // the share of different pixels allowed
    double share = 0.002;
};

// As matchesGolden, within the tolerance.
::testing::AssertionResult matchesGoldenWithin(const QImage& image, const QString& path,
                                               const GoldenTolerance& tolerance = {});

// Whether two pictures of the same brush stroke show the same line although its dabs fall at
// other places along it: what they cover (their alpha summed) within half a percent, and no
// pixel's alpha off by more than an eighth. Both must be of one size.
::testing::AssertionResult sameStrokeCover(const QImage& got, const QImage& expected);
// How many pixels of the picture are not wholly transparent.
int markedPixels(const QImage& image);

} // namespace kelotest

#endif // KELOTEST_GOLDEN_H
