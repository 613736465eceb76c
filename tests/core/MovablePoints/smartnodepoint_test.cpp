/*
 * Checks what a user can do with the points of a path: drag nodes and their controls, hit them
 * under the cursor, connect path ends and run menu entries on them. An action goes through a
 * point, and the result is mostly read back from the path's nodes or its text form, with the
 * point's own position checked too where the two could drift apart. Removals asked of a node point
 * are queued, so those tests run SimpleTask::sProcessAll() before they look. Loops that load
 * several paths reset the fixture's path first, because load() keeps the one it already has.
 */
#include "pathfixture.h"

#include "Graphics/kcanvas.h"
#include "simplemath.h"
#include "sizesetter.h"
#include "typemenu.h"

#include <QMenu>

namespace {

// corner node, dissolved node in the middle of the first segment, a corner node
// with both controls, an end node without controls
const QString gOpenPath = "* * 0 0 0 -30 2,0.5,70 -30 100 0 130 30 2,* * 200 0 * * 2";

// One drag case: the node to take hold of and the full offset from where it started.
struct Drag
{
    QString name;
    int id;
    QPointF by;
};

TEST_F(PathFixture, DragThenCancelRestoresNodeControlsAndDissolvedNodes)
{
    load(gOpenPath);
    const QString before = text();
    const QPointF dissolvedBefore = point(1)->getRelativePos();
    const Drag drags[] = {{"normal", 2, {10, 0}}, {"dissolved", 1, {30, 20}}, {"end", 0, {0, 5}}};
    for (const auto& drag : drags) {
        SCOPED_TRACE(drag.name.toStdString());
        const auto pt = point(drag.id);
        pt->startTransform();
        // Offsets count from the start of the drag and do not add up, so the second move ends at
        // drag.by and not at one and a half times that.
        pt->moveByAbs(drag.by / 2);
        pt->moveByAbs(drag.by);
        EXPECT_NE(text(), before);
        pt->cancelTransform();
        // Queued work runs before the comparison, so that nothing left over from the drag can
        // change the path afterwards.
        SimpleTask::sProcessAll();
        EXPECT_EQ(text(), before);
        kelotest::expectNear(point(1)->getRelativePos(), dissolvedBefore, 1e-6);
        // The control points keep positions of their own, so restoring the nodes alone would not
        // be enough.
        kelotest::expectNear(point(2)->getC0Pt()->getRelativePos(), {70, -30}, 1e-6);
        kelotest::expectNear(point(2)->getC2Pt()->getRelativePos(), {130, 30}, 1e-6);
    }
}

TEST_F(PathFixture, DraggingANormalNodeCarriesItsControlsAndTheDissolvedNodes)
{
    load(gOpenPath);
    const QPointF dissolvedBefore = point(1)->getRelativePos();
    point(2)->startTransform();
    point(2)->moveByAbs({10, 0});
    // Node and controls shift by the same (10, 0): 100 becomes 110, 70 becomes 80 and 130 becomes
    // 140.
    kelotest::expectNear(node(2)->p1(), {110, 0}, 1e-6);
    kelotest::expectNear(node(2)->c0(), {80, -30}, 1e-6);
    kelotest::expectNear(node(2)->c2(), {140, 30}, 1e-6);
    // the dissolved node is placed again on the reshaped segment
    const auto segment = point(0)->getNextNormalSegment();
    kelotest::expectNear(point(1)->getRelativePos(), segment.getRelPosAtT(0.5), 1e-6);
    // At t 0.5 a cubic weighs its points 1, 3, 3, 1 over 8. The x was (3 * 70 + 100) / 8 = 38.75
    // and becomes (3 * 80 + 110) / 8 = 43.75.
    EXPECT_GT(point(1)->getRelativePos().x(), dissolvedBefore.x());
    point(2)->finishTransform();
}

TEST_F(PathFixture, ADissolvedNodeSlidesAlongItsCurveBetweenItsNeighbours)
{
    load("* * 0 0 30 0 2,0.3,0.6,70 0 100 0 * * 2");
    const auto pt = point(1);
    pt->startTransform();
    // The controls lie on the line between the ends, so the curve is straight and this target is
    // 40 units off it. Along the line it is far beyond the neighbour at 0.6, where the node has to
    // stop.
    pt->moveByAbs({95, 40});
    // never past its dissolved neighbour, never off the curve
    EXPECT_NEAR(node(1)->t(), 0.6, 1e-3);
    const auto curve = point(0)->getNextNormalSegment().getAsRelSegment();
    kelotest::expectNear(pt->getRelativePos(), curve.posAtT(node(1)->t()), 1e-6);
    // The node must stay clearly away from the cursor, which shows that it was not simply put
    // there.
    EXPECT_GT(pointToLen(pt->getRelativePos() - (pt->getSavedRelPos() + QPointF(95, 40))), 10);
    // This offset again counts from the start of the drag. On this side the neighbour is the
    // normal node, so the limit is t 0.
    pt->moveByAbs({-40, 0});
    EXPECT_NEAR(node(1)->t(), 0, 1e-3);
    pt->finishTransform();
}

TEST_F(PathFixture, OneUndoStepPerDragWhetherKeyedOrNot)
{
    // The three states a drag can meet: a path that is not recording, one recording with a key on
    // the current frame, and one recording on a frame without a key, where the drag has to add
    // one.
    enum class Keys
    {
        none,
        onFrame,
        recordingWithoutKey
    };
    for (const auto keys : {Keys::none, Keys::onFrame, Keys::recordingWithoutKey}) {
        SCOPED_TRACE(int(keys));
        path.reset();
        load(gOpenPath);
        if (keys != Keys::none) {
            path->anim_setRecording(true);
            if (keys == Keys::recordingWithoutKey)
                scene->anim_setAbsFrame(scene->getCurrentFrame() + 10);
        }
        // Loading, recording and the frame change may leave undo entries of their own. They are
        // closed and dropped here so that the count of 1 below stands for the drag alone.
        scene->newUndoRedoSet();
        scene->getUndoRedoStack()->clear();
        // Taken after recording was switched on, so a key made by that step is not counted as the
        // drag's.
        const int keyCount = path->anim_getKeyCount();
        const QString before = text();

        point(2)->startTransform();
        for (int i = 1; i <= 5; i++)
            point(2)->moveByAbs({2. * i, -1. * i});
        point(2)->finishTransform();
        SimpleTask::sProcessAll();
        const QString after = text();
        EXPECT_NE(after, before);
        // The comparison adds 1 when true, so a new key is expected only in the third state.
        EXPECT_EQ(path->anim_getKeyCount(), keyCount + (keys == Keys::recordingWithoutKey));
        // The set has to be closed before it can be counted and undone. The five moves must have
        // ended up in one set.
        EXPECT_TRUE(scene->newUndoRedoSet());
        EXPECT_EQ(scene->getUndoRedoStack()->undoSetCount(), 1);

        scene->undo();
        EXPECT_EQ(text(), before);
        // Undo also takes away a key that the drag added, not just the new node positions.
        EXPECT_EQ(path->anim_getKeyCount(), keyCount);
        kelotest::expectNear(point(2)->getRelativePos(), {100, 0}, 1e-6);
        scene->redo();
        EXPECT_EQ(text(), after);
        // The last move alone decides the place: 5 steps of (2, -1) give (10, -5). Had the moves
        // added up, the node would stand at (130, -15).
        kelotest::expectNear(point(2)->getRelativePos(), {110, -5}, 1e-6);
        // Empties the collection, so the next round does not share the scene with this path.
        paths->ca_removeAllChildren();
    }
}

TEST_F(PathFixture, PartnerControlFollowsByControlMode)
{
    // Symmetric mirrors both direction and length, so c2 lands 30 below the node. Smooth turns c2
    // to the opposite direction but keeps its length of 10. Corner leaves c2 where it was.
    struct Case
    {
        int mode;
        QPointF c2;
    };
    // c0 is 20 from the node, c2 10; c0 is dragged 30 straight up
    const Case cases[] = {{int(CtrlsMode::symmetric), {100, 30}},
                          {int(CtrlsMode::smooth), {100, 10}},
                          {int(CtrlsMode::corner), {110, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        path.reset();
        load(QString("* * 0 0 * * 2,80 0 100 0 110 0 %1,* * 200 0 * * 2").arg(c.mode));
        const auto c0 = point(1)->getC0Pt();
        c0->startTransform();
        c0->moveToAbs({100, -30});
        c0->finishTransform();
        kelotest::expectNear(node(1)->c0(), {100, -30}, 1e-6);
        kelotest::expectNear(node(1)->c2(), c.c2, 1e-6);
        // The partner's point object must move along with the node's value, or its handle would
        // show in the old place.
        kelotest::expectNear(point(1)->getC2Pt()->getRelativePos(), c.c2, 1e-6);
        paths->ca_removeAllChildren();
    }
}

TEST_F(PathFixture, ControlsSwitchOnAndOff)
{
    load("* * 0 0 * * 2,80 0 100 0 120 0 0,* * 200 0 * * 2");
    // turning a control off leaves the node's mode for corner first
    point(1)->setC0Enabled(false);
    EXPECT_FALSE(node(1)->getC0Enabled());
    EXPECT_EQ(node(1)->getCtrlsMode(), CtrlsMode::corner);
    EXPECT_FALSE(point(1)->getC0Pt()->enabled());
    // A disabled control reads as the position of its node.
    kelotest::expectNear(point(1)->getC0Value(), {100, 0}, 1e-6);

    // an end node pulls out the control it has no segment for, keeping its mode
    point(2)->setCtrlsMode(CtrlsMode::smooth);
    ASSERT_FALSE(point(2)->hasNextNormalPoint());
    // The path is open, so nothing follows this node and c2 shapes no segment. It can still be
    // pulled out, and the move itself switches it on.
    point(2)->moveC2ToRelPos({230, 10});
    EXPECT_TRUE(node(2)->getC2Enabled());
    EXPECT_EQ(node(2)->getCtrlsMode(), CtrlsMode::smooth);
    kelotest::expectNear(node(2)->c2(), {230, 10}, 1e-6);

    // a control point's removal turns its control off
    point(2)->getC0Pt()->remove();
    // The node stays; only the control goes.
    EXPECT_FALSE(node(2)->getC0Enabled());
}

// The hit test depends on four things at once: canvas mode, node visibility, selection and zoom.
// The table varies them around one path, so a row can be read against its neighbours.
TEST_F(PathFixture, HitsFollowModeNodeVisibilityAndZoom)
{
    load(gOpenPath);
    struct Case
    {
        QString name;
        CanvasMode mode;
        NodeVisibility visibility;
        // Controls can be hit only once a node is selected, either their own or a neighbouring
        // one.
        int selected; // node id, or -1
        QPointF pos;
        double invScale;
        MovablePoint* expected;
    };
    // Read from the point rather than written out, as the place follows from the curve.
    const QPointF dissolved = point(1)->getAbsolutePos();
    const auto move = CanvasMode::pointTransform;
    const Case cases[] = {
        {"normal node", move, dissolvedAndNormal, -1, {104, 0}, 1, point(2)},
        {"zoomed in", move, dissolvedAndNormal, -1, {104, 0}, 0.5, nullptr},
        {"control of an unselected node", move, dissolvedAndNormal, -1, {70, -30}, 1, nullptr},
        {"control wins over node", move, dissolvedAndNormal, 2, {70, -30}, 1, point(2)->getC0Pt()},
        {"control of a selected neighbour",
         move,
         dissolvedAndNormal,
         0,
         {0, -30},
         1,
         point(0)->getC2Pt()},
        {"dissolved only", move, dissolvedOnly, -1, {100, 0}, 1, nullptr},
        {"dissolved only, dissolved", move, dissolvedOnly, -1, dissolved, 1, point(1)},
        {"normal only, dissolved", move, normalOnly, -1, dissolved, 1, nullptr},
        {"normal only, control", move, normalOnly, 2, {70, -30}, 1, point(2)->getC0Pt()},
        {"dissolved only, control", move, dissolvedOnly, 2, {70, -30}, 1, nullptr},
        {"add point, inner selected",
         CanvasMode::pathCreate,
         dissolvedAndNormal,
         2,
         {100, 0},
         1,
         nullptr},
        {"add point, end", CanvasMode::pathCreate, dissolvedAndNormal, -1, {200, 0}, 1, point(3)},
        {"draw path, normal", CanvasMode::drawPath, dissolvedAndNormal, -1, {100, 0}, 1, point(2)},
        {"draw path, dissolved", CanvasMode::drawPath, dissolvedAndNormal, -1, dissolved, 1,
         nullptr},
        {"box mode", CanvasMode::boxTransform, dissolvedAndNormal, -1, {100, 0}, 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Visibility and selection outlive a case, so both are set anew for each row. pathCreate
        // accepts the open end at (200, 0) but not the inner node at (100, 0), even a selected
        // one, while drawPath takes normal nodes and passes over dissolved ones.
        document.nodeVisibility = c.visibility;
        scene->clearPointsSelection();
        if (c.selected >= 0)
            scene->addPointToSelection(point(c.selected));
        EXPECT_EQ(handler()->getPointAtAbsPos(c.pos, c.mode, c.invScale), c.expected);
    }
}

// Points belong to an index rather than to a node. After an insertion the existing objects keep
// their index and are bound to whatever node is there now, and one more object is added at the
// end.
TEST_F(PathFixture, RebuildsKeepPointObjectsByIndex)
{
    load(gOpenPath);
    QList<SmartNodePoint*> before;
    for (int i = 0; i < handler()->count(); i++)
        before << point(i);
    scene->addPointToSelection(point(3));

    // The new node goes between nodes 2 and 3 and takes id 3, so the old end at x 200 becomes node
    // 4.
    NormalSegment toDivide = point(2)->getNextNormalSegment();
    const auto added = toDivide.divideAtT(0.5);
    EXPECT_FALSE(toDivide.isValid());
    ASSERT_EQ(handler()->count(), 5);
    // The returned point is an object that existed before the division, the one that used to stand
    // for the old end.
    EXPECT_EQ(added, point(3));
    for (int i = 0; i < before.count(); i++)
        EXPECT_EQ(point(i), before.at(i)) << i;
    // the selected object stays selected, now bound to the new node
    EXPECT_TRUE(point(3)->isSelected());
    EXPECT_EQ(point(3)->getNodeId(), 3);
    EXPECT_TRUE(point(3)->isNormal());
    EXPECT_EQ(point(4)->getNodeId(), 4);
    // The object added last now stands for the node that object 3 had before.
    kelotest::expectNear(point(4)->getRelativePos(), {200, 0}, 1e-6);
    EXPECT_EQ(point(2)->getNextNormalPoint(), point(3));

    // losing nodes drops points from the end, and their segments read as invalid
    const auto segment = point(3)->getNextNormalSegment();
    EXPECT_TRUE(segment.isValid());
    path->actionRemoveNode(4, false);
    EXPECT_EQ(handler()->count(), 4);
    // The segment variable was not touched. It reads as invalid because the point at its far end
    // is gone.
    EXPECT_FALSE(segment.isValid());
    // Dividing changes the segment object, so the const one is copied first. On an invalid segment
    // the call returns null and does nothing.
    NormalSegment stale = segment;
    EXPECT_EQ(stale.divideAtT(0.5), nullptr);
}

// A point linked to itself would keep a walk along the links from ever ending, so the setters
// throw, and they do so before the old link is changed.
TEST_F(PathFixture, LinkingAPointToItselfFails)
{
    load(gOpenPath);
    const auto pt = point(2);
    const auto next = pt->getNextPoint();
    EXPECT_THROW(pt->setNextPoint(pt), std::exception);
    EXPECT_THROW(pt->setPrevNormalPoint(pt), std::exception);
    EXPECT_EQ(pt->getNextPoint(), next);
}

TEST_F(PathFixture, ConnectsEndsOfOnePath)
{
    load(gOpenPath);
    // an inner node is no end
    EXPECT_FALSE(point(2)->actionConnectToNormalPoint(point(0)));
    // A refused connection must leave the path as it was.
    EXPECT_FALSE(path->getCurrentlyEdited()->isClosed());
    EXPECT_TRUE(point(3)->actionConnectToNormalPoint(point(0)));
    EXPECT_TRUE(path->getCurrentlyEdited()->isClosed());
    // Closing joins the last node to the first, so the link now wraps round.
    EXPECT_EQ(point(3)->getNextNormalPoint(), point(0));
}

TEST_F(PathFixture, ConnectingTwoPathsMakesTheChosenEndsNeighbours)
{
    struct Case
    {
        bool thisFirst;
        bool otherFirst;
    };
    const Case cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("this %1, other %2")
                         .arg(c.thisFirst ? "first" : "last", c.otherFirst ? "first" : "last")
                         .toStdString());
        paths->ca_removeAllChildren();
        path.reset();
        // Path a lies at y 0 and b at y 50, so a node's position tells which path it came from,
        // even after the join.
        const auto a = load("* * 0 0 * * 2,* * 10 0 * * 2,* * 20 0 * * 2");
        const auto b = load("* * 0 50 * * 2,* * 10 50 * * 2");
        const auto aHandler = a->getPathPointsHandler();
        const auto bHandler = b->getPathPointsHandler();
        const auto thisPt = aHandler->getPointWithId(c.thisFirst ? 0 : 2);
        const auto otherPt = bHandler->getPointWithId(c.otherFirst ? 0 : 1);
        // The positions are saved before the join, since afterwards the nodes are renumbered and a
        // has none left.
        const QPointF thisPos = thisPt->getRelativePos();
        const QPointF otherPos = otherPt->getRelativePos();
        ASSERT_TRUE(thisPt->actionConnectToNormalPoint(otherPt));

        // The nodes are gathered in the path of the point passed as argument: 3 from a and 2 from
        // b make 5, and a is left empty.
        const SmartPath* joined = b->getCurrentlyEdited();
        ASSERT_EQ(joined->getNodeCount(), 5);
        EXPECT_EQ(a->getCurrentlyEdited()->getNodeCount(), 0);
        int thisId = -1;
        int otherId = -1;
        for (int i = 0; i < joined->getNodeCount(); i++) {
            if (joined->getNodePtr(i)->p1() == thisPos)
                thisId = i;
            if (joined->getNodePtr(i)->p1() == otherPos)
                otherId = i;
        }
        // Either order will do, since the join may have to reverse a path to bring the chosen ends
        // together.
        EXPECT_EQ(qAbs(thisId - otherId), 1);
    }
}

TEST_F(PathFixture, ConnectingPathsOfDifferentCollectionsIsRefused)
{
    load(gOpenPath);
    const auto other = SelfRef::sCreate<SmartPathCollection>();
    const auto otherPath = SelfRef::sCreate<SmartPathAnimator>(gPathFromText(gOpenPath));
    other->addChild(otherPath);
    const auto otherEnd = otherPath->getPathPointsHandler()->getPointWithId(0);
    EXPECT_FALSE(point(0)->actionConnectToNormalPoint(otherEnd));
    // The other path keeps its 4 nodes, so nothing was moved over before the refusal.
    EXPECT_EQ(otherPath->getCurrentlyEdited()->getNodeCount(), 4);
}

// The x values serve as names for the nodes: they differ within a path and, unlike ids, do not
// change when another node is removed.
QList<double> xs(const SmartPath* path)
{
    QList<double> result;
    for (int i = 0; i < path->getNodeCount(); i++)
        result << path->getNodePtr(i)->p1().x();
    return result;
}

TEST_F(PathFixture, ScheduledRemovalsTakeExactlyTheNodesAsked)
{
    load("* * 0 0 * * 2,* * 10 0 * * 2,* * 20 0 * * 2,* * 30 0 * * 2,* * 40 0 * * 2,"
         "* * 50 0 * * 2");
    // Node 2 is asked for twice. If that counted as two removals, the node at x 30 would slide
    // into index 2 and go as well. Removing node 2 also shifts node 5 to index 4, so the queued
    // removals have to allow for the shift.
    point(2)->remove();
    point(5)->remove();
    point(2)->remove();
    // Nothing has been removed yet; the requests wait for the task queue.
    EXPECT_EQ(handler()->count(), 6);
    SimpleTask::sProcessAll();
    EXPECT_EQ(xs(path->getCurrentlyEdited()), (QList<double>{0, 10, 30, 40}));
}

TEST_F(PathFixture, NodeMenuEntriesActOnTheSelectedNodes)
{
    load("* * 0 0 * * 2,* * 10 0 * * 2,* * 20 0 * * 2,* * 30 0 * * 2,* * 40 0 * * 2,"
         "* * 50 0 * * 2");
    // Selects the given nodes in this order and lets each of them add its entries to one shared
    // menu, as a click on a selection would.
    const auto menuFor = [&](QMenu& qMenu, const QList<int>& ids) {
        scene->clearPointsSelection();
        for (const int id : ids)
            scene->addPointToSelection(point(id));
        TypeMenu<MovablePoint> menu(&qMenu, scene.get(), nullptr);
        for (const int id : ids)
            point(id)->canvasContextMenu(&menu);
    };
    const auto trigger = [](QMenu& qMenu, const QString& text) {
        int found = 0;
        for (const auto action : qMenu.actions()) {
            if (action->text() == text) {
                found++;
                action->trigger();
            }
        }
        // Several points of one type share their entries, so a label must turn up once and not
        // once per point.
        EXPECT_EQ(found, 1) << text.toStdString();
        SimpleTask::sProcessAll();
    };
    {
        QMenu qMenu;
        menuFor(qMenu, {1, 4});
        trigger(qMenu, "Remove approx.");
    }
    // Ids 1 and 4 were the nodes at x 10 and 40.
    EXPECT_EQ(xs(path->getCurrentlyEdited()), (QList<double>{0, 20, 30, 50}));
    {
        QMenu qMenu;
        // The ids now refer to the shorter path, where 2 is x 30 and 1 is x 20. They are given in
        // falling order to show that the order of selection does not matter.
        menuFor(qMenu, {2, 1});
        trigger(qMenu, "Remove");
    }
    EXPECT_EQ(xs(path->getCurrentlyEdited()), (QList<double>{0, 50}));
    // The removed nodes must not leave their points in the selection.
    EXPECT_TRUE(scene->isPointSelectionEmpty());
}

TEST_F(PathFixture, NodeIdLabelScalesWithZoomButNotItsMargin)
{
    // Eleven nodes, so that the last one has the two-digit id 10.
    load("* * 0 0 * * 2,* * 50 0 * * 2,* * 100 0 * * 2,* * 150 0 * * 2,* * 200 0 * * 2,"
         "* * 250 0 * * 2,* * 300 0 * * 2,* * 350 0 * * 2,* * 400 0 * * 2,* * 450 0 * * 2,"
         "* * 500 0 * * 2");
    const int fontSize = 24;
    // The font size is a setting shared beyond this test, so the old value is put back at the end.
    // The checks in between do not stop the test when they fail.
    const int oldFont = kSizesUI::font.get();
    kSizesUI::font.set(fontSize);
    // the width of the white label box, 0 when none is drawn
    const auto labelWidth = [&](const float invScale, const bool ctrlPressed) {
        QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::gray);
        kCanvas canvas(&image);
        // Puts node 10, at x 500, on pixel (100, 100) at either zoom. With invScale 0.5 it is
        // scaled to 1000 and shifted by 100 - 1000 = -900.
        canvas.translate(100 - 500 / invScale, 100);
        canvas.scale(1 / invScale, 1 / invScale);
        point(10)->drawSk(&canvas, CanvasMode::pointTransform, invScale, false, ctrlPressed);
        int minX = image.width();
        int maxX = -1;
        for (int y = 0; y < image.height(); y++) {
            for (int x = 0; x < image.width(); x++) {
                // The background is gray, so pure white pixels come from the label box and their
                // outermost columns give its width.
                if (image.pixel(x, y) == qRgb(255, 255, 255)) {
                    minX = qMin(minX, x);
                    maxX = qMax(maxX, x);
                }
            }
        }
        return maxX < 0 ? 0 : maxX - minX + 1;
    };
    // The label is drawn only while ctrl is held.
    EXPECT_EQ(labelWidth(1, false), 0);
    const int atOne = labelWidth(1, true);
    const int atHalf = labelWidth(0.5, true);
    // text of "10" scales with the inverse zoom; the margin u = 6 is in scene units
    // and so doubles on screen at twice the zoom
    const int margin = 2 * fontSize / 4;
    EXPECT_GT(atOne, margin);
    // The text keeps its width on screen while the two margins of 6 grow from 12 to 24 pixels, so
    // the box gains 12. The tolerance of 3 leaves room for rounding to whole pixels.
    EXPECT_NEAR(atHalf, atOne + margin, 3);
    kSizesUI::font.set(oldFont);
}

TEST_F(PathFixture, DissolvedNodeMenuActsOnThePressedNodeAlone)
{
    load("* * 0 0 * * 2,0.5,* * 50 0 * * 2,0.5,* * 100 0 * * 2");
    // Nodes 0 and 2 are selected so that a menu acting on the selection instead of the pressed
    // node would show.
    scene->addPointToSelection(point(0));
    scene->addPointToSelection(point(2));
    // a dissolved node cannot be selected; the menu opened on it acts on it alone
    scene->setPressedPoint(point(3));
    QMenu qMenu;
    TypeMenu<MovablePoint> menu(&qMenu, scene.get(), nullptr);
    point(3)->canvasContextMenu(&menu);
    const auto actions = qMenu.actions();
    ASSERT_EQ(actions.count(), 2);
    EXPECT_EQ(actions.at(0)->text(), "Promote to normal");
    actions.at(0)->trigger();
    EXPECT_TRUE(node(3)->isNormal());
    // The other dissolved node stays dissolved, so the entry did not act on every node of its
    // kind.
    EXPECT_TRUE(node(1)->isDissolved());
    EXPECT_TRUE(node(0)->isNormal());
    EXPECT_TRUE(node(2)->isNormal());
}

} // namespace
