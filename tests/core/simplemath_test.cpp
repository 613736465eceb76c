/*
 * Pins the numeric helpers at the points where a wrong comparison or rounding direction would
 * show: values on and just beside a tolerance, negative numbers, halves and unit limits. The tests
 * share no state, and apart from the random draws they compare a result with a worked number.
 */
#include "memorysizes.h"
#include "simplemath.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Tolerances, ThresholdsAreStrict)
{
    struct Case
    {
        // The helper runs while the table is built, so the text beside it is what names the call
        // in a failure.
        bool got;
        bool expected;
        const char* what;
    };
    // The limit itself belongs to neither side: 0.0001 is not zero for isZero4Dec and not nonzero
    // for isNonZero.
    const Case cases[] = {
        {isZero4Dec(0.0001), false, "isZero4Dec(0.0001)"},
        {isZero4Dec(0.0000999), true, "isZero4Dec(0.0000999)"},
        {isNonZero(0.0001), false, "isNonZero(0.0001)"},
        {isNonZero(-0.00011), true, "isNonZero(-0.00011)"},
        {isOne6Dec(1.0000005), true, "isOne6Dec(1.0000005)"},
        {isZeroOrOne6Dec(0.5), false, "isZeroOrOne6Dec(0.5)"},
        {isInteger4Dec(2.99995), true, "isInteger4Dec(2.99995)"},
        {isInteger4Dec(2.5), false, "isInteger4Dec(2.5)"},
        {isZero1Dec(0.1), false, "isZero1Dec(0.1)"},
        {isZero2Dec(0.009f), true, "isZero2Dec(0.009f)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST(Tolerances, FloorAndClamps)
{
    // A value within the tolerance of the next integer snaps up to it: 2.99995 is 0.00005 short
    // and gives 3, while 2.9998 is 0.0002 short and gives 2.
    EXPECT_EQ(floor4Dec(-0.00005), 0);
    EXPECT_EQ(floor4Dec(7.00009), 7);
    EXPECT_EQ(floor4Dec(7.0002), 7);
    EXPECT_EQ(floor4Dec(-7.0002), -8);
    EXPECT_EQ(floor4Dec(2.99995), 3);
    EXPECT_EQ(floor4Dec(2.9998), 2);
    EXPECT_EQ(floor4Dec(-1.5), -2);
    // With the bounds crossed, the last argument wins.
    EXPECT_EQ(clamp(5, 10, 0), 0);
    EXPECT_EQ(truncateU8(300), 255);
    EXPECT_EQ(truncateU8(-3), 0);
    EXPECT_EQ(qRound(2.5), 3);
    // Halves go up, not away from zero: 2.5 gives 3 but -2.5 gives -2.
    EXPECT_EQ(qRound(-2.5), -2);
}

TEST(Vectors, AnglesAndBounds)
{
    // The squares keep their signs: 9 - 16 = -7, and the root of 7 gets the minus back.
    EXPECT_DOUBLE_EQ(distSign(QPointF(3, -4)), -std::sqrt(7.0));
    EXPECT_DOUBLE_EQ(getAngleDeg(1, 0, 0, 1), 270);
    EXPECT_DOUBLE_EQ(getAngleF(1, 0, 1, 0), 0.5);
    // The x values run from -2 to 3 and the y values from 0 to 5, so width and height are both 5.
    EXPECT_EQ(qRectF4Points({0, 5}, {3, 1}, {-2, 4}, {1, 0}), QRectF(-2, 0, 5, 5));
    const QPointF r = gRotPt(QPointF(1, 0), 90);
    EXPECT_NEAR(r.x(), 0, 1e-12);
    EXPECT_NEAR(r.y(), 1, 1e-12);
    // A vector this short has no usable direction and gives a null point instead of one 5 long.
    EXPECT_EQ(scalePointToNewLen(QPointF(0.00001, 0), 5), QPointF(0, 0));
}

TEST(Random, StaysInRange)
{
    for (int i = 0; i < 1000; i++) {
        const double d = gRandF(-2, 3);
        EXPECT_GE(d, -2);
        EXPECT_LE(d, 3);
        const float f = gSkRandF(1, 2);
        EXPECT_GE(f, 1);
        EXPECT_LT(f, 2);
    }
}

TEST(MemorySizes, ConversionsTruncateTowardsZero)
{
    // Less than a whole megabyte is dropped on both sides of zero: 1023 KB gives 0, and -1025 KB
    // gives -1 where rounding down would give -2.
    EXPECT_EQ(intMB(intKB(1023)).value, 0);
    EXPECT_EQ(intMB(intKB(-1025)).value, -1);
    EXPECT_EQ(longB(intMB(3)).value, 3145728);
    EXPECT_EQ(intKB(longB(5LL * 1024 * 1024 * 1024)).value, 5 * 1024 * 1024);
    EXPECT_TRUE(intMB(2) > intMB(1));
    EXPECT_EQ((longB(10) * 3LL).value, 30);
}
