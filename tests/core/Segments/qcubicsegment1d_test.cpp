/*
 * Tests the one-dimensional cubic segment: normalizing, extremes, length and its inverse,
 * fragments, splitting, nearest value, and the stored binary form. A recurring subject is the
 * cached length, with a flag that tells whether it still fits the four values: measuring sets it,
 * changing a control clears it, reversing keeps it, and it is written to the stream. Much of the
 * rest concerns boundary input such as empty ranges, t outside 0 to 1, NaN and infinity, where the
 * calls must end with a defined result.
 */
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "Segments/qcubicsegment1d.h"

#include <QBuffer>
#include <QVariant>

#include "support/streams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {
void expectSegment(const qCubicSegment1D& seg, double p0, double c1, double c2, double p1,
                   double tol = 1e-9)
{
    EXPECT_NEAR(seg.p0(), p0, tol);
    EXPECT_NEAR(seg.c1(), c1, tol);
    EXPECT_NEAR(seg.c2(), c2, tol);
    EXPECT_NEAR(seg.p1(), p1, tol);
}
} // namespace

TEST(CubicSegment1D, NormalizedRescalesToUnitRange)
{
    struct Case
    {
        qCubicSegment1D seg;
        double e[4];
    };
    // The smallest and largest of all four values, controls included, map to 0 and 1: {2, 4, 0, 6}
    // is divided by 6. When the spread is zero or tiny, as with 0.00005, that division has no
    // useful result and the evenly spaced segment is returned.
    const Case cases[] = {
        {{5, 5, 5, 5}, {0, 1. / 3, 2. / 3, 1}},
        {{2, 4, 0, 6}, {1. / 3, 2. / 3, 0, 1}},
        {{1, 1.00005, 1, 1}, {0, 1. / 3, 2. / 3, 1}},
        {{-2, 0, 0, 2}, {0, 0.5, 0.5, 1}},
    };
    for (const auto& c : cases) {
        const auto n = c.seg.normalized();
        expectSegment(n, c.e[0], c.e[1], c.e[2], c.e[3]);
        EXPECT_FALSE(n.lengthUpToDate());
    }
}

TEST(CubicSegment1D, ExtremeValues)
{
    struct Case
    {
        qCubicSegment1D seg;
        double minT;
    };
    // The value of {0, -1, -1, 0} is -3t(1 - t), lowest at t = 0.5 with -0.75. When several t
    // share the smallest value, the expected answer is 0.
    const Case cases[] = {
        {{1, 2, 3, 0}, 1}, {{0, 0, 0, 0}, 0},           {{0, -1, -1, 0}, 0.5},
        {{0, 1, 1, 0}, 0}, {{0, 1. / 3, 2. / 3, 1}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(c.seg.tWithSmallestValue(), c.minT, 1e-9);
    }
    EXPECT_NEAR(qCubicSegment1D(0, -1, -1, 0).minValue(), -0.75, 1e-9);
    EXPECT_NEAR(qCubicSegment1D(0, 1, 1, 0).maxValue(), 0.75, 1e-9);
    EXPECT_NEAR(qCubicSegment1D(0, 1. / 3, 2. / 3, 1).tWithBiggestValue(), 1, 1e-9);
}

TEST(CubicSegment1D, LengthQueriesAtTheEnds)
{
    const qCubicSegment1D seg(0, 3, -2, 1);
    // The curve runs from 0 up to 1, back to 0 and up to 1 again, so its length is near 3 although
    // its ends are only 1 apart.
    const double len = seg.length();
    EXPECT_GT(len, 1);
    EXPECT_EQ(seg.tAtLength(-1), 0);
    EXPECT_EQ(seg.tAtLength(0.0000001), 0);
    EXPECT_EQ(seg.tAtLength(len), 1);
    EXPECT_EQ(seg.tAtLength(len + 5), 1);
    EXPECT_DOUBLE_EQ(seg.lengthAtT(1.5), len);
    EXPECT_EQ(seg.lengthAtT(-2), 0);
    EXPECT_EQ(seg.lengthFracAtT(1), 1);

    // A flat segment has length 0, so a length fraction would be 0 / 0; the defined answer is 1.
    const qCubicSegment1D flat(2, 2, 2, 2);
    for (const double t : {0.1, 0.5, 0.9})
        EXPECT_EQ(flat.lengthFracAtT(t), 1);
}

TEST(CubicSegment1D, LengthCountsEveryStretchTravelled)
{
    // Runs from 0 up to 0.75 and back to 0.
    const qCubicSegment1D seg(0, 1, 1, 0);
    EXPECT_NEAR(seg.length(), 1.5, 0.01);
}

TEST(CubicSegment1D, LengthCacheFollowsChanges)
{
    qCubicSegment1D seg(0, 1, 2, 3);
    EXPECT_NEAR(seg.length(), 3, 1e-6);
    // Reversing swaps the values but not the distance travelled, so the cached length stays valid.
    seg.reverse();
    EXPECT_TRUE(seg.lengthUpToDate());
    EXPECT_NEAR(seg.length(), 3, 1e-6);
    seg.setC1(10);
    EXPECT_FALSE(seg.lengthUpToDate());
    EXPECT_GT(seg.length(), 3.5);
    // The length() call just above refilled the cache after setC1, and the reversed copy takes the
    // valid length with it.
    const auto rev = seg.reverted();
    EXPECT_TRUE(rev.lengthUpToDate());
    EXPECT_EQ(rev.p0(), seg.p1());
    EXPECT_EQ(rev.c1(), seg.c2());
}

TEST(CubicSegment1D, Fragments)
{
    const qCubicSegment1D seg(0, 3, -2, 1);
    const double mid = seg.valAtT(0.5);
    // Equal limits give a segment collapsed to the value at that t, not an error; only a reversed
    // range throws.
    expectSegment(seg.tFragment(0.5, 0.5), mid, mid, mid, mid);
    expectSegment(seg.tFragment(0, 1), 0, 3, -2, 1);
    expectSegment(seg.tFragment(1, 1), 1, 1, 1, 1);
    try {
        seg.tFragment(0.7, 0.3);
        FAIL() << "reversed range accepted";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("Wrong t range. Min value larger than max."),
                  std::string::npos);
    }
    // A fragment follows the curve between its ends.
    const auto frag = seg.tFragment(0.2, 0.6);
    for (const double u : {0., 0.25, 0.5, 1.}) {
        // The fragment's own u from 0 to 1 covers 0.2 to 0.6 of the source, so u = 0.5 compares
        // with t = 0.4.
        EXPECT_NEAR(frag.valAtT(u), seg.valAtT(0.2 + 0.4 * u), 1e-9);
    }
}

