/*
 * Runs path effects on small shapes whose results can be worked out by hand. A test builds an
 * effect caller, applies it to a copy of a path and inspects the contours that come out: their
 * number, lengths, end points or the area they cover. Besides the regular results, the tests fix
 * what happens with input that cannot be handled: cutting and hatching effects give an empty path,
 * while the area effects pass their input through. Where a bad value could mean an enormous number
 * of pieces, the time taken is limited too.
 */
#include "PathEffects/dashpatheffect.h"
#include "PathEffects/displacepatheffect.h"
#include "PathEffects/duplicatepatheffect.h"
#include "PathEffects/linespatheffect.h"
#include "PathEffects/solidifypatheffect.h"
#include "PathEffects/spatialdisplacepatheffect.h"
#include "PathEffects/subdividepatheffect.h"
#include "PathEffects/subpatheffect.h"
#include "PathEffects/sumpatheffect.h"
#include "PathEffects/zigzagpatheffect.h"

#include "Graphics/kpathmeasure.h"
#include "pathtestutils.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <cmath>
#include <limits>

namespace {

// Starts at (0, 0) and runs right, down, left and up again, so with the default side the corners
// lie at lengths 0, 100, 200 and 300 of 400.
kPath square(float side = 100)
{
    kPath path;
    path.addRect(kRect(0, 0, side, side));
    return path;
}

// The effect changes the path in place; taking it by value leaves the caller's path untouched for
// comparison.
kPath applied(const std::shared_ptr<PathEffectCaller>& caller, kPath path)
{
    caller->apply(path);
    return path;
}

// Lengths in drawing order, without contours of no length. The measure already stands on the first
// contour, so the loop reads before it moves on, and an empty path gives an empty list.
QList<double> contourLengths(const kPath& path)
{
    QList<double> lengths;
    kPathMeasure measure(path);
    do {
        if (measure.getLength() > 0)
            lengths << measure.getLength();
    } while (measure.nextContour());
    return lengths;
}

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

} // namespace

TEST(DashEffectCaller, CutsEqualDashesAndGaps)
{
    const auto dashed =
        applied(StdSelfRef::sCreate<DashEffectCaller>(5.f), linePath({0, 0}, {100, 0}));
    const auto lengths = contourLengths(dashed);
    // A dash and a gap take 5 + 5 units, so 100 units hold ten dashes.
    ASSERT_EQ(lengths.count(), 10);
    // Within what the path measure resolves.
    for (const double len : lengths)
        EXPECT_NEAR(len, 5, 0.05);
    // The first dash covers 0 to 5 and the gap 5 to 10, so the second starts at 10.
    EXPECT_NEAR(contoursOf(dashed).at(1).points.first().x(), 10, 0.05);
    // Half the length gives twice the dashes: 100 / (2.5 + 2.5) = 20.
    EXPECT_EQ(contourLengths(
                  applied(StdSelfRef::sCreate<DashEffectCaller>(2.5f), linePath({0, 0}, {100, 0})))
                  .count(),
              20);
}

TEST(DashEffectCaller, RefusedLengthsGiveAnEmptyPathAtOnce)
{
    // The last length is finite and positive but would cut 100 units into about five million
    // dashes, so it is refused like the invalid ones.
    const float cases[] = {0.f, -5.f, float(kNan), float(kInf), 1e-5f};
    for (const float len : cases) {
        kPath src = linePath({0, 0}, {100, 0});
        // Not the default fill type, so the check below shows that it survives when the contours
        // are dropped.
        src.setFillType(kPath::FillType::evenOdd);
        QElapsedTimer timer;
        timer.start();
        const auto result = applied(StdSelfRef::sCreate<DashEffectCaller>(len), src);
        // In milliseconds; an effect that began cutting before it checked the length would run far
        // longer or never end.
        EXPECT_LT(timer.elapsed(), 200) << len;
        EXPECT_TRUE(result.isEmpty()) << len;
        EXPECT_EQ(result.fillType(), kPath::FillType::evenOdd) << len;
    }
}

TEST(DuplicateEffectCaller, AppendsCopiesOffsetByTheirIndex)
{
    const auto result =
        applied(StdSelfRef::sCreate<DuplicateEffectCaller>(3, 10.f, 10.f), square(10));
    const auto contours = contoursOf(result);
    // The source stays as contour 0 and three copies follow; copy i is moved by i times the
    // offset, so the last one starts at (30, 30).
    ASSERT_EQ(contours.count(), 4);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(contours.at(i).points.first(), QPointF(10 * i, 10 * i));
    EXPECT_EQ(applied(StdSelfRef::sCreate<DuplicateEffectCaller>(0, 10.f, 10.f), square()),
              square());
}

