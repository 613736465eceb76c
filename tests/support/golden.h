#ifndef KELOTEST_GOLDEN_H
#define KELOTEST_GOLDEN_H

#include <QString>

#include <gtest/gtest.h>

class QImage;

namespace kelotest {

// Whether image equals, pixel for pixel, the PNG at path. With KELO_UPDATE_GOLDENS
// set the image is written there instead. A mismatch names the first differing pixel.
::testing::AssertionResult matchesGolden(const QImage& image, const QString& path);

} // namespace kelotest

#endif // KELOTEST_GOLDEN_H
