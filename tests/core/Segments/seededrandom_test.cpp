/*
 * Pins down random values that depend on nothing but their seed, or on seed and position for the
 * grid. The base is gUnitRandom, held to stored numbers and to Qt's own seeded generator;
 * randFloat01 and its relatives are then checked against it, blending between whole seeds, and
 * gRandomGridValue blends between grid nodes. The batch functions must agree exactly with the
 * single calls. Equality is mostly exact, because the same seed has to give the same result in
 * every call and on each thread.
 */
#include "Segments/seededrandom.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace {
struct UnitCase
{
    quint32 seed;
    double value;
};

// First doubles of a Mersenne Twister seeded through a one-value seed sequence,
// computed apart from this code.
const UnitCase kUnitCases[] = {
    {0, 0.32079700086174123},
    {1, 0.55794434812820504},
    {3, 0.85919161960184642},
    {4, 0.10861338823253541},
    {7, 0.625513425267892},
    {1000, 0.80988771831422413},
    {1001, 0.91179802061752091},
    {3203, 0.20521340001772959},
    {4294967294u, 0.88224011137582481},
    {123456789, 0.87192331925731781},
};
} // namespace

TEST(SeededRandom, UnitValuesMatchGoldens)
{
    // Compared bit for bit, without a tolerance: a change in the last digit is already a different
    // value for that seed.
    for (const auto& c : kUnitCases)
        EXPECT_EQ(gUnitRandom(c.seed), c.value) << c.seed;
}

TEST(SeededRandom, UnitValuesMatchQtSeededGenerator)
{
    std::vector<quint32> seeds;
    for (quint32 s = 0; s < 3000; s += 7)
        seeds.push_back(s);
    // These lie on both sides of the sign bit and at the top of the range, where reading the seed
    // as signed would show.
    seeds.insert(seeds.end(), {0x7fffffffu, 0x80000000u, 0xffffffffu, 0xdeadbeefu});
    for (const quint32 s : seeds) {
        // A new generator for each seed, since only the first double drawn after seeding is meant
        // to match.
        QRandomGenerator gen(s);
        EXPECT_EQ(gUnitRandom(s), gen.generateDouble()) << s;
    }
}

// Batches run seeds side by side in groups; a count that leaves a partial group, repeated
// seeds and the edges of the 32-bit range must each come out as if asked alone.
TEST(SeededRandom, BatchesGiveTheValuesOfSingleSeeds)
{
    std::vector<quint32> seeds = {0, 1, 7, 7, 0x7fffffffu, 0x80000000u, 0xffffffffu, 3207, 1};
    // The product wraps modulo 2^32, which scatters these seeds over the whole 32-bit range.
    for (quint32 s = 100; s < 4000; s += 131)
        seeds.push_back(s * 2654435761u);
    for (const int count : {0, 1, 8, 9, static_cast<int>(seeds.size())}) {
        // One slot more than asked for, filled with -1. Values lie in [0, 1), so -1 in the last
        // slot proves that the batch stopped at count.
        std::vector<double> values(count + 1, -1.);
        gUnitRandoms(seeds.data(), values.data(), count);
        for (int i = 0; i < count; i++) {
            QRandomGenerator gen(seeds[i]);
            EXPECT_EQ(values[i], gen.generateDouble()) << seeds[i];
        }
        EXPECT_EQ(values[count], -1.) << "wrote past the end";
    }

    const double nan = std::nan("");
    // Mixes seeds that snap, blend, wrap, repeat or are not finite, so that different kinds stand
    // next to each other in one batch. 4294967295.5 lies between the last 32-bit seed and the wrap
    // to 0.
    const std::vector<double> floatSeeds = {3,    3.00005, 3.5,         -2.00003, 117,
                                            17.5, 17.5,    1e300,       nan,      -4294967296.0 + 9,
                                            0.25, 9999.75, 4294967295.5};
    std::vector<float> floats(floatSeeds.size());
    gRandFloats(floatSeeds.data(), floats.data(), static_cast<int>(floatSeeds.size()));
    for (size_t i = 0; i < floatSeeds.size(); i++)
        EXPECT_EQ(floats[i], randFloat(floatSeeds[i])) << floatSeeds[i];

    const std::vector<QPointF> positions = {{0, 0},        {200, 300},   {50, 0},  {37.5, -81.25},
                                            {1234.5, 987}, {50, 0},      {nan, 1}, {-1e9, 3e9},
                                            {99.99, 0.01}, {1e18, -7e15}};
    for (const double baseSeed : {7., 7.25, 17.5, -3.75}) {
        // A size of 0 defines no grid; the batch must then give the same fallback as the single
        // call.
        for (const double gridSize : {100., 1., 0.}) {
            std::vector<double> grid(positions.size());
            gRandomGridValues(-1, 1, baseSeed, gridSize, positions.data(), grid.data(),
                              static_cast<int>(positions.size()));
            for (size_t i = 0; i < positions.size(); i++) {
                EXPECT_EQ(grid[i], gRandomGridValue(-1, 1, baseSeed, gridSize, positions[i]))
                    << baseSeed << " " << gridSize << " " << i;
            }
        }
    }
}