TEST(SolidifyEffectCaller, ShrinksByTheWidthAndPassesANothingWidthUnchanged)
{
    const auto shrunk = applied(StdSelfRef::sCreate<SolidifyEffectCaller>(-5.), square());
    EXPECT_TRUE(shrunk.contains(50, 50));
    // Tells the full width from half of it: edges moved in by 5 leave x = 3 outside, edges moved
    // in by 2.5 would still contain it.
    EXPECT_FALSE(shrunk.contains(3, 50));
    EXPECT_EQ(applied(StdSelfRef::sCreate<SolidifyEffectCaller>(0.), square()), square());
}

TEST(SolidifyEffectCaller, PassesTheInputWhenTheAreaCannotBeComputed)
{
    kPath bad = square();
    // A point at infinity gives the outline no computable area; the effect must then hand back the
    // path it was given.
    bad.lineTo(float(kInf), 10);
    EXPECT_EQ(applied(StdSelfRef::sCreate<SolidifyEffectCaller>(5.), bad), bad);
}

TEST(SumEffectCaller, UnitesTheAreasOfTheContours)
{
    // The inner circle runs the other way, so the windings cancel in the middle and leave a hole.
    // Uniting the area of each contour on its own fills it.
    kPath ring;
    ring.addCircle(50, 50, 40);
    ring.addCircle(50, 50, 20, kPath::Direction::counterClockwise);
    const auto disc = applied(StdSelfRef::sCreate<SumEffectCaller>(), ring);
    EXPECT_FALSE(ring.contains(50, 50));
    EXPECT_TRUE(disc.contains(50, 50));

    // The radii add up to 20 and the centres are 15 apart, so the circles overlap and their union
    // has a single outline.
    kPath two;
    two.addCircle(0, 0, 10);
    two.addCircle(15, 0, 10);
    const auto merged = applied(StdSelfRef::sCreate<SumEffectCaller>(), two);
    EXPECT_EQ(contoursOf(merged).count(), 1);
    EXPECT_TRUE(merged.contains(0, 0));
    EXPECT_TRUE(merged.contains(15, 0));

    EXPECT_TRUE(applied(StdSelfRef::sCreate<SumEffectCaller>(), kPath()).isEmpty());
}

TEST(SumEffectCaller, PassesTheInputWhenTheUnionCannotBeComputed)
{
    kPath bad = square();
    // The damaged part is a contour of its own beside a sound square; the whole path still has to
    // come back, not just the square.
    bad.moveTo(0, 0);
    bad.lineTo(float(kNan), 10);
    bad.lineTo(10, 10);
    bad.close();
    EXPECT_EQ(applied(StdSelfRef::sCreate<SumEffectCaller>(), bad), bad);
}

TEST(SubPathEffectCaller, KeepsThePartBetweenTwoFractions)
{
    // Two open contours, 100 and 300 long; one closed square 400 around.
    kPath two = linePath({0, 0}, {100, 0});
    two.addPath(linePath({0, 10}, {300, 10}));
    // Without pathWise the fractions measure all contours as one length: half of 100 + 300 is 200,
    // so the first is kept whole and 100 of the second. With it each contour is cut alone, to 50
    // and 150. On the closed square fractions may pass either end: 0.75 to 1.25 keeps 300 to 400
    // and then 0 to 100, and -0.25 to 0.25 keeps the same two sides.
    const struct
    {
        const char* what;
        kPath src;
        bool pathWise;
        double start, end;
        QList<double> lengths;
    } cases[] = {
        {"across, 0 to 0.5", two, false, 0, 0.5, {100, 100}},
        {"path-wise, 0 to 0.5", two, true, 0, 0.5, {50, 150}},
        {"closed, 0.75 to 1.25", square(), false, 0.75, 1.25, {100, 100}},
        {"closed, -0.25 to 0.25", square(), false, -0.25, 0.25, {100, 100}},
        {"start above end", two, false, 0.6, 0.4, {}},
        {"equal fractions", two, false, 0.3, 0.3, {}},
        {"whole path", two, false, 0, 1, {100, 300}},
    };
    for (const auto& c : cases) {
        const auto result =
            applied(StdSelfRef::sCreate<SubPathEffectCaller>(c.pathWise, c.start, c.end), c.src);
        const auto lengths = contourLengths(result);
        // Must stop the test on a mismatch, because the loop below indexes both lists.
        ASSERT_EQ(lengths.count(), c.lengths.count()) << c.what;
        for (int i = 0; i < lengths.count(); i++)
            EXPECT_NEAR(lengths.at(i), c.lengths.at(i), 0.05) << c.what;
    }
    // The last quarter of the square comes first: it runs up the left side.
    const auto wrapped =
        contoursOf(applied(StdSelfRef::sCreate<SubPathEffectCaller>(false, 0.75, 1.25), square()));
    // Three quarters of 400 is 300 along the outline, the corner at (0, 100).
    EXPECT_NEAR(wrapped.first().points.first().x(), 0, 1e-3);
    EXPECT_NEAR(wrapped.first().points.first().y(), 100, 1e-3);
}

