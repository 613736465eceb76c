/*
 * Checks that OutlinePercent gives the same length, points and percentages as QPainterPath for the
 * same path, with QPainterPath itself as the reference. The outlines cover lines, curves, gaps
 * between parts and paths with no length at all, since these are where measuring by segments can
 * go astray.
 */
#include "TransformEffects/outlinepercent.h"

#include "support/points.h"

#include <gtest/gtest.h>

namespace {

struct Outline
{
    const char* what;
    QPainterPath path;
};

QList<Outline> outlines()
{
    QPainterPath straight(QPointF(0, 0));
    straight.lineTo(100, 0);
    straight.lineTo(100, 30);
    straight.lineTo(40, 80);

    QPainterPath curved(QPointF(10, 10));
    curved.cubicTo(60, -40, 90, 120, 150, 20);
    curved.lineTo(160, 60);
    curved.cubicTo(100, 200, 0, 0, 5, 90);

    QPainterPath closed(QPointF(0, 0));
    closed.cubicTo(50, -30, 100, 30, 100, 100);
    closed.lineTo(0, 100);
    closed.closeSubpath();

    QPainterPath twoParts(QPointF(0, 0));
    twoParts.lineTo(30, 40);
    twoParts.moveTo(100, 100);
    twoParts.cubicTo(120, 80, 140, 140, 160, 100);

    // The trailing move adds an element but no length, so the end of the path and the end of its
    // measured part differ.
    QPainterPath endsInMove(QPointF(0, 0));
    endsInMove.lineTo(50, 0);
    endsInMove.moveTo(70, 70);

    // Segments exist but the total length is 0, so a share of the length cannot be found by plain
    // division.
    QPainterPath degenerate(QPointF(5, 5));
    degenerate.lineTo(5, 5);
    degenerate.cubicTo(5, 5, 5, 5, 5, 5);

    return {{"straight", straight},
            {"curved", curved},
            {"closed", closed},
            {"two parts", twoParts},
            {"ends in a move", endsInMove},
            {"zero length", degenerate},
            {"lone point", QPainterPath(QPointF(3, 4))},
            {"empty", QPainterPath()}};
}

TEST(OutlinePercent, MeasuresAsQPainterPathDoes)
{
    for (const auto& o : outlines()) {
        const OutlinePercent measured(o.path);
        EXPECT_DOUBLE_EQ(measured.length(), o.path.length()) << o.what;
        // Steps of a thousandth include both ends, 0 and 1.
        for (int i = 0; i <= 1000; i++) {
            const qreal t = i / 1000.;
            const QPointF expected = o.path.pointAtPercent(t);
            const QPointF point = measured.pointAtPercent(t);
            kelotest::expectNear(point, expected, 1e-9,
                                 std::string(o.what) + " at " + std::to_string(t));
        }
        const qreal length = o.path.length();
        // Runs from 1 percent before the start to 1 percent past the end, so lengths outside the
        // path must be treated as QPainterPath treats them.
        for (int i = -10; i <= 1010; i++) {
            const qreal len = length * i / 1000.;
            EXPECT_NEAR(measured.percentAtLength(len), o.path.percentAtLength(len), 1e-12)
                << o.what << " at " << len;
        }
    }
}

} // namespace
