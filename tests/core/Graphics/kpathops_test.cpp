/*
 * Combines simple shapes with gPathOp and probes single points of the result, so the tests depend
 * on the area covered and not on how the outline is split up. Circles, nested, touching and
 * disjoint squares, empty paths and inverse fills serve as operands. Several tests switch the
 * result between fill rules, because its contours must describe the same area under both. A failed
 * operation returns false and leaves the output path as it was.
 */
#include "Graphics/kpathops.h"

#include <gtest/gtest.h>

namespace {

kPath circle(float cx, float cy, float r)
{
    kPath p;
    p.addCircle(cx, cy, r);
    return p;
}

kPath rect(float l, float t, float r, float b)
{
    kPath p;
    p.addRect(kRect(l, t, r, b));
    return p;
}

struct Probe
{
    float x;
    float y;
};

// Circles of radius 10 at x = 0 and x = 12: probes only in a, in both, only in b, in neither.
const Probe kOnlyA{-5, 0}, kBoth{6, 0}, kOnlyB{17, 0}, kNeither{6, 9};

} // namespace

TEST(gPathOpTest, OverlappingCirclesKeepTheExpectedRegions)
{
    const kPath a = circle(0, 0, 10);
    const kPath b = circle(12, 0, 10);
    // Each flag says whether the result must contain the probe in that region.
    struct Case
    {
        kPathOp op;
        bool onlyA;
        bool both;
        bool onlyB;
    };
    const Case cases[] = {
        {kPathOp::unite, true, true, true},        {kPathOp::intersect, false, true, false},
        {kPathOp::difference, true, false, false}, {kPathOp::reverseDifference, false, false, true},
        {kPathOp::exclusiveOr, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.op));
        kPath r;
        ASSERT_TRUE(gPathOp(a, b, c.op, &r));
        // Two overlapping contours in the same direction would pass under winding but lose kBoth
        // under evenOdd, so both rules are tried.
        for (auto fill : {kPath::FillType::winding, kPath::FillType::evenOdd}) {
            r.setFillType(fill);
            EXPECT_EQ(r.contains(kOnlyA.x, kOnlyA.y), c.onlyA);
            EXPECT_EQ(r.contains(kBoth.x, kBoth.y), c.both);
            EXPECT_EQ(r.contains(kOnlyB.x, kOnlyB.y), c.onlyB);
            // The circles cross at (6, 8), so (6, 9) lies in the notch just above, 10.8 from
            // either centre. A result that bridged the notch would contain it.
            EXPECT_FALSE(r.contains(kNeither.x, kNeither.y));
            EXPECT_FALSE(r.contains(-10.5f, 0));
        }
    }
}

TEST(gPathOpTest, UnionOfCirclesStaysAFewCubics)
{
    kPath r;
    ASSERT_TRUE(gPathOp(circle(0, 0, 10), circle(12, 0, 10), kPathOp::unite, &r));
    int cubics = 0, lines = 0;
    kPath::Iter it(r);
    kPoint pts[4];
    for (auto v = it.next(pts); v != kPath::Verb::done; v = it.next(pts)) {
        cubics += v == kPath::Verb::cubic;
        // For a line, pts[0] and pts[1] are its ends. Lines no longer than 1e-3 are not counted,
        // so a tiny closing piece left by rounding does not fail the test.
        lines += v == kPath::Verb::line && kDistance(pts[0], pts[1]) > 1e-3f;
    }
    EXPECT_GE(cubics, 4);
    // The upper limit catches curves chopped into many small pieces, and the line count below
    // catches flattening.
    EXPECT_LE(cubics, 10);
    EXPECT_EQ(lines, 0);
    const kRect bounds = r.computeTightBounds();
    EXPECT_NEAR(bounds.left, -10, 1e-3);
    // The right circle reaches 12 + 10 = 22.
    EXPECT_NEAR(bounds.right, 22, 1e-3);
}

