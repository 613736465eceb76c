/*
 * Edits, interpolates and serializes a path held as a list of nodes, addressed by index. Edits
 * check the indices or the node type where needed, then hand the structural work to the node list,
 * which keeps normal and dissolved nodes in order. Inserting, moving or cutting can shift indices,
 * so ids held by a caller may go stale after such a call. Cutting an open path leaves its tail in
 * mLastDetached, where it waits until it is collected, replaced or reset. Blending many weights
 * between the same two paths goes through SmartPathPair, which promotes nodes once in set() and
 * reuses the result in interpolate().
 */
#include "smartpath.h"

#include "Segments/pointhelpers.h"
#include "XML/xmlexporthelpers.h"
#include "exceptions.h"

SmartPath::SmartPath(const NodeList& list) : mNodesList(list) {}

SmartPath::SmartPath(const kPath& path)
{
    setPath(path);
}

SmartPath& SmartPath::operator=(const SmartPath& other)
{
    if (this != &other)
        deepCopyFrom(other);
    return *this;
}

// A detached tail that is still waiting is copied too, so the copy can hand it out independently.
void SmartPath::deepCopyFrom(const SmartPath& other)
{
    mNodesList.deepCopyFrom(other.mNodesList);
    mLastDetached.deepCopyFrom(other.mLastDetached);
}

void SmartPath::swap(SmartPath& other)
{
    mNodesList.swap(other.mNodesList);
    mLastDetached.swap(other.mLastDetached);
}

// The node list expects to be empty here, so reset() a path that already has nodes first. A
// waiting mLastDetached is not touched.
void SmartPath::setPath(const kPath& path)
{
    mNodesList.setPath(path);
}

void SmartPath::reset()
{
    mNodesList.reset();
    mLastDetached.reset();
}

void SmartPath::sInterpolate(const SmartPath& a, const SmartPath& b, double w, SmartPath& out)
{
    NodeList::sInterpolate(a.mNodesList, b.mNodesList, w, out.mNodesList);
    // The blend has no cut of its own, so a tail left in out from earlier use must not survive.
    out.mLastDetached.reset();
}

// mA and mB may point straight at the lists of a and b instead of the scratch copies. Both paths
// must therefore outlive this pair and stay unchanged until the next set().
void SmartPathPair::set(const SmartPath& a, const SmartPath& b)
{
    const auto lists =
        NodeList::sPromoteForInterpolation(a.mNodesList, b.mNodesList, mScratchA, mScratchB);
    mA = lists.first;
    mB = lists.second;
}

// Needs an earlier set(), since mA and mB are dereferenced without a check.
void SmartPathPair::interpolate(const double w, SmartPath& out) const
{
    NodeList::sInterpolatePromoted(*mA, *mB, w, out.mNodesList);
    out.mLastDetached.reset();
}

NodeList SmartPath::getAndClearLastDetached()
{
    NodeList result(std::move(mLastDetached));
    // Resetting after the move leaves a defined empty, open list, so a second call returns no
    // nodes.
    mLastDetached.reset();
    return result;
}

// Approximates the curve by the polygon of its points and controls and sums (x2 - x1) * (y1 + y2)
// along it. The walk (0,0), (0,1), (1,1), (1,0), (0,0) adds 0, 2, 0, 0 and gives true; the reverse
// order adds up to -2 and gives false. Clockwise is thus meant with y pointing up. A zero sum, as
// from an empty path, gives false.
bool SmartPath::isClockwise() const
{
    const int n = mNodesList.count();
    const bool closed = mNodesList.isClosed();
    QList<QPointF> polygon;
    // The last normal node is needed because in an open path its outgoing control shapes no
    // segment and must stay out of the polygon.
    int lastNormal = -1;
    for (int i = n - 1; i >= 0 && lastNormal < 0; i--) {
        if (!mNodesList.at(i)->isDissolved())
            lastNormal = i;
    }
    for (int i = 0; i < n; i++) {
        const Node* node = mNodesList.at(i);
        // A dissolved node lies on the curve between its normal neighbours, whose controls already
        // describe that stretch.
        if (node->isDissolved())
            continue;
        if (i > 0)
            polygon << node->c0Used();
        polygon << node->p1();
        if (closed || i != lastNormal)
            polygon << node->c2Used();
    }
    // the first node's incoming control closes the walk of a closed path
    if (closed && n > 0)
        polygon << mNodesList.at(0)->c0Used();
    double sum = 0;
    for (int i = 1; i < polygon.count(); i++) {
        const QPointF& a = polygon.at(i - 1);
        const QPointF& b = polygon.at(i);
        sum += (b.x() - a.x()) * (a.y() + b.y());
    }
    return sum > 0;
}

