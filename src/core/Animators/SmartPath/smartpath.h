#ifndef SMARTPATH_H
#define SMARTPATH_H

#include "nodelist.h"

#include <QStringRef>

// The value of an editable path at one key: its nodes plus the nodes that the
// last disconnect of an open path cut off. Copies are deep; assigning into a live
// value keeps its node objects.
class SmartPath
{
public:
    SmartPath() = default;
    explicit SmartPath(const NodeList& list);
    explicit SmartPath(const kPath& path);
    SmartPath(const SmartPath& other) = default;
    SmartPath(SmartPath&& other) noexcept = default;
    SmartPath& operator=(const SmartPath& other);
    SmartPath& operator=(SmartPath&& other) noexcept = default;

    void deepCopyFrom(const SmartPath& other);
    // exchanges the node objects too
    void swap(SmartPath& other);
    void setPath(const kPath& path);
    kPath getPathAt() const { return mNodesList.toSkPath(); }
    void reset();
    void clear() { reset(); }
    [[nodiscard]] NodeList mid(int first, int last) const { return mNodesList.mid(first, last); }
    static void sInterpolate(const SmartPath& a, const SmartPath& b, double w, SmartPath& out);
    NodeList getAndClearLastDetached();
    bool isClockwise() const;

    QString toXKL() const;
    void loadXKL(const QStringRef& text);

    const NodeList& getNodesRef() const { return mNodesList; }
    NodeList& getNodesRef() { return mNodesList; }
    const NodeList& getLastDetached() const { return mLastDetached; }
    int getNodeCount() const { return mNodesList.count(); }
    bool isClosed() const { return mNodesList.isClosed(); }
    bool isEmpty() const { return mNodesList.isEmpty(); }
    bool sameValueAs(const SmartPath& other) const;

    // queries
    Node* getNodePtr(int i) const;
    int prevNodeId(int i) const;
    int nextNodeId(int i) const;
    int prevNormalId(int i) const;
    int nextNormalId(int i) const;
    std::pair<double, double> dissolvedTRange(int i) const;
    void updateDissolvedNodePosition(int i) { mNodesList.updateDissolvedNodePosition(i); }
    void updateDissolvedNodePosition(int i, Node* node)
    {
        mNodesList.updateDissolvedNodePosition(i, node);
    }

    // node-count changes
    int actionAddFirstNode(const QPointF& c0, const QPointF& p1, const QPointF& c2);
    int actionAddFirstNode(const NormalNodeData& data);
    int actionAppendNodeAtEndNode(const NodePointValues& values);
    int actionPrependNode(const NodePointValues& values);
    int actionAppendNodeAtEndNode(int i);
    int actionAppendNodeAtEndNode();
    int actionPrependNode();
    int insertNodeBetween(int a, int b, const Node& node);
    int actionInsertNodeBetween(int a, int b, const QPointF& c0, const QPointF& p1,
                                const QPointF& c2);
    int actionInsertNodeBetween(int a, int b, const NodePointValues& values);
    int actionInsertNodeBetween(int a, int b, double t);
    void addDissolvedNodes(int n);
    void actionRemoveNode(int i, bool approx) { mNodesList.removeNode(i, approx); }
    void actionMergeNodes(int a, int b) { mNodesList.mergeNodes(a, b); }
    void actionAppendMoveAllFrom(SmartPath&& other);
    void actionPrependMoveAllFrom(SmartPath&& other);

    // topology changes
    void actionConnectNodes(int a, int b);
    void actionDisconnectNodes(int a, int b);
    void actionOpen();
    void actionReversePath() { mNodesList.reverse(); }
    void actionMoveNodeBetween(int i, int a, int b);

    // kind changes
    void actionPromoteDissolvedNodeToNormal(int i) { mNodesList.promoteDissolvedNodeToNormal(i); }
    void actionDemoteToDissolved(int i, bool approx)
    {
        mNodesList.demoteNormalNodeToDissolved(i, approx);
    }

    // node value changes; a node of the wrong kind is left as it is
    void actionSetNormalNodeC0(int i, const QPointF& c0);
    void actionSetNormalNodeP1(int i, const QPointF& p1);
    void actionSetNormalNodeC2(int i, const QPointF& c2);
    void actionSetNormalNodeValues(int i, const QPointF& c0, const QPointF& p1, const QPointF& c2);
    void actionSetNormalNodeValues(int i, const NormalNodeData& data);
    void actionSetNormalNodeCtrlsMode(int i, CtrlsMode mode);
    void actionSetNormalNodeC0Enabled(int i, bool enabled);
    void actionSetNormalNodeC2Enabled(int i, bool enabled);
    void actionSetDissolvedNodeT(int i, double t);

private:
    friend class SmartPathPair;
    Node* normalNodeOrNull(int i) const;

    NodeList mNodesList;
    NodeList mLastDetached;
};

// Two values readied once to interpolate at many weights: what promoting the
// dissolved nodes takes is done at set-up, not per weight.
class SmartPathPair
{
public:
    // a and b are read again by interpolate: set the pair again after either changed
    void set(const SmartPath& a, const SmartPath& b);
    void interpolate(double w, SmartPath& out) const;

private:
    NodeList mScratchA;
    NodeList mScratchB;
    const NodeList* mA = nullptr;
    const NodeList* mB = nullptr;
};

kWriteStream& operator<<(kWriteStream& dst, const SmartPath& path);
kReadStream& operator>>(kReadStream& src, SmartPath& path);

#endif // SMARTPATH_H