TEST(SubPathEffectCaller, PathsOfNoLengthGiveAnEmptyPath)
{
    // A contour with a segment but no length, on which a fraction marks no part.
    kPath dot;
    dot.moveTo(5, 5);
    dot.lineTo(5, 5);
    kPath withDot = dot;
    withDot.addPath(linePath({0, 0}, {100, 0}));
    for (const bool pathWise : {false, true}) {
        EXPECT_TRUE(
            applied(StdSelfRef::sCreate<SubPathEffectCaller>(pathWise, 0.25, 0.5), dot).isEmpty());
        // The contour of no length is passed over; the other one is cut.
        const auto lengths = contourLengths(
            applied(StdSelfRef::sCreate<SubPathEffectCaller>(pathWise, 0.25, 0.5), withDot));
        // The dot adds nothing to the total, so both modes keep 0.25 to 0.5 of the 100 long line,
        // which is 25.
        ASSERT_EQ(lengths.count(), 1);
        EXPECT_NEAR(lengths.first(), 25, 0.05);
    }
    // A fraction that is not a number compares false with everything, so it needs a check of its
    // own; the result is empty.
    EXPECT_TRUE(
        applied(StdSelfRef::sCreate<SubPathEffectCaller>(false, kNan, 0.5), square()).isEmpty());
}

TEST(SubdivideEffectCaller, DoublesTheSegmentsAndKeepsTheShape)
{
    kPath circle;
    circle.addCircle(50, 50, 40);
    const auto result = applied(StdSelfRef::sCreate<SubdivideEffectCaller>(1), circle);
    const auto before = contoursOf(circle);
    const auto after = contoursOf(result);
    ASSERT_EQ(after.count(), 1);
    EXPECT_TRUE(after.first().closed);
    // Every on-curve point lies on the circle.
    for (const auto& p : after.first().points)
        EXPECT_NEAR(QLineF(p, QPointF(50, 50)).length(), 40, 0.05);
    // The starting point is left out of both counts, which leaves one point for each segment.
    EXPECT_EQ(after.first().points.count() - 1, 2 * (before.first().points.count() - 1));
}

// An angle of 0 gives horizontal lines, spaced by the distance and cut to the shape; each chord is
// an open contour of two points.
TEST(LinesEffectCaller, HatchesASquareWithChordsFromLeftToRight)
{
    const auto contours =
        contoursOf(applied(StdSelfRef::sCreate<LinesEffectCaller>(0., 10.), square()));
    QList<double> ys;
    for (const auto& c : contours) {
        ASSERT_EQ(c.points.count(), 2);
        EXPECT_FALSE(c.closed);
        // The line at y = 0 coincides with the edge, so the test accepts it whether or not it
        // yields a chord.
        if (std::abs(c.points.at(0).y()) < 1e-3)
            continue; // the line on the top edge itself
        EXPECT_NEAR(c.points.at(0).x(), 0, 1e-3);
        EXPECT_NEAR(c.points.at(1).x(), 100, 1e-3);
        ys << c.points.at(0).y();
    }
    // The chords at 10, 20 and so on to 90; the bottom edge at 100 must not add a tenth.
    ASSERT_EQ(ys.count(), 9);
    for (int i = 0; i < 9; i++)
        EXPECT_NEAR(ys.at(i), 10 * (i + 1), 1e-3);

    // Turned by 90 degrees, both ends of a chord share their x. Only the direction is checked
    // here, not the spacing.
    const auto vertical =
        contoursOf(applied(StdSelfRef::sCreate<LinesEffectCaller>(90., 10.), square()));
    ASSERT_FALSE(vertical.isEmpty());
    for (const auto& c : vertical)
        EXPECT_NEAR(c.points.at(0).x(), c.points.at(1).x(), 1e-3);
}

