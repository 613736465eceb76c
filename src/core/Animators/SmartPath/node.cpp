/*
 * Holds what a path node can do by itself: arithmetic on its three points, blending with another
 * node, the binary record and the upkeep of its controls. A control has a stored position and an
 * enabled flag, which change separately, so a disabled control can keep its old position. Whatever
 * needs the neighbouring nodes is left to the list.
 */
#include "node.h"

#include "Segments/pointhelpers.h"
#include "exceptions.h"
#include "simplemath.h"

#include <QtEndian>

#include <cstring>

NodePointValues operator+(const NodePointValues& a, const NodePointValues& b)
{
    return {a.fC0 + b.fC0, a.fP1 + b.fP1, a.fC2 + b.fC2};
}

NodePointValues operator-(const NodePointValues& a, const NodePointValues& b)
{
    return {a.fC0 - b.fC0, a.fP1 - b.fP1, a.fC2 - b.fC2};
}

NodePointValues operator*(const NodePointValues& a, double k)
{
    return {a.fC0 * k, a.fP1 * k, a.fC2 * k};
}

NodePointValues operator*(double k, const NodePointValues& a)
{
    return a * k;
}

NodePointValues operator/(const NodePointValues& a, double d)
{
    return a * (1 / d);
}

Node::Node() = default;

Node::Node(const QPointF& p1)
    : mC0Enabled(false), mC2Enabled(false), mType(NodeType::normal), mC0(p1), mP1(p1), mC2(p1)
{
}

// The three points stay at the origin; the place of a dissolved node has to be worked out from the
// curve around it.
Node::Node(double t) : mType(NodeType::dissolved), mT(t) {}

Node::Node(const NormalNodeData& data) : mType(NodeType::normal)
{
    setNormalData(data);
}

Node::Node(const QPointF& c0, const QPointF& p1, const QPointF& c2)
    : mType(NodeType::normal), mC0(c0), mP1(p1), mC2(c2)
{
    // Both flags are still true here, so the mode is guessed from the two given controls before
    // one lying on p1 is switched off.
    guessCtrlsMode();
    disableUnnecessaryCtrls();
}

Node Node::sInterpolateNormal(const Node& a, const Node& b, double w)
{
    if (!a.isNormal() || !b.isNormal())
        RuntimeThrow("Unsupported node type");
    // With w = 0.25, the values 0 and 8 blend to 2. Used positions go in, so a control enabled on
    // one side only grows out of p1.
    const auto blend = [w](const QPointF& x, const QPointF& y) { return (1 - w) * x + w * y; };
    Node result(blend(a.c0Used(), b.c0Used()), blend(a.mP1, b.mP1), blend(a.c2Used(), b.c2Used()));
    // These flags and the mode replace what the constructor guessed from the blended points.
    // Symmetric with smooth gives smooth.
    result.mC0Enabled = a.mC0Enabled || b.mC0Enabled;
    result.mC2Enabled = a.mC2Enabled || b.mC2Enabled;
    if (a.mCtrlsMode == b.mCtrlsMode)
        result.mCtrlsMode = a.mCtrlsMode;
    else if (a.mCtrlsMode == CtrlsMode::corner || b.mCtrlsMode == CtrlsMode::corner)
        result.mCtrlsMode = CtrlsMode::corner;
    else
        result.mCtrlsMode = CtrlsMode::smooth;
    return result;
}

Node Node::sInterpolateDissolved(const Node& a, const Node& b, double w)
{
    if (!a.isDissolved() || !b.isDissolved())
        RuntimeThrow("Unsupported node type");
    return Node((1 - w) * a.mT + w * b.mT);
}

namespace {
template <typename T> void putLE(char* dst, T value)
{
    qToLittleEndian(value, dst);
}

template <typename T> T getLE(const char* src)
{
    return qFromLittleEndian<T>(src);
}

void putPoint(char* dst, const QPointF& p)
{
    putLE<double>(dst, p.x());
    putLE<double>(dst + 8, p.y());
}

QPointF getPoint(const char* src)
{
    return {getLE<double>(src), getLE<double>(src + 8)};
}
} // namespace

void Node::writeRecord(char* dst) const
{
    // Bytes 3, 6 to 7 and 12 to 15 hold no field; zeroing keeps them the same in every record.
    std::memset(dst, 0, sRecordSize);
    dst[0] = mC0Enabled ? 1 : 0;
    dst[1] = mC2Enabled ? 1 : 0;
    dst[2] = static_cast<char>(mType);
    putLE<quint16>(dst + 4, static_cast<quint16>(mCtrlsMode));
    putLE<qint32>(dst + 8, mId);
    putLE<double>(dst + 16, mT);
    putPoint(dst + 24, mC0);
    putPoint(dst + 40, mP1);
    putPoint(dst + 56, mC2);
}

void Node::readRecord(const char* src)
{
    mC0Enabled = src[0] != 0;
    mC2Enabled = src[1] != 0;
    // Type and mode are cast without a check; NodeList::read normalizes the one and rejects bad
    // values of the other.
    mType = static_cast<NodeType>(src[2]);
    mCtrlsMode = static_cast<CtrlsMode>(getLE<quint16>(src + 4));
    mT = getLE<double>(src + 16);
    mC0 = getPoint(src + 24);
    mP1 = getPoint(src + 40);
    mC2 = getPoint(src + 56);
}

NormalNodeData Node::normalData() const
{
    return {mC0Enabled, mC2Enabled, mCtrlsMode, mC0, mP1, mC2};
}

void Node::setNormalData(const NormalNodeData& data)
{
    mC0Enabled = data.fC0Enabled;
    mC2Enabled = data.fC2Enabled;
    mCtrlsMode = data.fCtrlsMode;
    mC0 = data.fC0;
    mP1 = data.fP1;
    mC2 = data.fC2;
}

void Node::applyTransform(const QMatrix& transform)
{
    // Disabled controls are mapped too, so they fit when enabled again. An affine map keeps curve
    // parameters, so t stays.
    mC0 = transform.map(mC0);
    mP1 = transform.map(mP1);
    mC2 = transform.map(mC2);
}

void Node::disableUnnecessaryCtrls()
{
    if (isZero2Dec(pointToLen(mC0 - mP1)))
        mC0Enabled = false;
    if (isZero2Dec(pointToLen(mC2 - mP1)))
        mC2Enabled = false;
}

void Node::guessCtrlsMode()
{
    mCtrlsMode = gGuessCtrlsMode(mC0, mP1, mC2, mC0Enabled, mC2Enabled);
}

void Node::setCtrlsMode(CtrlsMode mode)
{
    mCtrlsMode = mode;
    if (mode == CtrlsMode::symmetric)
        gGetCtrlsSymmetricPos(mC0, mP1, mC2, mC0, mC2);
    else if (mode == CtrlsMode::smooth)
        gGetCtrlsSmoothPos(mC0, mP1, mC2, mC0, mC2);
    else
        return;
    // Both positions have just been computed and would have no effect while disabled. Corner mode
    // returned earlier, with its flags untouched.
    mC0Enabled = true;
    mC2Enabled = true;
}

bool Node::sameValueAs(const Node& other) const
{
    if (mType != other.mType)
        return false;
    if (mType == NodeType::dissolved)
        return mT == other.mT;
    return mC0Enabled == other.mC0Enabled && mC2Enabled == other.mC2Enabled &&
           mCtrlsMode == other.mCtrlsMode && mC0 == other.mC0 && mP1 == other.mP1 &&
           mC2 == other.mC2;
}
