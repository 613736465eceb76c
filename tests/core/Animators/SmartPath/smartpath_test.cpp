/*
 * Checks the path value by itself, without keys, frames or undo: its text form, the curve it draws
 * and reads, interpolation between two values, and the edits that add, join and split nodes. The
 * cases build nodes or drawn paths, run an operation and compare nodes exactly, or compare drawn
 * curves by shapeDistance where splitting a curve may shift points slightly. Refused input is
 * checked through errorOf, which turns an exception into its message.
 */
#include "pathtesthelpers.h"

#include "Animators/SmartPath/smartpath.h"

#include <gtest/gtest.h>

using namespace pathtest;

namespace {

int countVerbs(const kPath& path, kPath::Verb verb)
{
    return path.verbs().count(verb);
}

SmartPath fromText(const QString& text)
{
    SmartPath path;
    path.loadXKL(QStringRef(&text));
    return path;
}

// Gives a null string when fn returns normally, so in expectFailure a call that does not throw
// fails the contains check.
QString errorOf(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const std::exception& e) {
        return QString::fromStdString(e.what());
    }
    return QString();
}

// fails naming its cause, so that each check shows which guard refused
void expectFailure(const std::function<void()>& fn, const char* message)
{
    const QString error = errorOf(fn);
    EXPECT_TRUE(error.contains(message)) << error.toStdString();
}

} // namespace

TEST(PathText, WritesTheDocumentedItems)
{
    const auto path = SmartPath(
        list({corner({0, 0}), Node(0.25), normal({10, 10}, {5, 10}, {15, 10}, CtrlsMode::smooth)},
             false));
    // Commas part the nodes. A normal node has seven fields: c0, p1 and c2 as x y pairs, then the
    // mode, 2 for corner and 0 for smooth; a control that is off becomes two stars. A dissolved
    // node is its t alone, here 0.25.
    EXPECT_EQ(path.toXKL(), "* * 0 0 * * 2,0.25,5 10 10 10 15 10 0");
    EXPECT_EQ(SmartPath().toXKL(), "");
    const auto big = SmartPath(list({corner({1234567, 0.00001})}, false));
    EXPECT_EQ(big.toXKL(), "* * 1.23457e+06 1e-05 * * 2");
}

TEST(PathText, RoundTripsKindsFlagsModesPointsAndT)
{
    auto onlyC2 = openFixture();
    onlyC2.at(3)->setC0Enabled(false);
    for (const auto& nodes : {openFixture(), onlyC2, closedFixture()}) {
        const SmartPath path(nodes);
        const auto read = fromText(path.toXKL());
        // The node text holds no closed flag, so closedFixture too reads back open.
        EXPECT_FALSE(read.isClosed());
        EXPECT_EQ(kinds(read.getNodesRef()), kinds(nodes));
        for (int i = 0; i < nodes.count(); i++) {
            const Node* a = nodes.at(i);
            const Node* b = read.getNodePtr(i);
            if (a->isDissolved()) {
                EXPECT_EQ(a->t(), b->t());
                continue;
            }
            EXPECT_EQ(a->getC0Enabled(), b->getC0Enabled());
            EXPECT_EQ(a->getC2Enabled(), b->getC2Enabled());
            EXPECT_EQ(a->getCtrlsMode(), b->getCtrlsMode());
            EXPECT_EQ(a->p1(), b->p1());
            // a control that is off is not written
            if (a->getC0Enabled()) {
                EXPECT_EQ(a->c0(), b->c0()) << i;
            }
            if (a->getC2Enabled()) {
                EXPECT_EQ(a->c2(), b->c2()) << i;
            }
        }
    }
}

TEST(PathText, ReadsItemsAndRefusesBadOnes)
{
    const auto one = fromText("1 * 3 4 * * 2");
    ASSERT_EQ(one.getNodeCount(), 1);
    // One given coordinate is enough to turn a control on, and a star takes its value from p1: c0
    // is written 1 * and p1 is 3 4, so c0 reads as (1, 4).
    EXPECT_EQ(one.getNodePtr(0)->c0(), QPointF(1, 4));
    EXPECT_TRUE(one.getNodePtr(0)->getC0Enabled());
    EXPECT_FALSE(one.getNodePtr(0)->getC2Enabled());
    const auto dissolved = fromText(",, 0.5 ,,");
    ASSERT_EQ(dissolved.getNodeCount(), 1);
    EXPECT_EQ(dissolved.getNodePtr(0)->t(), 0.5);

    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"* * 0 0 * * 3", "Invalid node control mode 3"},
        {"* * 0 0 * * x", "Invalid node control mode x"},
        {"1 2 3", "Invalid node values 1 2 3"},
        {"* * a 0 * * 2", "Invalid value a"},
        {"0.5,q", "Invalid value q"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SmartPath target(openFixture());
        // The pointer shows that a refused text leaves the very node objects in place. The last
        // case fails only at its second item, so a good first item must not replace the old nodes
        // either.
        Node* const first = target.getNodePtr(0);
        const QString text = c.text;
        EXPECT_TRUE(errorOf([&] { target.loadXKL(QStringRef(&text)); }).endsWith(c.error));
        EXPECT_TRUE(target.getNodesRef().sameValueAs(openFixture()));
        EXPECT_EQ(target.getNodePtr(0), first);
    }
}

