/*
 * Checks a number with a range and a saved copy, and a point made of two such numbers that is
 * limited along the line from an anchor. The range does not alter the stored value:
 * getClampedValue computes the limited one, and clampValue writes it back. A saved copy follows
 * the live value until it is first saved, separately for x and y, and then holds still until the
 * next save.
 */
#include "Animators/clampedpoint.h"

#include "support/points.h"
#include <QBuffer>
#include <cstring>

#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(ClampedValue, RangeRulesAndSavedCopy)
{
    ClampedValue v(5);
    EXPECT_DOUBLE_EQ(v.getClampedValue(), 5);
    EXPECT_DOUBLE_EQ(v.getMin(), std::numeric_limits<double>::lowest());
    EXPECT_DOUBLE_EQ(v.getMax(), std::numeric_limits<double>::max());
    v.setRange(0, 1);
    EXPECT_DOUBLE_EQ(v.getRawValue(), 5);
    EXPECT_DOUBLE_EQ(v.getClampedValue(), 1);
    v.clampValue();
    EXPECT_DOUBLE_EQ(v.getRawValue(), 1);

    v.saveValue();
    v.setValue(7);
    EXPECT_DOUBLE_EQ(v.getClampedSavedValue(), 1);
    v.restoreSavedValue();
    EXPECT_DOUBLE_EQ(v.getRawValue(), 1);

    // a minimum above the maximum: values above the maximum give it, others the minimum
    struct Case
    {
        qreal value;
        qreal clamped;
    };
    ClampedValue crossed(0);
    crossed.setMin(2);
    crossed.setMax(1);
    // 1.5 is above the maximum and gives 1, while 1 is not above it and so gives the minimum, 2.
    for (const Case& c : {Case{0, 2}, Case{3, 1}, Case{1.5, 1}, Case{1, 2}}) {
        crossed.setValue(c.value);
        EXPECT_DOUBLE_EQ(crossed.getClampedValue(), c.clamped) << c.value;
    }
}

TEST(ClampedPoint, PulledTowardsItsAnchor)
{
    const qreal big = std::numeric_limits<double>::max();
    const qreal low = std::numeric_limits<double>::lowest();
    struct Case
    {
        const char* what;
        QPointF raw;
        QPointF anchor;
        qreal bounds[4]; // x min, x max, y min, y max
        QPointF expected;
    };

    // The offset from the anchor is scaled by one ratio for both axes. In the first case x may use
    // 5 of 10, so the ratio is 0.5 and y goes from 4 to 2. With both limited, 8/10 and 4/10 leave
    // 0.4, giving (4, 4). A raw point on the anchor has no offset and stays, even outside the
    // ranges.
    const Case cases[] = {
        {"x limited, direction kept", {10, 4}, {0, 0}, {low, 5, low, big}, {5, 2}},
        {"inside both ranges", {3, 4}, {0, 0}, {-10, 10, -10, 10}, {3, 4}},
        {"straight above, inside", {0, 4}, {0, 0}, {low, big, low, 4}, {0, 4}},
        {"straight above, limited", {0, 4}, {0, 0}, {low, big, low, 2}, {0, 2}},
        {"level, limited", {-8, 1}, {0, 1}, {-2, big, low, big}, {-2, 1}},
        {"on the anchor", {1, 1}, {1, 1}, {5, 6, 5, 6}, {1, 1}},
        {"both limited, smaller ratio wins", {10, 10}, {0, 0}, {low, 8, low, 4}, {4, 4}},
        {"anchor away from the origin", {14, 2}, {10, 2}, {low, 12, low, big}, {12, 2}},
    };
    for (const Case& c : cases) {
        ClampedPoint pt(c.raw.x(), c.raw.y());
        pt.setXRange(c.bounds[0], c.bounds[1]);
        pt.setYRange(c.bounds[2], c.bounds[3]);
        const QPointF got = pt.getClampedValue(c.anchor);
        kelotest::expectNear(got, c.expected, 1e-9, c.what);
        // the saved form follows the saved values by the same rule
        pt.saveValue();
        // Moves the live value away, so the saved form cannot pass by reading it.
        pt.setValue({0, 0});
        EXPECT_EQ(pt.getClampedSavedValue(c.anchor), got) << c.what;
        EXPECT_EQ(pt.getRawSavedValue(), c.raw) << c.what;
    }
}

TEST(ClampedPoint, PerCoordinateCopiesAndRanges)
{
    ClampedPoint pt(1, 2);
    pt.saveValue();
    pt.setValue({10, 20});
    pt.saveYValue();
    pt.restoreSavedXValue();
    EXPECT_EQ(pt.getRawValue(), QPointF(1, 20));
    EXPECT_EQ(pt.getRawSavedValue(), QPointF(1, 20));
    // One bound per axis is set; (1, 20) becomes (3, 5) and the other two bounds keep their
    // defaults.
    pt.setXMin(3);
    pt.setYMax(5);
    pt.clampValue();
    EXPECT_EQ(pt.getRawValue(), QPointF(3, 5));
    EXPECT_EQ(pt.getX().getMax(), std::numeric_limits<double>::max());
    EXPECT_EQ(pt.getY().getMin(), std::numeric_limits<double>::lowest());
}

TEST(ClampedPoint, SavedCopyFollowsUntilItsFirstSave)
{
    ClampedPoint pt(1, 2);
    pt.setValue({4, 5});
    EXPECT_EQ(pt.getRawSavedValue(), QPointF(4, 5));
    pt.saveYValue();
    pt.setValue({6, 7});
    // only y was saved: x still follows
    EXPECT_EQ(pt.getRawSavedValue(), QPointF(6, 5));
    pt.saveValue();
    pt.setValue({8, 9});
    EXPECT_EQ(pt.getRawSavedValue(), QPointF(6, 7));
}

} // namespace
