/*
 * Edits, interpolates, converts and stores a path made of normal and dissolved nodes. Normal nodes
 * bound the cubic segments, while a dissolved node is only a parameter t on the segment between
 * the nearest normal nodes, so an edit that splits or joins segments has to rescale the ts on
 * them. Promotion makes a dissolved node normal by splitting its segment, and removal, opening,
 * drawing and interpolation all build on it. Ids must equal indices throughout, because several
 * edits find a node's place from its id.
 */
#include "nodelist.h"

#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "Segments/pointhelpers.h"
#include "exceptions.h"
#include "simplemath.h"
#include "wrappedint.h"

#include <cmath>
#include <vector>

qCubicSegment2D gSegmentFromNodes(const Node& a, const Node& b)
{
    // A disabled control counts as lying on its node, so two nodes with the facing controls
    // disabled give a straight line.
    return qCubicSegment2D(a.p1(), a.c2Used(), b.c0Used(), b.p1());
}

static kPoint toK(const QPointF& p)
{
    return kPoint::fromQPointF(p);
}

static void cubicTo(kPath& path, const qCubicSegment2D& seg)
{
    path.cubicTo(toK(seg.c1()), toK(seg.c2()), toK(seg.p3()));
}

// the curve from a to b, cut at the dissolved nodes' ts between them; ts is emptied
// with its storage kept for the next curve
static void gCubicTo(const Node& a, const Node& b, std::vector<double>& ts, kPath& path)
{
    if (ts.empty()) {
        // most curves: the segment's own points, without building it
        path.cubicTo(toK(a.c2Used()), toK(b.c0Used()), toK(b.p1()));
        return;
    }
    qCubicSegment2D seg = gSegmentFromNodes(a, b);
    double previous = 0;
    // Each t refers to the whole curve, but seg is only what is left after the previous cut. With
    // ts 0.25 and 0.5, the second cut falls at (0.5 - 0.25) / 0.75 = 1/3 of the rest.
    for (const double t : ts) {
        // what is left past a parameter of 1 is a single point
        const double m = isZero6Dec(1 - previous) ? 0 : gMapTToFragment(previous, 1, t);
        const auto parts = seg.dividedAtT(m);
        cubicTo(path, parts.first);
        seg = parts.second;
        previous = t;
    }
    cubicTo(path, seg);
    ts.clear();
}

NodeList::NodeList(NodeList&& other) noexcept
    : mNodes(std::move(other.mNodes)), mClosed(other.mClosed)
{
    other.mClosed = false;
}

NodeList& NodeList::operator=(const NodeList& other)
{
    if (this != &other)
        deepCopyFrom(other);
    return *this;
}

NodeList& NodeList::operator=(NodeList&& other) noexcept
{
    mNodes = std::move(other.mNodes);
    mClosed = other.mClosed;
    other.mClosed = false;
    return *this;
}

void NodeList::deepCopyFrom(const NodeList& other)
{
    mNodes.deepCopyFrom(other.mNodes);
    mClosed = other.mClosed;
}

void NodeList::reset()
{
    mNodes.clear();
    mClosed = false;
}

void NodeList::swap(NodeList& other)
{
    mNodes.swap(other.mNodes);
    std::swap(mClosed, other.mClosed);
}

int NodeList::normalCount() const
{
    int result = 0;
    for (int i = 0; i < count(); i++) {
        if (mNodes.at(i)->isNormal())
            result++;
    }
    return result;
}

bool NodeList::nodesConnected(int a, int b) const
{
    // In a closed list of 4, nodes 0 and 3 are connected as well; in an open one they are not.
    if (qAbs(a - b) == 1)
        return true;
    const int last = count() - 1;
    if (a == last || b == last)
        return mClosed && (a == 0 || b == 0) && a != b;
    return false;
}

Node* NodeList::prevNode(int i) const
{
    // A lone node has no neighbour, not even itself when the list is closed.
    if (count() < 2)
        return nullptr;
    if (i > 0)
        return mNodes.at(i - 1);
    return mClosed ? mNodes.at(count() - 1) : nullptr;
}

