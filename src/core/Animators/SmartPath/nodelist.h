#ifndef NODELIST_H
#define NODELIST_H

#include "Graphics/kpath.h"
#include "Segments/qcubicsegment2d.h"
#include "listofnodes.h"

#include <utility>

class kReadStream;
class kWriteStream;

// The cubic between two consecutive normal nodes.
qCubicSegment2D gSegmentFromNodes(const Node& a, const Node& b);
// Appends the cubic from normal node a to normal node b, split at the ascending
// absolute parameters of ts; empties ts.
void gCubicTo(const Node& a, const Node& b, QList<double>& ts, kPath& path);

// The nodes of one path and whether the last connects back to the first. In an
// open list both ends are normal; dissolved nodes lie between normal ones in
// increasing t.
class NodeList
{
public:
    NodeList() = default;
    explicit NodeList(ListOfNodes&& nodes) : mNodes(std::move(nodes)) {}
    NodeList(const NodeList& other) = default;
    NodeList(NodeList&& other) noexcept;
    NodeList& operator=(const NodeList& other);
    NodeList& operator=(NodeList&& other) noexcept;

    // equal to other, keeping this list's node objects
    void deepCopyFrom(const NodeList& other);
    void reset();
    void swap(NodeList& other);

    const ListOfNodes& getList() const { return mNodes; }
    ListOfNodes& getList() { return mNodes; }
    int count() const { return mNodes.count(); }
    bool isEmpty() const { return mNodes.isEmpty(); }
    int normalCount() const;
    Node* at(int i) const { return mNodes.at(i); }
    Node* operator[](int i) const { return mNodes.at(i); }
    bool isClosed() const { return mClosed; }
    void setClosed(bool closed) { mClosed = closed; }

    // topology
    bool nodesConnected(int a, int b) const;
    Node* prevNode(int i) const;
    Node* nextNode(int i) const;
    Node* prevNormal(int i) const;
    Node* nextNormal(int i) const;
    Node* prevNode(const Node* node) const { return prevNode(node->getNodeId()); }
    Node* nextNode(const Node* node) const { return nextNode(node->getNodeId()); }
    Node* prevNormal(const Node* node) const { return prevNormal(node->getNodeId()); }
    Node* nextNormal(const Node* node) const { return nextNormal(node->getNodeId()); }
    double prevT(int i) const;
    double nextT(int i) const;

    void setNodeType(int i, NodeType type);
    void setNodeType(Node* node, NodeType type) { node->setType(type); }
    void setNodeC0Enabled(int i, bool enabled);
    void setNodeC0Enabled(Node* node, bool enabled) { node->setC0Enabled(enabled); }
    void setNodeC2Enabled(int i, bool enabled);
    void setNodeC2Enabled(Node* node, bool enabled) { node->setC2Enabled(enabled); }
    void setNodeCtrlsMode(int i, CtrlsMode mode);
    void setNodeCtrlsMode(Node* node, CtrlsMode mode) { node->setCtrlsMode(mode); }

    void removeNodeFromList(int i) { mNodes.removeAt(i); }
    void append(NodeList&& other);
    void prepend(NodeList&& other);
    void moveNodesToFrontStartingWith(int i) { mNodes.moveNodesToFrontStartingWith(i); }
    NodeList detachNodesStartingWith(int i);

    // editing
    Node* insertNodeToList(int i, const Node& node);
    int insertNodeAfter(int i, const Node& node);
    int insertNodeBefore(int i, const Node& node);
    int prependNode(const Node& node);
    int appendNode(const Node& node);
    Node* appendAndGetNode(const Node& node);

    void promoteDissolvedNodeToNormal(int i);
    void promoteDissolvedNodeToNormal(int i, Node* node);
    void promoteDissolvedNodeToNormal(Node* node);
    void normalize();
    [[nodiscard]] NodeList normalized() const;
    void demoteNormalNodeToDissolved(int i, bool approx);
    void demoteNormalNodeToDissolved(Node* node, bool approx);
    void removeNode(int i, bool approx);
    void removeNode(Node* node, bool approx);
    void approximateBeforeDemoteOrRemoval(double t, Node* node, Node* prevNormal, Node* nextNormal);
    void mergeNodes(int a, int b);
    void splitNode(int i);
    void splitNodeAndDisconnect(int i);
    void moveNode(int from, int to);
    [[nodiscard]] NodeList mid(int first, int last) const;
    void reverse() { mNodes.reverse(); }
    void updateDissolvedNodePosition(int i);
    void updateDissolvedNodePosition(int i, Node* node);

    // geometry
    kPath toSkPath() const;
    // fills an empty list from the first contour of the path
    void setPath(const kPath& path);
    static NodeList sInterpolate(const NodeList& a, const NodeList& b, double w);
    // the same into out, whose node objects are reused
    static void sInterpolate(const NodeList& a, const NodeList& b, double w, NodeList& out);
    // the two steps of it: a side whose dissolved nodes are normal on the other side
    // is copied into its scratch list and promoted there; the lists returned then
    // interpolate node by node
    static std::pair<const NodeList*, const NodeList*> sPromoteForInterpolation(const NodeList& a,
                                                                                const NodeList& b,
                                                                                NodeList& scratchA,
                                                                                NodeList& scratchB);
    static void sInterpolatePromoted(const NodeList& a, const NodeList& b, double w, NodeList& out);

    // a list from outside is checked: counts against the bytes left and the
    // invariants above; a kind other than dissolved reads as normal
    void write(kWriteStream& dst) const;
    void read(kReadStream& src);
    // throws when the invariants of a path do not hold
    void checkInvariants() const;

    // same nodes and closed flag
    bool sameValueAs(const NodeList& other) const;

private:
    qCubicSegment2D segmentAround(int i) const;
    void removeOnlyNormalOfClosed(int i);

    ListOfNodes mNodes;
    bool mClosed = false;
};

#endif // NODELIST_H