TEST(ZigZagEffectCaller, JoinsSingleChordsIntoOnePolyline)
{
    const auto contours =
        contoursOf(applied(StdSelfRef::sCreate<ZigZagEffectCaller>(0., 10.), square()));
    // However the line on the top edge comes out, the chords at 10 to 90 form one chain.
    const auto& chain = contours.last();
    // Nine chords with two ends each give at least 18 points.
    ASSERT_GE(chain.points.count(), 18);
    const int n = chain.points.count();
    // Read from the end, the last chord runs from (0, 90) to (100, 90), and the point before it is
    // (100, 80). Each chord is thus drawn left to right and joined to the left end of the next by
    // a slanting line.
    EXPECT_NEAR(chain.points.at(n - 2).x(), 0, 1e-3);
    EXPECT_NEAR(chain.points.at(n - 1).x(), 100, 1e-3);
    EXPECT_NEAR(chain.points.at(n - 1).y(), 90, 1e-3);
    EXPECT_NEAR(chain.points.at(n - 3).x(), 100, 1e-3);
    EXPECT_NEAR(chain.points.at(n - 3).y(), 80, 1e-3);

    // Lines between 30 and 70 cross the hole and give two chords each; joining those would draw
    // across it, so the chain has to break there.
    kPath ring;
    ring.addRect(kRect(0, 0, 100, 100));
    ring.addRect(kRect(30, 30, 70, 70), kPath::Direction::counterClockwise);
    // A line through the hole meets the ring in two pieces: drawn as contours of their own.
    const auto broken = contoursOf(applied(StdSelfRef::sCreate<ZigZagEffectCaller>(0., 10.), ring));
    EXPECT_GT(broken.count(), 3);
}

TEST(HatchingEffectCallers, DegenerateOrHugeInputGivesAnEmptyPathAtOnce)
{
    kPath flat = linePath({0, 50}, {100, 50});
    kPath bad = square();
    bad.lineTo(float(kInf), 10);
    // The bounds or the arguments alone decide that these cannot be hatched. The huge square would
    // need 1e6 / 1e-3, a thousand million lines.
    const struct
    {
        const char* what;
        kPath src;
        double angle, distance;
    } cases[] = {
        {"empty", kPath(), 0, 10},
        {"zero height", flat, 0, 10},
        {"bounds not finite", bad, 0, 10},
        {"over a million lines", square(1e6f), 0, 1e-3},
        {"angle not finite", square(), kNan, 10},
        {"distance not finite", square(), 0, kInf},
    };
    for (const auto& c : cases) {
        for (const bool zigzag : {false, true}) {
            // A copy, since the cases are constant; the changed fill type has to be found again on
            // the empty result.
            kPath src = c.src;
            src.setFillType(kPath::FillType::evenOdd);
            QElapsedTimer timer;
            timer.start();
            const auto result =
                zigzag ? applied(StdSelfRef::sCreate<ZigZagEffectCaller>(c.angle, c.distance), src)
                       : applied(StdSelfRef::sCreate<LinesEffectCaller>(c.angle, c.distance), src);
            EXPECT_LT(timer.elapsed(), 200) << c.what;
            EXPECT_TRUE(result.isEmpty()) << c.what;
            EXPECT_EQ(result.fillType(), kPath::FillType::evenOdd) << c.what;
        }
    }
}

TEST(DisplaceEffectCallers, SameSeedSameResultAndZeroDeviationKeepsTheShape)
{
    kPath circle;
    circle.addCircle(50, 50, 40);
    // Two separate callers with equal arguments and the seed 7: equal results show that the
    // displacement depends on the arguments alone and not on state left by an earlier run.
    const auto a =
        applied(StdSelfRef::sCreate<DisplaceEffectCaller>(7., 20.f, 20.f, 0.f, false), circle);
    const auto b =
        applied(StdSelfRef::sCreate<DisplaceEffectCaller>(7., 20.f, 20.f, 0.f, false), circle);
    EXPECT_EQ(a, b);
    // Without this, an effect that moved nothing would pass the comparison above.
    EXPECT_NE(a, circle);
    const auto still = applied(
        StdSelfRef::sCreate<SpatialDisplaceEffectCaller>(7., 100., 0.f, 10.f, 0.f, true), circle);
    // Resampled every 10 units but not moved: every on-curve point stays on the circle.
    const auto contours = contoursOf(still);
    ASSERT_FALSE(contours.isEmpty());
    // The circle is about 251 units around, so pieces of 10 units give some 25 points, far more
    // than the circle started with.
    EXPECT_GT(contours.first().points.count(), 20);
    for (const auto& p : contours.first().points)
        EXPECT_NEAR(QLineF(p, QPointF(50, 50)).length(), 40, 0.5);
}
