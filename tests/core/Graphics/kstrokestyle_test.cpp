/*
 * Strokes short paths with known geometry and checks the outline through its bounds or through
 * single points. The expected numbers follow from half the width, which is how far the outline
 * lies to each side of the path. Joins, the miter limit, caps, dashes and closed contours each get
 * a test. The last test covers the overload that writes into an existing path, with the returning
 * overload as its reference.
 */
#include "Graphics/kstrokestyle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Two legs meeting at the origin at 60 degrees: the miter tip lies 10 units out along
// the bisector for width 10, and its length over the width is 1 / sin(30 deg) = 2.
kPath corner60()
{
    kPath p;
    p.moveTo(100, 0).lineTo(0, 0).lineTo(100 * std::cos(M_PI / 3), 100 * std::sin(M_PI / 3));
    return p;
}

} // namespace

TEST(gStrokePathTest, MiterLimitIsTheMiterLengthOverTheWidth)
{
    struct Case
    {
        kStrokeStyle::Join join;
        float limit;
        float left;
    };
    const float tip = -10 * std::cos(M_PI / 6);  // -8.66, the miter tip
    // The outer edges end 5 from the corner, square to each leg, at (0, -5) and (-4.33, 2.5). The
    // bevel joins these two points, so the second sets the left bound.
    const float bevel = -5 * std::cos(M_PI / 6); // -4.33, the bevelled corner
    // The ratio at this corner is 2, so a limit of 1.9 falls back to the bevel and 2.1 keeps the
    // tip. A round join is an arc of radius 5 about the corner and reaches -5.
    const Case cases[] = {
        {kStrokeStyle::Join::miter, 1.9f, bevel}, {kStrokeStyle::Join::miter, 2.1f, tip},
        {kStrokeStyle::Join::miter, 4.f, tip},    {kStrokeStyle::Join::bevel, 4.f, bevel},
        {kStrokeStyle::Join::round, 4.f, -5.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        kStrokeStyle style;
        style.width = 10;
        style.join = c.join;
        style.miterLimit = c.limit;
        const kPath stroke = gStrokePath(corner60(), style);
        // Both legs run to the right, so the left bound depends on the join alone.
        EXPECT_NEAR(stroke.computeTightBounds().left, c.left, 0.05);
    }
}

TEST(gStrokePathTest, CapsExtendOpenEnds)
{
    kPath line;
    line.moveTo(0, 0).lineTo(100, 0);
    struct Case
    {
        kStrokeStyle::Cap cap;
        float right;
    };
    // Square and round caps add half the width, 100 + 4, while butt ends with the line.
    for (const Case c : {Case{kStrokeStyle::Cap::butt, 100}, Case{kStrokeStyle::Cap::square, 104},
                         Case{kStrokeStyle::Cap::round, 104}}) {
        kStrokeStyle style;
        style.width = 8;
        style.cap = c.cap;
        const kRect r = gStrokePath(line, style).computeTightBounds();
        EXPECT_NEAR(r.right, c.right, 0.05);
        EXPECT_NEAR(r.top, -4, 0.05);
    }
    kStrokeStyle none;
    none.width = 0;
    // A width of 0 gives no outline at all, not a thin line.
    EXPECT_TRUE(gStrokePath(line, none).isEmpty());
}

TEST(gStrokePathTest, DashIntervalsAreInPathUnits)
{
    kPath line;
    line.moveTo(0, 0).lineTo(100, 0);
    kStrokeStyle style;
    style.width = 4;
    // Dashes cover 0 to 10 and 20 to 30. If the intervals were multiplied by the width of 4, the
    // first dash would reach 40 and contain x = 15.
    style.dashIntervals = {10, 10};
    const kPath dashed = gStrokePath(line, style);
    EXPECT_TRUE(dashed.contains(5, 0));
    EXPECT_FALSE(dashed.contains(15, 0));
    EXPECT_TRUE(dashed.contains(25, 0));
    // The phase starts 10 into the pattern, at the gap, so the gap covers 0 to 10 and the dash 10
    // to 20.
    style.dashPhase = 10;
    const kPath shifted = gStrokePath(line, style);
    EXPECT_FALSE(shifted.contains(5, 0));
    EXPECT_TRUE(shifted.contains(15, 0));
}

TEST(gStrokePathTest, ClosedContourHasInnerHole)
{
    kPath square;
    square.addRect(kRect(0, 0, 100, 100));
    kStrokeStyle style;
    style.width = 10;
    const kPath stroke = gStrokePath(square, style);
    EXPECT_TRUE(stroke.contains(2, 50));
    // The point is 5.66 from the corner, beyond the 5 that a round join would reach.
    EXPECT_TRUE(stroke.contains(-4, -4)); // a mitred corner
    EXPECT_FALSE(stroke.contains(50, 50));
}

// A caller that strokes frame after frame into the same path writes over that path's
// storage, but a path sharing it keeps its points.
TEST(gStrokePathTest, StrokesIntoStorageOfItsOwnAndLeavesSharedStorageAlone)
{
    kStrokeStyle style;
    style.width = 4;
    style.join = kStrokeStyle::Join::round;
    // many corners, so a long outline
    kPath zigzag;
    zigzag.moveTo(0, 0);
    for (int i = 1; i <= 40; i++)
        zigzag.lineTo(10 * i, i % 2 ? 10 : 0);
    kPath square;
    square.addRect(kRect(0, 0, 10, 10));
    const kPath expected = gStrokePath(square, style);

    kPath own = gStrokePath(zigzag, style);
    // The new outline must be the smaller one, so that it fits the storage already there.
    ASSERT_GT(own.countPoints(), expected.countPoints());
    const kPoint* const storage = own.points().constData();
    gStrokePath(square, style, own);
    EXPECT_EQ(own, expected);
    // An unchanged address shows that the points were written in place.
    EXPECT_EQ(own.points().constData(), storage);

    kPath shared = gStrokePath(zigzag, style);
    const kPath holder = shared;
    // Copied into a vector of its own, because holder shares its points with the path about to be
    // overwritten and could not show a change by itself.
    const std::vector<kPoint> before(shared.points().begin(), shared.points().end());
    gStrokePath(square, style, shared);
    EXPECT_EQ(shared, expected);
    EXPECT_EQ(std::vector<kPoint>(holder.points().begin(), holder.points().end()), before);

    // nothing to stroke empties the target
    kPath emptied = gStrokePath(zigzag, style);
    // A fill type other than the expected one, so that the reset to winding can be seen.
    emptied.setFillType(kPath::FillType::evenOdd);
    gStrokePath(kPath(), style, emptied);
    EXPECT_TRUE(emptied.isEmpty());
    EXPECT_EQ(emptied.fillType(), kPath::FillType::winding);
}