Node* NodeList::nextNode(int i) const
{
    if (count() < 2)
        return nullptr;
    if (i < count() - 1)
        return mNodes.at(i + 1);
    return mClosed ? mNodes.at(0) : nullptr;
}

Node* NodeList::prevNormal(int i) const
{
    if (count() < 2)
        return nullptr;
    // The walk stops on coming back to the start, so in a closed list whose only normal node is i
    // the result is null rather than i itself.
    const Node* start = mNodes.at(i);
    for (Node* node = prevNode(i); node && node != start; node = prevNode(node)) {
        if (node->isNormal())
            return node;
    }
    return nullptr;
}

Node* NodeList::nextNormal(int i) const
{
    if (count() < 2)
        return nullptr;
    const Node* start = mNodes.at(i);
    for (Node* node = nextNode(i); node && node != start; node = nextNode(node)) {
        if (node->isNormal())
            return node;
    }
    return nullptr;
}

double NodeList::prevT(int i) const
{
    // A normal or absent neighbour marks the start of the segment, hence 0; nextT gives 1 for its
    // end in the same way.
    const Node* node = prevNode(i);
    return node && !node->isNormal() ? node->t() : 0;
}

double NodeList::nextT(int i) const
{
    const Node* node = nextNode(i);
    return node && !node->isNormal() ? node->t() : 1;
}

static bool inList(int i, int count)
{
    return i >= 0 && i < count;
}

void NodeList::setNodeType(int i, NodeType type)
{
    if (inList(i, count()))
        mNodes.at(i)->setType(type);
}

void NodeList::setNodeC0Enabled(int i, bool enabled)
{
    if (inList(i, count()))
        mNodes.at(i)->setC0Enabled(enabled);
}

void NodeList::setNodeC2Enabled(int i, bool enabled)
{
    if (inList(i, count()))
        mNodes.at(i)->setC2Enabled(enabled);
}

void NodeList::setNodeCtrlsMode(int i, CtrlsMode mode)
{
    if (inList(i, count()))
        mNodes.at(i)->setCtrlsMode(mode);
}

void NodeList::append(NodeList&& other)
{
    mNodes.appendNodes(std::move(other.mNodes));
    // appendNodes has only shared the node objects. Without the reset, both lists would hold them,
    // and an edit through one would change the other.
    other.reset();
}

void NodeList::prepend(NodeList&& other)
{
    mNodes.prependNodes(std::move(other.mNodes));
    other.reset();
}

NodeList NodeList::detachNodesStartingWith(int i)
{
    return NodeList(mNodes.detachNodesStartingWith(i));
}

Node* NodeList::insertNodeToList(int i, const Node& node)
{
    // An index equal to count() is allowed and appends.
    if (i < 0 || i > count())
        RuntimeThrow("Wrong insert id");
    return mNodes.insert(i, node);
}

int NodeList::insertNodeAfter(int i, const Node& node)
{
    insertNodeToList(i + 1, node);
    return i + 1;
}

int NodeList::insertNodeBefore(int i, const Node& node)
{
    insertNodeToList(i, node);
    // Promotion has to follow the insertion, since it looks up the normal nodes on both sides from
    // the node's place in the list. insertNodeAfter, by contrast, leaves a dissolved node
    // dissolved.
    if (node.isDissolved())
        promoteDissolvedNodeToNormal(i);
    return i;
}

int NodeList::prependNode(const Node& node)
{
    insertNodeToList(0, node);
    return 0;
}

int NodeList::appendNode(const Node& node)
{
    insertNodeToList(count(), node);
    return count() - 1;
}

Node* NodeList::appendAndGetNode(const Node& node)
{
    return insertNodeToList(count(), node);
}

// t of a dissolved node on one part of its segment split at splitT; a part of no
// length leaves the node at the split point
static double tOnFirstPart(double t, double splitT)
{
    // With a split at 0.5, a node at 0.2 moves to 0.4 of the first part.
    return isZero6Dec(splitT) ? 1 : gMapTToFragment(0, splitT, t);
}

