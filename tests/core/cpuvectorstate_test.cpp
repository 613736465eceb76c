#include "cpuvectorstate.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

// Qt's colour fill leaves the upper halves of the vector registers in use, and
// the clear empties them; where the processor cannot tell, both calls are harmless.
TEST(CpuVectorState, ClearEmptiesWhatAColourFillLeftInUse)
{
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(10, 20, 30, 40));
    const int afterFill = gUpperVectorStateInUse();
    gClearUpperVectorState();
    const int afterClear = gUpperVectorStateInUse();
    if (afterFill < 0) {
        EXPECT_EQ(afterClear, -1);
        GTEST_SKIP() << "the processor cannot tell";
    }
    if (afterFill == 0)
        GTEST_SKIP() << "this Qt's colour fill leaves the state clean";
    EXPECT_EQ(afterClear, 0);
}
