#ifndef NODE_H
#define NODE_H

#include "Segments/ctrlsmode.h"

#include <QMatrix>
#include <QPointF>

#include <cstdint>

enum class NodeType : std::uint8_t
{
    dissolved = 0, // lies on the curve between its normal neighbours, at t
    normal = 1,    // a corner of its own with two controls
    none = 2       // a default-constructed node; never valid in a path
};

// The normal part of a node.
struct NormalNodeData
{
    bool fC0Enabled = false;
    bool fC2Enabled = false;
    CtrlsMode fCtrlsMode = CtrlsMode::corner;
    QPointF fC0;
    QPointF fP1;
    QPointF fC2;
};

// The three points of a normal node, with component-wise arithmetic.
struct NodePointValues
{
    QPointF fC0;
    QPointF fP1;
    QPointF fC2;
};

NodePointValues operator+(const NodePointValues& a, const NodePointValues& b);
NodePointValues operator-(const NodePointValues& a, const NodePointValues& b);
NodePointValues operator*(const NodePointValues& a, double k);
NodePointValues operator*(double k, const NodePointValues& a);
NodePointValues operator/(const NodePointValues& a, double d);

// One node of a path. A dissolved node stands for the point at its t of the curve
// between the normal nodes around it; a disabled control reads as lying on p1.
class Node
{
public:
    // Size of a node's binary record.
    static constexpr int sRecordSize = 72;

    Node();
    explicit Node(const QPointF& p1);
    explicit Node(double t);
    explicit Node(const NormalNodeData& data);
    Node(const QPointF& c0, const QPointF& p1, const QPointF& c2);

    // both must be normal, else "Unsupported node type"
    static Node sInterpolateNormal(const Node& a, const Node& b, double w);
    // both must be dissolved, else "Unsupported node type"
    static Node sInterpolateDissolved(const Node& a, const Node& b, double w);

    // the 72-byte record; reading leaves the id to the list that takes the node
    void writeRecord(char* dst) const;
    void readRecord(const char* src);

    NormalNodeData normalData() const;
    void setNormalData(const NormalNodeData& data);
    NodePointValues pointValues() const { return {mC0, mP1, mC2}; }

    void applyTransform(const QMatrix& transform);
    void disableUnnecessaryCtrls();
    void guessCtrlsMode();
    void setCtrlsMode(CtrlsMode mode);

    bool isNormal() const { return mType == NodeType::normal; }
    bool isDissolved() const { return mType == NodeType::dissolved; }
    NodeType getType() const { return mType; }
    void setType(NodeType type) { mType = type; }

    int getNodeId() const { return mId; }
    void setNodeId(int id) { mId = id; }

    double t() const { return mT; }
    void setT(double t) { mT = t; }

    const QPointF& c0() const { return mC0; }
    const QPointF& p1() const { return mP1; }
    const QPointF& c2() const { return mC2; }
    // the control as the curve uses it: on p1 while disabled
    QPointF c0Used() const { return mC0Enabled ? mC0 : mP1; }
    QPointF c2Used() const { return mC2Enabled ? mC2 : mP1; }
    void setC0(const QPointF& c0) { mC0 = c0; }
    void setP1(const QPointF& p1) { mP1 = p1; }
    void setC2(const QPointF& c2) { mC2 = c2; }

    bool getC0Enabled() const { return mC0Enabled; }
    bool getC2Enabled() const { return mC2Enabled; }
    void setC0Enabled(bool enabled) { mC0Enabled = enabled; }
    void setC2Enabled(bool enabled) { mC2Enabled = enabled; }

    CtrlsMode getCtrlsMode() const { return mCtrlsMode; }
    // stores the mode without moving the controls
    void setCtrlsModeValue(CtrlsMode mode) { mCtrlsMode = mode; }

    // same kind, flags, mode, t (dissolved) and points; the id does not count
    bool sameValueAs(const Node& other) const;

private:
    bool mC0Enabled = true;
    bool mC2Enabled = true;
    NodeType mType = NodeType::none;
    CtrlsMode mCtrlsMode = CtrlsMode::corner;
    int mId = -1;
    double mT = 0;
    QPointF mC0;
    QPointF mP1;
    QPointF mC2;
};

#endif // NODE_H