TEST(SeededRandom, SeedsNearWholeNumbersSnapAndOthersBlend)
{
    EXPECT_EQ(randFloat01(3), static_cast<float>(0.85919161960184642));
    // A seed that is a hair off a whole number takes that number's value exactly, from above and
    // from below, so small rounding errors in a seed do not alter the result.
    EXPECT_EQ(randFloat01(3.00005), randFloat01(3));
    EXPECT_EQ(randFloat01(2.99995), randFloat01(3));
    // Halfway between seeds 3 and 4: (0.859192 + 0.108613) / 2 = 0.483902, with float rounding
    // covered by the tolerance.
    EXPECT_NEAR(randFloat01(3.5), 0.483902514f, 1e-7f);
    EXPECT_NEAR(randFloat01(3.5), (randFloat01(3) + randFloat01(4)) * 0.5f, 1e-6f);
    // Negative seeds go to the generator as their 32-bit pattern.
    EXPECT_EQ(randFloat01(-2.00003), static_cast<float>(0.88224011137582481));
    // Linear between the whole seeds.
    for (double s = 3.1; s < 3.95; s += 0.1) {
        // The fraction is the weight of the upper seed: at 3.2 the value is 0.8 of seed 3 plus 0.2
        // of seed 4.
        const double r = s - 3;
        EXPECT_NEAR(randFloat01(s), randFloat01(3) * (1 - r) + randFloat01(4) * r, 1e-6) << s;
    }
}

TEST(SeededRandom, OutOfRangeAndNonFiniteSeedsAreDefined)
{
    // Taken modulo 2^32, so blending stays continuous across the int range.
    EXPECT_EQ(randFloat01(4294967296.0 + 5), randFloat01(5));
    // Negative seeds have to wrap upwards: -3 * 2^32 + 1 is seed 1, not a negative remainder.
    EXPECT_EQ(randFloat01(-4294967296.0 * 3 + 1), randFloat01(1));
    // A double this large is a multiple of 2^32, so the remainder is 0.
    EXPECT_EQ(randFloat01(1e300), randFloat01(std::fmod(1e300, 4294967296.0)));
    const double inf = std::numeric_limits<double>::infinity();
    // NaN and both infinities have no remainder, so they share the value of seed 0.
    EXPECT_EQ(randFloat01(std::nan("")), randFloat01(0));
    EXPECT_EQ(randFloat01(inf), randFloat01(0));
    EXPECT_EQ(randFloat01(-inf), randFloat01(0));
}

TEST(SeededRandom, RangesAndDiagonalOffsets)
{
    for (double s = -50; s < 50; s += 0.37) {
        const float u = randFloat01(s);
        EXPECT_GE(u, 0.f);
        EXPECT_LT(u, 1.f);
        // Stretches [0, 1) to [-1, 1), so 0.75 becomes 0.5. The equality is exact, which ties
        // randFloat to the same draw as randFloat01.
        EXPECT_EQ(randFloat(s), u * 2.f - 1.f);
        const float r = randFloat(s, 10.f, 20.f);
        EXPECT_GE(r, 10.f);
        // The upper bound stays excluded even after rounding to float.
        EXPECT_LT(r, 20.f);
        const kPoint off = randPt(s, 5.f);
        // One draw serves both axes, so the offset always lies on the diagonal.
        EXPECT_EQ(off.x, off.y);
        EXPECT_GE(off.x, -5.f);
        EXPECT_LT(off.x, 5.f);
        const kPoint moved = randPt(s, kPoint(1, 2), 5.f);
        EXPECT_EQ(moved.x - 1.f, off.x);
        EXPECT_EQ(moved.y - 2.f, off.y);
    }
}

