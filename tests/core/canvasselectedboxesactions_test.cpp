/*
 * Drives the canvas's operations on selected boxes: selection signals, stacking, grouping,
 * transforms, alignment, key navigation, links, deletion and picking. The fixture puts five named
 * boxes into a scene and empties the undo history. Most tests take a text snapshot of the box
 * tree, select boxes, run one operation, check the outcome and then require a single undo to bring
 * the snapshot back. Setup done inside a test has to be settled before that snapshot, or the undo
 * would reach into it.
 */
#include "Animators/boxtransformanimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "Animators/qrealkey.h"
#include "MovablePoints/pathpivot.h"
#include "canvas.h"
#include "core/Boxes/testbox.h"
#include "document.h"
#include "painttarget.h"

#include <gtest/gtest.h>

namespace {

// A box whose shape covers every point.
class EverywhereBox : public TestBox
{
public:
    bool relPointInsidePath(const QPointF&) const override { return true; }
};

// A scene holding boxes "b0" (top) to "b4", with nothing left to record.
class BoxOperations : public ::testing::Test
{
protected:
    BoxOperations()
    {
        for (int i = 0; i < 5; i++)
            boxes << addBox(scene.get(), "b" + QString::number(i));
        settle();
    }

    template <class T = TestBox> qsptr<T> addBox(ContainerBox* parent, const QString& name)
    {
        return place(SelfRef::sCreate<T>(), parent, name);
    }
    qsptr<ContainerBox> addGroup(ContainerBox* parent, const QString& name)
    {
        return place(SelfRef::sCreate<ContainerBox>(kBoxType::group), parent, name);
    }
    // Inserting at the count puts the box at the bottom of its parent, so boxes stack in the order
    // they are added. The box is returned so that creating and placing fit in one expression.
    template <class T>
    qsptr<T> place(const qsptr<T>& box, ContainerBox* parent, const QString& name)
    {
        box->prp_setName(name);
        parent->insertContained(parent->getContainedBoxesCount(), box);
        return box;
    }

    // what came before cannot be undone
    void settle()
    {
        scene->newUndoRedoSet();
        scene->getUndoRedoStack()->clear();
    }

    // The ids index the fixture's list, not the current stack. Their order is the order of
    // selection, so the last one becomes the last selected box.
    void select(const QList<int>& ids)
    {
        for (const int id : ids)
            scene->addBoxToSelection(boxes.at(id).get());
    }

    // each box's name, depth and transform, in tree order
    QStringList tree() const
    {
        QStringList lines;
        listTree(scene.get(), 0, lines);
        return lines;
    }

    // The depth becomes leading spaces, so a box moved into or out of a group changes its line
    // even when its transform does not.
    void listTree(const ContainerBox* group, int depth, QStringList& lines) const
    {
        for (const auto box : group->getContainedBoxes()) {
            const auto t = box->getBoxTransformAnimator();
            // The first call fills in both strings, then each number takes the lowest marker left.
            // An untouched b0 directly in the scene reads "b0 0 0 0 1 1".
            lines << QString("%1%2 %3 %4 %5 %6 %7")
                         .arg(QString(depth, ' '), box->prp_getName())
                         .arg(t->dx())
                         .arg(t->dy())
                         .arg(t->rot())
                         .arg(t->xScale())
                         .arg(t->yScale());
            if (const auto inner = box->toContainerBox())
                listTree(inner, depth + 1, lines);
        }
    }

    // Takes the snapshot made before the operation. An operation that changed nothing leaves no
    // set, and the undo then has nothing to take back, so such cases pass as well.
    void expectOneUndoRestores(const QStringList& before)
    {
        scene->newUndoRedoSet();
        // all of it in one step, or nothing when nothing changed
        EXPECT_LE(scene->getUndoRedoStack()->undoSetCount(), 1);
        scene->undo();
        EXPECT_EQ(tree().join('\n'), before.join('\n'));
    }

    // These are positions within the parent, unlike the ids that select() takes; the two agree
    // only while the boxes are in their starting order.
    QList<int> selectedIndices() const
    {
        QList<int> ids;
        for (const auto box : scene->getSelectedBoxes())
            ids << box->getContainedId();
        return ids;
    }

