#include "framerange.h"

#include <gtest/gtest.h>

void PrintTo(const iValueRange& r, std::ostream* os)
{
    *os << "[" << r.min << ", " << r.max << "]";
}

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
        const auto diff = iValueRange::sDiff(c.a, c.b);
        EXPECT_EQ(diff, c.expected)
            << c.a.min << ".." << c.a.max << " minus " << c.b.min << ".." << c.b.max;
    }
}

} // namespace