TEST(CubicSegment1D, MinDistanceWalk)
{
    const qCubicSegment1D seg(0, 1. / 3, 2. / 3, 1);
    double t = -1, value = -1;
    // The search result is approximate, so the bounds here are wide compared with the other tests.
    const double dist = seg.minDistanceTo(0.4, &t, &value);
    EXPECT_LT(dist, 0.01);
    EXPECT_NEAR(value, 0.4, 0.01);
    EXPECT_NEAR(t, 0.4, 0.02);

    // An empty range examines nothing.
    t = -1;
    value = -1;
    // The largest double means that no t was examined. Both outputs are still overwritten with 0,
    // which the -1 set beforehand makes visible.
    EXPECT_EQ(seg.minDistanceTo(0.4, 0.5, 0.5, &t, &value), std::numeric_limits<double>::max());
    EXPECT_EQ(t, 0);
    EXPECT_EQ(value, 0);
}

TEST(CubicSegment1D, SplitThenRejoinGivesTheSameCurve)
{
    std::mt19937 gen(1234);
    std::uniform_real_distribution<double> val(-100, 100);
    std::uniform_real_distribution<double> tDist(0.05, 0.95);
    for (int i = 0; i < 200; i++) {
        const qCubicSegment1D seg(val(gen), val(gen), val(gen), val(gen));
        const double t = tDist(gen);
        const auto parts = seg.dividedAtT(t);
        EXPECT_DOUBLE_EQ(parts.first.p1(), parts.second.p0());
        for (const double u : {0., 0.3, 0.7, 1.}) {
            // Each half has its own u from 0 to 1. With a cut at t = 0.4, u = 0.5 stands for 0.2
            // of the whole in the first half and 0.7 in the second.
            EXPECT_NEAR(parts.first.valAtT(u), seg.valAtT(u * t), 1e-9);
            EXPECT_NEAR(parts.second.valAtT(u), seg.valAtT(t + u * (1 - t)), 1e-9);
        }
    }
}

TEST(CubicSegment1D, TAtLengthInvertsLengthAtT)
{
    std::mt19937 gen(99);
    std::uniform_real_distribution<double> val(-50, 50);
    std::uniform_real_distribution<double> frac(0.02, 0.98);
    for (int i = 0; i < 100; i++) {
        const qCubicSegment1D seg(val(gen), val(gen), val(gen), val(gen));
        const double target = frac(gen) * seg.length();
        const double t = seg.tAtLength(target);
        // Lengths are compared, not t: near a turning point the length hardly grows, so quite
        // different t can have almost the same length.
        EXPECT_NEAR(seg.lengthAtT(t), target, 0.01) << "case " << i;
    }
}

