/*
 * Checks two filters that displace the points of a path at random: the atomic one draws by seed
 * and point number, the spatial one by position on a random grid. Both can keep the source's
 * segments or, given a segment length and a smoothness, resample each contour by arc length first.
 * The tests rebuild expected points with randPt, randFloat and gRandomGridValue, which pins the
 * exact seed arithmetic. allFilters lists variants of both for the tests of general behaviour,
 * such as filtering in place or from several threads.
 */
#include "Segments/pathdisplace.h"
#include "Segments/seededrandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace {
using Verb = kPath::Verb;

// Arc-length positions come from the path measure, which is exact to about a hundredth.
constexpr float kAlong = 0.02f;

// A tolerance of 0 demands equal coordinates, and a NaN on either side fails.
void expectPoint(const kPoint& p, const kPoint& e, float tol = 1e-4f)
{
    EXPECT_NEAR(p.x, e.x, tol);
    EXPECT_NEAR(p.y, e.y, tol);
}

// The last edge, from (x, y + size) back to the start, exists only through close(). The contour's
// length is 4 * size, which the resampling tests count on.
kPath square(float x = 0, float y = 0, float size = 10)
{
    kPath path;
    path.moveTo(x, y);
    path.lineTo(x + size, y);
    path.lineTo(x + size, y + size);
    path.lineTo(x, y + size);
    path.close();
    return path;
}

kPath line(float x0, float y0, float x1, float y1)
{
    kPath path;
    path.moveTo(x0, y0);
    path.lineTo(x1, y1);
    return path;
}

// A closed, curved contour and an open one.
kPath mixedPath()
{
    kPath path;
    path.addCircle(50, 50, 40);
    path.moveTo(0, 120);
    path.cubicTo(30, 90, 70, 150, 100, 120);
    path.quadTo(130, 100, 160, 125);
    return path;
}

// Start and end point of every contour, and whether a close verb ends it.
struct Contour
{
    kPoint start;
    kPoint end;
    bool closed;
    int segments;
};

// Relies on each contour opening with a move, since last() needs an entry. A close verb sets the
// flag but is not counted as a segment.
QVector<Contour> contours(const kPath& path)
{
    QVector<Contour> result;
    kPath::Iter iter(path);
    kPoint p[4];
    for (;;) {
        const Verb v = iter.next(p);
        if (v == Verb::done)
            break;
        if (v == Verb::move) {
            result.append({p[0], p[0], false, 0});
            continue;
        }
        if (v == Verb::close) {
            result.last().closed = true;
            continue;
        }
        result.last().segments++;
        // p[0] is where the segment begins, so its end sits at the index equal to its degree.
        result.last().end = v == Verb::line ? p[1] : v == Verb::quad ? p[2] : p[3];
    }
    return result;
}

using Filter = std::function<void(kPath*, const kPath&)>;

struct NamedFilter
{
    const char* name;
    Filter filter;
};

// The two extra arguments, 7 and 0.5, are the segment length and the smoothness and switch on
// resampling. A smoothness of 0 gives straight lines instead of cubics.
std::vector<NamedFilter> allFilters()
{
    return {
        {"atomic", [](kPath* d, const kPath& s) { gAtomicDisplaceFilterPath(3, d, s, 4); }},
        {"spatial", [](kPath* d, const kPath& s) { gSpatialDisplaceFilterPath(3, 25, d, s, 4); }},
        {"atomic resampled",
         [](kPath* d, const kPath& s) { gAtomicDisplaceFilterPath(3, d, s, 4, 7, 0.5f); }},
        {"spatial resampled",
         [](kPath* d, const kPath& s) { gSpatialDisplaceFilterPath(3, 25, d, s, 4, 7, 0.5f); }},
        {"atomic polyline",
         [](kPath* d, const kPath& s) { gAtomicDisplaceFilterPath(3, d, s, 4, 7, 0); }},
    };
}
} // namespace

// ---- plain filters ----

TEST(PathDisplace, TinyDeviationCopiesTheSource)
{
    kPath src = mixedPath();
    src.setFillType(kPath::FillType::evenOdd);
    kPath dst;
    gAtomicDisplaceFilterPath(5, &dst, src, 0.00005f);
    EXPECT_EQ(dst, src);
    gSpatialDisplaceFilterPath(5, 100, &dst, src, -0.00005f);
    EXPECT_EQ(dst, src);
    // Ordering comparisons with NaN are false, so a NaN deviation needs to reach the copying
    // branch in its own right.
    gAtomicDisplaceFilterPath(5, &dst, src, std::nanf(""));
    EXPECT_EQ(dst, src);
}

