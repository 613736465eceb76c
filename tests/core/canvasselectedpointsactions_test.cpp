/*
 * Exercises the edits a canvas makes to its selected path nodes: merging, connecting, cutting,
 * subdividing, reshaping segments, deleting and rotating. A test loads paths from text through the
 * base fixture, fills the scene's shared point selection by node id and runs the edit. Structural
 * edits are followed by SimpleTask::sProcessAll() before the nodes are read. Where undo is
 * checked, the text of the sub-paths is taken beforehand and compared after a single undo. The
 * last two tests look at the pivot and the remembered end node instead of the path's shape.
 */
#include "core/MovablePoints/pathfixture.h"

#include "MovablePoints/pathpivot.h"

#include <QTransform>

namespace {

const QString gLine = "* * 0 0 * * 2,* * 10 0 * * 2,* * 20 0 * * 2,* * 30 0 * * 2,* * 40 0 * * 2";
const QString gFour = "* * 0 0 * * 2,* * 10 0 * * 2,* * 20 0 * * 2,* * 30 0 * * 2";

// Node edits on the scene's point selection, each undone again in one step.
class PointOperations : public PathFixture
{
protected:
    // Adds to the current selection without clearing it, so successive calls can build one
    // selection across several sub-paths. Without a handler the ids refer to the fixture's
    // handler().
    void select(const QList<int>& ids, PathPointsHandler* points = nullptr)
    {
        for (const int id : ids)
            scene->addPointToSelection((points ? points : handler())->getPointWithId(id));
    }

    // every sub-path of the collection
    QStringList all() const
    {
        QStringList texts;
        for (int i = 0; i < paths->ca_getNumberOfChildren(); i++) {
            const auto sub = paths->ca_getChildAt<SmartPathAnimator>(i);
            // The suffix makes an open and a closed path with the same nodes compare as different.
            texts << sub->getCurrentlyEdited()->toXKL() +
                         (sub->getCurrentlyEdited()->isClosed() ? " closed" : "");
        }
        return texts;
    }

    // Ends the current undo set and undoes just that one. An edit that had spread itself over two
    // sets would be only half reverted here and fail the comparison.
    void expectOneUndoRestores(const QStringList& before)
    {
        SimpleTask::sProcessAll();
        scene->newUndoRedoSet();
        scene->undo();
        SimpleTask::sProcessAll();
        EXPECT_EQ(all(), before);
    }

