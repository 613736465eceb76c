#include "inputfixture.h"

#include "Graphics/kcanvas.h"
#include "drawpath.h"

#include <QLineF>

namespace {

class DrawPathFixture : public InputFixture
{
protected:
    DrawPathFixture() { setMode(CanvasMode::drawPath); }

    // a freehand stroke through the points, sampled every unit
    void stroke(const QList<QPointF>& points, Qt::MouseButton endButton = Qt::LeftButton)
    {
        input.press(points.first());
        for (int i = 1; i < points.count(); i++) {
            const QLineF line(points.at(i - 1), points.at(i));
            const int steps = qMax(1, int(line.length()));
            for (int s = 1; s <= steps; s++)
                input.move(line.pointAt(qreal(s) / steps));
        }
        input.release(points.last(), Qt::NoModifier, endButton);
        // as the view does after every user action: node points follow the paths
        document.actionFinished();
    }
};

TEST_F(DrawPathFixture, StrokeFromEmptySpaceMakesANewSelectedPath)
{
    beginGesture();
    stroke({{0, 0}, {100, 0}, {100, 100}});
    ASSERT_EQ(paths().count(), 1);
    const auto path = paths().first();
    EXPECT_TRUE(path->isSelected());
    EXPECT_GE(handlerOf(path)->count(), 2);
    EXPECT_TRUE(scene->getDrawPath().pts.isEmpty());
    endGestureAndUndo();
}

TEST_F(DrawPathFixture, StrokeEndingNearItsStartCloses)
{
    stroke({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 5}});
    ASSERT_EQ(paths().count(), 1);
    const auto path = paths().first();
    const auto first = handlerOf(path)->getPointWithId(0);
    EXPECT_FALSE(first->isEndPoint());
}