// With a split at 0.5, a node at 0.75 moves to 0.5 of the second part.
static double tOnSecondPart(double t, double splitT)
{
    return isZero6Dec(1 - splitT) ? 0 : gMapTToFragment(splitT, 1, t);
}

void NodeList::promoteDissolvedNodeToNormal(int i)
{
    promoteDissolvedNodeToNormal(i, mNodes.at(i));
}

void NodeList::promoteDissolvedNodeToNormal(Node* node)
{
    promoteDissolvedNodeToNormal(node->getNodeId(), node);
}

void NodeList::promoteDissolvedNodeToNormal(int i, Node* node)
{
    if (node->isNormal())
        return;
    Node* const prev = prevNormal(i);
    Node* const next = nextNormal(i);
    // Thrown before anything is changed. In a closed list with a single normal node, prev and next
    // are that same node, which is enough: one side uses its c2 and the other its c0.
    if (!prev || !next)
        RuntimeThrow("A dissolved node needs normal nodes around it");
    const double t = node->t();
    // Splitting the segment at t gives two cubics that together trace the same curve, and their
    // inner points become the controls around the new corner.
    const auto halves = gSegmentFromNodes(*prev, *next).dividedAtT(t);
    prev->setC2(halves.first.c1());
    node->setC0(halves.first.c2());
    node->setP1(halves.first.p3());
    node->setC2(halves.second.c1());
    next->setC0(halves.second.c2());
    node->setType(NodeType::normal);
    // At t = 0.25, prev's control shrinks to a quarter of its length while its other control
    // stays, so a symmetric node can no longer be symmetric and becomes smooth. A control that was
    // disabled lay on its node and still does after the split, so its flag needs no change.
    if (prev->getC2Enabled() || next->getC0Enabled()) {
        if (prev->getC0Enabled() && prevNormal(prev) &&
            prev->getCtrlsMode() == CtrlsMode::symmetric)
            prev->setCtrlsMode(CtrlsMode::smooth);
        node->setCtrlsMode(CtrlsMode::smooth);
        if (next->getC2Enabled() && nextNormal(next) &&
            next->getCtrlsMode() == CtrlsMode::symmetric)
            next->setCtrlsMode(CtrlsMode::smooth);
    } else {
        // The segment was a straight line, so the new corner needs no controls.
        node->setC0Enabled(false);
        node->setC2Enabled(false);
    }
    // The other dissolved nodes of the old segment now lie on one of its two halves, and their ts
    // are mapped so that they stay where they were. When promoting at 0.5, a node at 0.25 before
    // it gets 0.5, and so does a node at 0.75 after it.
    for (Node* n = prevNode(node); n && n != prev && n != node; n = prevNode(n)) {
        if (n->isDissolved())
            n->setT(tOnFirstPart(n->t(), t));
    }
    for (Node* n = nextNode(node); n && n != next && n != node; n = nextNode(n)) {
        if (n->isDissolved())
            n->setT(tOnSecondPart(n->t(), t));
    }
}

void NodeList::normalize()
{
    // Going forward works because each promotion rescales the ts still to come. With 0.25 and 0.5,
    // the second is 1/3 by the time its turn comes, which is the same point of the curve.
    for (int i = 0; i < count(); i++) {
        if (mNodes.at(i)->isDissolved())
            promoteDissolvedNodeToNormal(i);
    }
}

NodeList NodeList::normalized() const
{
    NodeList result(*this);
    result.normalize();
    return result;
}

