#include "painttestsupport.h"

#include "Paint/autotiledsurface.h"
#include "Paint/brushreach.h"
#include "Paint/brushstrokeset.h"

#include "Graphics/kpath.h"

#include "support/golden.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

const qCubicSegment1D sOne(1, 1, 1, 1);
const qCubicSegment1D sWidth(3, 3, 3, 3);
const qCubicSegment1D sSpacing(2, 2, 2, 2);

using painttest::straight;
using painttest::strokeAlong;

MyPaintBrush* pen()
{
    // kept for the whole program: the child of a death test exits without unwinding
    static const auto brush = painttest::loadBrush("classic", "pen");
    return brush ? brush->getBrush() : nullptr;
}

// Every way a stroke hands positions over, each with a segment that lies wholly beyond the
// library's range; exits with the count of positions handed over.
[[noreturn]] void paintBeyondTheRangeAndExit()
{
    painttest::RecordingSurface surface;
    const auto far = strokeAlong(straight({2e8, 10}, {1.5e8, -3e8}));
    far.executePress(pen(), surface.get());
    far.executeMove(pen(), surface.get(), 0.5, 1);
    far.execute(pen(), surface.get(), true, 5);
    BrushStrokeSet set;
    set.fStrokes << far;
    set.execute(pen(), surface.get(), 5);
    std::fprintf(stderr, "handed over %d\n", surface.positions());
    std::fflush(stderr);
    std::_Exit(surface.positions());
}

} // namespace

// The library aborts the program on a position at 1e8 or beyond, so the strokes run in a child.
TEST(BrushStroke, NoPositionBeyondTheLibraryRangeIsHandedOver)
{
    ASSERT_NE(pen(), nullptr);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(paintBeyondTheRangeAndExit(), ::testing::ExitedWithCode(0), "handed over 0");
}

// Positions go to the library only along the parts of a segment that come within; where a
// part starts inside the segment the brush presses just outside, and it leaves just outside.
TEST(BrushStroke, OnlyTheStepsThatComeWithinAreHandedOver)
{
    const QRectF within(0, 0, 200, 200);
    const struct
    {
        const char* name;
        qCubicSegment2D segment;
        int positions; // presses and moves
        bool downAtEnd;
    } cases[] = {
        {"far away", straight({3e8, 10}, {2e8, 10}), 0, false},
        // a press just right of 200 and moves 5 apart on the segment's own grid to its end
        {"coming in", straight({2e8, 10}, {100, 10}), 1 + 21, true},
        {"going out", straight({100, 10}, {-1.5e8, 10}), 1 + 21, false},
        {"passing through", straight({-1.5e8, 10}, {1.5e8, 10}), 1 + 42, false},
        {"inside", straight({10, 10}, {190, 10}), 1 + 36, true},
        {"in and out again",
         qCubicSegment2D(QPointF(-1e7, 100), QPointF(1e7, 100), QPointF(1e7, 100),
                         QPointF(-1e7, 100)),
         2 * (1 + 42), false},
    };
    for (const auto& c : cases) {
        painttest::RecordingSurface surface;
        bool down = false;
        strokeAlong(c.segment).executeWithin(pen(), surface.get(), down, 5, within);
        EXPECT_NEAR(surface.positions(), c.positions, 2) << c.name;
        EXPECT_EQ(down, c.downAtEnd) << c.name;
        for (const auto& dab : surface.dabs())
            EXPECT_TRUE(within.adjusted(-15, -15, 15, 15).contains(dab.centre)) << c.name;
    }
}

// Within what it keeps, a stroke cut to the pixels it paints looks as the whole stroke does:
// the same steps at the same speed, with a new press only beyond the brush's reach.
TEST(BrushStroke, AStrokeCutToItsPixelsLooksAsTheWholeStrokeWithin)
{
    kPath path;
    path.addOval(kRect(-6064, -2936, 64, 3064));
    const auto sets =
        BrushStrokeSet::sOutlineStrokesForSkPath(path, sOne, sOne, sWidth, sSpacing, 5, 5);
    const QRect clamp(0, 0, 128, 128);
    const auto painted = [&](const bool cut) {
        AutoTiledSurface surface;
        surface.setPixelClamp(clamp);
        const auto brush = painttest::loadBrush("classic", "pen");
        const double reach = BrushReach::sOf(brush->getBrush(), sets);
        const QRectF within = QRectF(surface.getAutoTilesData().pixelClampRect())
                                  .adjusted(-reach, -reach, reach, reach);
        for (const auto& set : sets) {
            if (cut)
                set.execute(brush->getBrush(), surface.getMyPaintSurface(), 5, within);
            else
                set.execute(brush->getBrush(), surface.getMyPaintSurface(), 5);
        }
        return painttest::shown(surface.getAutoTilesData(), clamp);
    };
    const QImage whole = painted(false);
    const QImage cut = painted(true);
    EXPECT_GT(kelotest::markedPixels(whole), 100);
    EXPECT_TRUE(kelotest::sameStrokeCover(cut, whole));
}
