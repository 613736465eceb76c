/*
 * Checks how path node lists are stored, searched and edited. The storage tests build the expected
 * bytes by hand with nodeRecord and listRecord, so writer and reader are each held to the layout
 * and not merely to one another. The editing tests make a small list, apply one operation and
 * compare the kinds of its nodes ("N" normal, "D" dissolved), their t values, their points or the
 * drawn curve. A dissolved node has no place of its own but lies at t on the curve between its
 * normal neighbours, so edits around it must recompute t.
 */
#include "pathtesthelpers.h"

#include "Animators/SmartPath/nodelist.h"
#include "Animators/SmartPath/wrappedint.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"

#include <QBuffer>
#include <QtEndian>

#include "support/kelotest.h"
#include "support/streams.h"

#include <gtest/gtest.h>

#include <functional>

using namespace pathtest;

namespace {

QByteArray written(const NodeList& list)
{
    return kelotest::written([&list](kWriteStream& dst) { list.write(dst); });
}

NodeList readBack(const QByteArray& data)
{
    // QBuffer works on the array it is given and takes a pointer that is not const, so the copy
    // must exist for as long as the stream is read.
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    kReadStream src(&buffer);
    NodeList result;
    result.read(src);
    return result;
}

// The record as its layout describes it.
QByteArray nodeRecord(char c0En, char c2En, char type, quint16 mode, qint32 id, double t,
                      QPointF c0, QPointF p1, QPointF c2)
{
    // The record starts as zeros, and bytes 3, 6, 7 and 12 to 15 are never set below. A writer
    // must therefore put zeros there too, as whole records are compared.
    QByteArray record(Node::sRecordSize, '\0');
    char* d = record.data();
    d[0] = c0En;
    d[1] = c2En;
    d[2] = type;
    // The conversions fix the byte order, so the expected bytes are the same on every machine.
    qToLittleEndian(mode, d + 4);
    qToLittleEndian(id, d + 8);
    qToLittleEndian(t, d + 16);
    // The points start at bytes 24, 40 and 56, two doubles of 8 bytes each, and end at byte 72.
    int offset = 24;
    for (const auto& p : {c0, p1, c2}) {
        qToLittleEndian(p.x(), d + offset);
        qToLittleEndian(p.y(), d + offset + 8);
        offset += 16;
    }
    return record;
}

QByteArray listRecord(const QList<QByteArray>& nodes, bool closed)
{
    QByteArray result(4, '\0');
    // The explicit type keeps the count at four bytes, whatever integer count() returns.
    qToLittleEndian<qint32>(nodes.count(), result.data());
    for (const auto& node : nodes)
        result += node;
    result += char(closed ? 1 : 0);
    return result;
}

} // namespace

TEST(NodeRecord, IsByteExactAndReadsBackWithTheIndexAsId)
{
    Node node({1, 2}, {3, 4}, {5, 6});
    node.setNodeId(7);
    // The mode and the switched-off c2 appear in the expected record as mode 1 and a second byte
    // of 0. The point (5, 6) is still stored, so disabling a control does not lose where it was.
    node.setCtrlsModeValue(CtrlsMode::symmetric);
    node.setC2Enabled(false);
    char bytes[Node::sRecordSize];
    node.writeRecord(bytes);
    const auto expected = nodeRecord(1, 0, 1, 1, 7, 0, {1, 2}, {3, 4}, {5, 6});
    EXPECT_EQ(QByteArray(bytes, Node::sRecordSize), expected);

    // The second record says id 3 but stands at index 1, which tells a stored id from a given one.
    const auto read =
        readBack(listRecord({expected, nodeRecord(0, 0, 1, 2, 3, 0, {}, {9, 9}, {})}, true));
    ASSERT_EQ(read.count(), 2);
    EXPECT_TRUE(read.isClosed());
    // The node carries id 7 and its read copy id 0, so sameValueAs has to leave the id out.
    EXPECT_TRUE(read.at(0)->sameValueAs(node));
    EXPECT_EQ(read.at(0)->getNodeId(), 0);
    EXPECT_EQ(read.at(1)->getNodeId(), 1);
    // Written again, the list differs from what was read only in the ids, now 0 and 1.
    EXPECT_EQ(written(read), listRecord({nodeRecord(1, 0, 1, 1, 0, 0, {1, 2}, {3, 4}, {5, 6}),
                                         nodeRecord(0, 0, 1, 2, 1, 0, {}, {9, 9}, {})},
                                        true));
}

