/*
 * Tests the scene itself: its defaults, size limits, frame range, picking area and memory
 * estimate, and then the selections it keeps. Signals are counted from a chosen moment, so each
 * count covers just the steps after its counter was made. The selection tests share a fixture with
 * six boxes at known indices and follow what happens when a selected box is hidden, moved or
 * destroyed. The last test does the same for animators selected in graph views. Much of this rests
 * on the scene dropping what has gone, without being told to by the caller.
 */
#include "Animators/coloranimator.h"
#include "Animators/qrealanimator.h"
#include "canvas.h"
#include "core/Boxes/testbox.h"

#include "signalcounter.h"
#include "support/kelotest.h"

#include <gtest/gtest.h>

namespace {

TEST(Canvas, NewSceneDefaults)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    EXPECT_EQ(scene->getBgColorAnimator()->getColor(), QColor(75, 75, 75, 255));
    EXPECT_EQ(scene->getResolution(), 0.5);
    EXPECT_EQ(scene->getFrameRange(), (iValueRange{0, 200}));
    // With no group entered, the scene is its own current group, so callers need not handle null
    // here.
    EXPECT_EQ(scene->getCurrentGroup(), scene.get());
    EXPECT_FALSE(scene->getClipToCanvas());
    EXPECT_TRUE(scene->getRasterEffectsVisible());
    EXPECT_TRUE(scene->getPathEffectsVisible());
}

TEST(Canvas, SizeFrameRangeAndFrameSignals)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto dimensions = countOf(scene.get(), &Canvas::dimensionsChanged);
    const auto range = countOf(scene.get(), &Canvas::newFrameRange);
    const auto frame = countOf(scene.get(), &Canvas::currentFrameChanged);
    scene->setCanvasSize(1920, 1080);
    // A new scene is already 1920 by 1080, so setting that size changes nothing and is not
    // announced.
    EXPECT_EQ(*dimensions, 0);
    scene->setCanvasSize(800, 1080);
    EXPECT_EQ(*dimensions, 1);
    // an equal range is announced all the same
    scene->setFrameRange({0, 200});
    EXPECT_EQ(*range, 1);
    scene->anim_setAbsFrame(0);
    // Frame 0 is current from the start. The move to 7 is announced once and also reaches the undo
    // history, which keeps its own current frame.
    EXPECT_EQ(*frame, 0);
    scene->anim_setAbsFrame(7);
    EXPECT_EQ(*frame, 1);
    EXPECT_EQ(scene->getUndoRedoStack()->currentFrame(), 7);
}

TEST(Canvas, SizesPastTheLimitAreRefusedAndKeepTheSize)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto dimensions = countOf(scene.get(), &Canvas::dimensionsChanged);
    const struct
    {
        int width;
        int height;
        // Covers the first value below the range, the first above it, and the largest int, which
        // would overflow in a careless sum. The limit itself is accepted further down.
        const char* message;
    } refused[] = {{0, 10, "Invalid scene width 0 (1 to 16384)"},
                   {Canvas::sMaxSide + 1, 10, "Invalid scene width 16385 (1 to 16384)"},
                   {10, INT_MAX, "Invalid scene height 2147483647 (1 to 16384)"}};
    for (const auto& c : refused) {
        const auto failure =
            kelotest::failureOf([&]() { scene->setCanvasSize(c.width, c.height); });
        EXPECT_NE(failure.find(c.message), std::string::npos) << failure;
        // Checked after each refusal: a bad width or height must not leave the other side half
        // applied.
        EXPECT_EQ(scene->getCanvasSize(), QSize(1920, 1080));
    }
    EXPECT_EQ(*dimensions, 0);
    scene->setCanvasSize(Canvas::sMaxSide, Canvas::sMaxSide);
    EXPECT_EQ(scene->getCanvasSize(), QSize(Canvas::sMaxSide, Canvas::sMaxSide));
}

