#include "Segments/cubicpieces.h"

#include "support/points.h"

#include <QRectF>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// What a long segment keeps near a rectangle comes as runs of whole pieces, each reaching
// past the rectangle's edge by a resolution at most, and precise however long the segment.
TEST(CubicPieces, PiecesWithinARectangle)
{
    const auto line = [](const QPointF& a, const QPointF& b) {
        return qCubicSegment2D(a, a + (b - a) / 3, a + (b - a) * 2 / 3, b);
    };
    const double inf = std::numeric_limits<double>::infinity();
    const QRectF rect(0, 0, 200, 200);
    const double resolution = 5;
    const struct
    {
        const char* name;
        qCubicSegment2D segment;
        QList<std::pair<double, double>> runs; // the x each run starts and ends at
    } cases[] = {
        {"inside", line({10, 10}, {190, 10}), {{10, 190}}},
        {"outside", line({-10, 10}, {-10, 190}), {}},
        {"far end in", line({2e8, 10}, {100, 10}), {{200, 100}}},
        {"far on both sides", line({-1.5e8, 10}, {1.5e8, 10}), {{0, 200}}},
        {"out and back",
         qCubicSegment2D(QPointF(-1e7, 100), QPointF(1e7, 100), QPointF(1e7, 100),
                         QPointF(-1e7, 100)),
         {{0, 200}, {200, 0}}},
        {"infinite", line({-inf, 10}, {100, 10}), {}},
        {"undefined", line({NAN, 10}, {100, 10}), {}},
    };
    for (const auto& c : cases) {
        const auto runs = gPiecesWithin(c.segment, rect, resolution);
        ASSERT_EQ(runs.count(), c.runs.count()) << c.name;
        for (int i = 0; i < runs.count(); i++) {
            const auto& run = runs.at(i);
            EXPECT_NEAR(run.first().fSegment.p0().x(), c.runs.at(i).first, resolution) << c.name;
            EXPECT_NEAR(run.last().fSegment.p3().x(), c.runs.at(i).second, resolution) << c.name;
            for (int j = 0; j < run.count(); j++) {
                const auto& piece = run.at(j);
                // a piece is where its t range says on the segment, to far below a pixel
                kelotest::expectNear(piece.fSegment.p0(), c.segment.posAtT(piece.fMinT), 1e-3);
                kelotest::expectNear(piece.fSegment.p3(), c.segment.posAtT(piece.fMaxT), 1e-3);
                if (j > 0) {
                    EXPECT_EQ(piece.fMinT, run.at(j - 1).fMaxT) << c.name;
                }
            }
        }
    }
    // a segment wholly inside is its own single piece
    const auto inside = gPiecesWithin(cases[0].segment, rect, resolution);
    EXPECT_EQ(inside.first().count(), 1);
    EXPECT_EQ(inside.first().first().fMinT, 0);
    EXPECT_EQ(inside.first().first().fMaxT, 1);
}
