/*
 * Cuts straight lines into dashes with gDashPath() and checks where each piece starts and ends.
 * The results are split by contoursOf(), so one dash counts as one contour. A pattern is a list of
 * lengths, dash and gap in turn, with a phase that says how far into it the path begins. The last
 * test covers input that must be refused without touching the destination.
 */
#include "Graphics/kdashpath.h"

#include "../PathEffects/pathtestutils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(DashPath, CutsDashesAlongTheCentreLineStartingAnewOnEachContour)
{
    kPath src = linePath({0, 0}, {100, 0});
    // The second line is 35 long: dashes at 0 to 10 and 20 to 30, then a gap that the end cuts
    // short. Carrying the pattern over from the first contour would go unnoticed here, as 100 is a
    // whole number of periods.
    src.addPath(linePath({0, 50}, {35, 50}));
    kPath dst;
    ASSERT_TRUE(gDashPath(src, {{10, 10}, 0}, &dst));
    const auto contours = contoursOf(dst);
    // Five dashes on the first line, two on the second (the second starts with a dash).
    ASSERT_EQ(contours.count(), 7);
    for (int i = 0; i < 5; i++) {
        EXPECT_NEAR(contours.at(i).points.first().x(), 20 * i, 0.05);
        EXPECT_NEAR(contours.at(i).points.last().x(), 20 * i + 10, 0.05);
    }
    EXPECT_NEAR(contours.at(5).points.first().x(), 0, 0.05);
    EXPECT_NEAR(contours.at(5).points.first().y(), 50, 0.05);
    EXPECT_NEAR(contours.at(6).points.first().x(), 20, 0.05);
    EXPECT_NEAR(contours.at(6).points.last().x(), 30, 0.05);
    for (const auto& contour : contours)
        EXPECT_FALSE(contour.closed);
}

TEST(DashPath, PhaseShiftsWhereThePatternStarts)
{
    kPath dst;
    // The dashes fall on 5 to 15 and 25 to 35, and the line ends inside the gap that follows.
    ASSERT_TRUE(gDashPath(linePath({0, 0}, {40, 0}), {{10, 10}, 15}, &dst));
    const auto contours = contoursOf(dst);
    // 15 into the pattern is 5 into the gap: the first dash starts at 5.
    ASSERT_EQ(contours.count(), 2);
    EXPECT_NEAR(contours.at(0).points.first().x(), 5, 0.05);
    EXPECT_NEAR(contours.at(0).points.last().x(), 15, 0.05);
    EXPECT_NEAR(contours.at(1).points.first().x(), 25, 0.05);
}

TEST(DashPath, RefusesPatternsAndPathsItCannotCutAndLeavesTheDestinationAlone)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    kPath bad;
    bad.moveTo(0, 0);
    bad.lineTo(inf, 0);
    // Each case breaks one condition. The tiny pattern has a period of 0.0002, so a line of 1000
    // would need five million dashes.
    const struct
    {
        const char* what;
        kDashPattern pattern;
        kPath src;
    } cases[] = {
        {"no intervals", {{}, 0}, linePath({0, 0}, {100, 0})},
        {"odd count", {{5}, 0}, linePath({0, 0}, {100, 0})},
        {"negative", {{-5, 5}, 0}, linePath({0, 0}, {100, 0})},
        {"zero sum", {{0, 0}, 0}, linePath({0, 0}, {100, 0})},
        {"not a number", {{nan, 5}, 0}, linePath({0, 0}, {100, 0})},
        {"infinite", {{inf, 5}, 0}, linePath({0, 0}, {100, 0})},
        {"phase not finite", {{5, 5}, inf}, linePath({0, 0}, {100, 0})},
        {"over a million dashes", {{1e-4f, 1e-4f}, 0}, linePath({0, 0}, {1000, 0})},
        {"path not finite", {{5, 5}, 0}, bad},
    };
    for (const auto& c : cases) {
        // The destination starts with a line of its own, so clearing it or adding to it before the
        // refusal would show up.
        kPath dst = linePath({7, 7}, {8, 8});
        const kPath before = dst;
        EXPECT_FALSE(gDashPath(c.src, c.pattern, &dst)) << c.what;
        EXPECT_EQ(dst, before) << c.what;
    }
}
