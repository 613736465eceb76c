/*
 * Checks a moving frame range that marks the cache containers it touches as in use. When the range
 * changes, containers that come in gain one count, those that drop out lose it, and those that
 * stay keep exactly one. The range difference is tested on its own first. A long random run then
 * compares the range with a simple model and recounts the containers after each step, and fixed
 * cases cover spanning containers and empty ranges.
 */
#include "CacheHandlers/usedrange.h"
#include "cachetestsupport.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

struct DiffCase
{
    iValueRange a;
    iValueRange b;
    QList<iValueRange> expected;
};

TEST(ValueRangeDiffTest, PiecesOutsideTheSecondRange)
{
    const iValueRange inv = iValueRange::INVALID;
    // Overlapping ranges give two pieces, left and right of the second range, even if one is
    // empty: {0, 10} minus {0, 5} is {0, -1} and {6, 10}. The second range is clipped to the
    // first, so {5, 20} leaves {11, 10} on the right and not {21, 10}. Without overlap, or with an
    // invalid range, the first comes back whole as one piece.
    const DiffCase cases[] = {
        {{0, 10}, {0, 5}, {{0, -1}, {6, 10}}},
        {{0, 10}, {20, 30}, {{0, 10}}},
        {{0, 10}, {5, 20}, {{0, 4}, {11, 10}}},
        {{0, 10}, {-5, 3}, {{0, -1}, {4, 10}}},
        {{0, 10}, {3, 6}, {{0, 2}, {7, 10}}},
        {{0, 10}, {-5, 20}, {{0, -1}, {11, 10}}},
        {{0, 10}, {0, 10}, {{0, -1}, {11, 10}}},
        {inv, {0, 10}, {inv}},
        {{0, 10}, inv, {{0, 10}}},
        {{5, 5}, {5, 5}, {{5, 4}, {6, 5}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(iValueRange::sDiff(c.a, c.b), c.expected)
            << testing::PrintToString(c.a) << " minus " << testing::PrintToString(c.b);
    }
}

// Containers of varied widths with gaps between them.
class UsedRangeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const QImage image = cachetest::patternImage(2, 2);
        int frame = -20;
        // A fixed seed repeats the same layout on each run with a given standard library. Widths
        // of 1 to 6 and gaps of 0 to 2 give neighbours that touch as well as frames with no
        // container.
        std::mt19937 gen(7);
        while (frame < 120) {
            const int width = std::uniform_int_distribution<int>(1, 6)(gen);
            const int gap = std::uniform_int_distribution<int>(0, 2)(gen);
            mConts.push_back(cachetest::addImageCont(mHandler, {frame, frame + width - 1}, image));
            frame += width + gap;
        }
    }

    // Every container overlapping the range holds exactly one count, others none.
    void expectCounts(const iValueRange& range) const
    {
        for (const auto cont : mConts) {
            EXPECT_EQ(cont->inUseCount(), range.overlaps(cont->getRange()) ? 1 : 0)
                << "container " << testing::PrintToString(cont->getRange()) << " range "
                << testing::PrintToString(range);
        }
    }

    HddCachableCacheHandler mHandler;
    // Plain pointers that rely on mHandler keeping the containers alive.
    std::vector<ImageCacheContainer*> mConts;
};