void NodeList::approximateBeforeDemoteOrRemoval(double t, Node* node, Node* prevNormal,
                                                Node* nextNormal)
{
    Q_UNUSED(t)
    if (!node || !prevNormal || !nextNormal)
        return;
    // A disabled control would be read as p1, and the fitted positions set below would have no
    // effect. Corner mode lets the two controls turn without regard to the ones opposite them.
    prevNormal->setC2Enabled(true);
    nextNormal->setC0Enabled(true);
    prevNormal->setCtrlsModeValue(CtrlsMode::corner);
    nextNormal->setCtrlsModeValue(CtrlsMode::corner);
    // One cubic has to stand in for two, so it is pulled through the middle of each old curve, at
    // 0.25 and 0.75, and through the node at 0.5. The node comes again at the end because the
    // pulls on either side shift the middle.
    const QPointF a = gSegmentFromNodes(*prevNormal, *node).posAtT(0.5);
    const QPointF b = gSegmentFromNodes(*node, *nextNormal).posAtT(0.5);
    auto seg = gSegmentFromNodes(*prevNormal, *nextNormal);
    seg.makePassThroughRel(node->p1(), 0.5);
    seg.makePassThroughRel(a, 0.25);
    seg.makePassThroughRel(b, 0.75);
    seg.makePassThroughRel(node->p1(), 0.5);
    prevNormal->setC2(seg.c1());
    nextNormal->setC0(seg.c2());
}

void NodeList::demoteNormalNodeToDissolved(int i, bool approx)
{
    demoteNormalNodeToDissolved(mNodes.at(i), approx);
}

void NodeList::demoteNormalNodeToDissolved(Node* node, bool approx)
{
    if (node->isDissolved())
        return;
    const int i = node->getNodeId();
    Node* const prev = prevNormal(i);
    Node* const next = nextNormal(i);
    // An end node of an open path, or the only normal node of a closed one, stays normal, as no
    // segment would be left to carry it.
    if (!prev || !next)
        return;
    if (approx)
        approximateBeforeDemoteOrRemoval(0.5, node, prev, next);
    node->setType(NodeType::dissolved);
    const int prevId = prev->getNodeId();
    const int nextId = next->getNodeId();
    // The second form is for a segment that runs over the end of a closed list. With 5 nodes, prev
    // 3 and next 1, it gives 1 + 5 - 3 - 1 = 2, the nodes 4 and 0.
    const int between = prevId < nextId ? nextId - prevId - 1 : nextId + count() - prevId - 1;
    Node* n = prev;
    for (int j = 1; j <= between; j++) {
        n = nextNode(n);
        // The nodes between are spread evenly in t: three of them get 0.25, 0.5 and 0.75. Their
        // earlier ts belonged to two separate segments and would be out of order on the joined
        // one.
        n->setT(double(j) / (between + 1));
    }
    updateDissolvedNodePosition(i, node);
}

void NodeList::removeNode(int i, bool approx)
{
    removeNode(mNodes.at(i), approx);
}

void NodeList::removeNode(Node* node, bool approx)
{
    const int i = node->getNodeId();
    // A dissolved node does not shape the curve, so it can go without touching its neighbours.
    if (!node->isNormal())
        return mNodes.removeAt(i);
    // Without another normal node, the remaining dissolved nodes would have no segment to lie on.
    if (mClosed && count() > 1 && !prevNormal(i))
        return removeOnlyNormalOfClosed(i);
    if (approx)
        approximateBeforeDemoteOrRemoval(0.5, node, prevNormal(i), nextNormal(i));
    bool reachedStart = false;
    bool backChanged = false;
    // Joining the two segments makes the one before the node the first half of the new one: t 0.5
    // becomes 0.25 here, and 0.75 in the forward walk below. Reaching null means the node is at an
    // end of an open path.
    for (Node* n = prevNode(i);; n = prevNode(n)) {
        if (!n) {
            reachedStart = true;
            break;
        }
        if (n->isNormal() || n == node)
            break;
        if (n->isDissolved()) {
            n->setT(0.5 * n->t());
            backChanged = true;
        }
    }
    bool reachedEnd = false;
    bool forwardChanged = false;
    for (Node* n = nextNode(i);; n = nextNode(n)) {
        if (!n) {
            reachedEnd = true;
            break;
        }
        if (n->isNormal() || n == node)
            break;
        if (n->isDissolved()) {
            n->setT(0.5 * n->t() + 0.5);
            forwardChanged = true;
        }
    }
    // An open path must end in a normal node, so the dissolved node next to a removed end is
    // promoted. This has to come before removeAt, as promotion still needs the old end as its
    // normal neighbour.
    if (reachedEnd && backChanged)
        promoteDissolvedNodeToNormal(i - 1);
    if (reachedStart && forwardChanged)
        promoteDissolvedNodeToNormal(i + 1);
    mNodes.removeAt(i);
}