TEST(CubicSegment1D, NonFiniteInputsEnd)
{
    // Each of these used to loop for ever; now each ends with a defined answer.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const qCubicSegment1D seg(0, 3, -2, 1);
    EXPECT_EQ(seg.tAtLength(nan), 0);
    EXPECT_EQ(seg.tAtLength(inf), 1);
    EXPECT_EQ(seg.tAtLength(-inf), 0);
    // A bisection whose accuracy can never be met ends on its best t.
    const double t = seg.tAtLength(1, 0, 0, 1);
    EXPECT_NEAR(seg.lengthAtT(t), 1, 1e-6);

    const qCubicSegment1D broken(0, nan, 1, 2);
    // With a NaN among the values no particular t is expected, only one inside the range.
    const double bt = broken.tAtLength(0.5);
    EXPECT_TRUE(bt >= 0 && bt <= 1);
    // Targets that are not finite give the same answer as an empty range: the largest double, with
    // both outputs 0.
    for (const double value : {nan, inf}) {
        double vt = -1, v = -1;
        EXPECT_EQ(seg.minDistanceTo(value, &vt, &v), std::numeric_limits<double>::max());
        EXPECT_EQ(vt, 0);
        EXPECT_EQ(v, 0);
    }
    const qCubicSegment1D huge(0, 1e300, -1e300, 1e300);
    double ht = -1;
    huge.minDistanceTo(5, &ht);
    EXPECT_TRUE(ht >= 0 && ht <= 1);
}

namespace {
QByteArray written(const qCubicSegment1D& seg)
{
    return kelotest::written([&seg](kWriteStream& dst) { dst << seg; });
}

// The bytes are taken by value because QBuffer needs a modifiable array that outlives the reading.
qCubicSegment1D readBack(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    kReadStream src(&buffer);
    qCubicSegment1D seg;
    src >> seg;
    return seg;
}

// Overwrites sizeof(T) bytes in place without growing the array, so offset plus that size must
// fit. T follows the argument: 123.0 writes eight bytes, a plain 123 would write an int.
template <typename T> void put(QByteArray& bytes, int offset, T value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof(T));
}
} // namespace

TEST(CubicSegment1D, BinaryRecord)
{
    qCubicSegment1D seg(1, 2, 3, 4);
    QByteArray bytes = written(seg);
    // The record has the flag at byte 0, the cached length at 8 and the four values at 16, 24, 32
    // and 40, eight bytes each, which makes 48.
    ASSERT_EQ(bytes.size(), 48);
    EXPECT_EQ(bytes.at(0), 0);
    double value;
    std::memcpy(&value, bytes.constData() + 16, 8);
    EXPECT_EQ(value, 1);
    std::memcpy(&value, bytes.constData() + 40, 8);
    EXPECT_EQ(value, 4);

    // Called only to fill the cache, so that the next record carries flag 1 and a length.
    seg.length();
    bytes = written(seg);
    EXPECT_EQ(bytes.at(0), 1);
    // A valid stored length is used as it is, without measuring.
    put(bytes, 8, 123.0);
    auto read = readBack(bytes);
    EXPECT_TRUE(read.lengthUpToDate());
    EXPECT_EQ(read.length(), 123);
    EXPECT_EQ(read.c2(), 3);

    // A damaged flag or length is not trusted: the length is measured again.
    for (const auto& damage :
         {std::make_pair(0, 7.0), std::make_pair(8, -5.0), std::make_pair(8, std::nan(""))}) {
        // Each case damages a fresh copy, so exactly one field is wrong at a time. The pair holds
        // the offset and the value; for offset 0 only the single flag byte changes. The values 1
        // to 4 rise evenly, so measuring again gives 3.
        QByteArray broken = bytes;
        if (damage.first == 0)
            broken[0] = char(7);
        else
            put(broken, damage.first, damage.second);
        read = readBack(broken);
        EXPECT_FALSE(read.lengthUpToDate());
        EXPECT_NEAR(read.length(), 3, 1e-6);
    }
}

TEST(CubicSegment1D, TravelsInAVariant)
{
    const QVariant var = QVariant::fromValue(qCubicSegment1D(1, 2, 3, 4));
    // Stops the test here if the type cannot be converted, since value() would then return a
    // default-constructed segment.
    ASSERT_TRUE(var.canConvert<qCubicSegment1D>());
    EXPECT_EQ(var.value<qCubicSegment1D>().c2(), 3);
}