TEST(gPathOpTest, SquareWithHoleFillsTheRingUnderBothFillRules)
{
    kPath r;
    ASSERT_TRUE(gPathOp(rect(0, 0, 100, 100), rect(30, 30, 70, 70), kPathOp::difference, &r));
    for (auto fill : {kPath::FillType::winding, kPath::FillType::evenOdd}) {
        r.setFillType(fill);
        EXPECT_TRUE(r.contains(10, 50));
        EXPECT_TRUE(r.contains(90, 90));
        EXPECT_FALSE(r.contains(50, 50));
        EXPECT_FALSE(r.contains(110, 50));
    }
    // Cutting the ring again with a bar through the hole.
    kPath cut;
    // r is now an operand with the evenOdd rule left by the loop. The bar removes y from 45 to 55,
    // so (10, 50) goes, (10, 40) stays and (50, 40) is still in the old hole.
    ASSERT_TRUE(gPathOp(r, rect(-10, 45, 110, 55), kPathOp::difference, &cut));
    EXPECT_FALSE(cut.contains(10, 50));
    EXPECT_TRUE(cut.contains(10, 40));
    EXPECT_FALSE(cut.contains(50, 40));
}

TEST(gPathOpTest, TouchingSquaresMergeAndShareNoArea)
{
    const kPath a = rect(0, 0, 10, 10);
    const kPath b = rect(10, 0, 20, 10);
    kPath u;
    ASSERT_TRUE(gPathOp(a, b, kPathOp::unite, &u));
    EXPECT_TRUE(u.contains(5, 5));
    EXPECT_TRUE(u.contains(15, 5));
    EXPECT_FALSE(u.contains(25, 5));
    kPath i;
    // The squares share only the edge x = 10, which has no area, so neither interior may appear in
    // the intersection.
    ASSERT_TRUE(gPathOp(a, b, kPathOp::intersect, &i));
    EXPECT_FALSE(i.contains(5, 5));
    EXPECT_FALSE(i.contains(15, 5));
}

TEST(gPathOpTest, EmptyResultsAndEmptyOperands)
{
    const kPath a = rect(0, 0, 10, 10);
    const kPath far = rect(50, 50, 60, 60);
    // Starts out filled, so an empty result shows that old content is replaced.
    kPath r = rect(1, 1, 2, 2);
    ASSERT_TRUE(gPathOp(a, far, kPathOp::intersect, &r));
    EXPECT_TRUE(r.isEmpty());
    // Every edge coincides with its twin here, and nothing may be left over.
    ASSERT_TRUE(gPathOp(a, a, kPathOp::difference, &r));
    EXPECT_TRUE(r.isEmpty());
    ASSERT_TRUE(gPathOp(kPath(), a, kPathOp::unite, &r));
    EXPECT_TRUE(r.contains(5, 5));
    ASSERT_TRUE(gPathOp(kPath(), a, kPathOp::difference, &r));
    EXPECT_TRUE(r.isEmpty());
    // Disjoint union keeps both.
    ASSERT_TRUE(gPathOp(a, far, kPathOp::unite, &r));
    EXPECT_TRUE(r.contains(5, 5));
    EXPECT_TRUE(r.contains(55, 55));
}

TEST(gPathOpTest, InverseOperandsActAsTheirOutside)
{
    kPath inv = rect(0, 0, 10, 10);
    inv.setFillType(kPath::FillType::inverseWinding);
    kPath r;
    // Everything outside the first square, intersected with the second: b minus a.
    ASSERT_TRUE(gPathOp(inv, rect(5, 0, 15, 10), kPathOp::intersect, &r));
    // The result is the bounded strip from x = 10 to 15, so it needs no inverse fill. (7, 5) lies
    // in both squares and is cut away.
    EXPECT_FALSE(r.isInverseFillType());
    EXPECT_TRUE(r.contains(12, 5));
    EXPECT_FALSE(r.contains(7, 5));
    // Union with an inverse gives an inverse result.
    ASSERT_TRUE(gPathOp(inv, rect(5, 0, 15, 10), kPathOp::unite, &r));
    EXPECT_TRUE(r.isInverseFillType());
    EXPECT_TRUE(r.contains(100, 100));
    // The second square covers x from 5 on, so only the strip from 0 to 5 of the first one stays
    // outside the union.
    EXPECT_FALSE(r.contains(2, 5));
    EXPECT_TRUE(r.contains(7, 5));
}

TEST(gPathOpTest, NonFiniteInputFailsAndKeepsResult)
{
    kPath bad;
    bad.moveTo(0, 0).lineTo(std::numeric_limits<float>::quiet_NaN(), 1).lineTo(1, 1).close();
    // A known value to compare with after the failure.
    kPath r = rect(0, 0, 1, 1);
    EXPECT_FALSE(gPathOp(bad, rect(0, 0, 5, 5), kPathOp::unite, &r));
    EXPECT_EQ(r, rect(0, 0, 1, 1));
}