// The next node takes the corner's place where it lies, so that the dissolved
// nodes that are left still have a normal node to hang on.
void NodeList::removeOnlyNormalOfClosed(int i)
{
    Node* const next = nextNode(i);
    // Node i serves as the normal neighbour on both sides. Afterwards prevNormal(i) finds the
    // promoted node, so the second call to removeNode takes the usual path and does not come back
    // here.
    promoteDissolvedNodeToNormal(next->getNodeId(), next);
    removeNode(i, false);
}

void NodeList::mergeNodes(int a, int b)
{
    if (!nodesConnected(a, b))
        RuntimeThrow("Only neighbouring connected nodes can be merged");
    const Node* first = mNodes.at(qMin(a, b));
    const Node* second = mNodes.at(qMax(a, b));
    // Both nodes must be normal, otherwise this throws while the list is still unchanged. The
    // merged node lies halfway between them.
    Node merged = Node::sInterpolateNormal(*first, *second, 0.5);
    *mNodes.at(a) = merged;
    // The merged node came with the id -1, and assigning it overwrote the right one.
    mNodes.updateNodeIds(a, a);
    mNodes.removeAt(b);
}

void NodeList::splitNode(int i)
{
    Node* const node = mNodes.at(i);
    Node copy = *node;
    if (node->isNormal()) {
        // The node keeps its incoming control and the copy keeps the outgoing one. The two facing
        // controls are drawn in to p1, so the segment between the twins has no length and the
        // shape stays the same.
        node->setC2(node->p1());
        copy.setC0(copy.p1());
    }
    const Node* next = nextNormal(i);
    if (next && next->getNodeId() == 0)
        insertNodeBefore(0, copy);
    else
        insertNodeAfter(i, copy);
}

// Both ends of the opened list must be normal: the split node is promoted first,
// and a closed list is turned so that it starts at the copy.
void NodeList::splitNodeAndDisconnect(int i)
{
    Node* const node = mNodes.at(i);
    if (node->isDissolved())
        promoteDissolvedNodeToNormal(i, node);
    // An open list remains one list here, with the twins next to each other at i and i + 1;
    // separating them is left to the caller.
    if (!mClosed) {
        splitNode(i);
        return;
    }
    Node copy = *node;
    node->setC2(node->p1());
    copy.setC0(copy.p1());
    // With 4 nodes and i = 1, the copy lands at 2 and the order becomes 2, 3, 4, 0, 1. The list
    // now starts at the copy and ends at the split node, so it can be opened there without losing
    // a segment.
    insertNodeAfter(i, copy);
    mNodes.moveNodesToFrontStartingWith(i + 1);
    mClosed = false;
}

void NodeList::moveNode(int from, int to)
{
    // These two reads are here for their range check, which throws; the rotation in
    // ListOfNodes::moveNode has none.
    mNodes.at(from);
    mNodes.at(to);
    mNodes.moveNode(from, to);
    Node* const node = mNodes.at(to);
    // The old t would break the order at the new place. Between a node at 0.25 and a normal node
    // it becomes 0.25 + 0.75 * 0.5 = 0.625.
    if (node->isDissolved())
        node->setT(prevT(to) + (nextT(to) - prevT(to)) * 0.5);
}

NodeList NodeList::mid(int first, int last) const
{
    if (isEmpty())
        RuntimeThrow("Index out of range.");
    const int from = WrappedInt(first, count(), false).getValue();
    const int to = WrappedInt(last, count(), false).getValue();
    // Equal ends mean the whole list, closed flag included, and not a single node.
    if (from == to)
        return *this;
    NodeList result;
    // The walk may pass the end of the list: from 3 to 1 in a list of 5 it takes 3, 4, 0 and 1.
    for (WrappedInt i(from, count(), false);; ++i) {
        result.mNodes.append(*mNodes.at(i.getValue()));
        if (i.getValue() == to)
            break;
    }
    return result;
}