    // The document is declared first, so it is built before the scene and destroyed after it.
    Document document;
    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    QList<qsptr<TestBox>> boxes;
};

TEST_F(BoxOperations, ChangesOfManyBoxesAreAnnouncedOnceWhenComplete)
{
    QStringList heard;
    // Makes a slot that logs the signal's name with the state of the selection at that moment,
    // such as "current 5 b4". A signal sent before the change is complete would log a count or a
    // current box that is too early.
    const auto listen = [&](const char* what) {
        return [&heard, what, this]() {
            const auto current = scene->getCurrentBox();
            heard << QString("%1 %2 %3")
                         .arg(what)
                         .arg(scene->getSelectedBoxes().count())
                         .arg(current ? current->prp_getName() : "-");
        };
    };
    // goes before heard does: the scene announces again as it is destroyed
    QObject listening;
    QObject::connect(scene.get(), &Canvas::currentBoxChanged, &listening, listen("current"));
    QObject::connect(scene.get(), &Canvas::selectedPaintSettingsChanged, &listening,
                     listen("paint"));
    QObject::connect(scene.get(), &Canvas::objectSelectionChanged, &listening, listen("selection"));
    struct Case
    {
        const char* name;
        std::function<void()> change;
        int count;
        const char* current;
    };
    // Each case starts from the selection the previous one left, so their order matters: the
    // invert needs b2 selected alone to end up with the other four.
    const Case cases[] = {
        {"select all", [this]() { scene->selectAllBoxesFromBoxesGroup(); }, 5, "b4"},
        {"deselect all", [this]() { scene->deselectAllBoxes(); }, 0, "-"},
        {"one box", [this]() { select({2}); }, 1, "b2"},
        // selects everything inside, then drops b2: still one announcement
        {"invert", [this]() { scene->invertSelectionAction(); }, 4, "b4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        c.change();
        const QString state = QString(" %1 %2").arg(c.count).arg(c.current);
        // Comparing the whole list checks that each signal came once, and also their order.
        EXPECT_EQ(heard, QStringList({"current" + state, "paint" + state, "selection" + state}));
    }
    // a change that fails midway still announces what it did
    heard.clear();
    // The invert left b0, b1, b3 and b4 selected. Removing b4 before the throw leaves three with
    // b3 as the current box, and the exception still has to reach the caller.
    EXPECT_THROW(scene->changeBoxSelection([this]() {
        scene->removeBoxFromSelection(boxes.at(4).get());
        throw std::runtime_error("midway");
    }),
                 std::runtime_error);
    EXPECT_EQ(heard, QStringList({"current 3 b3", "paint 3 b3", "selection 3 b3"}));
}

TEST_F(BoxOperations, ThePaintToolPaintsTheLastSelectedPaintBoxOnly)
{
    QStringList calls;
    struct Target : PaintTarget
    {
        explicit Target(QStringList& log) : log(log) {}
        void setPaintBox(PaintBox* box) override { log << (box ? "box" : "none"); }
        QStringList& log;
    };
    scene->setPaintTarget(std::make_unique<Target>(calls));
    // What the scene calls while taking the target over is not under test, and the same goes for
    // the mode change below.
    calls.clear();
    select({0});
    scene->clearBoxesSelection();
    // Outside paint mode, changes of the selection do not reach the target.
    EXPECT_TRUE(calls.isEmpty());
    scene->setCanvasMode(CanvasMode::paint);
    calls.clear();
    // a box that is not a paint box is never handed over; losing one looks again
    select({1});
    scene->removeBoxFromSelection(boxes.at(1).get());
    scene->clearBoxesSelection();
    EXPECT_EQ(calls, QStringList({"none", "none"}));
    // the target logs into this test's list
    scene->setPaintTarget(nullptr);
}

TEST_F(BoxOperations, DrawingOrderMovesKeepTheSelectionInOrder)
{
    struct Case
    {
        const char* name;
        void (Canvas::*op)();
        // The first list holds the boxes to select and the second the positions they should have
        // afterwards. The undo restores the starting order for each case, so both count from the
        // same stack.
        QList<int> selected;
        QList<int> after;
    };
    // Boxes already at the edge stay and the others close up behind them: raising b0 and b2 leaves
    // b0 at 0 and moves b2 from 2 to 1. Without that rule, raising the top block would swap b0 and
    // b1.
    const Case cases[] = {
        {"raise top block", &Canvas::raiseSelectedBoxes, {0, 1}, {0, 1}},
        {"raise over a gap", &Canvas::raiseSelectedBoxes, {0, 2}, {0, 1}},
        {"raise a pair", &Canvas::raiseSelectedBoxes, {2, 3}, {1, 2}},
        {"lower bottom block", &Canvas::lowerSelectedBoxes, {3, 4}, {3, 4}},
        {"lower over a gap", &Canvas::lowerSelectedBoxes, {2, 4}, {3, 4}},
        {"lower a pair", &Canvas::lowerSelectedBoxes, {1, 2}, {2, 3}},
        {"to top", &Canvas::raiseSelectedBoxesToTop, {2, 4}, {0, 1}},
        {"to bottom", &Canvas::lowerSelectedBoxesToBottom, {0, 2}, {3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = tree();
        select(c.selected);
        const auto first = scene->getSelectedBoxes().first();
        (scene.get()->*c.op)();
        EXPECT_EQ(selectedIndices(), c.after);
        // the relative order of the moved boxes stays
        EXPECT_EQ(scene->getSelectedBoxes().first(), first);
        expectOneUndoRestores(before);
        scene->clearBoxesSelection();
        // Drops the step just undone, so the next case starts with an empty history.
        settle();
    }
}

TEST_F(BoxOperations, SelectionStaysOrderedWhenStacksChangeBetweenAdditions)
{
    select({3});
    // The order becomes b1, b2, b4, b3, b0. As b3 was selected before it moved, the selection must
    // sort by present positions and not by those at the time of selecting.
    boxes.at(3)->bringToEnd();
    boxes.at(0)->bringToEnd();
    // b3 now sits at 3, b0 at 4, b1 at 0
    select({0, 1});
    EXPECT_EQ(selectedIndices(), (QList<int>{0, 3, 4}));
    scene->removeBoxFromSelection(boxes.at(3).get());
    EXPECT_EQ(scene->getSelectedBoxes(),
              (QList<BoundingBox*>{boxes.at(1).get(), boxes.at(0).get()}));
    EXPECT_FALSE(boxes.at(3)->isSelected());
}

TEST_F(BoxOperations, GroupingGathersBoxesOfTwoParentsAtTheTop)
{
    const auto left = addGroup(scene.get(), "left");
    const auto right = addGroup(scene.get(), "right");
    const auto a = addBox(left.get(), "a");
    const auto b = addBox(left.get(), "b");
    const auto c = addBox(right.get(), "c");
    settle();
    const auto before = tree();
    // In the selection, b comes second although it is added first: it sits at 1 in its parent and
    // c at 0 in its own. The order goes by the position within the parent, not by where the
    // parents lie in the scene.
    scene->addBoxToSelection(b.get());
    scene->addBoxToSelection(c.get());
    scene->groupSelectedBoxes();

    const auto group = scene->getContainedBoxes().first()->toContainerBox();
    ASSERT_TRUE(group);
    EXPECT_TRUE(group->isGroup());
    // c was first in its parent, so it was first in the selection and stays on top
    EXPECT_EQ(group->getContainedBoxes(), (QList<BoundingBox*>{c.get(), b.get()}));
    EXPECT_EQ(scene->getSelectedBoxes(), (QList<BoundingBox*>{group}));
    EXPECT_EQ(scene->getCurrentBox(), group);
    EXPECT_EQ(scene->getLastSelectedBox(), group);
    EXPECT_EQ(a->getParentGroup(), left.get());
    // the emptied group left the scene with its last box
    EXPECT_EQ(right->getParentGroup(), nullptr);
    // The undo has to bring the emptied group back too, with its box inside.
    expectOneUndoRestores(before);
}

TEST_F(BoxOperations, GroupingLeavesTheAncestorsOfTheCurrentGroupInPlace)
{
    const auto outer = addGroup(scene.get(), "outer");
    const auto inner = addGroup(outer.get(), "inner");
    addBox(inner.get(), "keeps inner");
    // New groups are made inside the current group. Since outer holds inner, moving outer into a
    // group there would make it contain itself.
    scene->setCurrentBoxesGroup(inner.get());
    settle();

    scene->addBoxToSelection(outer.get());
    scene->groupSelectedBoxes();
    EXPECT_EQ(outer->getParentGroup(), scene.get());
    // The only selected box may not be moved, so no group is made: an empty one would raise this
    // count to 2.
    EXPECT_EQ(inner->getContainedBoxesCount(), 1);
    EXPECT_TRUE(outer->isSelected());

    scene->addBoxToSelection(boxes.at(1).get());
    scene->groupSelectedBoxes();
    // With a box that can be moved, the grouping goes ahead without outer, which stays where it is
    // and only loses its selection.
    EXPECT_EQ(outer->getParentGroup(), scene.get());
    EXPECT_FALSE(outer->isSelected());
    const auto group = inner->getContainedBoxes().first()->toContainerBox();
    ASSERT_TRUE(group);
    EXPECT_EQ(boxes.at(1)->getParentGroup(), group);
    EXPECT_EQ(scene->getSelectedBoxes(), (QList<BoundingBox*>{group}));
}

TEST_F(BoxOperations, UngroupingTakesApartOnlyRealGroups)
{
    const auto group = addGroup(scene.get(), "group");
    const auto inside = addBox(group.get(), "inside");
    const auto linked = addGroup(scene.get(), "linked");
    addBox(linked.get(), "in linked");
    // This is a link to a group, not a group of its own, so ungrouping must leave both it and the
    // group it shows whole.
    const auto link = place(linked->createLink(false), scene.get(), "link");
    settle();
    const auto before = tree();
    scene->addBoxToSelection(group.get());
    scene->addBoxToSelection(link.get());
    scene->addBoxToSelection(boxes.at(2).get());
    scene->ungroupSelectedBoxes();

    EXPECT_EQ(group->getParentGroup(), nullptr);
    EXPECT_EQ(inside->getParentGroup(), scene.get());
    EXPECT_EQ(link->getParentGroup(), scene.get());
    EXPECT_EQ(linked->getContainedBoxesCount(), 1);
    EXPECT_EQ(boxes.at(2)->getParentGroup(), scene.get());
    // Boxes that cannot be ungrouped stay selected, while the box released from the group is not
    // added to the selection.
    EXPECT_EQ(scene->getSelectedBoxes(), (QList<BoundingBox*>{boxes.at(2).get(), link.get()}));
    expectOneUndoRestores(before);
}

TEST_F(BoxOperations, RotationTurnsAboutTheScenePivotOrEachBoxsOwn)
{
    boxes.at(0)->getBoxTransformAnimator()->setPosition(100, 0);
    boxes.at(1)->getBoxTransformAnimator()->setPosition(0, 50);
    settle();
    const QPointF origin(10, 10);
    // The average of the two positions, (100, 0) and (0, 50), where the scene pivot goes when it
    // follows the selection.
    const QPointF mean(50, 25);
    struct Case
    {
        const char* name;
        bool local;
        // rotate through the 90-degree command rather than a drag step about origin
        bool command;
        // the pivot point left where the selection put it rather than moved to origin
        bool pivotFollowsSelection;
    };
    const Case cases[] = {
        {"step, own pivots", true, false, false},
        {"step, given origin", false, false, false},
        {"command, own pivots", true, true, false},
        {"command, moved scene pivot", false, true, false},
        {"command, scene pivot not yet updated", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        document.localPivot = c.local;
        const auto before = tree();
        // Selecting asks for a pivot update that happens later. Here it is carried out first, so
        // that moving the pivot to the origin afterwards lasts.
        if (c.command && !c.pivotFollowsSelection) {
            select({0, 1});
            scene->updatePivotIfNeeded();
            scene->getRotPivot()->setAbsolutePos(origin);
        } else {
            // the update selecting asks for is still pending
            scene->getRotPivot()->setAbsolutePos(origin);
            select({0, 1});
        }
        if (c.command) {
            // The command starts and finishes the transform itself, while the drag step needs a
            // separate finish to become undoable.
            scene->rotateSelectedBoxesStartAndFinish(90);
        } else {
            scene->rotateSelectedBy(90, origin, true);
            scene->finishSelectedBoxesTransform();
        }
        // In the last case the command has to do the pending update itself; using the stale pivot
        // would turn the boxes about the origin point.
        const QPointF about = c.pivotFollowsSelection ? mean : origin;
        for (const int i : {0, 1}) {
            const auto t = boxes.at(i)->getBoxTransformAnimator();
            EXPECT_DOUBLE_EQ(t->rot(), 90);
            const QPointF was = i == 0 ? QPointF(100, 0) : QPointF(0, 50);
            // The operation added last is applied first, so the point is moved to the pivot,
            // turned and moved back. About (10, 10), the position (100, 0) goes to (20, 100), and
            // about the mean it goes to (75, 75).
            const QPointF turned = QTransform()
                                       .translate(about.x(), about.y())
                                       .rotate(90)
                                       .translate(-about.x(), -about.y())
                                       .map(was);
            // A box turning about its own pivot changes its rotation but keeps its position.
            const QPointF expected = c.local ? was : turned;
            EXPECT_NEAR(t->dx(), expected.x(), 1e-9);
            EXPECT_NEAR(t->dy(), expected.y(), 1e-9);
        }
        expectOneUndoRestores(before);
        scene->clearBoxesSelection();
        // Clearing the selection may leave a pivot update pending; doing it here keeps it out of
        // the next case.
        scene->updatePivotIfNeeded();
    }
}

TEST_F(BoxOperations, TransformStepsAreTotalsSinceTheStart)
{
    document.localPivot = true;
    select({0});
    const auto t = boxes.at(0)->getBoxTransformAnimator();
    const auto before = tree();
    // The flag marks the first call of a gesture, and later calls give the total since then. Two
    // moves by 10 therefore end at 10 and not 20, and two scalings by 2 end at 2 and not 4.
    scene->moveSelectedBoxesByAbs({10, 0}, true);
    scene->moveSelectedBoxesByAbs({10, 0}, false);
    scene->scaleSelectedBy(2, {}, true);
    scene->scaleSelectedBy(2, {}, false);
    // One finish covers both the move and the scaling, so one undo later takes both back.
    scene->finishSelectedBoxesTransform();
    EXPECT_DOUBLE_EQ(t->dx(), 10);
    EXPECT_DOUBLE_EQ(t->xScale(), 2);
    scene->moveSelectedBoxesByAbs({5, 5}, true);
    scene->cancelSelectedBoxesTransform();
    // Cancelling returns to the start of the last move, which is 10, and not to the position
    // before the whole test.
    EXPECT_DOUBLE_EQ(t->dx(), 10);
    EXPECT_DOUBLE_EQ(t->dy(), 0);
    expectOneUndoRestores(before);

    // The undo above put the scale back to 1 and left the box selected. A flip negates the scale
    // of one axis, so flipping twice the same way restores it.
    scene->flipSelectedBoxesHorizontally();
    EXPECT_DOUBLE_EQ(t->xScale(), -1);
    scene->flipSelectedBoxesHorizontally();
    scene->flipSelectedBoxesVertically();
    EXPECT_DOUBLE_EQ(t->xScale(), 1);
    EXPECT_DOUBLE_EQ(t->yScale(), -1);
}

TEST_F(BoxOperations, AlignmentLinesUpWithTheSceneOrTheLastSelectedBox)
{
    scene->setCanvasSize(200, 100);
    for (int i = 0; i < 3; i++) {
        // The boxes differ in width so that aligning left and aligning right give different
        // positions: b0 spans x from 5 to 15, b1 from 35 to 55 and b2 from 65 to 95.
        boxes.at(i)->setRelBoundingRect(QRectF(0, 0, 10 * (i + 1), 10));
        boxes.at(i)->getBoxTransformAnimator()->setPosition(30 * i + 5, 7);
    }
    settle();
    const auto before = tree();
    select({0, 1});
    scene->alignSelectedBoxes(Qt::AlignLeft, AlignPivot::geometry, AlignRelativeTo::scene);
    for (const int i : {0, 1})
        EXPECT_DOUBLE_EQ(boxes.at(i)->getAbsBoundingRect().left(), 0) << i;
    expectOneUndoRestores(before);

    // the last selected box stays, the others take its right edge
    scene->clearBoxesSelection();
    // Here b0 is selected last although it is topmost, so the reference must come from the order
    // of selection and not from the stack. Its right edge is at 15, which moves the left edge of
    // b1 to -5 and that of b2 to -15.
    select({1, 2, 0});
    scene->alignSelectedBoxes(Qt::AlignRight, AlignPivot::geometry, AlignRelativeTo::lastSelected);
    EXPECT_EQ(boxes.at(0)->getAbsBoundingRect(), QRectF(5, 7, 10, 10));
    for (const int i : {1, 2})
        EXPECT_DOUBLE_EQ(boxes.at(i)->getAbsBoundingRect().right(), 15) << i;
    expectOneUndoRestores(before);
}

TEST_F(BoxOperations, KeyNavigationJoinsTheSelectedBoxesKeys)
{
    // Only the horizontal position of b1 has keys, so the search has to go down through the box's
    // nested animators to find them.
    const auto x = boxes.at(1)->getBoxTransformAnimator()->getPosAnimator()->getXAnimator();
    for (const int frame : {10, 30})
        x->anim_appendKey(StdSelfRef::sCreate<QrealKey>(0, frame, x));
    int found = -1;
    // The keys exist already, but with no box selected they do not count.
    EXPECT_FALSE(scene->anim_nextRelFrameWithKey(0, found));
    select({1, 3});
    struct Case
    {
        int frame;
        bool next;
        bool has;
        int found;
    };
    // The search is strict in both directions: from 10 the next key is 30, and from 30 there is
    // none after it. Starting at 31 going back finds 30 itself.
    const Case cases[] = {{0, true, true, 10},   {10, true, true, 30},  {30, true, false, -1},
                          {31, false, true, 30}, {30, false, true, 10}, {10, false, false, -1}};
    for (const auto& c : cases) {
        // Resetting to -1 shows that a failed search leaves the output alone.
        found = -1;
        const bool has = c.next ? scene->anim_nextRelFrameWithKey(c.frame, found)
                                : scene->anim_prevRelFrameWithKey(c.frame, found);
        EXPECT_EQ(has, c.has) << c.frame << (c.next ? " next" : " previous");
        EXPECT_EQ(found, c.found) << c.frame << (c.next ? " next" : " previous");
    }
}

TEST_F(BoxOperations, LinksOfTheSelectedBoxesGoOnTopUnselected)
{
    const auto before = tree();
    select({1, 3});
    scene->createLinkBoxForSelected();
    // Two links on top of the five boxes make seven. The originals stay selected, so a further
    // command still works on them and not on the links.
    const auto top = scene->getContainedBoxes().mid(0, 2);
    for (const auto link : top)
        EXPECT_TRUE(link->isLink());
    EXPECT_EQ(scene->getContainedBoxesCount(), 7);
    EXPECT_EQ(scene->getSelectedBoxes(),
              (QList<BoundingBox*>{boxes.at(1).get(), boxes.at(3).get()}));
    // The name is read while the set is still open, before the undo check closes it.
    EXPECT_EQ(scene->getUndoRedoStack()->pendingName(), "Create Link");
    expectOneUndoRestores(before);
}

TEST_F(BoxOperations, DeletingRemovesEverySelectedBox)
{
    const auto before = tree();
    // The selected boxes alternate with the ones that stay, so a removal that loses its place as
    // the positions shift would miss one.
    select({0, 2, 4});
    scene->removeSelectedBoxesAndClearList();
    EXPECT_TRUE(scene->isBoxSelectionEmpty());
    EXPECT_EQ(scene->getContainedBoxes(),
              (QList<BoundingBox*>{boxes.at(1).get(), boxes.at(3).get()}));
    expectOneUndoRestores(before);
}

TEST_F(BoxOperations, ClippingLimitsWhereTheScenePicksBoxes)
{
    scene->setCanvasSize(100, 80);
    // This box accepts each point, so only the clipping can make the pick come back empty.
    const auto everywhere = SelfRef::sCreate<EverywhereBox>();
    scene->addContained(everywhere);
    // the band reaches half the size before the scene and its whole size after it
    const QPointF outside(-0.6 * 100, 0);
    const QPointF inside(-0.4 * 100, 0);
    for (const bool clip : {false, true}) {
        SCOPED_TRACE(clip ? "clipped" : "not clipped");
        scene->setClipToCanvas(clip);
        EXPECT_EQ(scene->getBoxAt(inside), everywhere.get());
        EXPECT_EQ(scene->getBoxAt(outside), clip ? nullptr : everywhere.get());
    }
}

} // namespace