// Six significant digits are kept, so 0.123456789 is written as 0.123457 and a reloaded path can
// differ slightly from the saved one.
static QString numberText(double x)
{
    return QString::number(x, 'g', 6);
}

// Items are joined by commas: a dissolved node is its t alone, a normal node seven tokens holding
// c0, p1, c2 and the controls mode. A disabled control becomes "* *", which drops its stored
// position. The closed flag is not part of the text.
QString SmartPath::toXKL() const
{
    QStringList items;
    for (int i = 0; i < mNodesList.count(); i++) {
        const Node* node = mNodesList.at(i);
        if (node->isDissolved()) {
            items << numberText(node->t());
            continue;
        }
        const auto ctrl = [](bool enabled, const QPointF& p) {
            return enabled ? numberText(p.x()) + ' ' + numberText(p.y()) : QString("* *");
        };
        items << QString("%1 %2 %3 %4")
                     .arg(ctrl(node->getC0Enabled(), node->c0()))
                     .arg(numberText(node->p1().x()) + ' ' + numberText(node->p1().y()))
                     .arg(ctrl(node->getC2Enabled(), node->c2()))
                     .arg(static_cast<int>(node->getCtrlsMode()));
    }
    return items.join(',');
}

// The token count decides the kind: one token is a dissolved node's t, seven are a normal node,
// and other counts throw.
static Node nodeFromXKL(const QStringRef& item)
{
    const auto tokens = item.split(' ', Qt::SkipEmptyParts);
    if (tokens.count() == 1)
        return Node(XmlExportHelpers::stringToDouble(tokens[0]));
    if (tokens.count() != 7)
        RuntimeThrow("Invalid node values " + item.toString());
    const QPointF p1(XmlExportHelpers::stringToDouble(tokens[2]),
                     XmlExportHelpers::stringToDouble(tokens[3]));
    const auto star = [](const QStringRef& token) { return token == QLatin1String("*"); };
    // A starred coordinate falls back to the matching coordinate of p1, which is why p1 is parsed
    // first.
    const auto coord = [&](int i, double onP1) {
        return star(tokens[i]) ? onP1 : XmlExportHelpers::stringToDouble(tokens[i]);
    };
    const QPointF c0(coord(0, p1.x()), coord(1, p1.y()));
    const QPointF c2(coord(4, p1.x()), coord(5, p1.y()));
    bool ok = false;
    const int mode = tokens[6].toInt(&ok, 10);
    if (!ok || mode < 0 || mode > 2)
        RuntimeThrow("Invalid node control mode " + tokens[6].toString());
    Node node(c0, p1, c2);
    // A control is disabled only when both of its tokens are stars; with a single star it stays
    // enabled and shares just that coordinate with p1.
    node.setC0Enabled(!(star(tokens[0]) && star(tokens[1])));
    node.setC2Enabled(!(star(tokens[4]) && star(tokens[5])));
    node.setCtrlsModeValue(static_cast<CtrlsMode>(mode));
    return node;
}

// The text is parsed completely before the path is touched, so a throw on a bad item leaves the
// old nodes in place. Empty items are skipped, and empty text gives an empty path. The loaded list
// is open, so a caller that wants a closed path has to close it afterwards.
void SmartPath::loadXKL(const QStringRef& text)
{
    ListOfNodes nodes;
    for (const auto& item : text.split(',', Qt::SkipEmptyParts))
        nodes.append(nodeFromXKL(item));
    NodeList list(std::move(nodes));
    mNodesList.deepCopyFrom(list);
}