qCubicSegment2D NodeList::segmentAround(int i) const
{
    const Node* prev = prevNormal(i);
    const Node* next = nextNormal(i);
    if (!prev || !next)
        RuntimeThrow("A dissolved node needs normal nodes around it");
    return gSegmentFromNodes(*prev, *next);
}

void NodeList::updateDissolvedNodePosition(int i)
{
    updateDissolvedNodePosition(i, mNodes.at(i));
}

void NodeList::updateDissolvedNodePosition(int i, Node* node)
{
    // Only a dissolved node has its p1 derived from the curve; on a normal node p1 is the data
    // itself.
    if (node->isNormal())
        RuntimeThrow("Unsupported node type");
    node->setP1(segmentAround(i).posAtT(node->t()));
}

kPath NodeList::toSkPath() const
{
    kPath path;
    if (isEmpty())
        return path;
    if (mNodes.at(0)->isDissolved()) {
        // Drawing has to start at a normal node. The promotion is done on a copy to leave this
        // list as it is, and the inner call finds a normal node 0 and goes no deeper.
        NodeList copy(*this);
        copy.promoteDissolvedNodeToNormal(0);
        return copy.toSkPath();
    }
    // one move, a cubic per node and a close at most
    path.reserve(count() + 2, 3 * count() + 1);
    std::vector<double> ts;
    const Node* prevNormalNode = nullptr;
    for (int i = 0; i < count(); i++) {
        const Node* node = mNodes.at(i);
        if (node->isDissolved()) {
            // Kept until the next normal node is known, as the segment can only be cut once both
            // its ends are.
            ts.push_back(node->t());
        } else if (node->isNormal()) {
            if (prevNormalNode)
                gCubicTo(*prevNormalNode, *node, ts, path);
            else
                path.moveTo(toK(node->p1()));
            prevNormalNode = node;
        } else {
            RuntimeThrow("Unrecognized node type");
        }
    }
    // The closing curve takes the ts of the dissolved nodes after the last normal one. Node 0 is
    // normal at this point, so prevNormalNode is set.
    if (mClosed) {
        gCubicTo(*prevNormalNode, *mNodes.at(0), ts, path);
        path.close();
    }
    return path;
}

static QPointF toQ(const kPoint& p)
{
    return p.toQPointF();
}

// Walks the stored verbs themselves: a close must be seen as the verb that follows
// the last curve, not after a closing line an iterator would add.
void NodeList::setPath(const kPath& path)
{
    reset();
    const auto& verbs = path.verbs();
    const auto& points = path.points();
    int point = 0;
    Node* first = nullptr;
    Node* current = nullptr;
    QPointF last;
    // A curve or line that returns to the first node just before a close must not add a second
    // node on top of it.
    const auto nextIsClose = [&](int verb) {
        return verb + 1 < verbs.count() && verbs.at(verb + 1) == kPath::Verb::close;
    };
    const auto cubic = [&](int verb, const QPointF& c1, const QPointF& c2, const QPointF& end) {
        // A cubic's first control belongs to the node it leaves and its second to the node it
        // reaches. The current node is complete only now, so its unneeded controls and its mode
        // are settled here.
        current->setC2(c1);
        current->setC2Enabled(true);
        current->disableUnnecessaryCtrls();
        current->guessCtrlsMode();
        if (nextIsClose(verb) && isZero4Dec(pointToLen(end - first->p1()))) {
            first->setC0Enabled(true);
            first->setC0(c2);
        } else {
            // The outgoing control is not known yet and is put on the end point, which leaves it
            // disabled until a following curve sets it.
            current = appendAndGetNode(Node(c2, end, end));
        }
    };
    for (int verb = 0; verb < verbs.count(); verb++) {
        switch (verbs.at(verb)) {
        case kPath::Verb::move:
            // Only the first contour is read; a second move ends the reading.
            if (first)
                return;
            last = toQ(points.at(point++));
            first = current = appendAndGetNode(Node(last));
            break;
        case kPath::Verb::line: {
            const QPointF end = toQ(points.at(point++));
            current->setC2Enabled(false);
            current->setC2(current->p1());
            const bool closesOnFirst = nextIsClose(verb);
            // The line arrives at the first node, or the close adds a straight line to it, so no
            // incoming control is wanted there in either case.
            if (closesOnFirst) {
                first->setC0Enabled(false);
                first->setC0(first->p1());
            }
            if (!closesOnFirst || !isZero4Dec(pointToLen(end - first->p1())))
                current = appendAndGetNode(Node(end));
            last = end;
            break;
        }
        case kPath::Verb::quad: {
            // A quadratic becomes a cubic by placing each control two thirds of the way from an
            // end to the quadratic's control. On one axis, with ends 0 and 6 and the control at 3,
            // they come to about 2 and 4.
            const float k = 0.66667f;
            const kPoint s = kPoint::fromQPointF(last);
            const kPoint q = points.at(point++);
            const kPoint e = points.at(point++);
            const kPoint c1(s.x + k * (q.x - s.x), s.y + k * (q.y - s.y));
            const kPoint c2(e.x + k * (q.x - e.x), e.y + k * (q.y - e.y));
            last = toQ(e);
            cubic(verb, toQ(c1), toQ(c2), last);
            break;
        }
        case kPath::Verb::cubic: {
            const QPointF c1 = toQ(points.at(point++));
            const QPointF c2 = toQ(points.at(point++));
            last = toQ(points.at(point++));
            cubic(verb, c1, c2, last);
            break;
        }
        case kPath::Verb::close:
            mClosed = true;
            break;
        case kPath::Verb::done:
            return;
        }
    }
}

