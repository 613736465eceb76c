/*
 * Checks a running mean over the last few points, first fed point by point and then applied to
 * whole polylines with optional padding at either end.
 */
#include "Segments/movingaverage.h"
#include "Segments/smoothcurves.h"

#include <gtest/gtest.h>

TEST(MovingAverage, AveragesTheLastWindow)
{
    MovingAverage average(3);
    // Until three points are in, the mean covers those present: (1 + 2) / 2 = 1.5. Then the oldest
    // drops out: (2 + 3 + 6) / 3 = 11 / 3.
    const double expected[] = {1, 1.5, 2, 11. / 3, 5};
    const double xs[] = {1, 2, 3, 6, 6};
    for (int i = 0; i < 5; i++) {
        average.add(QPointF(xs[i], 0));
        EXPECT_DOUBLE_EQ(average.average().x(), expected[i]) << i;
    }
}

TEST(MovingAverage, SmoothsPolylines)
{
    using Points = QVector<QPointF>;
    struct Case
    {
        Points input;
        bool padStart;
        bool padEnd;
        int window;
        Points expected;
    };
    const Points line{{0, 0}, {3, 0}, {6, 0}};
    const Case cases[] = {
        {line, true, true, 2, {{0, 0}, {1.5, 0}, {4.5, 0}, {6, 0}, {6, 0}}},
        {line, true, true, 1, {{0, 0}, {3, 0}, {6, 0}, {6, 0}}},
        {line, true, false, 2, {{0, 0}, {1.5, 0}, {4.5, 0}}},
        {line, false, true, 3, {}},
        {line, false, false, 1, {{3, 0}, {6, 0}}},
        {line, false, true, 2, {{4.5, 0}, {6, 0}, {6, 0}}},
        {{}, true, true, 3, {}},
        // Fewer points than the window without padding, and a window below 1.
        {line, false, true, 5, {}},
        {line, true, true, 0, line},
    };
    for (const auto& c : cases) {
        // The leftover point must vanish even when the result is empty.
        Points output{{9, 9}};
        SmoothCurves::movingAverage(c.input, output, c.padStart, c.padEnd, c.window);
        EXPECT_EQ(output, c.expected) << c.padStart << c.padEnd << c.window;
    }
}