TEST(PathGeometry, VerbCountsFollowTheNodeCount)
{
    const auto open = openFixture();
    const auto path = open.toSkPath();
    EXPECT_EQ(countVerbs(path, kPath::Verb::move), 1);
    EXPECT_EQ(countVerbs(path, kPath::Verb::cubic), open.count() - 1);
    EXPECT_EQ(countVerbs(open.normalized().toSkPath(), kPath::Verb::cubic), open.count() - 1);

    auto closed = closedFixture();
    // Nodes 4 and 5 lie on the closing segment, so the kinds become DDNNDN and the path has to
    // start in the middle of a curve.
    closed.moveNodesToFrontStartingWith(4);
    ASSERT_TRUE(closed.at(0)->isDissolved());
    const auto closedPath = closed.toSkPath();
    EXPECT_EQ(countVerbs(closedPath, kPath::Verb::cubic), closed.count());
    EXPECT_EQ(countVerbs(closedPath, kPath::Verb::close), 1);
    auto promoted = closed;
    promoted.promoteDissolvedNodeToNormal(0);
    EXPECT_EQ(closedPath.points().first(), kPoint::fromQPointF(promoted.at(0)->p1()));
    EXPECT_LT(shapeDistance(closedPath, closedFixture().toSkPath()), 0.05);

    auto none = list({corner({0, 0}), Node(), corner({1, 1})}, false);
    expectFailure([&] { none.toSkPath(); }, "Unrecognized node type");
}

TEST(PathGeometry, SetPathReadsTheFirstContour)
{
    kPath rect;
    // The last line already returns to the start, so that fifth point must not become a node of
    // its own.
    rect.moveTo(0, 0).lineTo(10, 0).lineTo(10, 10).lineTo(0, 10).lineTo(0, 0).close();
    rect.moveTo(50, 50).lineTo(60, 60);
    SmartPath fromRect(rect);
    EXPECT_TRUE(fromRect.isClosed());
    ASSERT_EQ(fromRect.getNodeCount(), 4);
    for (int i = 0; i < 4; i++) {
        EXPECT_FALSE(fromRect.getNodePtr(i)->getC0Enabled());
        EXPECT_FALSE(fromRect.getNodePtr(i)->getC2Enabled());
    }

    kPath nearlyClosed;
    // The end misses the start by 0.00001, which still counts as closing: the end point merges
    // into node 0 and the control (5, 20) becomes its c0.
    nearlyClosed.moveTo(0, 0).lineTo(10, 0).cubicTo(20, 10, 5, 20, 0.00001f, 0).close();
    SmartPath curve(nearlyClosed);
    ASSERT_EQ(curve.getNodeCount(), 2);
    EXPECT_TRUE(curve.getNodePtr(0)->getC0Enabled());
    EXPECT_EQ(curve.getNodePtr(0)->c0(), QPointF(5, 20));

    kPath quad;
    quad.moveTo(0, 0).quadTo(3, 3, 6, 0);
    SmartPath fromQuad(quad);
    ASSERT_EQ(fromQuad.getNodeCount(), 2);
    // The expected values fit a factor of 0.66667 towards the quad's control: 3 * 0.66667 =
    // 2.00001 and 6 - 3 * 0.66667 = 3.99999.
    EXPECT_EQ(fromQuad.getNodePtr(0)->c2(), QPointF(2.00001f, 2.00001f));
    EXPECT_EQ(fromQuad.getNodePtr(1)->c0(), QPointF(3.99999f, 2.00001f));
}

TEST(PathGeometry, InterpolationMatchesEachKeyAtItsEnd)
{
    auto a =
        list({corner({0, 0}), normal({30, -10}, {20, -20}, {40, 0}), Node(0.5), corner({100, 0})},
             false);
    auto b =
        list({corner({0, 50}), Node(0.3), normal({60, 40}, {50, 30}, {70, 50}), corner({100, 50})},
             false);
    SmartPath out;
    SmartPath::sInterpolate(SmartPath(a), SmartPath(b), 0, out);
    // Node 1 is dissolved in b and node 2 in a; a node dissolved in only one of the two is
    // promoted, so that it has points to blend.
    EXPECT_EQ(kinds(out.getNodesRef()), "NNNN");
    EXPECT_LT(shapeDistance(out.getPathAt(), a.toSkPath()), 0.05);
    Node* const kept = out.getNodePtr(1);
    SmartPath::sInterpolate(SmartPath(a), SmartPath(b), 1, out);
    EXPECT_LT(shapeDistance(out.getPathAt(), b.toSkPath()), 0.05);
    // Interpolating into the same out again reuses its node objects instead of building new ones.
    EXPECT_EQ(out.getNodePtr(1), kept);

    expectFailure([&] { NodeList::sInterpolate(a, openFixture(), 0.5); },
                  "Cannot interpolate paths with different node count");
    auto closedA = a;
    closedA.setClosed(true);
    expectFailure([&] { NodeList::sInterpolate(a, closedA, 0.5); },
                  "Cannot interpolate a closed path with an open path");
}