    QList<QPointF> selectedPositions() const
    {
        QList<QPointF> list;
        for (const auto point : scene->getSelectedPoints())
            list << point->getRelativePos();
        return list;
    }
};

TEST_F(PointOperations, MergingNeighboursKeepsTheLowerNodeSelected)
{
    load(gFour);
    const auto before = all();
    // The higher node is selected first, so node 1 cannot survive merely by being the first one
    // selected.
    select({2, 1});
    scene->mergePoints();
    SimpleTask::sProcessAll();
    EXPECT_EQ(path->getCurrentlyEdited()->getNodeCount(), 3);
    EXPECT_EQ(scene->getSelectedPoints(), (QList<MovablePoint*>{point(1)}));
    expectOneUndoRestores(before);
}

TEST_F(PointOperations, MergingTheTwoEndsClosesThePathFirst)
{
    load(gFour);
    const auto before = all();
    select({0, 3});
    scene->mergePoints();
    SimpleTask::sProcessAll();
    EXPECT_TRUE(path->getCurrentlyEdited()->isClosed());
    // Nodes 0 and 3 become one, so four nodes leave three, now in a closed loop.
    EXPECT_EQ(path->getCurrentlyEdited()->getNodeCount(), 3);
    expectOneUndoRestores(before);
}

TEST_F(PointOperations, ConnectingEndsOfTwoSubPathsJoinsAndReselectsThem)
{
    const auto a = load("* * 0 0 * * 2,* * 10 0 * * 2,* * 20 0 * * 2");
    const auto b = load("* * 0 50 * * 2,* * 10 50 * * 2");
    const auto before = all();
    select({2}, a->getPathPointsHandler());
    select({0}, b->getPathPointsHandler());
    EXPECT_TRUE(scene->connectPoints());
    SimpleTask::sProcessAll();
    ASSERT_EQ(a->getCurrentlyEdited()->getNodeCount(), 5);
    auto positions = selectedPositions();
    // The order within the selection is not part of the check. The two y values, 0 and 50, differ,
    // so sorting by y gives a fixed order.
    std::sort(positions.begin(), positions.end(),
              [](const QPointF& p, const QPointF& q) { return p.y() < q.y(); });
    EXPECT_EQ(positions, (QList<QPointF>{{20, 0}, {0, 50}}));
    expectOneUndoRestores(before);
}

TEST_F(PointOperations, ConnectingNeedsExactlyTwoEnds)
{
    const auto a = load(gFour);
    const auto b = load(gFour);
    const auto c = load(gFour);
    const auto before = all();
    select({0}, a->getPathPointsHandler());
    select({3}, b->getPathPointsHandler());
    select({0}, c->getPathPointsHandler());
    // The call returns true even when it joins nothing, as here with three ends and below with two
    // inner nodes. Only the unchanged text shows that the edit was refused.
    EXPECT_TRUE(scene->connectPoints());
    EXPECT_EQ(all(), before);
    scene->clearPointsSelection();
    select({1, 2});
    EXPECT_TRUE(scene->connectPoints());
    EXPECT_EQ(all(), before);
    EXPECT_EQ(scene->getPointsSelectionCount(), 2);
}

TEST_F(PointOperations, DisconnectingCutsOnlyTheHighestSelectedSegment)
{
    load(gLine);
    const auto before = all();
    // Nodes 1, 2 and 3 span the segments 1-2 and 2-3. Only 2-3 is cut, which leaves x = 0 to 20 in
    // one sub-path and 30 to 40 in the other.
    select({1, 2, 3});
    scene->disconnectPoints();
    SimpleTask::sProcessAll();
    EXPECT_EQ(all(), (QStringList{"* * 0 0 * * 2,* * 10 0 * * 2,* * 20 0 * * 2",
                                  "* * 30 0 * * 2,* * 40 0 * * 2"}));
    EXPECT_TRUE(scene->isPointSelectionEmpty());
    expectOneUndoRestores(before);
}

TEST_F(PointOperations, SubdividingInsertsTheMiddleOfEachSelectedSegment)
{
    load(gFour);
    const auto before = all();
    select({1, 2});
    scene->subdivideSegments();
    SimpleTask::sProcessAll();
    ASSERT_EQ(path->getCurrentlyEdited()->getNodeCount(), 5);
    // The new node takes id 2, halfway between x = 10 and x = 20, and the former node 2 moves up
    // to id 3.
    kelotest::expectNear(node(2)->p1(), {15, 0}, 1e-6);
    EXPECT_TRUE(scene->isPointSelectionEmpty());
    expectOneUndoRestores(before);
}

TEST_F(PointOperations, SegmentsBecomeLinesOrCurvesOnlyBetweenSelectedNeighbours)
{
    load("* * 0 0 5 5 0,5 5 10 0 15 5 0,5 5 20 0 25 5 0");
    const auto before = all();
    // A single selected node bounds no selected segment, so the call must change nothing. Node 2
    // is then added to the same selection, which makes 1-2 a segment.
    select({1});
    scene->makeSegmentLine();
    EXPECT_EQ(all(), before);
    select({2});
    scene->makeSegmentLine();
    SimpleTask::sProcessAll();
    // Only the two controls facing each other across segment 1-2 are switched off. The C0 of node
    // 1 belongs to the segment from node 0, which is not selected, and stays on.
    EXPECT_TRUE(node(1)->getC0Enabled());
    EXPECT_FALSE(node(1)->getC2Enabled());
    EXPECT_FALSE(node(2)->getC0Enabled());
    EXPECT_EQ(scene->getPointsSelectionCount(), 2);
    expectOneUndoRestores(before);
    scene->makeSegmentLine();
    scene->makeSegmentCurve();
    SimpleTask::sProcessAll();
    EXPECT_TRUE(node(1)->getC2Enabled());
    EXPECT_TRUE(node(2)->getC0Enabled());

    // Closes the line and curve edits into their own set, so that the undo below takes back only
    // the change of control mode.
    scene->newUndoRedoSet();
    const auto curved = all();
    scene->setPointCtrlsMode(CtrlsMode::symmetric);
    EXPECT_EQ(node(2)->getCtrlsMode(), CtrlsMode::symmetric);
    expectOneUndoRestores(curved);
}

TEST_F(PointOperations, DeletingWithAPressedControlRemovesOnlyThatControl)
{
    load("* * 0 0 5 5 0,5 5 10 0 15 5 0,5 5 20 0 25 5 0");
    select({1, 2});
    const auto ctrl = point(1)->getC2Pt();
    scene->addPointToSelection(ctrl);
    // The pressed point decides what is deleted: while it is a control, the selected nodes 1 and 2
    // survive and stay selected.
    scene->setPressedPoint(ctrl);
    scene->removeSelectedPointsAndClearList();
    SimpleTask::sProcessAll();
    EXPECT_EQ(path->getCurrentlyEdited()->getNodeCount(), 3);
    EXPECT_FALSE(node(1)->getC2Enabled());
    EXPECT_EQ(scene->getPointsSelectionCount(), 2);

    // With nothing pressed the same call removes the selected nodes themselves, so three nodes
    // become one.
    scene->setPressedPoint(nullptr);
    scene->removeSelectedPointsAndClearList();
    SimpleTask::sProcessAll();
    EXPECT_EQ(path->getCurrentlyEdited()->getNodeCount(), 1);
    EXPECT_TRUE(scene->isPointSelectionEmpty());
}

TEST_F(PointOperations, RotationTurnsAboutTheOriginOrEachPoint)
{
    load(gFour);
    select({1, 3});
    kelotest::expectNear(scene->getSelectedPointsAbsPivotPos(), {20, 0}, 1e-6);
    const QPointF origin(0, 10);
    for (const bool local : {true, false}) {
        SCOPED_TRACE(local ? "local" : "origin");
        document.localPivot = local;
        const auto before = all();
        // Both calls pass 90 and the result must be 90 degrees, not 180: the angle counts from the
        // start of the transform, which the first call marks with true, and does not add up.
        scene->rotateSelectedPointsBy(90, origin, true);
        scene->rotateSelectedPointsBy(90, origin, false);
        scene->finishSelectedPointsTransform();
        for (const int i : {1, 3}) {
            const QPointF was(10 * i, 0);
            // QTransform applies the last call first: move the origin to zero, rotate, move back.
            // Node 1 at (10, 0) becomes (10, -10), then (10, 10), and ends at (10, 20). In local
            // mode each node turns about itself, so its position stays.
            const QPointF turned = QTransform()
                                       .translate(origin.x(), origin.y())
                                       .rotate(90)
                                       .translate(-origin.x(), -origin.y())
                                       .map(was);
            kelotest::expectNear(node(i)->p1(), local ? was : turned, 1e-6);
        }
        expectOneUndoRestores(before);
    }
}

TEST_F(PointOperations, ClearingPointsMovesThePivotOnlyInThePointTool)
{
    load(gLine);
    const QPointF placed(5, 5);
    struct Case
    {
        const char* name;
        CanvasMode mode;
        QPointF pivotAfter;
    };
    // the point tool's pivot follows the now empty point selection; the box
    // tool's pivot belongs to the boxes and stays where it was put
    const Case cases[] = {
        {"point tool", CanvasMode::pointTransform, {0, 0}},
        {"box tool", CanvasMode::boxTransform, placed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene->setCanvasMode(c.mode);
        select({1, 3});
        // The pivot is brought up to date with the new selection before it is placed by hand, so
        // the second update has only the clearing to respond to.
        scene->updatePivotIfNeeded();
        scene->getRotPivot()->setAbsolutePos(placed);
        scene->clearPointsSelection();
        scene->updatePivotIfNeeded();
        kelotest::expectNear(scene->getRotPivot()->getAbsolutePos(), c.pivotAfter, 1e-6);
    }
}

TEST_F(PointOperations, ClearingPointsOrBoxesForgetsTheEndNodeOnlyWithPoints)
{
    load(gLine);
    scene->setCanvasMode(CanvasMode::pathCreate);
    scene->setCurrentSmartEndPoint(point(4));
    // no point selected: the boxes go, the node being extended stays
    scene->clearPointsSelectionOrDeselect();
    EXPECT_EQ(scene->getCurrentSmartEndPoint(), point(4));

    select({1});
    scene->setPressedPoint(point(2));
    // Sets the flag on the point directly, without adding it to the scene's selection. The pressed
    // point must therefore be deselected in its own right, not just as a member of the list.
    point(2)->setSelected(true, nullptr);
    scene->clearPointsSelectionOrDeselect();
    EXPECT_TRUE(scene->isPointSelectionEmpty());
    EXPECT_EQ(scene->getCurrentSmartEndPoint(), nullptr);
    EXPECT_FALSE(point(4)->isSelected());
    EXPECT_FALSE(point(2)->isSelected());
}

} // namespace