// A waiting detached tail counts as well, so two paths with equal nodes can still compare as
// different.
bool SmartPath::sameValueAs(const SmartPath& other) const
{
    return mNodesList.sameValueAs(other.mNodesList) &&
           mLastDetached.sameValueAs(other.mLastDetached);
}

Node* SmartPath::getNodePtr(int i) const
{
    if (i < 0 || i >= mNodesList.count())
        return nullptr;
    return mNodesList.at(i);
}

// A missing neighbour becomes -1, which callers must rule out before using the result as an index.
static int idOf(const Node* node)
{
    return node ? node->getNodeId() : -1;
}

int SmartPath::prevNodeId(int i) const
{
    return idOf(mNodesList.prevNode(i));
}

int SmartPath::nextNodeId(int i) const
{
    return idOf(mNodesList.nextNode(i));
}

int SmartPath::prevNormalId(int i) const
{
    return idOf(mNodesList.prevNormal(i));
}

int SmartPath::nextNormalId(int i) const
{
    return idOf(mNodesList.nextNormal(i));
}

std::pair<double, double> SmartPath::dissolvedTRange(int i) const
{
    return {mNodesList.prevT(i), mNodesList.nextT(i)};
}

int SmartPath::actionAddFirstNode(const QPointF& c0, const QPointF& p1, const QPointF& c2)
{
    return mNodesList.appendNode(Node(c0, p1, c2));
}

int SmartPath::actionAddFirstNode(const NormalNodeData& data)
{
    return mNodesList.appendNode(Node(data));
}

int SmartPath::actionAppendNodeAtEndNode(const NodePointValues& values)
{
    return mNodesList.appendNode(Node(values.fC0, values.fP1, values.fC2));
}

int SmartPath::actionPrependNode(const NodePointValues& values)
{
    return mNodesList.prependNode(Node(values.fC0, values.fP1, values.fC2));
}

static const Node& endNode(const Node* node)
{
    if (!node->isNormal())
        RuntimeThrow("Invalid node type. End nodes should always be NORMAL.");
    return *node;
}

// Node i only supplies the position; the new node goes to the end of the list whatever i is. All
// three of its points coincide with p1, so it starts right on top of that node.
int SmartPath::actionAppendNodeAtEndNode(int i)
{
    const QPointF p1 = endNode(mNodesList.at(i)).p1();
    return mNodesList.appendNode(Node(p1, p1, p1));
}

int SmartPath::actionAppendNodeAtEndNode()
{
    if (mNodesList.isEmpty())
        RuntimeThrow("Cannot append new node ");
    return actionAppendNodeAtEndNode(mNodesList.count() - 1);
}

int SmartPath::actionPrependNode()
{
    if (mNodesList.isEmpty())
        RuntimeThrow("Cannot prepend new node ");
    const QPointF p1 = endNode(mNodesList.at(0)).p1();
    return mNodesList.prependNode(Node(p1, p1, p1));
}

// The order of a and b does not matter. In a closed list of 4, a = 0 and b = 3 are joined by the
// closing segment; node 1 follows 0, so first becomes 3 and the node lands at the end.
int SmartPath::insertNodeBetween(int a, int b, const Node& node)
{
    if (!mNodesList.nodesConnected(a, b))
        RuntimeThrow("Cannot insert between not connected nodes");
    // the node goes after whichever of the two comes first along the path
    const int first = nextNodeId(a) == b ? a : b;
    return mNodesList.insertNodeAfter(first, node);
}

int SmartPath::actionInsertNodeBetween(int a, int b, const QPointF& c0, const QPointF& p1,
                                       const QPointF& c2)
{
    return insertNodeBetween(a, b, Node(c0, p1, c2));
}

int SmartPath::actionInsertNodeBetween(int a, int b, const NodePointValues& values)
{
    return actionInsertNodeBetween(a, b, values.fC0, values.fP1, values.fC2);
}