TEST(PathDisplace, AtomicSquareUsesIndexedSeedsAndClosesOnItsStart)
{
    const double seed = 12.5;
    const float dev = 3;
    kPath dst;
    gAtomicDisplaceFilterPath(seed, &dst, square(), dev);
    // The implied closing edge comes out as a fourth line before the close, ending on the
    // displaced start. Drawing a fresh offset for that point would leave a gap.
    const QVector<Verb> verbs{Verb::move, Verb::line, Verb::line,
                              Verb::line, Verb::line, Verb::close};
    ASSERT_EQ(dst.verbs(), verbs);
    const auto& pts = dst.points();
    // Point k of the first contour takes seed + 1000 + k, so the corner (10, 0) uses 1013.5.
    expectPoint(pts[0], randPt(seed + 1000, kPoint(0, 0), dev), 0);
    expectPoint(pts[1], randPt(seed + 1001, kPoint(10, 0), dev), 0);
    expectPoint(pts[2], randPt(seed + 1002, kPoint(10, 10), dev), 0);
    expectPoint(pts[3], randPt(seed + 1003, kPoint(0, 10), dev), 0);
    EXPECT_EQ(pts[4], pts[0]);
}

TEST(PathDisplace, AtomicSecondContourStartsFromSeedPlus2000)
{
    kPath src = square();
    src.addPath(square(20, 0));
    kPath dst;
    gAtomicDisplaceFilterPath(4, &dst, src, 2);
    const auto& pts = dst.points();
    // Each square gives five points, so the second contour begins at index 5.
    ASSERT_EQ(pts.count(), 10);
    expectPoint(pts[5], randPt(4. + 2000, kPoint(20, 0), 2), 0);
    expectPoint(pts[6], randPt(4. + 2001, kPoint(30, 0), 2), 0);
    EXPECT_EQ(pts[9], pts[5]);
}

TEST(PathDisplace, AtomicMovesEveryPointAlongTheDiagonal)
{
    const kPath src = mixedPath();
    kPath dst;
    gAtomicDisplaceFilterPath(77, &dst, src, 6);
    ASSERT_EQ(dst.verbs(), src.verbs());
    ASSERT_EQ(dst.countPoints(), src.countPoints());
    for (int i = 0; i < src.countPoints(); i++) {
        // One random number serves both x and y, so an offset lies on the diagonal and neither
        // part exceeds the deviation.
        const kPoint d = dst.points().at(i) - src.points().at(i);
        EXPECT_NEAR(d.x, d.y, 1e-4f) << i;
        EXPECT_LE(std::abs(d.x), 6.f) << i;
    }
}

TEST(PathDisplace, CurvesKeepTheirTangentDirections)
{
    kPath src;
    src.moveTo(0, 0);
    src.cubicTo(10, 20, 30, 20, 40, 0);
    src.quadTo(50, -20, 60, 0);
    for (const bool spatial : {false, true}) {
        kPath dst;
        if (spatial)
            gSpatialDisplaceFilterPath(2, 15, &dst, src, 5);
        else
            gAtomicDisplaceFilterPath(2, &dst, src, 5);
        // Points 0 to 3 are the cubic, and 4 and 5 are the quad's control and end. A control that
        // shares its end point's offset keeps the tangent's direction there.
        const auto& s = src.points();
        const auto& d = dst.points();
        ASSERT_EQ(d.count(), 6);
        const kPoint start = d[0] - s[0];
        const kPoint cubicEnd = d[3] - s[3];
        const kPoint quadEnd = d[5] - s[5];
        expectPoint(d[1] - s[1], start);
        expectPoint(d[2] - s[2], cubicEnd);
        // A quad's control keeps halfway between the offsets of its ends.
        expectPoint(d[4] - s[4], (cubicEnd + quadEnd) * 0.5f);
    }
}

