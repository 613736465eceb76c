#include "inputfixture.h"

namespace {

class AddPointFixture : public InputFixture
{
protected:
    AddPointFixture() { setMode(CanvasMode::pathCreate); }

    SmartVectorPath* onlyPath() const
    {
        const auto& boxes = scene->getContained();
        return boxes.count() == 1 ? boxes.first()->toSmartVectorPath() : nullptr;
    }
};

TEST_F(AddPointFixture, FirstClickStartsAPathAtTheClickWithOneCurrentNode)
{
    beginGesture();
    input.click(QPointF(40, 30));
    const auto path = onlyPath();
    ASSERT_TRUE(path);
    EXPECT_EQ(scene->getSelectedBoxes(), QList<BoundingBox*>({path}));
    EXPECT_EQ(path->getAbsolutePos(), QPointF(40, 30));
    ASSERT_EQ(handlerOf(path)->count(), 1);
    const auto node = scene->getCurrentSmartEndPoint();
    ASSERT_TRUE(node);
    EXPECT_EQ(node->getAbsolutePos(), QPointF(40, 30));
    EXPECT_TRUE(node->isSelected());
    endGestureAndUndo();
}

TEST_F(AddPointFixture, DragAfterAClickPullsASymmetricTangent)
{
    input.click(QPointF(0, 0));
    beginGesture();
    input.drag(QPointF(100, 0), QPointF(130, 20));
    const auto path = onlyPath();
    ASSERT_EQ(handlerOf(path)->count(), 2);
    const auto node = scene->getCurrentSmartEndPoint();
    ASSERT_TRUE(node);
    EXPECT_EQ(node->getAbsolutePos(), QPointF(100, 0));
    EXPECT_EQ(node->getNode()->getCtrlsMode(), CtrlsMode::symmetric);
    // the last node's c2 shapes no segment yet, so its value is the node itself
    EXPECT_EQ(node->getC2Pt()->getAbsolutePos(), QPointF(130, 20));
    EXPECT_EQ(node->getC0AbsPos(), QPointF(70, -20));
    endGestureAndUndo();

    // the next node's segment leaves along the pulled tangent
    scene->removeAllContained();
    input.click(QPointF(0, 0));
    input.drag(QPointF(100, 0), QPointF(130, 20));
    input.click(QPointF(200, 0));
    const auto segment = nodeOf(onlyPath(), 0, 1)->getNextNormalSegment().getAsAbsSegment();
    EXPECT_EQ(segment.c1(), QPointF(130, 20));
}

TEST_F(AddPointFixture, EdgesOfTheCurrentEndPoint)
{
    input.click(QPointF(0, 0));
    input.click(QPointF(100, 0));
    input.click(QPointF(100, 100));
    const auto path = onlyPath();
    const auto handler = handlerOf(path);
    ASSERT_EQ(handler->count(), 3);
    const auto last = scene->getCurrentSmartEndPoint();

    // clicking the current end again does nothing
    input.hover(QPointF(100, 100));
    input.click(QPointF(100, 100));
    EXPECT_EQ(handler->count(), 3);
    EXPECT_EQ(scene->getCurrentSmartEndPoint(), last);

    // a middle node counts as empty space: a node is added there
    input.click(QPointF(100, 0));
    EXPECT_EQ(handler->count(), 4);

    // the first node joins the ends, closing the path, and the end point is cleared
    beginGesture();
    input.click(QPointF(0, 0));
    EXPECT_EQ(handler->count(), 4);
    EXPECT_FALSE(scene->getCurrentSmartEndPoint());
    endGestureAndUndo();
    EXPECT_EQ(scene->getContained().count(), 1);
}

TEST_F(AddPointFixture, EndNodeOfAnotherPathIsPickedThenJoined)
{
    // the path of the current end moves into the pressed one, behind or in front of
    // its nodes; either way the pressed node stays current until the release
    struct Case
    {
        const char* name;
        QPointF current;
        QPointF pressed;
    };
    const Case cases[] = {
        {"after the pressed path", {200, 0}, {100, 0}},
        {"before the pressed path", {100, 0}, {200, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllContained();
        scene->clearCurrentSmartEndPoint();
        // two open paths of one box
        const auto box = addPaths({{{0, 0}, {100, 0}}, {{200, 0}, {300, 0}}});

        // with no current end point, an end node only becomes current
        input.hover(c.current);
        input.click(c.current);
        ASSERT_TRUE(scene->getCurrentSmartEndPoint());
        EXPECT_EQ(scene->getCurrentSmartEndPoint()->getAbsolutePos(), c.current);

        // an end node of the other path joins the two; it is no end any more
        beginGesture();
        input.hover(c.pressed);
        input.press(c.pressed);
        ASSERT_TRUE(scene->getCurrentSmartEndPoint());
        EXPECT_EQ(scene->getCurrentSmartEndPoint()->getAbsolutePos(), c.pressed);
        input.release(c.pressed);
        const int first = handlerOf(box, 0)->count();
        const int second = handlerOf(box, 1)->count();
        EXPECT_EQ(qMin(first, second), 0);
        EXPECT_EQ(qMax(first, second), 4);
        EXPECT_FALSE(scene->getCurrentSmartEndPoint());
        EXPECT_EQ(scene->getContained().count(), 1);
        endGestureAndUndo();
    }
}

TEST_F(AddPointFixture, EndNodesOfUnselectedPathsCannotBeClicked)
{
    input.click(QPointF(0, 0));
    input.click(QPointF(100, 0));
    scene->clearBoxesSelection();
    scene->clearCurrentSmartEndPoint();
    input.click(QPointF(0, 0));
    EXPECT_EQ(scene->getContained().count(), 2);
}

} // namespace
