/*
 * Tests the helpers that decide whether two animated values differ and that blend them, for
 * curves, strings, booleans and plain numbers.
 */
#include "Animators/valueinterpolation.h"
#include "Segments/qcubicsegment1d.h"

#include <gtest/gtest.h>

// The second case moves all four values by half the limit and still counts as equal, so the values
// are judged singly, not by their sum.
TEST(ValueInterpolationTest, CurvesDifferFromOneMillionth)
{
    const qCubicSegment1D base(1, 2, 3, 4);
    const struct
    {
        qCubicSegment1D other;
        bool differs;
    } cases[] = {
        {qCubicSegment1D(1, 2, 3, 4), false},
        {qCubicSegment1D(1 + 5e-7, 2 + 5e-7, 3 - 5e-7, 4 + 5e-7), false},
        {qCubicSegment1D(1, 2, 3 + 2e-6, 4), true},
        {qCubicSegment1D(1 - 2e-6, 2, 3, 4), true},
        {qCubicSegment1D(1, 2, 3, 5), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gDiffers(base, c.other), c.differs) << c.other.c2();
        EXPECT_EQ(gDiffers(c.other, base), c.differs);
    }
    EXPECT_FALSE(gDiffers(QString("a"), QString("a")));
    EXPECT_TRUE(gDiffers(QString("a"), QString("a ")));
    EXPECT_TRUE(gDiffers(true, false));
}

TEST(ValueInterpolationTest, BlendsValueByValue)
{
    qCubicSegment1D a(0, 10, 20, 30);
    a.length();
    ASSERT_TRUE(a.lengthUpToDate());
    const qCubicSegment1D b(4, 2, 0, -30);
    // Starts as a copy of a curve whose length is measured, so blending has to mark the length as
    // outdated.
    qCubicSegment1D out = a;
    gInterpolate(a, b, 0.25, out);
    EXPECT_DOUBLE_EQ(out.p0(), 1);
    EXPECT_DOUBLE_EQ(out.c1(), 8);
    EXPECT_DOUBLE_EQ(out.c2(), 15);
    EXPECT_DOUBLE_EQ(out.p1(), 15);
    // the blend's length is measured anew
    EXPECT_FALSE(out.lengthUpToDate());

    double value;
    gInterpolate(2., 6., 0.75, value);
    EXPECT_DOUBLE_EQ(value, 5);
}