TEST(PathDisplace, SpatialGivesEqualPositionsEqualOffsets)
{
    kPath src;
    src.moveTo(5, 5);
    src.lineTo(80, 10);
    src.lineTo(5, 5);
    src.lineTo(40, 70);
    src.close();
    kPath dst;
    gSpatialDisplaceFilterPath(9.5, 30, &dst, src, 8);
    const auto& d = dst.points();
    ASSERT_GE(d.count(), 5);
    // The source visits (5, 5) at the start, as its third point and again on closing, and the
    // offset depends on nothing but position, so all three land together.
    EXPECT_EQ(d[0], d[2]);
    EXPECT_EQ(d[0], d.last());
    const QPointF e(80, 10);
    // The x and y offsets come from two grids whose seeds are 100 apart, here 9.5 and 109.5, each
    // scaled by the deviation of 8.
    const kPoint off(static_cast<float>(gRandomGridValue(-1, 1, 9.5, 30, e)) * 8,
                     static_cast<float>(gRandomGridValue(-1, 1, 109.5, 30, e)) * 8);
    expectPoint(d[1], kPoint(80, 10) + off, 0);
}

TEST(PathDisplace, NonFinitePointsStayPutAndDoNotDisturbOthers)
{
    const float nan = std::nanf("");
    kPath src;
    src.moveTo(0, 0);
    src.lineTo(nan, 3);
    src.lineTo(10, 10);
    // The same path with 5 in place of the NaN. Matching its last point shows that the bad point
    // still uses up its number: were it skipped, the atomic filter would give the third point the
    // second one's seed.
    kPath clean;
    clean.moveTo(0, 0);
    clean.lineTo(5, 3);
    clean.lineTo(10, 10);
    for (const bool spatial : {false, true}) {
        kPath dst, ref;
        if (spatial) {
            gSpatialDisplaceFilterPath(1, 20, &dst, src, 5);
            gSpatialDisplaceFilterPath(1, 20, &ref, clean, 5);
        } else {
            gAtomicDisplaceFilterPath(1, &dst, src, 5);
            gAtomicDisplaceFilterPath(1, &ref, clean, 5);
        }
        ASSERT_EQ(dst.countPoints(), 3);
        EXPECT_EQ(dst.points()[0], ref.points()[0]);
        EXPECT_TRUE(std::isnan(dst.points()[1].x));
        EXPECT_EQ(dst.points()[2], ref.points()[2]);
    }
}

// ---- resampled filters ----

TEST(PathDisplace, OpenContourSamplesSymmetricallyFromItsMiddle)
{
    kPath dst;
    // With no deviation only the sampling shows. Steps of 7 run both ways from the middle at 20,
    // reaching 6 and 34, and the ends at 0 and 40 close the remaining gaps of 6.
    gAtomicDisplaceFilterPath(0, &dst, line(0, 0, 40, 0), 0, 7, 0);
    QVector<Verb> verbs{Verb::move};
    for (int i = 0; i < 6; i++)
        verbs << Verb::line;
    ASSERT_EQ(dst.verbs(), verbs);
    const float xs[] = {0, 6, 13, 20, 27, 34, 40};
    for (int i = 0; i < 7; i++)
        expectPoint(dst.points()[i], kPoint(xs[i], 0), kAlong);
}

TEST(PathDisplace, OpenContourValuesMirrorAndEndsBlend)
{
    const double seed = 31;
    const float dev = 2;
    kPath dst;
    gAtomicDisplaceFilterPath(seed, &dst, line(0, 0, 40, 0), dev, 7, 0);
    ASSERT_EQ(dst.countPoints(), 7);
    // The tangent is +x, so the normal is -y.
    const auto u = [&](int k) { return randFloat(k + seed); };
    // The last step covers only 6 of 7 units, so an end takes 6/7 of its own value and 1/7 of its
    // neighbour's. Seeds grow by 100 per step away from the middle, alike on both sides.
    const float rem = 6.f / 7.f;
    const float expected[] = {
        rem * u(300) + (1 - rem) * u(200), u(200), u(100), u(0), u(100), u(200),
        rem * u(300) + (1 - rem) * u(200)};
    for (int i = 0; i < 7; i++)
        EXPECT_NEAR(dst.points()[i].y, -expected[i] * dev, 1e-5f) << i;
}

