/*
 * Follows a freehand stroke through DrawPath: lineTo collects samples in pts, smooth turns them
 * into smoothPts, and fit turns those into the cubic pieces in fitted. Forced splits are indices
 * into smoothPts, so they refer to the smoothed stroke and not to the raw samples. The tests check
 * each stage alone, often by filling its input list directly, and then pin the whole chain by a
 * hash of its result.
 */
#include "Segments/fitcurves.h"
#include "drawpath.h"
#include "support/freehandstroke.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {

TEST(DrawPath, LineToKeepsSamplesWithinTheSpacing)
{
    struct Case
    {
        const char* name;
        QVector<QPointF> before;
        QPointF to;
        QVector<QPointF> after;
    };
    // The spacing is 3, and a step is cut into one more piece than the whole spacings it holds:
    // 2.9 stays one piece, 10 becomes four of 2.5, and exactly 6 becomes three of 2.
    const Case cases[] = {
        {"first sample alone", {}, {4, 4}, {{4, 4}}},
        {"short step", {{0, 0}}, {2.9, 0}, {{0, 0}, {2.9, 0}}},
        {"long step", {{0, 0}}, {10, 0}, {{0, 0}, {2.5, 0}, {5, 0}, {7.5, 0}, {10, 0}}},
        {"exactly two spacings", {{0, 0}}, {0, 6}, {{0, 0}, {0, 2}, {0, 4}, {0, 6}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DrawPath path;
        path.pts = c.before;
        path.lineTo(c.to);
        EXPECT_EQ(path.pts, c.after);
    }
}

TEST(DrawPath, SmoothingPadsBothEndsByTheWindow)
{
    DrawPath path;
    path.smooth(25);
    EXPECT_TRUE(path.smoothPts.isEmpty());
    for (int i = 0; i < 40; i++)
        path.pts << QPointF(i * 2, (i % 5) * 3);
    path.smooth(25);
    // 40 samples and a window of 25 give 65 points, and the ends stay on the stroke's own ends.
    ASSERT_EQ(path.smoothPts.count(), 65);
    EXPECT_EQ(path.smoothPts.first(), path.pts.first());
    EXPECT_EQ(path.smoothPts.last(), path.pts.last());
}

TEST(DrawPath, ManualSplitsFitOneCubicPerStretch)
{
    DrawPath path;
    for (int i = 0; i <= 60; i++)
        path.smoothPts << QPointF(i, std::sin(i / 6.0) * 20);
    // Splits are kept sorted and once each, so 40, 15, 40 is stored as 15, 40.
    path.addForceSplit(40);
    path.addForceSplit(15);
    path.addForceSplit(40);
    EXPECT_EQ(path.forceSplits, QList<int>({15, 40}));
    // With so large an allowed error one cubic is good enough for any stretch, so only the splits
    // decide the count: two splits give three pieces.
    path.fit(DBL_MAX / 5, false);
    EXPECT_EQ(path.forceSplits, QList<int>({15, 40}));
    ASSERT_EQ(path.fitted.count(), 3);
    EXPECT_EQ(path.fitted.at(0).p0(), path.smoothPts.at(0));
    EXPECT_EQ(path.fitted.at(0).p3(), path.smoothPts.at(15));
    EXPECT_EQ(path.fitted.at(1).p3(), path.smoothPts.at(40));
    EXPECT_EQ(path.fitted.at(2).p3(), path.smoothPts.last());

    path.removeForceSplit(15);
    // There is no split at 99, so this changes nothing and one split remains.
    path.removeForceSplit(99);
    path.fit(DBL_MAX / 5, false);
    EXPECT_EQ(path.fitted.count(), 2);
}

TEST(DrawPath, NearestPointsPreferTheEarlierAmongEquals)
{
    DrawPath path;
    double dist = 0;
    EXPECT_EQ(path.nearestSmoothPt(QPointF(), &dist), -1);
    EXPECT_EQ(dist, DBL_MAX);
    EXPECT_EQ(path.nearestForceSplit(QPointF(), &dist), -1);
    EXPECT_EQ(dist, DBL_MAX);

    path.smoothPts = {{0, 0}, {10, 0}, {20, 0}, {10, 0}};
    // Points 1 and 3 both lie at (10, 0), at distance 1; the lower index wins.
    EXPECT_EQ(path.nearestSmoothPt(QPointF(11, 0), &dist), 1);
    EXPECT_EQ(dist, 1);
    path.forceSplits = {3, 2, 1};
    // The result is the stored index, not its place in the list. Points 3 and 1 tie again, and 3
    // wins because it is listed first.
    EXPECT_EQ(path.nearestForceSplit(QPointF(11, 0), &dist), 3);
    EXPECT_EQ(path.nearestForceSplit(QPointF(18, 0), nullptr), 2);
}

TEST(DrawPath, ClearEmptiesButKeepsCapacity)
{
    DrawPath path;
    for (int i = 0; i < 100; i++)
        path.lineTo(QPointF(i * 10, 0));
    path.smooth(5);
    path.forceSplits << 3;
    const int capacity = path.pts.capacity();
    path.clear();
    EXPECT_TRUE(path.pts.isEmpty() && path.smoothPts.isEmpty() && path.forceSplits.isEmpty());
    // The buffer must survive clear(), so that the next stroke can fill it without growing it
    // again.
    EXPECT_EQ(path.pts.capacity(), capacity);
}

TEST(DrawPath, ComponentWiseQuotient)
{
    EXPECT_EQ(QPointF(6, -8) / QPointF(3, 4), QPointF(2, -2));
}

} // namespace

namespace {

// A hash of every fitted piece's points, bit for bit.
quint64 fittedHash(const QList<qCubicSegment2D>& fitted)
{
    quint64 hash = 1469598103934665603ull;
    const auto add = [&hash](const QPointF& p) {
        // Hashing the raw bytes of the doubles makes even a last-bit difference count, and 0
        // differs from -0 here though they compare equal.
        const double xy[2] = {p.x(), p.y()};
        const auto bytes = reinterpret_cast<const unsigned char*>(xy);
        for (size_t i = 0; i < sizeof(xy); i++) {
            hash ^= bytes[i];
            hash *= 1099511628211ull;
        }
    };
    for (const auto& seg : fitted) {
        add(seg.p0());
        add(seg.c1());
        add(seg.c2());
        add(seg.p3());
    }
    return hash;
}

// The pieces the freehand tool fitted before its fitter was made faster; any
// thread count must give them bit for bit.
TEST(DrawPath, AutomaticFitKeepsItsPiecesExactly)
{
    struct Case
    {
        int samples;
        int segments;
        quint64 hash;
    };
    const Case cases[] = {
        {1000, 15, 0xa832d2819515089dull},
        {5000, 80, 0x243ca3a732478dbdull},
    };
    for (const auto& c : cases) {
        for (const int threads : {1, 3}) {
            // The trace holds both values in one number: 1000 samples on 3 threads shows as 10003.
            SCOPED_TRACE(c.samples * 10 + threads);
            FitCurves::setMaxThreads(threads);
            DrawPath path;
            path.pts = freehandStroke(c.samples);
            path.smooth(25);
            path.fit(50, true);
            EXPECT_EQ(path.fitted.count(), c.segments);
            EXPECT_EQ(fittedHash(path.fitted), c.hash);
        }
    }
    // The limit is static and outlives this test, so it must not stay at 3 for those that follow.
    FitCurves::setMaxThreads(0);
}

} // namespace