TEST(SeededRandom, SameSeedSameValueOnEveryThread)
{
    const auto values = [] {
        std::vector<float> v;
        for (double s = 0; s < 200; s += 0.75)
            v.push_back(randFloat01(s));
        return v;
    };
    const std::vector<float> here = values();
    // Sized before the threads start, because each thread keeps a reference to its own element and
    // growing the vector would leave it dangling.
    std::vector<std::vector<float>> there(4);
    std::vector<std::thread> threads;
    for (auto& t : there)
        threads.emplace_back([&t, &values] { t = values(); });
    // Joining first makes the results readable without a lock.
    for (auto& t : threads)
        t.join();
    for (const auto& t : there)
        EXPECT_EQ(t, here);
}

TEST(RandomGridValue, NodesAndGoldens)
{
    // (200, 300) at size 100 is node (2, 3): seed 2 * 100 + 3 * 1000 + 7.
    EXPECT_EQ(gRandomGridValue(7, 100, QPointF(200, 300)), 0.82467219778372347);
    EXPECT_EQ(gRandomGridValue(7, 100, QPointF(200, 300)), gUnitRandom(3207));
    // This overload takes the node itself instead of a position and a size, so it must arrive at
    // the same seed.
    EXPECT_EQ(gRandomGridValue(7, QPoint(2, 3)), gUnitRandom(3207));
    // Halfway between (0, 0) and (1, 0) both weigh 0.5.
    EXPECT_DOUBLE_EQ(gRandomGridValue(7, 100, QPointF(50, 0)), 0.70229849358219842);
    // Negative nodes wrap like 32-bit ints.
    EXPECT_EQ(gRandomGridValue(0, QPoint(-1, 0)), gUnitRandom(static_cast<quint32>(-100)));
}

TEST(RandomGridValue, SeedsSnapAndBlend)
{
    const QPointF positions[] = {{0, 0}, {50, 0}, {37.5, -81.25}, {1234.5, 987.25}};
    for (const auto& pos : positions) {
        EXPECT_EQ(gRandomGridValue(7.00005, 100, pos), gRandomGridValue(7, 100, pos));
        if (pos == QPointF(0, 0)) {
            // At node (0, 0) the seed is the base seed alone, so this is 0.75 of the value for 7
            // plus 0.25 of the value for 8.
            EXPECT_DOUBLE_EQ(gRandomGridValue(7.25, 100, pos), 0.6220887204004325);
        }
        const double a = gRandomGridValue(7, 100, pos);
        const double b = gRandomGridValue(8, 100, pos);
        EXPECT_NEAR(gRandomGridValue(7.25, 100, pos), 0.75 * a + 0.25 * b, 1e-12);
    }
}

TEST(RandomGridValue, RangeContinuityAndDefinedAnswers)
{
    for (double x = -300; x < 300; x += 17.3) {
        for (double y = -300; y < 300; y += 23.9) {
            const double v = gRandomGridValue(10, 20, 42.5, 60, QPointF(x, y));
            EXPECT_GE(v, 10);
            EXPECT_LT(v, 20);
            // Values blend: a small step moves the value a little.
            const double near = gRandomGridValue(10, 20, 42.5, 60, QPointF(x + 0.01, y));
            // The step is 1/6000 of a cell and the range is 10 wide, so a linear blend moves by at
            // most about 0.0017. A jump at a cell border would exceed the limit.
            EXPECT_NEAR(v, near, 0.01);
        }
    }
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    // Without a usable position or size the answer is 0.5, the middle of the default range.
    EXPECT_EQ(gRandomGridValue(1, 100, QPointF(nan, 0)), 0.5);
    EXPECT_EQ(gRandomGridValue(1, 100, QPointF(0, inf)), 0.5);
    EXPECT_EQ(gRandomGridValue(1, 0, QPointF(3, 4)), 0.5);
    EXPECT_EQ(gRandomGridValue(1, -5, QPointF(3, 4)), 0.5);
    EXPECT_EQ(gRandomGridValue(1, nan, QPointF(3, 4)), 0.5);
    // Positive, but 3 / 1e-320 overflows to infinity, so it has to end like the other unusable
    // sizes.
    EXPECT_EQ(gRandomGridValue(1, 1e-320, QPointF(3, 4)), 0.5);
    // Far from the origin the grid still answers within range.
    const double far = gRandomGridValue(3, 1, QPointF(1e18 + 0.5, -7e15));
    // Node numbers here are far beyond 32 bits, so this holds only if they are brought into range
    // before they make a seed.
    EXPECT_GE(far, 0);
    EXPECT_LT(far, 1);
}
