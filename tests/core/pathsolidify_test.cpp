/*
 * Checks gSolidify on a 100 by 100 square: a positive distance moves the outline outwards, a
 * negative one inwards, and one close to zero gives back an equal path.
 */
#include "pathsolidify.h"

#include "Graphics/kpath.h"

#include <gtest/gtest.h>

TEST(PathSolidify, GrowsAndShrinksASquare)
{
    kPath square;
    square.addRect(kRect(0, 0, 100, 100));
    square.setFillType(kPath::FillType::evenOdd);
    kPath grown, shrunk, copy;
    gSolidify(5, square, &grown);
    gSolidify(-5, square, &shrunk);
    gSolidify(0.00005, square, &copy);
    EXPECT_EQ(copy, square);
    const kRect g = grown.computeTightBounds();
    // Both sides move out by 5, so the width is 100 + 2 * 5 = 110.
    EXPECT_NEAR(g.width(), 110, 0.05);
    EXPECT_NEAR(g.left, -5, 0.05);
    // Round corners: the corner point of the grown square stays outside.
    EXPECT_FALSE(grown.contains(-4.5f, -4.5f));
    EXPECT_TRUE(grown.contains(-4.5f, 50));
    const kRect s = shrunk.computeTightBounds();
    EXPECT_NEAR(s.width(), 90, 0.05);
    EXPECT_NEAR(s.top, 5, 0.05);
    EXPECT_TRUE(shrunk.contains(50, 50));
    EXPECT_FALSE(shrunk.contains(3, 50));
    EXPECT_EQ(grown.fillType(), kPath::FillType::evenOdd);
}