NodeList NodeList::sInterpolate(const NodeList& a, const NodeList& b, double w)
{
    NodeList result;
    sInterpolate(a, b, w, result);
    return result;
}

void NodeList::sInterpolate(const NodeList& a, const NodeList& b, double w, NodeList& out)
{
    // The scratch lists keep their node objects from call to call, so a frame
    // between keys allocates no nodes. The GUI thread is the only caller.
    static thread_local NodeList sA;
    static thread_local NodeList sB;
    // The returned pointers may lead to the scratch lists, so they hold good only until the next
    // call on this thread.
    const auto lists = sPromoteForInterpolation(a, b, sA, sB);
    sInterpolatePromoted(*lists.first, *lists.second, w, out);
}

std::pair<const NodeList*, const NodeList*> NodeList::sPromoteForInterpolation(const NodeList& a,
                                                                               const NodeList& b,
                                                                               NodeList& scratchA,
                                                                               NodeList& scratchB)
{
    if (a.count() != b.count())
        RuntimeThrow("Cannot interpolate paths with different node count");
    if (a.isClosed() != b.isClosed())
        RuntimeThrow("Cannot interpolate a closed path with an open path.");
    // a side is copied only when it has nodes to promote
    const int n = a.count();
    bool promoteA = false;
    bool promoteB = false;
    // This pass only reads the types. If a has a dissolved node where b has a normal one, a needs
    // promotion, and the other way round; one call may need both.
    for (int i = 0; i < n; i++) {
        const NodeType ta = a.mNodes.at(i)->getType();
        const NodeType tb = b.mNodes.at(i)->getType();
        if (ta == tb)
            continue;
        if (ta == NodeType::dissolved)
            promoteA = true;
        else if (tb == NodeType::dissolved)
            promoteB = true;
        else
            RuntimeThrow("Nodes with different type should not happen");
    }
    if (promoteA)
        scratchA.deepCopyFrom(a);
    if (promoteB)
        scratchB.deepCopyFrom(b);
    const NodeList& la = promoteA ? scratchA : a;
    const NodeList& lb = promoteB ? scratchB : b;
    // A dissolved node without a dissolved partner marked its side for copying above, so the nodes
    // promoted here belong to the scratch lists and the inputs keep theirs.
    for (int i = 0; i < n && (promoteA || promoteB); i++) {
        Node* na = la.mNodes.at(i);
        Node* nb = lb.mNodes.at(i);
        if (na->getType() == nb->getType())
            continue;
        if (na->isDissolved())
            scratchA.promoteDissolvedNodeToNormal(i, na);
        else if (nb->isDissolved())
            scratchB.promoteDissolvedNodeToNormal(i, nb);
        else
            RuntimeThrow("Nodes with different type should not happen");
    }
    return {&la, &lb};
}