// A clipped scene picks in its area and a half-size margin, even at the largest size.
TEST(Canvas, ClippedScenePicksWithinItsAreaAtTheLargestSize)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    scene->setCanvasSize(Canvas::sMaxSide, Canvas::sMaxSide);
    scene->setClipToCanvas(true);
    const qreal side = Canvas::sMaxSide;
    // The margin is half a side all round: for 16384 the area starts at -8192 and is 32768 long,
    // so it ends at 24576, or 1.5 sides.
    EXPECT_EQ(scene->pickArea(), QRectF(-side / 2, -side / 2, 2 * side, 2 * side));
    // a box larger than the area, so only the area decides
    const auto box = SelfRef::sCreate<TestBox>();
    box->setRelBoundingRect(QRectF(-side, -side, 4 * side, 4 * side));
    scene->addContained(box);
    // The box reaches from -1 to 3 sides. Points at 1.4 and -0.4 lie within the area's -0.5 to
    // 1.5, while 1.6 and -0.6 lie on the box but outside the area.
    EXPECT_EQ(scene->getBoxAt(QPointF(1.4 * side, 1.4 * side)), box.get());
    EXPECT_EQ(scene->getBoxAt(QPointF(-0.4 * side, 0)), box.get());
    EXPECT_EQ(scene->getBoxAt(QPointF(1.6 * side, 0)), nullptr);
    EXPECT_EQ(scene->getBoxAt(QPointF(0, -0.6 * side)), nullptr);
}

TEST(Canvas, ByteCountPerFrameRoundsEachSideUp)
{
    struct Case
    {
        qreal resolution;
        int bytes;
    };
    // At 0.333 the sides are 639.36 and 359.64, which become 640 and 360. Rounding to the nearest
    // would give a width of 639. A pixel takes 4 bytes.
    const Case cases[] = {{0.5, 960 * 540 * 4}, {0.333, 640 * 360 * 4}, {1, 1920 * 1080 * 4}};
    const auto scene = SelfRef::sCreate<Canvas>();
    for (const auto& c : cases) {
        scene->setResolution(c.resolution);
        EXPECT_EQ(scene->getByteCountPerFrame(), c.bytes) << c.resolution;
    }
}

TEST(Canvas, ScalingTimeScalesTheFrameRange)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    scene->setFrameRange({3, 25});
    scene->anim_scaleTime(0, 1.5);
    // Scaled about frame 0, 3 becomes 4.5 and 25 becomes 37.5; both halves go up, to 5 and 38.
    EXPECT_EQ(scene->getFrameRange(), (iValueRange{5, 38}));
}

TEST(Canvas, NullObjectsAreListedOncePerAddition)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    // Made-up addresses serve because the list just compares pointers; they must never be
    // dereferenced.
    const auto obj = reinterpret_cast<NullObject*>(0x10);
    scene->addNullObject(obj);
    scene->addNullObject(obj);
    scene->removeNullObject(reinterpret_cast<NullObject*>(0x20));
    scene->removeNullObject(obj);
    // Two additions less one removal leave one entry. Removing the address that was never added
    // had no effect.
    EXPECT_EQ(scene->getNullObjects().count(), 1);
    scene->removeNullObject(obj);
    EXPECT_TRUE(scene->getNullObjects().isEmpty());
}

} // namespace