TEST(PathValue, InsertingDissolvedNodesFindsTheirPlace)
{
    SmartPath relative(list({corner({0, 0}), Node(0.4), corner({100, 0})}, false));
    // Next to a dissolved node, t counts along the piece between the two ids: 0.4 + 0.5 * (1 -
    // 0.4) = 0.7.
    EXPECT_EQ(relative.actionInsertNodeBetween(1, 2, 0.5), 2);
    EXPECT_DOUBLE_EQ(relative.getNodePtr(2)->t(), 0.7);

    const auto five =
        list({corner({0, 0}), Node(0.3), Node(0.6), corner({100, 0}), corner({200, 0})}, false);
    SmartPath absolute(five);
    // Between two normal nodes t belongs to the whole segment: 0.5 falls between 0.3 and 0.6 and
    // gets id 2. An equal t, as 0.3 below, goes behind the node already there.
    EXPECT_EQ(absolute.actionInsertNodeBetween(0, 3, 0.5), 2);
    EXPECT_EQ(absolute.getNodePtr(2)->t(), 0.5);
    SmartPath equal(five);
    EXPECT_EQ(equal.actionInsertNodeBetween(0, 3, 0.3), 2);
    expectFailure([&] { equal.actionInsertNodeBetween(3, 3, 0.5); },
                  "Cannot insert a node between a single node");

    SmartPath padded(list({corner({0, 0}), corner({100, 0})}, false));
    const auto shape = padded.getPathAt();
    padded.addDissolvedNodes(3);
    EXPECT_EQ(kinds(padded.getNodesRef()), "NDDDN");
    // The values fit halving the first piece each time: 0.5, then 0.25, then 0.125.
    EXPECT_EQ(padded.getNodePtr(1)->t(), 0.125);
    EXPECT_EQ(padded.getNodePtr(2)->t(), 0.25);
    EXPECT_EQ(padded.getNodePtr(3)->t(), 0.5);
    EXPECT_LT(shapeDistance(shape, padded.getPathAt()), 0.05);
}

TEST(PathValue, ConnectDisconnectAndEnds)
{
    const auto four =
        list({corner({0, 0}), corner({10, 0}), corner({10, 10}), corner({0, 10})}, false);
    SmartPath connect(four);
    connect.actionConnectNodes(1, 2);
    EXPECT_FALSE(connect.isClosed());
    connect.actionConnectNodes(3, 0);
    EXPECT_TRUE(connect.isClosed());

    SmartPath open(four);
    // The ids may come in either order. Cutting an open path keeps the part before the cut and
    // hands the rest over once, renumbered from 0.
    open.actionDisconnectNodes(2, 1);
    EXPECT_EQ(open.getNodeCount(), 2);
    const auto detached = open.getAndClearLastDetached();
    ASSERT_EQ(detached.count(), 2);
    EXPECT_EQ(detached.at(0)->p1(), QPointF(10, 10));
    EXPECT_EQ(detached.at(1)->getNodeId(), 1);
    EXPECT_EQ(open.getAndClearLastDetached().count(), 0);

    SmartPath closed(connect);
    // A closed path loses no nodes when cut: it opens, and the node behind the cut comes first,
    // giving the old nodes 2, 3, 0, 1.
    closed.actionDisconnectNodes(2, 1);
    EXPECT_FALSE(closed.isClosed());
    EXPECT_EQ(closed.getNodePtr(0)->p1(), QPointF(10, 10));
    EXPECT_EQ(closed.getNodePtr(3)->p1(), QPointF(10, 0));
    expectFailure([&] { closed.actionDisconnectNodes(0, 2); },
                  "Trying to disconnect not connected nodes");

    SmartPath ends(four);
    EXPECT_EQ(ends.actionAppendNodeAtEndNode(), 4);
    EXPECT_EQ(ends.getNodePtr(4)->p1(), QPointF(0, 10));
    ends.actionSetNormalNodeP1(4, {5, 5});
    EXPECT_EQ(ends.getNodePtr(4)->p1(), QPointF(5, 5));
    SmartPath withDissolved(openFixture());
    withDissolved.actionSetNormalNodeP1(1, {5, 5});
    EXPECT_TRUE(withDissolved.getNodesRef().sameValueAs(openFixture()));
    expectFailure([] { SmartPath().actionAppendNodeAtEndNode(); }, "Cannot append new node");
    expectFailure([] { SmartPath().actionPrependNode(); }, "Cannot prepend new node");
    EXPECT_FALSE(SmartPath(list({corner({1, 1})}, false)).isClockwise());
}