// For connected nodes t is a fraction of the stretch between them, measured from a. Otherwise t is
// compared directly with the t of the dissolved nodes in between, and a must come before b along
// the path.
int SmartPath::actionInsertNodeBetween(int a, int b, double t)
{
    if (a == b)
        RuntimeThrow("Cannot insert a node between a single node");
    const Node* nodeA = mNodesList.at(a);
    const Node* nodeB = mNodesList.at(b);
    if (mNodesList.nodesConnected(a, b)) {
        if (nextNodeId(a) != b) {
            std::swap(a, b);
            std::swap(nodeA, nodeB);
            // Swapping the ends reverses the direction, so a fraction of 0.25 from the old a is
            // 0.75 from the new one.
            t = 1 - t;
        }
        // A normal node bounds the stretch at 0 or 1, a dissolved one at its own t; the fraction
        // is mapped into that range to get a t on the whole segment.
        const double lo = nodeA->isDissolved() ? nodeA->t() : 0;
        const double hi = nodeB->isDissolved() ? nodeB->t() : 1;
        return mNodesList.insertNodeAfter(a, Node(gMapTFromFragment(lo, hi, t)));
    }
    const int n = mNodesList.count();
    // Counts the nodes strictly between a and b, wrapping past the end if needed: with n = 5, a =
    // 3 and b = 0 it is 0 + 5 - 3 - 1 = 1, node 4.
    const int between = a < b ? b - a - 1 : b + n - a - 1;
    const Node* node = nodeA;
    for (int j = 0; j < between; j++) {
        node = mNodesList.nextNode(node);
        if (node->t() > t) {
            mNodesList.insertNodeToList(node->getNodeId(), Node(t));
            // The insertion pushed this node up by one, so the new node sits just below its
            // current id.
            return node->getNodeId() - 1;
        }
    }
    // right before b, which for b = 0 is the end of a closed list
    const int index = b == 0 ? n : b;
    mNodesList.insertNodeToList(index, Node(t));
    return index;
}

void SmartPath::addDissolvedNodes(int n)
{
    const int c = mNodesList.count();
    if (c == 0)
        RuntimeThrow("Cannot add nodes to an empty path");
    if (c == 1) {
        // a single point: more nodes on it keep the shape
        const QPointF p1 = mNodesList.at(0)->p1();
        for (int i = 0; i < n; i++)
            mNodesList.appendNode(Node(p1, p1, p1));
        return;
    }
    // c is deliberately not refreshed: each inserted node takes index c - 1, so the next one goes
    // between node c - 2 and the node added just before.
    for (int i = 0; i < n; i++)
        actionInsertNodeBetween(c - 2, c - 1, 0.5);
}

void SmartPath::actionAppendMoveAllFrom(SmartPath&& other)
{
    mNodesList.append(std::move(other.mNodesList));
    // Clears what the move does not cover, the other path's waiting detached tail, and leaves it
    // empty and reusable.
    other.reset();
}

void SmartPath::actionPrependMoveAllFrom(SmartPath&& other)
{
    mNodesList.prepend(std::move(other.mNodesList));
    other.reset();
}

// Only the two end nodes can be joined, in either order; with 5 nodes, 0 and 4 close the path,
// while 0 and 2 are silently ignored.
void SmartPath::actionConnectNodes(int a, int b)
{
    const int last = mNodesList.count() - 1;
    if (a != b && qMin(a, b) == 0 && qMax(a, b) == last)
        mNodesList.setClosed(true);
}

