/*
 * Checks the bounds, the validity and the intersection of frame ranges, whose two ends both belong
 * to the range.
 */
#include "framerange.h"

#include <gtest/gtest.h>

TEST(iValueRange, WholeAndEmptyRanges)
{
    static_assert(iValueRange::EMINMAX.min == -10000000 && iValueRange::EMINMAX.max == 10000000);
    EXPECT_FALSE(iValueRange::INVALID.isValid());
    EXPECT_EQ(iValueRange::INVALID.span(), 0);
    EXPECT_TRUE((iValueRange{3, 3}).isUnary());
    EXPECT_TRUE((iValueRange{-2, 4}).inRange(4));
    EXPECT_FALSE((iValueRange{-2, 4}).inRange(5));
}

TEST(iValueRange, Intersection)
{
    struct Case
    {
        iValueRange a, b, result;
    };
    // The result runs from the larger min to the smaller max, so {0, 4} * {6, 9} gives {6, 4}. An
    // operand that is already invalid, such as {5, 1}, gives exactly INVALID instead.
    const Case cases[] = {
        {{0, 10}, {5, 20}, {5, 10}},
        {{0, 10}, iValueRange::EMINMAX, {0, 10}},
        {{0, 4}, {6, 9}, {6, 4}}, // disjoint: an empty range
        {{0, 10}, iValueRange::INVALID, iValueRange::INVALID},
        {{5, 1}, {0, 10}, iValueRange::INVALID},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a * c.b, c.result) << c.a.min << " " << c.a.max << " * " << c.b.min;
        EXPECT_EQ(c.b * c.a, c.result);
    }
}
