/*
 * Checks how a path's handler finds nodes and segments near a position and keeps its points in
 * step with the nodes. The searches run on small paths whose distances can be worked out by hand.
 * The other tests change the path, by moving a dissolved node, removing nodes or changing the
 * frame, and then compare the points with the path now shown.
 */
#include "pathfixture.h"

namespace {

const QString gSquare = "* * 0 0 * * 2,* * 100 0 * * 2,* * 100 100 * * 2,* * 0 100 * * 2";

TEST_F(PathFixture, ClosestNodeTakesTheLaterOfEqualsAndAcceptsTheLimit)
{
    load("* * 0 0 * * 2,* * 10 0 * * 2");
    // Both nodes are 5 away from (5, 0), so a limit of 5 still accepts them and the later one
    // wins, while 4.9 leaves none.
    EXPECT_EQ(handler()->getClosestNode({5, 0}, 5), point(1));
    EXPECT_EQ(handler()->getClosestNode({5, 0}, 4.9), nullptr);
    EXPECT_EQ(handler()->getClosestNode({1, 0}, 5), point(0));
}

TEST_F(PathFixture, SegmentUnderTheCursor)
{
    load(gSquare, true);
    struct Case
    {
        QString name;
        QPointF pos;
        qreal invScale;
        int first; // -1 for none
    };
    // The tolerance shrinks with invScale: 3 units off the bottom edge is a hit at 1 but a miss at
    // 0.5, and 5 units at scale 1 is already too far. The point (-3, -3) is nearest to the corner
    // (0, 0), which segments 3 and 0 share, and here the earlier one wins, unlike in the search
    // for nodes.
    const Case cases[] = {
        {"along the bottom", {50, 103}, 1, 2},
        {"closing segment", {-3, 50}, 1, 3},
        {"exactly at the tolerance", {50, 105}, 1, -1},
        {"zoomed in", {50, 103}, 0.5, -1},
        {"equally near two: the earlier", {-3, -3}, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const auto segment = handler()->getNormalSegment(c.pos, c.invScale);
        if (c.first < 0) {
            EXPECT_FALSE(segment.isValid());
            continue;
        }
        ASSERT_TRUE(segment.isValid());
        EXPECT_EQ(segment.getFirstNode(), point(c.first));
        // The modulo covers the closing segment, which runs from node 3 back to node 0.
        EXPECT_EQ(segment.getLastNode(), point((c.first + 1) % 4));
    }
}

TEST_F(PathFixture, DissolvedNodeMovesToTheClosestPiece)
{
    load("* * 0 0 30 40 2,0.3,0.6,70 40 100 0 * * 2");
    const auto segment = point(0)->getNextNormalSegment();
    const QPointF nearOwnPiece = segment.getRelPosAtT(0.15);
    EXPECT_EQ(point(1)->moveToClosestSegment(nearOwnPiece), 1);
    // The piece up to t 0.3 already ends at this node, so it keeps both its index and its t
    // instead of moving to 0.15.
    EXPECT_EQ(text(), "* * 0 0 30 40 2,0.3,0.6,70 40 100 0 * * 2");

    const QPointF nearLastPiece = segment.getRelPosAtT(0.8);
    EXPECT_EQ(point(1)->moveToClosestSegment(nearLastPiece), 2);
    // The node has moved past its neighbour into the piece from 0.6 to 1. The neighbour drops to
    // index 1 with its t unchanged, and the moved node takes index 2.
    EXPECT_EQ(node(1)->t(), 0.6);
    EXPECT_TRUE(node(2)->isDissolved());
    EXPECT_TRUE(node(3)->isNormal());
}

TEST_F(PathFixture, APathThatLosesAllNodesLosesAllPoints)
{
    load("* * 0 0 * * 2,* * 10 0 * * 2");
    scene->addPointToSelection(point(0));
    // The higher id goes first, as removing node 0 would renumber the other.
    path->actionRemoveNode(1, false);
    path->actionRemoveNode(0, false);
    EXPECT_EQ(handler()->count(), 0);
    // no selected point is left pointing at a node that is gone
    EXPECT_TRUE(scene->isPointSelectionEmpty());
    EXPECT_EQ(handler()->getClosestNode({0, 0}, 100), nullptr);
    EXPECT_FALSE(handler()->getNormalSegment({0, 0}, 1).isValid());
    EXPECT_EQ(handler()->getNextNormalNode(0), nullptr);
    // A range that reaches past both ends of an empty list has to be harmless; the call only needs
    // to return.
    handler()->updatePoints(-3, 100);
}

// Playback moves nodes without changing which are dissolved, and then the points keep
// their links; a frame whose path differs in node objects or types relinks them.
TEST_F(PathFixture, FrameChangesLinkThePointsAsTheShownPathIs)
{
    const QString allNormal = "* * 0 0 * * 2,* * 50 20 * * 2,* * 100 0 * * 2,* * 100 100 * * 2";
    load(allNormal, true);
    const auto addKey = [this](const QString& text, const int frame) {
        path->anim_appendKey(
            StdSelfRef::sCreate<SmartPathKey>(gPathFromText(text, true), frame, path.get()));
    };
    // The path still has four nodes here, but node 1 is dissolved, so a comparison of node counts
    // alone would not notice that the links must change.
    addKey("* * 0 0 * * 2,0.25,* * 100 0 * * 2,* * 100 100 * * 2", 10);
    addKey(allNormal, 20);
    addKey("* * 0 0 * * 2,* * 60 -20 * * 2,* * 90 10 * * 2,* * 80 120 * * 2", 30);

    // The order jumps back and forth across the keys, so links set up for one frame are met by a
    // path of the other kind, as from 15 to 5. Frame 5 lies before the first key and 35 after the
    // last.
    for (const int frame : {5, 14, 15, 5, 10, 20, 25, 26, 30, 35, 25, 12}) {
        SCOPED_TRACE(frame);
        scene->anim_setAbsFrame(frame);
        const SmartPath* const shown = path->getCurrentlyEdited();
        ASSERT_EQ(handler()->count(), 4);
        for (int i = 0; i < 4; i++) {
            SCOPED_TRACE(i);
            const auto pt = point(i);
            // The point must refer to the node object of the path shown now, not to one kept from
            // an earlier frame.
            ASSERT_EQ(pt->getNode(), node(i));
            EXPECT_EQ(pt->getPreviousPoint(), point(shown->prevNodeId(i)));
            EXPECT_EQ(pt->getNextPoint(), point(shown->nextNodeId(i)));
            EXPECT_EQ(pt->getPrevNormalPoint(), point(shown->prevNormalId(i)));
            EXPECT_EQ(pt->getNextNormalPoint(), point(shown->nextNormalId(i)));
            EXPECT_EQ(pt->selectionEnabled(), node(i)->isNormal());
            kelotest::expectNear(pt->getRelativePos(), node(i)->p1(), 1e-6);
            if (node(i)->isNormal()) {
                kelotest::expectNear(pt->getC0Value(), node(i)->c0Used(), 1e-6);
                kelotest::expectNear(pt->getC2Value(), node(i)->c2Used(), 1e-6);
                // Of the frames visited, 5 and 10 show node 1 dissolved, so the segment from point
                // 0 holds three nodes. From 12 on the nodes are all normal and each segment has
                // just its two ends.
                const int inner = frame <= 10 && i == 0 ? 1 : 0;
                EXPECT_EQ(pt->getNextNormalSegment().nodesCount(), 2 + inner);
            }
        }
    }
}

} // namespace