void NodeList::sInterpolatePromoted(const NodeList& a, const NodeList& b, double w, NodeList& out)
{
    const int n = a.count();
    // Expects two lists of equal length with matching types, as sPromoteForInterpolation returns
    // them. Resizing keeps the node objects that out already has.
    out.mNodes.resize(n);
    out.mClosed = a.isClosed();
    for (int i = 0; i < n; i++) {
        const Node& na = *a.mNodes.at(i);
        const Node& nb = *b.mNodes.at(i);
        Node& dst = *out.mNodes.at(i);
        if (na.isNormal() && nb.isNormal())
            dst = Node::sInterpolateNormal(na, nb, w);
        else if (na.isDissolved() && nb.isDissolved())
            dst = Node::sInterpolateDissolved(na, nb, w);
        else
            RuntimeThrow("Nodes with different type should not happen");
        // The assignment brought in the id -1. A dissolved result has only its t; its p1 is not
        // worked out here.
        dst.setNodeId(i);
    }
}

void NodeList::write(kWriteStream& dst) const
{
    // The order is the count, the records and then the closed flag; read() must follow it exactly.
    dst << count();
    char record[Node::sRecordSize];
    for (int i = 0; i < count(); i++) {
        mNodes.at(i)->writeRecord(record);
        dst.write(record, Node::sRecordSize);
    }
    dst << mClosed;
}

void NodeList::read(kReadStream& src)
{
    const int nodeCount = src.readCount(Node::sRecordSize, "path node");
    // Everything is read into a separate list and checked before it is copied over, so a failing
    // stream leaves this path unchanged, and the copy keeps the existing node objects.
    NodeList result;
    char record[Node::sRecordSize];
    for (int i = 0; i < nodeCount; i++) {
        src.read(record, Node::sRecordSize);
        Node node;
        node.readRecord(record);
        // A type other than dissolved is taken as normal, so none cannot enter a path from a
        // stream.
        if (!node.isDissolved())
            node.setType(NodeType::normal);
        if (static_cast<int>(node.getCtrlsMode()) < 0 || static_cast<int>(node.getCtrlsMode()) > 2)
            RuntimeThrow("Invalid node control mode " +
                         std::to_string(static_cast<int>(node.getCtrlsMode())));
        result.mNodes.append(node);
    }
    src >> result.mClosed;
    result.checkInvariants();
    deepCopyFrom(result);
}

void NodeList::checkInvariants() const
{
    if (isEmpty())
        return;
    // The search for a starting node below ends only if there is a normal node, so this check must
    // come first.
    const int normals = normalCount();
    if (normals == 0)
        RuntimeThrow("Invalid path: dissolved nodes without a normal node");
    if (!mClosed && (!mNodes.at(0)->isNormal() || !mNodes.at(count() - 1)->isNormal()))
        RuntimeThrow("Invalid node type. End nodes should always be NORMAL.");
    // walk once around from a normal node, checking t between each pair of normals
    int start = 0;
    while (!mNodes.at(start)->isNormal())
        start++;
    double lastT = 0;
    // Starting at a normal node and wrapping round treats a run across the end of a closed list as
    // one. With 4 nodes and start 1, the order is 2, 3, 0, 1.
    for (int k = 1; k <= count(); k++) {
        const Node* node = mNodes.at((start + k) % count());
        if (node->isNormal()) {
            lastT = 0;
            continue;
        }
        const double t = node->t();
        // Equal ts are allowed, falling ones are not. The isfinite test is needed for NaN, which
        // would pass all the comparisons.
        if (!std::isfinite(t) || t < 0 || t > 1 || t < lastT)
            RuntimeThrow("Invalid path: dissolved node " + std::to_string(node->getNodeId()) +
                         " out of order");
        lastT = t;
    }
}

bool NodeList::sameValueAs(const NodeList& other) const
{
    return mClosed == other.mClosed && mNodes.sameValueAs(other.mNodes);
}