TEST(PathDisplace, ThreeSampleOpenContourBlendsBothEndsWithTheMiddle)
{
    kPath dst;
    gAtomicDisplaceFilterPath(8, &dst, line(0, 0, 10, 0), 1, 7, 0);
    ASSERT_EQ(dst.countPoints(), 3);
    // Half the length is 5, less than one step, so both ends neighbour the middle sample and blend
    // 5/7 of seed 108 with 2/7 of seed 8.
    const float rem = 5.f / 7.f;
    const float end = rem * randFloat(108) + (1 - rem) * randFloat(8);
    expectPoint(dst.points()[0], kPoint(0, -end));
    expectPoint(dst.points()[1], kPoint(5, -randFloat(8)));
    expectPoint(dst.points()[2], kPoint(10, -end));
}

TEST(PathDisplace, ClosedContourResamplesAndPullsInTheLastSample)
{
    kPath dst;
    // The perimeter is 40, so samples fall at 7, 14, 21, 28 and 35. The first lies one step in
    // from the corner, not on it.
    gAtomicDisplaceFilterPath(0, &dst, square(), 0, 7, 0);
    const QVector<Verb> verbs{Verb::move, Verb::line, Verb::line, Verb::line,
                              Verb::line, Verb::line, Verb::close};
    ASSERT_EQ(dst.verbs(), verbs);
    const auto& p = dst.points();
    expectPoint(p[0], kPoint(7, 0), kAlong);
    expectPoint(p[1], kPoint(10, 4), kAlong);
    expectPoint(p[2], kPoint(9, 10), kAlong);
    expectPoint(p[3], kPoint(2, 10), kAlong);
    // The sample at 35, (0, 5), moves 2/7 of the way to the point at t = 9/14 of the
    // straight cubic from (2, 10) to (7, 0).
    const double t = 9. / 14.;
    // With both controls on their end points a cubic moves by 3t² - 2t³, here about 0.708. That
    // puts s near (5.54, 2.92) and the pulled sample near (1.58, 4.40).
    const double w = 3 * t * t - 2 * t * t * t;
    const kPoint s(2 + 5 * w, 10 - 10 * w);
    expectPoint(p[4], s * (2.f / 7.f) + kPoint(0, 5) * (5.f / 7.f), kAlong);
    EXPECT_EQ(p[5], p[0]);
}

TEST(PathDisplace, ClosedContourValuesFollowTheSampleIndex)
{
    const double seed = 5;
    kPath dst;
    gAtomicDisplaceFilterPath(seed, &dst, square(), 1, 7, 0);
    const auto& p = dst.points();
    ASSERT_EQ(p.count(), 6);
    // Top edge: normal -y; right edge: normal +x; bottom edge: normal +y.
    expectPoint(p[0], kPoint(7, -randFloat(seed)), kAlong);
    expectPoint(p[1], kPoint(10 + randFloat(100 + seed), 4), kAlong);
    expectPoint(p[2], kPoint(9, 10 + randFloat(200 + seed)), kAlong);
    expectPoint(p[3], kPoint(2, 10 + randFloat(300 + seed)), kAlong);
}

TEST(PathDisplace, ShortContoursAreDroppedOrKeptByMode)
{
    kPath dst;
    // The perimeter of 6 is shorter than one step of 7, so the closed contour has no sample and
    // disappears. The open line below keeps its two ends and its middle however short it is.
    gAtomicDisplaceFilterPath(0, &dst, square(0, 0, 1.5f), 1, 7, 0.5f);
    EXPECT_TRUE(dst.isEmpty());
    gAtomicDisplaceFilterPath(0, &dst, line(0, 0, 0.5f, 0), 0, 7, 0);
    ASSERT_EQ(dst.countPoints(), 3);
    expectPoint(dst.points()[0], kPoint(0, 0));
    expectPoint(dst.points()[1], kPoint(0.25f, 0));
    expectPoint(dst.points()[2], kPoint(0.5f, 0));
    // A point and a zero-length line have no length to sample.
    kPath zero;
    zero.moveTo(3, 3);
    zero.lineTo(3, 3);
    zero.moveTo(4, 4);
    gSpatialDisplaceFilterPath(0, 10, &dst, zero, 1, 7, 0.5f);
    EXPECT_TRUE(dst.isEmpty());
}

