/*
 * Checks NormalSegment on short paths loaded from text: which nodes it lists, how dissolved nodes
 * cut it into sub-segments, and how it answers by t or by position. It then edits the path through
 * the segment, with a pass-through drag that can be cancelled or undone and with a division that
 * inserts a node. Every test loads a path before it asks a point for its next normal segment,
 * since the fixture holds no path until load() has run.
 */
#include "pathfixture.h"

#include "simplemath.h"

namespace {

// two dissolved nodes, at t 0.3 and 0.6, between two normal ones
const QString gTwoDissolved = "* * 0 0 30 40 2,0.3,0.6,70 40 100 0 * * 2";

TEST_F(PathFixture, SegmentListsItsNodesInPathOrder)
{
    load(gTwoDissolved);
    const NormalSegment segment = point(0)->getNextNormalSegment();
    ASSERT_TRUE(segment.isValid());
    EXPECT_EQ(segment.nodesCount(), 4);
    // The closing nullptr is the answer for index 4, one past the end. Index -1 is handled apart
    // in the loop, since QList::at() takes no negative index.
    const QList<SmartNodePoint*> expected = {point(0), point(1), point(2), point(3), nullptr};
    for (int i = -1; i < 5; i++)
        EXPECT_EQ(segment.getNodeAt(i), i < 0 ? nullptr : expected.at(i)) << i;

    struct Case
    {
        qreal t;
        int first;
        int last;
    };
    // an inner node exactly at t bounds neither side
    const Case cases[] = {{0.5, 1, 2}, {0.3, 0, 2}, {0.1, 0, 1}, {0.9, 2, 3}, {0.6, 1, 3}};
    for (const auto& c : cases) {
        const auto sub = segment.subSegmentAtT(c.t);
        EXPECT_EQ(sub.fFirstPt, point(c.first)) << c.t;
        EXPECT_EQ(sub.fLastPt, point(c.last)) << c.t;
    }
    const auto sub = segment.subSegmentAtT(0.5);
    // A sub-segment has its own t from 0 to 1. This one spans 0.3 to 0.6 of the parent, so its
    // middle is 0.3 + 0.5 * 0.3 = 0.45 there.
    EXPECT_NEAR(sub.getParentTAtThisT(0.5), 0.45, 1e-12);

    // pieces compete by their middles: t 0.15, 0.45 and 0.8
    const qreal middles[] = {0.15, 0.45, 0.8};
    for (int i = 0; i < 3; i++) {
        qreal dist;
        const auto closest = segment.getClosestSubSegmentForDummy(
            segment.getRelPosAtT(middles[i]) + QPointF(0.5, 0), dist);
        EXPECT_EQ(closest.fFirstPt, point(i)) << i;
        EXPECT_EQ(closest.fLastPt, point(i + 1)) << i;
        // The distance is taken to the middle of the piece, and the query sits 0.5 to the right of
        // that middle.
        EXPECT_NEAR(dist, 0.5, 1e-9);
    }
}

TEST_F(PathFixture, SegmentWithoutDissolvedNodes)
{
    load("* * 0 0 * * 2,* * 100 0 * * 2");
    const NormalSegment segment = point(0)->getNextNormalSegment();
    EXPECT_EQ(segment.nodesCount(), 2);
    EXPECT_EQ(segment.getNodeAt(1), point(1));
    for (const qreal t : {0., 0.5, 1.}) {
        EXPECT_EQ(segment.subSegmentAtT(t).fFirstPt, point(0));
        EXPECT_EQ(segment.subSegmentAtT(t).fLastPt, point(1));
    }
    EXPECT_TRUE(segment == point(0)->getNextNormalSegment());
    EXPECT_FALSE(point(1)->getNextNormalSegment().isValid());
    // Two segments without an end compare equal, however they came about.
    EXPECT_TRUE(NormalSegment() == point(1)->getNextNormalSegment());
}

TEST_F(PathFixture, PassThroughDragBendsTheCurveThroughTheCursor)
{
    load("* * 0 0 * * 2,* * 100 0 * * 2");
    NormalSegment segment = point(0)->getNextNormalSegment();
    const QString before = text();
    const qreal t = 0.5;
    const QPointF target = segment.getAbsPosAtT(t) + QPointF(0, 40);
    segment.startPassThroughTransform();
    segment.makePassThroughAbs(target, t);
    EXPECT_TRUE(node(0)->getC2Enabled());
    EXPECT_TRUE(node(1)->getC0Enabled());
    EXPECT_LT(pointToLen(segment.getAbsPosAtT(t) - target), 1);
    // the ends stay
    kelotest::expectNear(node(0)->p1(), {0, 0}, 1e-6);
    kelotest::expectNear(node(1)->p1(), {100, 0}, 1e-6);
    segment.cancelPassThroughTransform();
    // The text also holds which controls are enabled, so cancelling has to switch off again what
    // the drag switched on.
    EXPECT_EQ(text(), before);

    segment.startPassThroughTransform();
    segment.makePassThroughAbs(target, t);
    segment.finishPassThroughTransform();
    const QString after = text();
    EXPECT_TRUE(scene->newUndoRedoSet());
    scene->undo();
    EXPECT_EQ(text(), before);
    scene->redo();
    EXPECT_EQ(text(), after);

    // at the very end of a segment the controls switch on but nothing moves
    path.reset();
    // load() adopts a new animator only while path is null. Without the reset, point() and node()
    // would still read the first path.
    load("* * 0 0 * * 2,* * 100 0 * * 2");
    NormalSegment atEnd = point(0)->getNextNormalSegment();
    atEnd.makePassThroughAbs({50, 50}, 0.0005);
    EXPECT_TRUE(node(0)->getC2Enabled());
    kelotest::expectNear(node(0)->c2(), {0, 0}, 1e-6);
    kelotest::expectNear(node(1)->c0(), {100, 0}, 1e-6);
}

TEST_F(PathFixture, DividingAtAPositionInsertsANormalNodeThere)
{
    load("* * 0 0 * * 2,* * 100 0 * * 2");
    NormalSegment segment = point(0)->getNextNormalSegment();
    const auto added = segment.divideAtAbsPos({25, 3});
    ASSERT_NE(added, nullptr);
    // The division put a node between the old ends, so the segment object gives up its claim to
    // them.
    EXPECT_FALSE(segment.isValid());
    EXPECT_EQ(added->getNodeId(), 1);
    EXPECT_TRUE(added->isNormal());
    // as near as the curve's closest-point search gets
    kelotest::expectNear(added->getRelativePos(), {25, 0}, 0.5);
    EXPECT_EQ(handler()->count(), 3);
}

} // namespace