TEST_F(DrawPathFixture, StrokesFromOrToAnEndNodeExtendItsPathAlongTheStroke)
{
    struct Case
    {
        const char* name;
        QList<QPointF> stroke;
        QPointF newEnd;
        QPointF bump;
    };
    // each stroke bulges away from the line: the new piece follows the bulge and
    // the line from 0 to 100 stays straight
    const Case cases[] = {
        {"from the last node", {{100, 0}, {150, 60}, {200, 0}}, {200, 0}, {150, 45}},
        {"to the last node", {{200, 0}, {150, 60}, {100, 0}}, {200, 0}, {150, 45}},
        {"from the first node", {{0, 0}, {-50, 60}, {-100, 0}}, {-100, 0}, {-50, 45}},
        {"to the first node", {{-100, 0}, {-50, 60}, {0, 0}}, {-100, 0}, {-50, 45}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllContained();
        const auto path = addPath({{0, 0}, {100, 0}});
        beginGesture();
        stroke(c.stroke);
        EXPECT_EQ(paths().count(), 1);
        const auto handler = handlerOf(path);
        ASSERT_GE(handler->count(), 3);
        bool endFound = false;
        qreal bulge = 0;
        for (int i = 0; i < handler->count(); i++) {
            const auto node = handler->getPointWithId(i);
            endFound |= QLineF(node->getAbsolutePos(), c.newEnd).length() < 0.5;
            if (!node->getNextNormalPoint())
                continue;
            const auto segment = node->getNextNormalSegment().getAsAbsSegment();
            const QPointF mid = segment.posAtT(0.5);
            if (mid.x() > 0 && mid.x() < 100 && qAbs(segment.p0().y()) < 1e-6 &&
                qAbs(segment.p3().y()) < 1e-6 && (segment.p0().x() == 0 || segment.p3().x() == 0)) {
                EXPECT_NEAR(mid.y(), 0, 1e-6) << "the line was bent";
            }
            for (int k = 1; k < 10; k++)
                bulge = qMax(bulge, segment.posAtT(k / 10.).y());
        }
        EXPECT_TRUE(endFound);
        EXPECT_GT(bulge, c.bump.y());
        endGestureAndUndo();
    }
}

TEST_F(DrawPathFixture, StrokeBetweenTwoNodesOfOnePathReplacesWhatLiesBetween)
{
    const auto path = addPath({{0, 0}, {50, 0}, {100, 0}, {150, 0}});
    beginGesture();
    stroke({{0, 0}, {50, -80}, {100, 0}});
    const auto handler = handlerOf(path);
    EXPECT_EQ(paths().count(), 1);
    ASSERT_EQ(handler->count(), 4);
    // the stretch from 0 to 100 now bends up along the stroke; the rest stays
    qreal highest = 0;
    for (int i = 0; i < 2; i++) {
        const auto segment = nodeOf(path, 0, i)->getNextNormalSegment().getAsAbsSegment();
        for (const qreal t : {0.25, 0.5, 0.75})
            highest = qMin(highest, segment.posAtT(t).y());
    }
    EXPECT_LT(highest, -50);
    EXPECT_EQ(nodeOf(path, 0, 0)->getAbsolutePos(), QPointF(0, 0));
    EXPECT_EQ(nodeOf(path, 0, 2)->getAbsolutePos(), QPointF(100, 0));
    EXPECT_EQ(nodeOf(path, 0, 3)->getAbsolutePos(), QPointF(150, 0));
    endGestureAndUndo();
}

TEST_F(DrawPathFixture, StrokeBetweenTheEndsOfTwoPathsJoinsThem)
{
    // a wave that fits more than one piece, so nodes are added before the connection
    const QList<QPointF> wave = {{100, 0}, {125, 80}, {150, 0}, {175, -80}, {200, 0}};
    const QList<QPointF> backWave = {wave.rbegin(), wave.rend()};
    // the stroke runs between the inner ends at 100 and 200; each path may run
    // towards its inner end or away from it
    struct Case
    {
        const char* name;
        bool leftTowards;
        bool rightTowards;
        QList<QPointF> stroke;
    };
    const Case cases[] = {
        {"from an end to a start", true, false, wave},
        {"from a start to an end", true, false, backWave},
        {"from an end to an end", true, true, wave},
        {"from a start to a start", false, false, wave},
        {"from a start to a start, drawn back", false, false, backWave},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllContained();
        // two open paths of one box: only paths of one collection can join
        const auto line = [](qreal from, qreal to) { return QList<QPointF>({{from, 0}, {to, 0}}); };
        const auto box = addPaths({c.leftTowards ? line(0, 100) : line(100, 0),
                                   c.rightTowards ? line(300, 200) : line(200, 300)});
        ASSERT_EQ(box->getPathAnimator()->ca_getNumberOfChildren(), 2);
        beginGesture();
        stroke(c.stroke);
        // the joined path holds every node, the other one is left empty
        PathPointsHandler* handler = nullptr;
        for (const int sub : {0, 1}) {
            if (handlerOf(box, sub)->count() > 0) {
                EXPECT_FALSE(handler);
                handler = handlerOf(box, sub);
            }
        }
        ASSERT_TRUE(handler);
        const int count = handler->count();
        ASSERT_GE(count, 5);
        // read the path from its end at 0, whichever way it runs
        const bool fromZero = handler->getPointWithId(0)->getAbsolutePos() == QPointF(0, 0);
        const auto node = [&](int i) {
            return handler->getPointWithId(fromZero ? i : count - 1 - i);
        };
        // one open path from 0 to 300 through the stroke's nodes
        EXPECT_EQ(node(0)->getAbsolutePos(), QPointF(0, 0));
        EXPECT_EQ(node(1)->getAbsolutePos(), QPointF(100, 0));
        EXPECT_EQ(node(count - 2)->getAbsolutePos(), QPointF(200, 0));
        EXPECT_EQ(node(count - 1)->getAbsolutePos(), QPointF(300, 0));
        int endNodes = 0;
        for (int i = 0; i < count; i++) {
            endNodes += node(i)->isEndPoint() ? 1 : 0;
            if (i > 0) {
                EXPECT_GT(node(i)->getAbsolutePos().x(), node(i - 1)->getAbsolutePos().x());
            }
        }
        EXPECT_EQ(endNodes, 2);
        // between 100 and 200 the path follows the wave, down first, then up; the
        // lines outside stay straight
        qreal lowest = 0;
        qreal highest = 0;
        for (int i = 0; i < count - 1; i++) {
            const auto segment = handler->getPointWithId(i)->getNextNormalSegment();
            for (int k = 1; k < 10; k++) {
                const QPointF p = segment.getAsAbsSegment().posAtT(k / 10.);
                if (p.x() < 100 || p.x() > 200)
                    EXPECT_NEAR(p.y(), 0, 1e-6) << "a line was bent";
                else if (p.x() > 100 && p.x() < 150)
                    lowest = qMax(lowest, p.y());
                else if (p.x() > 150 && p.x() < 200)
                    highest = qMin(highest, p.y());
            }
        }
        EXPECT_GT(lowest, 40);
        EXPECT_LT(highest, -40);
        endGestureAndUndo();
    }
}

TEST_F(DrawPathFixture, StrokeBetweenPathsOfTwoBoxesLeavesThemApart)
{
    const auto a = addPath({{0, 0}, {100, 0}});
    const auto b = addPath({{200, 0}, {300, 0}});
    stroke({{100, 0}, {150, 60}, {200, 0}});
    EXPECT_EQ(paths().count(), 2);
    EXPECT_EQ(handlerOf(a)->count(), 2);
    EXPECT_EQ(handlerOf(b)->count(), 2);
}

TEST_F(DrawPathFixture, RightClickDropsTheStroke)
{
    input.press(QPointF(0, 0));
    input.move(QPointF(20, 0));
    input.release(QPointF(20, 0), Qt::NoModifier, Qt::RightButton);
    EXPECT_TRUE(scene->getDrawPath().pts.isEmpty());
    input.buttons = Qt::NoButton;
    EXPECT_TRUE(paths().isEmpty());

    // a manual stroke waiting for splits is dropped with its splits
    document.drawPathManual = true;
    stroke({{0, 0}, {100, 0}, {100, 100}});
    const auto& drawPath = scene->getDrawPath();
    input.click(drawPath.smoothPts.at(drawPath.nearestSmoothPt(QPointF(100, 0), nullptr)));
    ASSERT_EQ(drawPath.forceSplits.count(), 1);
    input.click(QPointF(300, 300), Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(scene->getManualDrawPathState(), 0);
    EXPECT_TRUE(drawPath.forceSplits.isEmpty());
    EXPECT_TRUE(drawPath.fitted.isEmpty());
    EXPECT_TRUE(drawPath.smoothPts.isEmpty());
    // the next press starts a new stroke instead of editing splits
    input.press(QPointF(50, 50));
    EXPECT_EQ(drawPath.pts, QVector<QPointF>({QPointF(50, 50)}));
    input.release(QPointF(50, 50));
    EXPECT_TRUE(paths().isEmpty());
}

TEST_F(DrawPathFixture, ManualStrokeWaitsForSplitsAndFitsOneCubicPerStretch)
{
    document.drawPathManual = true;
    stroke({{0, 0}, {100, 0}, {100, 100}});
    EXPECT_EQ(scene->getManualDrawPathState(), 1);
    EXPECT_TRUE(paths().isEmpty());
    const auto& drawPath = scene->getDrawPath();
    const QPointF corner =
        drawPath.smoothPts.at(drawPath.nearestSmoothPt(QPointF(100, 0), nullptr));
    input.click(corner);
    EXPECT_EQ(drawPath.forceSplits.count(), 1);
    EXPECT_EQ(drawPath.fitted.count(), 2);
    input.click(QPointF(50, 3));
    EXPECT_EQ(drawPath.fitted.count(), 3);
    // a click near a split removes it, one far from the stroke changes nothing
    input.click(corner + QPointF(2, 2));
    EXPECT_EQ(drawPath.fitted.count(), 2);
    input.click(QPointF(-200, -200));
    EXPECT_EQ(drawPath.fitted.count(), 2);

    beginGesture();
    scene->drawPathFinish(1);
    ASSERT_EQ(paths().count(), 1);
    EXPECT_EQ(handlerOf(paths().first())->count(), 3);
    EXPECT_EQ(scene->getManualDrawPathState(), 0);
    endGestureAndUndo();
}

} // namespace

namespace {

// What the overlay of a manual stroke waiting for splits looks like: the smoothed
// samples in blue, the split and each fitted piece's start in red over the white
// outline of the pieces. Set KELO_UPDATE_GOLDENS to write the image anew.
TEST_F(DrawPathFixture, OverlayOfAWaitingManualStrokeMatchesItsGolden)
{
    document.drawPathSmooth = 3;
    document.drawPathManual = true;
    stroke({{8, 8}, {56, 8}, {56, 40}});
    const auto& drawPath = scene->getDrawPath();
    input.click(drawPath.smoothPts.at(drawPath.nearestSmoothPt(QPointF(56, 8), nullptr)));
    ASSERT_EQ(drawPath.fitted.count(), 2);

    QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
        kCanvas canvas(&image);
        scene->drawDrawPathOverlay(&canvas, 1, 20);
    }
    const QString golden = QString(KELO_TEST_DATA_DIR) + "/drawpathoverlay.png";
    if (qEnvironmentVariableIsSet("KELO_UPDATE_GOLDENS")) {
        ASSERT_TRUE(image.save(golden));
    }
    const QImage expected(golden);
    ASSERT_FALSE(expected.isNull()) << golden.toStdString();
    EXPECT_EQ(image, expected.convertToFormat(image.format()));
    // the first piece starts with a red dot, the samples along the stroke are blue
    EXPECT_EQ(image.pixelColor(8, 8), QColor(255, 0, 0));
    EXPECT_NE(image.pixelColor(30, 8), QColor(Qt::black));
}

} // namespace