void SmartPath::actionDisconnectNodes(int a, int b)
{
    int first;
    int second;
    // The sign checks matter because nextNodeId() gives -1 when there is no next node, which would
    // otherwise match an argument of -1.
    if (b >= 0 && b == nextNodeId(a)) {
        first = a;
        second = b;
    } else if (a >= 0 && a == nextNodeId(b)) {
        first = b;
        second = a;
    } else {
        RuntimeThrow("Trying to disconnect not connected nodes");
    }
    // Both nodes are about to become ends of an open list, and those must be normal, so promotion
    // has to come before the cut.
    mNodesList.promoteDissolvedNodeToNormal(first);
    mNodesList.promoteDissolvedNodeToNormal(second);
    if (mNodesList.isClosed()) {
        // Rotating makes the cut fall between the last and first index, so clearing the flag is
        // enough to open the path: cutting a closed list of 5 between 1 and 2 gives the order 2,
        // 3, 4, 0, 1.
        mNodesList.moveNodesToFrontStartingWith(second);
        mNodesList.setClosed(false);
    } else {
        // This replaces any earlier tail, so collect it with getAndClearLastDetached() before
        // cutting again.
        mLastDetached = mNodesList.detachNodesStartingWith(second);
    }
}

void SmartPath::actionOpen()
{
    if (mNodesList.isClosed())
        mNodesList.splitNodeAndDisconnect(mNodesList.count() - 1);
}

void SmartPath::actionMoveNodeBetween(int i, int a, int b)
{
    if (!mNodesList.nodesConnected(a, b))
        RuntimeThrow("Trying to move between not connected nodes");
    // Taking out a node that lies before a shifts a and b down by one. With a = 3 and b = 4, node
    // 1 has to end up at index 3, but node 6 at index 4.
    mNodesList.moveNode(i, i < a ? a : b);
}

// Lets the setters below ignore dissolved nodes, whose place on the curve is given by t. The index
// itself is not checked and must be valid.
Node* SmartPath::normalNodeOrNull(int i) const
{
    Node* const node = mNodesList.at(i);
    return node->isNormal() ? node : nullptr;
}

void SmartPath::actionSetNormalNodeC0(int i, const QPointF& c0)
{
    if (const auto node = normalNodeOrNull(i))
        node->setC0(c0);
}

void SmartPath::actionSetNormalNodeP1(int i, const QPointF& p1)
{
    if (const auto node = normalNodeOrNull(i))
        node->setP1(p1);
}

void SmartPath::actionSetNormalNodeC2(int i, const QPointF& c2)
{
    if (const auto node = normalNodeOrNull(i))
        node->setC2(c2);
}

void SmartPath::actionSetNormalNodeValues(int i, const QPointF& c0, const QPointF& p1,
                                          const QPointF& c2)
{
    if (const auto node = normalNodeOrNull(i)) {
        node->setC0(c0);
        node->setP1(p1);
        node->setC2(c2);
    }
}

void SmartPath::actionSetNormalNodeValues(int i, const NormalNodeData& data)
{
    if (const auto node = normalNodeOrNull(i))
        node->setNormalData(data);
}

void SmartPath::actionSetNormalNodeCtrlsMode(int i, CtrlsMode mode)
{
    if (const auto node = normalNodeOrNull(i))
        node->setCtrlsMode(mode);
}

void SmartPath::actionSetNormalNodeC0Enabled(int i, bool enabled)
{
    if (const auto node = normalNodeOrNull(i))
        node->setC0Enabled(enabled);
}

void SmartPath::actionSetNormalNodeC2Enabled(int i, bool enabled)
{
    if (const auto node = normalNodeOrNull(i))
        node->setC2Enabled(enabled);
}

void SmartPath::actionSetDissolvedNodeT(int i, double t)
{
    Node* const node = mNodesList.at(i);
    if (!node->isDissolved())
        return;
    node->setT(t);
    // Dissolved nodes must stay in increasing t between their normal neighbours, so a changed t
    // may require a new place in the list. Index i may then refer to another node.
    mNodesList.updateDissolvedNodePosition(i, node);
}

// Only the node list is streamed; a waiting detached tail is not saved, and reading leaves the
// target's own tail as it was.
kWriteStream& operator<<(kWriteStream& dst, const SmartPath& path)
{
    path.getNodesRef().write(dst);
    return dst;
}

kReadStream& operator>>(kReadStream& src, SmartPath& path)
{
    path.getNodesRef().read(src);
    return src;
}
