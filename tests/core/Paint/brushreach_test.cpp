#include "painttestsupport.h"

#include "Paint/brushreach.h"
#include "Paint/brushstrokeset.h"

#include <QDir>
#include <QLineF>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One stroke along a straight segment taking the given time.
QList<BrushStrokeSet> lineStroke(const QLineF& line, const double width, const double time)
{
    BrushStrokeSet set;
    set.fStrokes << painttest::strokeAlong(painttest::straight(line.p1(), line.p2()), width, time);
    return {set};
}

double distanceTo(const QLineF& line, const QPointF& p)
{
    const QPointF d = line.p2() - line.p1();
    const double along = QPointF::dotProduct(p - line.p1(), d) / QPointF::dotProduct(d, d);
    const QPointF nearest = line.pointAt(qBound(0., along, 1.));
    return QLineF(p, nearest).length();
}

QStringList installedBrushes()
{
    QStringList names;
    const QDir root(KELO_BRUSHES_DIR);
    for (const auto& collection : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const auto& file : QDir(root.filePath(collection)).entryList({"*.myb"}))
            names << collection + "/" + file.chopped(4);
    }
    return names;
}

} // namespace

// The reach is what keeps a cut stroke looking whole: no dab of any installed brush, at a plain
// and a wide width and at a slow and a brisk speed, reaches further from the positions handed
// over than it says.
TEST(BrushReach, NoInstalledBrushPaintsBeyondItsReach)
{
    const QStringList names = installedBrushes();
    ASSERT_GT(names.count(), 100);
    const QLineF line(0, 0, 400, 0);
    const struct
    {
        double width;
        double time; // of the 400 pixels
    } strokes[] = {{3, 4}, {3, 0.5}, {20, 1}};
    for (const auto& name : names) {
        const auto wrapper = painttest::loadBrush(name.section('/', 0, 0), name.section('/', 1));
        ASSERT_TRUE(wrapper) << qPrintable(name);
        for (const auto& s : strokes) {
            const auto brush = wrapper->createDuplicate();
            const auto sets = lineStroke(line, s.width, s.time);
            const double reach = BrushReach::sOf(brush->getBrush(), sets);
            painttest::RecordingSurface surface;
            sets.first().execute(brush->getBrush(), surface.get(), 5);
            double furthest = 0;
            for (const auto& dab : surface.dabs())
                furthest = std::max(furthest, distanceTo(line, dab.centre) + dab.radius);
            EXPECT_LE(furthest, reach) << qPrintable(name) << " width " << s.width;
        }
    }
}

// Far more than it paints, a reach still keeps a cut stroke cheap: a plain pen reaches a few
// hundred pixels, and a segment so long that it moves absurdly fast adds a bounded trail.
TEST(BrushReach, IsBoundedForAPenAndForAnAbsurdlyFastSegment)
{
    const auto pen = painttest::loadBrush("classic", "pen");
    const auto brush = pen->getBrush();
    const double plain = BrushReach::sOf(brush, lineStroke(QLineF(0, 0, 400, 0), 3, 1));
    EXPECT_LT(plain, 1000);
    const double fast = BrushReach::sOf(brush, lineStroke(QLineF(2e8, 10, 0, 10), 3, 1));
    EXPECT_LE(fast, plain + BrushReach::sMaxSpeedReach);
    const double undefined = BrushReach::sOf(brush, lineStroke(QLineF(0, 0, 400, 0), NAN, 0));
    EXPECT_LE(undefined, BrushReach::sMaxReach);
}