namespace {

// A scene holding boxes "b0".."b5" at their own indices under the scene.
class SceneSelection : public ::testing::Test
{
protected:
    SceneSelection()
    {
        for (int i = 0; i < 6; i++) {
            boxes << SelfRef::sCreate<TestBox>("b" + QString::number(i));
            // Inserted at its own index, so b0 is topmost and b5 at the bottom.
            scene->insertContained(i, boxes.last());
        }
    }
    qsptr<ContainerBox> addGroup(ContainerBox* target)
    {
        const auto group = SelfRef::sCreate<ContainerBox>("group", kBoxType::group);
        // Goes in at the top, which moves the target's other children down by one index.
        target->insertContained(0, group);
        return group;
    }

    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    // Holds a reference to each box, so a box taken out of the scene stays alive for the checks
    // that follow.
    QList<qsptr<TestBox>> boxes;
};

TEST_F(SceneSelection, RunsTopmostFirstAndLosesHiddenAndMovedBoxes)
{
    const auto changed = countOf(scene.get(), &Canvas::objectSelectionChanged);
    for (const int i : {3, 0, 5})
        scene->addBoxToSelection(boxes.at(i).get());
    // Added as 3, 0, 5 but listed by position in the scene. The current box is 5 here, being both
    // the last added and the bottommost.
    EXPECT_EQ(scene->getSelectedBoxes(),
              (QList<BoundingBox*>{boxes.at(0).get(), boxes.at(3).get(), boxes.at(5).get()}));
    EXPECT_EQ(scene->getCurrentBox(), boxes.at(5).get());
    EXPECT_EQ(scene->getLastSelectedBox(), boxes.at(5).get());
    EXPECT_EQ(*changed, 3);
    scene->addBoxToSelection(boxes.at(3).get());
    // Adding a box that is already selected is not announced again.
    EXPECT_EQ(*changed, 3);

    boxes.at(3)->hide();
    EXPECT_FALSE(boxes.at(3)->isSelected());
    const auto group = addGroup(scene.get());
    boxes.at(5)->removeFromParent_k();
    group->addContained(boxes.at(5));
    EXPECT_FALSE(boxes.at(5)->isSelected());
    EXPECT_EQ(scene->getSelectedBoxes(), (QList<BoundingBox*>{boxes.at(0).get()}));
    // the bottommost box left is current; the last added stays the last added
    EXPECT_EQ(scene->getCurrentBox(), boxes.at(0).get());
    EXPECT_EQ(scene->getLastSelectedBox(), boxes.at(5).get());
    // a moved box no longer calls back once out of the selection
    boxes.at(5)->hide();
    EXPECT_EQ(scene->getSelectedBoxes().count(), 1);

    scene->clearBoxesSelection();
    EXPECT_EQ(scene->getCurrentBox(), nullptr);
    EXPECT_FALSE(boxes.at(0)->isSelected());
    EXPECT_EQ(scene->getSelectedBoxesAbsPivotPos(), QPointF());
}

TEST_F(SceneSelection, ABoxDestroyedWithItsGroupLeavesTheSelection)
{
    auto group = addGroup(scene.get());
    auto inner = SelfRef::sCreate<TestBox>("inner");
    group->addContained(inner);
    // picked in the object tree: the current group stays the scene
    scene->addBoxToSelection(boxes.at(2).get());
    scene->addBoxToSelection(inner.get());
    // Counted from here, so the two additions are left out. Removing and destroying the group must
    // together give one announcement.
    const auto changed = countOf(scene.get(), &Canvas::objectSelectionChanged);
    scene->removeContained(group);
    // nothing recorded keeps the boxes alive
    scene->newUndoRedoSet();
    scene->getUndoRedoStack()->clear();
    inner.reset();
    // the box goes with its group and never hears of a new parent
    group.reset();
    EXPECT_EQ(scene->getSelectedBoxes(), (QList<BoundingBox*>{boxes.at(2).get()}));
    EXPECT_EQ(scene->getCurrentBox(), boxes.at(2).get());
    // The inner box was the last one added. Once it is destroyed the answer is null and does not
    // fall back to the box still selected.
    EXPECT_EQ(scene->getLastSelectedBox(), nullptr);
    EXPECT_EQ(*changed, 1);
}

TEST_F(SceneSelection, ABoxIsHeldAndReportedByOneSceneAtATime)
{
    const auto other = SelfRef::sCreate<Canvas>();
    BoundingBox* const box = boxes.at(1).get();
    scene->addBoxToSelection(box);
    // Has no effect while the first scene holds the box, and the removal after it must not clear
    // the selected mark that belongs to the first scene.
    other->addBoxToSelection(box);
    other->removeBoxFromSelection(box);
    EXPECT_TRUE(other->isBoxSelectionEmpty());
    EXPECT_TRUE(box->isSelected());
    EXPECT_EQ(scene->getSelectedBoxes(), (QList<BoundingBox*>{box}));

    scene->removeBoxFromSelection(box);
    other->addBoxToSelection(box);
    // Both counters start after the box has changed hands, so they show which scene reacts to the
    // hiding: the new holder, and no longer the old one.
    const auto here = countOf(scene.get(), &Canvas::objectSelectionChanged);
    const auto there = countOf(other.get(), &Canvas::objectSelectionChanged);
    box->hide();
    EXPECT_TRUE(other->isBoxSelectionEmpty());
    EXPECT_FALSE(box->isSelected());
    EXPECT_EQ(*there, 1);
    EXPECT_EQ(*here, 0);
}

TEST_F(SceneSelection, BoxesClearedMidChangeNoLongerReport)
{
    for (const int i : {0, 1})
        scene->addBoxToSelection(boxes.at(i).get());
    const auto changed = countOf(scene.get(), &Canvas::objectSelectionChanged);
    // Changes made inside the callback are announced together, once, after it ends. Boxes 0 and 1
    // were selected before, box 2 is added and cleared within, and 3 and 4 remain.
    scene->changeBoxSelection([this]() {
        scene->addBoxToSelection(boxes.at(2).get());
        scene->clearBoxesSelection();
        for (const int i : {4, 3})
            scene->addBoxToSelection(boxes.at(i).get());
    });
    EXPECT_EQ(*changed, 1);
    EXPECT_EQ(scene->getSelectedBoxes(),
              (QList<BoundingBox*>{boxes.at(3).get(), boxes.at(4).get()}));
    // These were cleared inside the callback, so hiding or removing them must not announce a
    // change. Box 4 is still selected and does.
    for (const int i : {0, 2})
        boxes.at(i)->hide();
    boxes.at(1)->removeFromParent_k();
    EXPECT_EQ(*changed, 1);
    boxes.at(4)->hide();
    EXPECT_EQ(scene->getSelectedBoxes(), (QList<BoundingBox*>{boxes.at(3).get()}));
    EXPECT_EQ(*changed, 2);
}

TEST_F(SceneSelection, CurrentGroupFallsBackToItsNearestAncestorInTheScene)
{
    const auto outer = addGroup(scene.get());
    // an emptied group would leave the scene by itself
    outer->addContained(SelfRef::sCreate<TestBox>("keeps outer"));
    const auto inner = addGroup(outer.get());
    scene->setCurrentBoxesGroup(inner.get());
    scene->addBoxToSelection(boxes.at(1).get());

    inner->removeFromParent_k();
    EXPECT_EQ(scene->getCurrentGroup(), outer.get());
    EXPECT_TRUE(outer->isCurrentGroup());
    EXPECT_FALSE(inner->isCurrentGroup());
    // Losing the current group also empties the selection, though the selected box never left the
    // scene.
    EXPECT_TRUE(scene->isBoxSelectionEmpty());

    outer->addContained(inner);
    scene->setCurrentBoxesGroup(inner.get());
    // Here the group above the current one goes, taking the current one with it. The nearest
    // ancestor still in the scene is then the scene itself.
    outer->removeFromParent_k();
    EXPECT_EQ(scene->getCurrentGroup(), scene.get());
    // a group that is out of the scene already does not call back
    inner->removeFromParent_k();
    EXPECT_EQ(scene->getCurrentGroup(), scene.get());
}

TEST(Canvas, GraphSelectionsPerViewFollowTheirAnimators)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    auto animator = SelfRef::sCreate<QrealAnimator>("x");
    const auto other = SelfRef::sCreate<QrealAnimator>("y");
    // A view has no list until something is added to it. Once emptied, it keeps an empty list, as
    // view 2 shows at the end.
    EXPECT_EQ(scene->getSelectedForGraph(1), nullptr);
    EXPECT_FALSE(scene->removeSelectedForGraph(1, animator.get()));
    scene->addSelectedForGraph(1, animator.get());
    scene->addSelectedForGraph(1, animator.get());
    scene->addSelectedForGraph(1, other.get());
    scene->addSelectedForGraph(2, animator.get());
    EXPECT_TRUE(scene->removeSelectedForGraph(1, animator.get()));
    // Additions are not merged: the animator twice and the other one once make three, and a
    // removal takes out a single entry.
    EXPECT_EQ(scene->getSelectedForGraph(1)->count(), 2);
    EXPECT_FALSE(scene->removeSelectedForGraph(2, other.get()));

    // Drops the last reference. The destroyed animator must vanish from both views, or their lists
    // would keep a dangling pointer.
    animator.reset();
    EXPECT_EQ(scene->getSelectedForGraph(1)->getList(), (QList<GraphAnimator*>{other.get()}));
    EXPECT_TRUE(scene->getSelectedForGraph(2)->isEmpty());
}

} // namespace