TEST(PathDisplace, SegmentCountsFollowLengthAndMode)
{
    struct Case
    {
        float length;
        float segLen;
        bool closed;
        int segments;
    };
    // Open: 2 * ceil(L / 2 / segLen); closed: ceil(L / segLen) - 1 plus the close.
    const Case cases[] = {
        {40, 7, false, 6},    {40, 10, false, 4}, {41, 10, false, 6},
        {100, 1, false, 100}, {40, 7, true, 5},   {40, 10, true, 3},
        {41, 10, true, 4},    {16, 7, true, 2},   {10, 7, true, 1},
    };
    for (const auto& c : cases) {
        // A quarter of the length as side gives the square exactly that perimeter.
        const kPath src = c.closed ? square(0, 0, c.length / 4) : line(0, 0, c.length, 0);
        for (const float smooth : {0.f, 0.7f}) {
            kPath dst;
            gAtomicDisplaceFilterPath(1, &dst, src, 1, c.segLen, smooth);
            const auto got = contours(dst);
            ASSERT_EQ(got.count(), 1) << c.length << " " << c.segLen;
            EXPECT_EQ(got[0].segments, c.segments) << c.length << " " << c.segLen;
            EXPECT_EQ(got[0].closed, c.closed);
            for (const Verb v : dst.verbs()) {
                if (v == Verb::move || v == Verb::close)
                    continue;
                EXPECT_EQ(v, smooth > 0 ? Verb::cubic : Verb::line);
            }
        }
    }
}

TEST(PathDisplace, AtomicContoursTakeSeedsInStepsOf1000)
{
    kPath src = line(0, 0, 40, 0);
    src.addPath(line(0, 20, 40, 20));
    src.addPath(line(0, 40, 40, 40));
    kPath all;
    gAtomicDisplaceFilterPath(5, &all, src, 3, 7, 0.4f);
    kPath third;
    // The third contour starts from 5 + 2 * 1000, so filtering it alone with seed 2005 must give
    // identical points.
    gAtomicDisplaceFilterPath(2005, &third, line(0, 40, 40, 40), 3, 7, 0.4f);
    const int n = third.countPoints();
    ASSERT_EQ(all.countPoints(), 3 * n);
    for (int i = 0; i < n; i++)
        EXPECT_EQ(all.points()[2 * n + i], third.points()[i]) << i;
}

TEST(PathDisplace, EmptySourceKeepsItsFillType)
{
    kPath src;
    src.setFillType(kPath::FillType::inverseEvenOdd);
    for (const auto& f : allFilters()) {
        // The destination starts with a square in it, so old contents have to be cleared and the
        // fill type taken from the source.
        kPath dst = square();
        f.filter(&dst, src);
        EXPECT_TRUE(dst.isEmpty()) << f.name;
        EXPECT_EQ(dst.fillType(), kPath::FillType::inverseEvenOdd) << f.name;
    }
}

TEST(PathDisplace, ClosedContoursStayClosedAndOpenOnesOpen)
{
    const kPath src = mixedPath();
    for (const auto& f : allFilters()) {
        kPath dst;
        f.filter(&dst, src);
        const auto got = contours(dst);
        ASSERT_EQ(got.count(), 2) << f.name;
        EXPECT_TRUE(got[0].closed) << f.name;
        // Exact equality matters here: the displaced end must be the start point itself, not a
        // second displacement of it.
        EXPECT_EQ(got[0].end, got[0].start) << f.name;
        EXPECT_FALSE(got[1].closed) << f.name;
        EXPECT_NE(got[1].end, got[1].start) << f.name;
    }
}

TEST(PathDisplace, FilteringInPlaceMatchesFilteringIntoAnotherPath)
{
    const kPath src = mixedPath();
    for (const auto& f : allFilters()) {
        kPath apart;
        f.filter(&apart, src);
        kPath inPlace = src;
        // Source and destination are one object, so clearing or writing the result before the
        // source has been read would lose the input.
        f.filter(&inPlace, inPlace);
        EXPECT_EQ(inPlace, apart) << f.name;
        // Keeps a filter that does nothing from passing the comparison above.
        EXPECT_NE(inPlace, src) << f.name;
    }
}