TEST(NodeRecord, DamagedListsAreRefusedAndLeaveTheListAsItWas)
{
    // Builders for the damaged lists: n is a normal node at (x, 0), d a dissolved one at t.
    const auto n = [](double x) { return nodeRecord(0, 0, 1, 2, 0, 0, {}, {x, 0}, {}); };
    const auto d = [](double t) { return nodeRecord(1, 1, 0, 2, 0, t, {}, {}, {}); };
    // Only two records follow the count of 1000, so the reader has to compare the count with the
    // bytes left before it goes on.
    QByteArray tooMany = listRecord({n(0), n(1)}, false);
    qToLittleEndian<qint32>(1000, tooMany.data());
    QByteArray negative = listRecord({}, false);
    qToLittleEndian<qint32>(-1, negative.data());
    // The later rows have sound counts and break a rule of the list itself: an open list ends in
    // normal nodes, a closed one has at least one normal node, and the t values between two normal
    // nodes rise and stay within 1.
    const struct
    {
        const char* what;
        QByteArray data;
        const char* message;
    } cases[] = {
        {"count past the bytes left", tooMany, "Invalid path node count 1000 at position 0: "},
        {"negative count", negative, "Invalid path node count -1 at position 0"},
        {"dissolved open end", listRecord({n(0), d(0.5)}, false),
         "End nodes should always be NORMAL"},
        {"dissolved without a normal node", listRecord({d(0.2), d(0.4)}, true),
         "dissolved nodes without a normal node"},
        {"t out of order", listRecord({n(0), d(0.6), d(0.4), n(1)}, false),
         "dissolved node 2 out of order"},
        {"t past 1", listRecord({n(0), d(1.5), n(1)}, false), "dissolved node 1 out of order"},
        {"control mode 3", listRecord({nodeRecord(0, 0, 1, 3, 0, 0, {}, {}, {})}, false),
         "Invalid node control mode 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NodeList target = openFixture();
        // The address is kept to show, after the refusal, that the list holds the same node object
        // and not an equal replacement.
        Node* const first = target.at(0);
        QByteArray copy = c.data;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        kReadStream src(&buffer);
        const auto failure = kelotest::failureOf([&]() { target.read(src); });
        EXPECT_NE(failure.find(c.message), std::string::npos) << failure;
        EXPECT_TRUE(target.sameValueAs(openFixture()));
        EXPECT_EQ(target.at(0), first);
    }
}

TEST(NodeRecord, UnknownKindReadsAsNormal)
{
    // Types 2 and 9 are neither the 0 of a dissolved node nor the 1 of a normal one.
    const auto read = readBack(listRecord({nodeRecord(0, 0, 2, 2, 0, 0, {}, {1, 1}, {}),
                                           nodeRecord(0, 0, 9, 2, 0, 0, {}, {2, 2}, {})},
                                          false));
    EXPECT_EQ(kinds(read), "NN");
}

TEST(Node, ConstructorsSetKindsFlagsAndModes)
{
    // From a point alone, both controls lie on it and are off. The id stays -1 while the node is
    // in no list.
    const Node point(QPointF(3, 4));
    EXPECT_TRUE(point.isNormal());
    EXPECT_FALSE(point.getC0Enabled());
    EXPECT_FALSE(point.getC2Enabled());
    EXPECT_EQ(point.c0(), QPointF(3, 4));
    EXPECT_EQ(point.getNodeId(), -1);

    // A control given on the node's own point counts as off, here c2, and with only one control in
    // use the mode is corner.
    const Node straightOut({0, 0}, {5, 0}, {5, 0});
    EXPECT_TRUE(straightOut.getC0Enabled());
    EXPECT_FALSE(straightOut.getC2Enabled());
    EXPECT_EQ(straightOut.getCtrlsMode(), CtrlsMode::corner);

    // The mode is read from the geometry. Controls 5 to each side in one line are symmetric; 5 and
    // 2 in one line are only smooth.
    EXPECT_EQ(Node({0, 0}, {5, 0}, {10, 0}).getCtrlsMode(), CtrlsMode::symmetric);
    EXPECT_EQ(Node({0, 0}, {5, 0}, {7, 0}).getCtrlsMode(), CtrlsMode::smooth);
    EXPECT_TRUE(Node(0.25).isDissolved());
    EXPECT_EQ(Node().getType(), NodeType::none);
}

TEST(Node, InterpolationBlendsPointsFlagsAndModes)
{
    Node smooth({0, 0}, {5, 0}, {7, 0});
    Node symmetric({0, 10}, {5, 10}, {10, 10});
    Node cornerNode(QPointF(10, 10));
    const auto mid = Node::sInterpolateNormal(smooth, symmetric, 0.5);
    EXPECT_EQ(mid.p1(), QPointF(5, 5));
    // The looser of the two modes wins: smooth with symmetric gives smooth, and corner with smooth
    // gives corner, whatever the weight.
    EXPECT_EQ(mid.getCtrlsMode(), CtrlsMode::smooth);
    EXPECT_EQ(Node::sInterpolateNormal(cornerNode, smooth, 0.3).getCtrlsMode(), CtrlsMode::corner);
    // a disabled control counts as lying on its point
    const auto withCorner = Node::sInterpolateNormal(cornerNode, symmetric, 0.5);
    EXPECT_EQ(withCorner.c0(), QPointF(5, 10));
    EXPECT_TRUE(withCorner.getC0Enabled());
    EXPECT_EQ(Node::sInterpolateDissolved(Node(0.2), Node(0.6), 0.5).t(), 0.4);
    // Each function takes only its own kind. Half a dissolved and half a normal node has no
    // meaning, so a mixed pair throws.
    EXPECT_THROW(Node::sInterpolateNormal(Node(0.5), smooth, 0.5), std::exception);
    EXPECT_THROW(Node::sInterpolateDissolved(Node(0.5), smooth, 0.5), std::exception);
}

TEST(NodeList, NeighboursFollowTheClosedFlag)
{
    auto open4 = list({corner({0, 0}), corner({1, 0}), corner({2, 0}), corner({3, 0})}, false);
    EXPECT_FALSE(open4.nodesConnected(0, 3));
    EXPECT_TRUE(open4.nodesConnected(1, 2));
    EXPECT_EQ(open4.prevNode(0), nullptr);
    // Closing adds no node; it only makes the first and last neighbours, so the same questions get
    // other answers.
    open4.setClosed(true);
    EXPECT_TRUE(open4.nodesConnected(0, 3));
    EXPECT_EQ(open4.prevNode(0), open4.at(3));
    EXPECT_EQ(open4.nextNode(3), open4.at(0));
    EXPECT_FALSE(list({corner({}), corner({}), corner({})}, false).nodesConnected(0, 2));

    const auto single = list({corner({}), Node(0.3), Node(0.6)}, true);
    // The only other way round leads back to node 0 itself, and that is answered with null, not
    // with the node asked about.
    EXPECT_EQ(single.nextNormal(0), nullptr);
    EXPECT_EQ(single.prevNormal(1), single.at(0));
    // Normal nodes bound the t range: the one before counts as 0 and the one after as 1, even when
    // it is reached across the closing end.
    EXPECT_EQ(single.prevT(1), 0);
    EXPECT_EQ(single.nextT(1), 0.6);
    EXPECT_EQ(single.nextT(2), 1);
    EXPECT_THROW(single.nextNormal(5), std::exception);
}

TEST(WrappedInt, WrapsAndCountsInBothDirections)
{
    EXPECT_EQ(WrappedInt(-1, 5, false).getValue(), 4);
    EXPECT_EQ(WrappedInt(-5, 5, false).getValue(), 0);
    EXPECT_EQ(WrappedInt(12, 5, true).getValue(), 2);
    // Both ends are counted, so a range from 2 to 2 holds one value. From 3 to 1 in a range of
    // five, forwards passes 3, 4, 0, 1 and backwards 3, 2, 1.
    EXPECT_EQ(WrappedInt::sCount(2, 2, 5, false), 1);
    EXPECT_EQ(WrappedInt::sCount(3, 1, 5, false), 4);
    EXPECT_EQ(WrappedInt::sCount(3, 1, 5, true), 3);
    EXPECT_EQ(WrappedInt::sCount(1, 3, 5, true), 4);
}

TEST(ListOfNodes, DeepCopyKeepsNodeObjectsAndReordersRenumber)
{
    ListOfNodes nodes;
    for (int i = 0; i < 5; i++)
        nodes.append(corner({double(i), 0}));
    ListOfNodes copy(nodes);
    EXPECT_NE(copy.at(0), nodes.at(0));
    Node* const kept = copy.at(1);
    ListOfNodes shorter;
    shorter.append(corner({7, 7}));
    shorter.append(corner({8, 8}));
    // The values are copied into the nodes already there and the surplus is dropped, so a pointer
    // to node 1 stays good and now shows (8, 8).
    copy.deepCopyFrom(shorter);
    EXPECT_EQ(copy.at(1), kept);
    EXPECT_EQ(kept->p1(), QPointF(8, 8));
    EXPECT_EQ(copy.count(), 2);

    nodes.moveNodesToFrontStartingWith(0);
    EXPECT_EQ(nodes.at(0)->p1(), QPointF(0, 0));
    // The order 0 1 2 3 4 becomes 3 4 0 1 2, which puts the old first node at index 2.
    nodes.moveNodesToFrontStartingWith(3);
    EXPECT_EQ(nodes.at(0)->p1(), QPointF(3, 0));
    EXPECT_EQ(nodes.at(2)->p1(), QPointF(0, 0));
    // Starting at the count itself is allowed and detaches nothing.
    EXPECT_EQ(nodes.detachNodesStartingWith(5).count(), 0);
    // The detached part is numbered from 0 again, and three nodes stay behind, so index 3 is then
    // out of range.
    const auto tail = nodes.detachNodesStartingWith(3);
    EXPECT_EQ(tail.count(), 2);
    EXPECT_EQ(tail.at(0)->getNodeId(), 0);
    EXPECT_THROW(nodes.at(3), std::exception);
}

// Every operation of the table leaves the drawn curve where it was.
TEST(NodeListEditing, OperationsKeepTheShape)
{
    // The middle node lies on the line between its neighbours, so it can be dissolved or removed
    // without any change to the drawing.
    const auto straight = list({corner({0, 0}), corner({50, 0}), corner({100, 0})}, false);
    const struct
    {
        const char* what;
        NodeList fixture;
        std::function<void(NodeList&)> op;
        // The largest distance allowed between the curves before and after. Only demotion with
        // approximation on a curved list gets 3, as a single cubic cannot in general follow two.
        double tolerance;
    } cases[] = {
        {"promote", openFixture(), [](NodeList& l) { l.promoteDissolvedNodeToNormal(2); }, 0.05},
        {"promote across the end", closedFixture(),
         [](NodeList& l) { l.promoteDissolvedNodeToNormal(4); }, 0.05},
        {"normalise open", openFixture(), [](NodeList& l) { l.normalize(); }, 0.05},
        {"normalise closed", closedFixture(), [](NodeList& l) { l.normalize(); }, 0.05},
        {"demote on a line", straight, [](NodeList& l) { l.demoteNormalNodeToDissolved(1, false); },
         0.05},
        {"demote with approximation", openFixture().normalized(),
         [](NodeList& l) { l.demoteNormalNodeToDissolved(2, true); }, 3},
        {"remove dissolved inside", openFixture(), [](NodeList& l) { l.removeNode(4, false); },
         0.05},
        {"remove dissolved at the closing end", closedFixture(),
         [](NodeList& l) { l.removeNode(5, false); }, 0.05},
        {"remove on a line", straight, [](NodeList& l) { l.removeNode(1, true); }, 0.05},
        {"merge coinciding nodes",
         list({corner({0, 0}), corner({50, 0}), corner({50, 0}), corner({100, 0})}, false),
         [](NodeList& l) { l.mergeNodes(1, 2); }, 0.05},
        {"split and disconnect", closedFixture(),
         [](NodeList& l) { l.splitNodeAndDisconnect(l.count() - 1); }, 0.05},
        {"split and disconnect a middle node", closedFixture(),
         [](NodeList& l) { l.splitNodeAndDisconnect(1); }, 0.05},
        {"reverse open", openFixture(), [](NodeList& l) { l.reverse(); }, 0.05},
        {"reverse closed", closedFixture(), [](NodeList& l) { l.reverse(); }, 0.05},
        {"move a dissolved node", openFixture(), [](NodeList& l) { l.moveNode(1, 2); }, 0.05},
        {"insert at t", openFixture(),
         [](NodeList& l) {
             // This operation belongs to SmartPath, so the list is handed over, edited there and
             // taken back for the common checks.
             SmartPath path(l);
             path.actionInsertNodeBetween(3, 5, 0.3);
             l = path.getNodesRef();
         },
         0.05},
        {"add dissolved nodes", closedFixture(),
         [](NodeList& l) {
             SmartPath path(l);
             path.addDissolvedNodes(3);
             l = path.getNodesRef();
         },
         0.05},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy is edited, since the untouched fixture is needed for the comparison.
        NodeList edited = c.fixture;
        c.op(edited);
        EXPECT_LT(shapeDistance(c.fixture.toSkPath(), edited.toSkPath()), c.tolerance);
        // The same shape is not enough: ids must again equal the indices, and checkInvariants
        // throws when a rule of the list is broken.
        EXPECT_TRUE(idsAreIndices(edited));
        EXPECT_NO_THROW(edited.checkInvariants());
    }
}

TEST(NodeListEditing, PromotionRemapsTheOtherDissolvedNodes)
{
    auto l = list({corner({0, 0}), Node(0.25), Node(0.75), corner({100, 0})}, false);
    // The curve is cut at 0.25, so the node at 0.75 moves to (0.75 - 0.25) / (1 - 0.25), or 2/3.
    // The promoted node lands at x 15.625 and not 25, because the controls on the ends make the
    // cubic slow there.
    l.promoteDissolvedNodeToNormal(1);
    EXPECT_NEAR(l.at(2)->t(), 2.0 / 3, 1e-9);
    // the point at t of the straight cubic, whose controls lie on its ends
    EXPECT_EQ(l.at(1)->p1(), qCubicSegment2D({0, 0}, {0, 0}, {100, 0}, {100, 0}).posAtT(0.25));
    // Both neighbours have their controls off, so the new node needs none to keep the line
    // straight.
    EXPECT_FALSE(l.at(1)->getC0Enabled());

    // On a curved segment the cut does need controls, and they lie in one line through the new
    // point, hence smooth.
    auto curved = openFixture();
    curved.promoteDissolvedNodeToNormal(1);
    EXPECT_EQ(curved.at(1)->getCtrlsMode(), CtrlsMode::smooth);
    EXPECT_TRUE(curved.at(1)->getC2Enabled());
}

TEST(NodeListEditing, DemotionSpreadsAndRemovalRemaps)
{
    auto three = list({corner({0, 0}), Node(0.5), corner({50, 0}), corner({100, 0})}, false);
    // Dissolving node 2 joins two segments into one that now holds two dissolved nodes. They are
    // spread evenly, so the old 0.5 becomes 1/3 and the new node gets 2/3.
    three.demoteNormalNodeToDissolved(2, false);
    EXPECT_EQ(kinds(three), "NDDN");
    EXPECT_NEAR(three.at(1)->t(), 1.0 / 3, 1e-9);
    EXPECT_NEAR(three.at(2)->t(), 2.0 / 3, 1e-9);

    auto endNode = list({corner({0, 0}), corner({50, 0})}, false);
    // An open list must end in a normal node, so the request leaves the list as it was.
    endNode.demoteNormalNodeToDissolved(1, false);
    EXPECT_EQ(kinds(endNode), "NN");

    // the last node goes: the dissolved node before it becomes the new end
    auto tail = list({corner({0, 0}), Node(0.6), corner({100, 0})}, false);
    tail.removeNode(2, false);
    EXPECT_EQ(kinds(tail), "NN");
    EXPECT_EQ(tail.at(1)->p1(), qCubicSegment2D({0, 0}, {0, 0}, {100, 0}, {100, 0}).posAtT(0.3));
}

TEST(NodeListEditing, RemovingTheOnlyNormalNodeOfAClosedListLeavesAValidList)
{
    auto l = list({normal({0, 0}, {-20, 20}, {20, -20}), Node(0.3), Node(0.6)}, true);
    // The place of the node at 0.3 has to be computed while its normal node still exists.
    // SmartPath works on its own copy, which the removal below does not touch.
    SmartPath withCache(l);
    withCache.updateDissolvedNodePosition(1);
    const QPointF where = withCache.getNodePtr(1)->p1();
    l.removeNode(0, false);
    ASSERT_EQ(l.count(), 2);
    EXPECT_NO_THROW(l.checkInvariants());
    EXPECT_NO_THROW(l.toSkPath());
    // The node at 0.3 takes over as the normal one, at the spot where it lay, and the other stays
    // dissolved.
    EXPECT_EQ(kinds(l).count('N'), 1);
    EXPECT_LT(QLineF(l.at(0)->p1(), where).length(), 1e-9);
}

TEST(NodeListEditing, MergeMidAndFailures)
{
    auto closed = list({corner({0, 0}), corner({10, 0}), corner({10, 10}), corner({0, 10})}, true);
    auto merged = closed;
    // The merge across the closing end puts the new node halfway between (0, 10) and (0, 0). Node
    // 0 is gone from the front, so the result sits at index 2.
    merged.mergeNodes(3, 0);
    ASSERT_EQ(merged.count(), 3);
    EXPECT_EQ(merged.at(2)->p1(), QPointF(0, 5));
    auto first = closed;
    first.mergeNodes(1, 0);
    EXPECT_EQ(first.at(0)->p1(), QPointF(5, 0));
    // Nodes 0 and 2 have others between them on both sides, and only neighbours can be merged.
    EXPECT_THROW(closed.mergeNodes(0, 2), std::exception);

    // A stretch that starts and ends at the same node is the whole loop and stays closed. From 3
    // to 1 it runs over 3, 0, 1 and comes out open.
    EXPECT_TRUE(closed.mid(2, 2).isClosed());
    EXPECT_EQ(closed.mid(2, 2).count(), 4);
    const auto stretch = closed.mid(3, 1);
    EXPECT_FALSE(stretch.isClosed());
    EXPECT_EQ(stretch.at(0)->p1(), QPointF(0, 10));
    EXPECT_EQ(stretch.at(2)->p1(), QPointF(10, 0));
    EXPECT_THROW(closed.insertNodeToList(5, corner({})), std::exception);
    EXPECT_THROW(closed.updateDissolvedNodePosition(0), std::exception);
}

TEST(NodeListEditing, ReverseSwapsControlsWithTheirFlags)
{
    // normal() takes the point first and then c0 and c2, unlike the Node constructor, which has
    // the point in the middle. Here c0 lies on the point and is off; after the reversal that state
    // belongs to c2.
    auto l = list({normal({0, 0}, {0, 0}, {5, 5}), corner({10, 0})}, false);
    l.reverse();
    EXPECT_TRUE(l.at(1)->getC0Enabled());
    EXPECT_FALSE(l.at(1)->getC2Enabled());
    EXPECT_EQ(l.at(1)->c0(), QPointF(5, 5));
    EXPECT_EQ(l.at(1)->getNodeId(), 1);
}

namespace {

// the curves a list draws use each control as the curve sees it (on the node's point
// while disabled), and a dissolved node cuts its curve where it lies
TEST(NodeList, PathTakesTheUsedControlsAndCutsAtDissolvedNodes)
{
    Node second = normal({10, 0}, {9, 5}, {11, 1});
    // The control keeps (9, 5) but is off, so the curve must use (10, 0) in its place; (9, 5)
    // appears in neither row of expected points.
    second.setC0Enabled(false);
    const Node first = normal({0, 0}, {-1, 1}, {1, 1});
    const Node third = normal({5, 10}, {6, 10}, {4, 10});
    using V = kPath::Verb;
    struct Case
    {
        const char* name;
        NodeList nodes;
        QVector<V> verbs;
        QVector<kPoint> points;
    };
    // Halving the cubic gives (0.5, 0.5), (5.5, 0.5) and (10, 0), then (3, 0.5) and (7.75, 0.25),
    // and last the cut at (5.375, 0.375). The outer ones of these become the controls of the two
    // halves.
    const Case cases[] = {
        {"whole curves",
         list({first, second, third}, true),
         {V::move, V::cubic, V::cubic, V::cubic, V::close},
         {{0, 0}, {1, 1}, {10, 0}, {10, 0}, {11, 1}, {6, 10}, {5, 10}, {4, 10}, {-1, 1}, {0, 0}}},
        // the midpoint of (0, 0) (1, 1) (10, 0) (10, 0)
        {"cut in half",
         list({first, Node(0.5), second}, false),
         {V::move, V::cubic, V::cubic},
         {{0, 0}, {0.5f, 0.5f}, {3, 0.5f}, {5.375f, 0.375f}, {7.75f, 0.25f}, {10, 0}, {10, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const kPath path = c.nodes.toSkPath();
        EXPECT_EQ(path.verbs(), c.verbs);
        // The loop below reads both lists by one index, so their lengths must agree first.
        ASSERT_EQ(path.points().count(), c.points.count());
        for (int i = 0; i < c.points.count(); i++) {
            EXPECT_FLOAT_EQ(path.points()[i].x, c.points[i].x) << i;
            EXPECT_FLOAT_EQ(path.points()[i].y, c.points[i].y) << i;
        }
    }
}

} // namespace