TEST_F(UsedRangeTest, MovingRangeCountsEachOverlappingContainerOnce)
{
    UsedRange used(&mHandler);
    std::mt19937 gen(42);
    // Reaches past both ends of the containers, so the range also lies where there is nothing to
    // count.
    std::uniform_int_distribution<int> frame(-30, 130);
    std::uniform_int_distribution<int> delta(-15, 15);
    std::uniform_int_distribution<int> op(0, 6);
    for (int i = 0; i < 3000; i++) {
        iValueRange model = used.range();
        switch (op(gen)) {
        case 0: {
            const int a = frame(gen);
            // A negative delta puts the maximum below the minimum, which tests empty ranges too.
            const int b = a + delta(gen);
            used.replaceRange({a, b});
            model = {a, b};
        } break;
        case 1: {
            const int d = delta(gen);
            used.incRangeMax(d);
            // Shifting an end does nothing to an invalid range, whereas setting an end below
            // starts a new range of that single frame.
            if (model.isValid())
                model.max += d;
        } break;
        case 2: {
            const int d = delta(gen);
            used.incRangeMin(d);
            if (model.isValid())
                model.min += d;
        } break;
        case 3: {
            const int v = frame(gen);
            used.setRangeMax(v);
            model = model.isValid() ? iValueRange{model.min, v} : iValueRange{v, v};
        } break;
        case 4: {
            const int v = frame(gen);
            used.setRangeMin(v);
            model = model.isValid() ? iValueRange{v, model.max} : iValueRange{v, v};
        } break;
        case 5:
            // Clearing is kept rare so that the range usually builds on earlier steps.
            if (i % 5 == 0) {
                used.clearRange();
                model = iValueRange::INVALID;
            }
            break;
        default:
            break;
        }
        ASSERT_EQ(used.range(), model);
        expectCounts(model);
        // The count checks do not stop the test themselves. Ending at the first bad step names it
        // and avoids follow-up failures from the later ones.
        if (HasFailure())
            FAIL() << "after step " << i;
    }
    used.clearRange();
    expectCounts(iValueRange::INVALID);
}

TEST(UsedRangeCases, SpanningContainerKeepsItsSingleCount)
{
    HddCachableCacheHandler handler;
    const QImage image = cachetest::patternImage(1, 1);
    const auto left = cachetest::addImageCont(handler, {0, 2}, image);
    const auto span = cachetest::addImageCont(handler, {3, 12}, image);
    const auto right = cachetest::addImageCont(handler, {13, 15}, image);
    UsedRange used(&handler);
    used.replaceRange({0, 10});
    EXPECT_EQ(left->inUseCount(), 1);
    EXPECT_EQ(span->inUseCount(), 1);
    EXPECT_EQ(right->inUseCount(), 0);
    // Frames 0 to 4 leave and 11 to 15 come in. The container {3, 12} touches both parts as well
    // as the kept frames, so counting piece by piece would change its count; it must stay at 1.
    used.replaceRange({5, 15});
    EXPECT_EQ(left->inUseCount(), 0);
    EXPECT_EQ(span->inUseCount(), 1);
    EXPECT_EQ(right->inUseCount(), 1);
    used.incRangeMax(0);
    used.incRangeMin(0);
    EXPECT_EQ(used.range(), (iValueRange{5, 15}));
}

TEST(UsedRangeCases, EmptyRangeStartsAfreshAndLateContainersAreCountedByCaller)
{
    HddCachableCacheHandler handler;
    const QImage image = cachetest::patternImage(1, 1);
    const auto at20 = cachetest::addImageCont(handler, {18, 22}, image);
    UsedRange used(&handler);
    used.clearRange();
    EXPECT_EQ(used.range(), iValueRange::INVALID);
    used.setRangeMax(20);
    EXPECT_EQ(used.range(), (iValueRange{20, 20}));
    EXPECT_EQ(at20->inUseCount(), 1);
    // A maximum below the minimum empties the range and releases everything.
    used.setRangeMax(10);
    EXPECT_TRUE(used.range().isEmpty());
    EXPECT_EQ(at20->inUseCount(), 0);
    // The range {20, 10} is empty, so its old maximum is dropped and the result is {30, 30}, not
    // {30, 10}.
    used.setRangeMin(30);
    EXPECT_EQ(used.range(), (iValueRange{30, 30}));
    const auto late =
        StdSelfRef::sCreate<ImageCacheContainer>(image, iValueRange{29, 31}, &handler);
    ASSERT_TRUE(handler.addContainer(late));
    // A container added after the range was set has no count yet, so the caller offers it here.
    // {29, 31} contains frame 30 and is counted; {18, 22} does not and is left alone.
    used.addIfInRange(late.get());
    used.addIfInRange(at20);
    EXPECT_EQ(late->inUseCount(), 1);
    EXPECT_EQ(at20->inUseCount(), 0);
    used.clearRange();
    EXPECT_EQ(late->inUseCount(), 0);
}

} // namespace