TEST(PathDisplace, SameSeedSameResultOnEveryCallAndThread)
{
    const kPath src = mixedPath();
    for (const auto& f : allFilters()) {
        kPath first;
        f.filter(&first, src);
        kPath again;
        f.filter(&again, src);
        EXPECT_EQ(again, first) << f.name;
        // In place gives the same as into another path.
        kPath inPlace = src;
        f.filter(&inPlace, inPlace);
        EXPECT_EQ(inPlace, first) << f.name;

        // The results are sized before the threads start, so the references they hold stay valid.
        // Each thread writes its own path and shares only the constant source.
        std::vector<kPath> results(4);
        std::vector<std::thread> threads;
        for (auto& r : results)
            threads.emplace_back([&r, &f, &src] { f.filter(&r, src); });
        // Every thread must be joined before its result is read, and before the thread objects are
        // destroyed.
        for (auto& t : threads)
            t.join();
        for (const auto& r : results)
            EXPECT_EQ(r, first) << f.name;
    }
    // A different seed changes the result.
    kPath a, b;
    gAtomicDisplaceFilterPath(1, &a, src, 4, 7, 0.5f);
    gAtomicDisplaceFilterPath(2, &b, src, 4, 7, 0.5f);
    EXPECT_NE(a, b);
}

TEST(PathDisplace, AtomicResamplingDoesNotDependOnWhereThePathLies)
{
    // The controls around the pulled-in last sample must not be taken from the origin.
    const kPath src = mixedPath();
    for (const float smooth : {0.f, 0.3f, 1.f}) {
        kPath here, there;
        gAtomicDisplaceFilterPath(6, &here, src, 5, 9, smooth);
        gAtomicDisplaceFilterPath(6, &there, src.transformed(QTransform::fromTranslate(500, -300)),
                                  5, 9, smooth);
        ASSERT_EQ(here.countPoints(), there.countPoints());
        for (int i = 0; i < here.countPoints(); i++) {
            // The looser tolerance allows for float rounding: beyond 512, neighbouring floats are
            // already about 6e-5 apart.
            expectPoint(there.points()[i], here.points()[i] + kPoint(500, -300), 2e-3f);
        }
    }
}

TEST(PathDisplace, ResampledBadInputGivesDefinedResults)
{
    const kPath src = mixedPath();
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    kPath dst;
    // None of these lengths can step along a contour, so the result is an empty path rather than a
    // copy of the source.
    for (const float segLen : {0.f, -3.f, nan, inf}) {
        gAtomicDisplaceFilterPath(1, &dst, src, 3, segLen, 0.5f);
        EXPECT_TRUE(dst.isEmpty()) << segLen;
        gSpatialDisplaceFilterPath(1, 20, &dst, src, 3, segLen, 0.5f);
        EXPECT_TRUE(dst.isEmpty()) << segLen;
    }
    // A non-finite deviation counts as none.
    kPath still;
    // The reference is the resampled path without offsets, which differs from src itself.
    gAtomicDisplaceFilterPath(1, &still, src, 0, 7, 0.5f);
    gAtomicDisplaceFilterPath(1, &dst, src, nan, 7, 0.5f);
    EXPECT_EQ(dst, still);
    // A contour with a non-finite point is dropped; the others are kept.
    kPath broken = src;
    broken.moveTo(0, 0);
    broken.lineTo(inf, 5);
    // The contour with the infinite point comes last, and the two before it must come out as if it
    // were not there.
    gAtomicDisplaceFilterPath(1, &dst, broken, 3, 7, 0.5f);
    kPath ref;
    gAtomicDisplaceFilterPath(1, &ref, src, 3, 7, 0.5f);
    EXPECT_EQ(dst, ref);
    // A grid that cannot answer moves nothing.
    gSpatialDisplaceFilterPath(1, nan, &dst, src, 3, 7, 0.5f);
    EXPECT_EQ(dst, still);
    EXPECT_TRUE(dst.isFinite());
}

TEST(PathDisplace, TinySegmentLengthIsBounded)
{
    kPath dst;
    // A perimeter of 10000 in steps of 1e-6 would ask for ten billion samples, so the count has to
    // be capped.
    gAtomicDisplaceFilterPath(1, &dst, square(0, 0, 2500), 1, 1e-6f, 0);
    const auto got = contours(dst);
    ASSERT_EQ(got.count(), 1);
    EXPECT_LE(got[0].segments, kMaxDisplaceSamples);
    // The lower bound makes sure that the cap coarsens the sampling without collapsing it to a few
    // points.
    EXPECT_GT(got[0].segments, kMaxDisplaceSamples / 2);
    EXPECT_TRUE(got[0].closed);
    EXPECT_TRUE(dst.isFinite());
}
