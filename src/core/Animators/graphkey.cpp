/*
 * Keeps an animation key's two Bezier handles beside its frame and value, and lets them be read,
 * edited, scaled, drawn, picked and stored. Handle positions are held raw in relative frames, and
 * the getters resolve them against the key point and the enabled flags. Interactive edits follow a
 * start, change, then finish or cancel order: start saves the state, changes are measured from it,
 * and finish records an undo step from the saved and current values. Moving the key shifts its
 * handles, so code that sets handle frames outright does so after the move. Storage uses one
 * fixed-size record without the handle mode, which is guessed again on reading.
 */
#include "graphkey.h"

#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "Segments/pointhelpers.h"
#include "animator.h"
#include "graphdrawing.h"
#include "simplemath.h"

#include <QPainter>
#include <cstring>
#include <limits>

// Multiplies component by component, which is how updateCtrlFromCtrl turns a (frame, value) vector
// into pixels.
QPointF operator*(const QPointF& a, const QPointF& b)
{
    return {a.x() * b.x(), a.y() * b.y()};
}

namespace {
// A record is gathered on the stack and reaches the stream in one write: a key
// costs its bytes rather than a bounds check per field.
template <typename T> char* put(char* const at, const T value)
{
    // Copied bytewise because the fields are packed: after the 4-byte frame and a 1-byte flag, the
    // first qreal starts at offset 5, where a direct store could be misaligned. The bytes keep the
    // machine's own order.
    std::memcpy(at, &value, sizeof(T));
    return at + sizeof(T);
}

template <typename T> const char* take(const char* const at, T& value)
{
    std::memcpy(&value, at, sizeof(T));
    return at + sizeof(T);
}

char* putCoordinate(char* const at, const ClampedValue& v)
{
    // The raw value goes out next to its limits, so clamping does not alter what is stored.
    // takeHandle relies on this order of four.
    const qreal values[4] = {v.getRawValue(), v.getRawSavedValue(), v.getMin(), v.getMax()};
    std::memcpy(at, values, sizeof(values));
    return at + sizeof(values);
}

// A handle in key records: for x and then y, the value, saved value, minimum, maximum.
char* putHandle(char* const at, const ClampedPoint& pt)
{
    return putCoordinate(putCoordinate(at, pt.getX()), pt.getY());
}

// The saved values carry nothing for the reader (every transform saves afresh): the
// handle starts unsaved, so writing it back gives the record of an equal key.
const char* takeHandle(const char* at, ClampedPoint& pt)
{
    qreal x[4];
    qreal y[4];
    std::memcpy(x, at, sizeof(x));
    std::memcpy(y, at + sizeof(x), sizeof(y));
    // Indices 2 and 3 are the limits as putCoordinate lays them out; index 1, the saved value, is
    // passed over.
    pt = ClampedPoint(x[0], y[0]);
    pt.setXRange(x[2], x[3]);
    pt.setYRange(y[2], y[3]);
    return at + sizeof(x) + sizeof(y);
}

const char* takeFlag(const char* const at, bool& flag)
{
    // Any byte other than zero counts as true.
    flag = *at != 0;
    return at + 1;
}
} // namespace

GraphKey::GraphKey(Animator* parentAnimator) : GraphKey(0, parentAnimator) {}

// The handles start five frames to either side at value 0: for a key at frame 10, at frames 5 and
// 15.
GraphKey::GraphKey(int relFrame, Animator* parentAnimator)
    : Key(relFrame, parentAnimator), mC0Clamped(relFrame - 5, 0), mC1Clamped(relFrame + 5, 0)
{
    mC1Point = StdSelfRef::sCreate<QrealPoint>(QrealPointType::c1Pt, this, 4);
    mGraphPoint = StdSelfRef::sCreate<QrealPoint>(QrealPointType::keyPt, this, 6);
    mC0Point = StdSelfRef::sCreate<QrealPoint>(QrealPointType::c0Pt, this, 4);
}

// A disabled handle sits on the key itself. When it is the one enabled handle, its raw frame is
// used; with both enabled, the frame is the one clamped for the key point. getC1Frame mirrors
// this.
qreal GraphKey::getC0Frame() const
{
    if (!mC0Enabled)
        return mRelFrame;
    if (!mC1Enabled)
        return mC0Clamped.getRawXValue();
    return mC0Clamped.getClampedValue(getKeyPoint()).x();
}

qreal GraphKey::getC1Frame() const
{
    if (!mC1Enabled)
        return mRelFrame;
    if (!mC0Enabled)
        return mC1Clamped.getRawXValue();
    return mC1Clamped.getClampedValue(getKeyPoint()).x();
}

// Unlike the frame, the value of an enabled handle goes through the clamp whether or not the other
// handle is enabled.
qreal GraphKey::getC0Value() const
{
    if (!mC0Enabled)
        return getValueForGraph();
    return mC0Clamped.getClampedValue(getKeyPoint()).y();
}

qreal GraphKey::getC1Value() const
{
    if (!mC1Enabled)
        return getValueForGraph();
    return mC1Clamped.getClampedValue(getKeyPoint()).y();
}

// Gives the same pair as getC0Frame and getC0Value, but works out the key point and the clamp
// once. A change to the rules in those getters has to be repeated here.
QPointF GraphKey::getC0Point() const
{
    const QPointF key = getKeyPoint();
    if (!mC0Enabled)
        return key;
    const QPointF clamped = mC0Clamped.getClampedValue(key);
    if (!mC1Enabled)
        return {mC0Clamped.getRawXValue(), clamped.y()};
    return clamped;
}

QPointF GraphKey::getC1Point() const
{
    const QPointF key = getKeyPoint();
    if (!mC1Enabled)
        return key;
    const QPointF clamped = mC1Clamped.getClampedValue(key);
    if (!mC0Enabled)
        return {mC1Clamped.getRawXValue(), clamped.y()};
    return clamped;
}

qreal GraphKey::getC0AbsFrame() const
{
    return relFrameToAbsFrameF(getC0Frame());
}

qreal GraphKey::getC1AbsFrame() const
{
    return relFrameToAbsFrameF(getC1Frame());
}

void GraphKey::setC0Frame(qreal frame)
{
    setC0FrameVar(frame);
    afterKeyChanged();
}

void GraphKey::setC1Frame(qreal frame)
{
    setC1FrameVar(frame);
    afterKeyChanged();
}

void GraphKey::setC0Value(qreal value)
{
    setC0ValueVar(value);
    afterKeyChanged();
}

void GraphKey::setC1Value(qreal value)
{
    setC1ValueVar(value);
    afterKeyChanged();
}

// Records an undo step and then switches the handle. Since an unchanged state returns early, the
// old state is simply the opposite of the new one. The steps call setC0Enabled rather than this
// method, so undoing does not record another step.
void GraphKey::setC0EnabledAction(bool enabled)
{
    if (enabled == mC0Enabled)
        return;
    UndoRedo ur;
    ur.fUndo = [this, enabled]() { setC0Enabled(!enabled); };
    ur.fRedo = [this, enabled]() { setC0Enabled(enabled); };
    addUndoRedo(ur);
    setC0Enabled(enabled);
}

void GraphKey::setC1EnabledAction(bool enabled)
{
    if (enabled == mC1Enabled)
        return;
    UndoRedo ur;
    ur.fUndo = [this, enabled]() { setC1Enabled(!enabled); };
    ur.fRedo = [this, enabled]() { setC1Enabled(enabled); };
    addUndoRedo(ur);
    setC1Enabled(enabled);
}

void GraphKey::setCtrlsModeAction(CtrlsMode mode)
{
    if (mode == mCtrlsMode)
        return;
    const QPointF key = getKeyPoint();
    // Resolved positions, not raw ones: they are written back below as the new raw values, in
    // corner mode too, where neither branch adjusts them.
    QPointF c0(getC0Frame(), getC0Value());
    QPointF c1(getC1Frame(), getC1Value());
    if (mode == CtrlsMode::symmetric)
        gGetCtrlsSymmetricPos(c0, key, c1, c0, c1);
    else if (mode == CtrlsMode::smooth)
        gGetCtrlsSmoothPos(c0, key, c1, c0, c1);
    setC0Frame(c0.x());
    setC0Value(c0.y());
    setC1Frame(c1.x());
    setC1Value(c1.y());
    const CtrlsMode oldMode = mCtrlsMode;
    UndoRedo ur;
    ur.fUndo = [this, oldMode]() { setCtrlsMode(oldMode); };
    ur.fRedo = [this, mode]() { setCtrlsMode(mode); };
    addUndoRedo(ur);
    setCtrlsMode(mode);
}

void GraphKey::setRelFrame(int frame)
{
    if (frame == mRelFrame)
        return;
    // Taken before Key::setRelFrame, while mRelFrame is still the old frame. The handles keep
    // their distance from the key: moving it from 10 to 14 takes handles at 5 and 15 to 9 and 19.
    const int diff = frame - mRelFrame;
    mC0Clamped.setXValue(mC0Clamped.getRawXValue() + diff);
    mC1Clamped.setXValue(mC1Clamped.getRawXValue() + diff);
    // The key's frame is the upper limit of the left handle and the lower limit of the right one,
    // so both limits travel with the key.
    mC0Clamped.setXMax(frame);
    mC1Clamped.setXMin(frame);
    Key::setRelFrame(frame);
}

// Moves the key by the frame part of the change; the value part is not used here. The change
// counts from the frame saved by startFrameTransform, so repeated calls during a drag do not add
// up rounding errors: saved frame 10 with a change of 2.6 gives 13.
void GraphKey::changeFrameAndValueBy(const QPointF& frameValueChange)
{
    const int newFrame = sRoundHalfUp(mSavedRelFrame + frameValueChange.x());
    if (newFrame == mRelFrame)
        return;
    // With a parent, the move goes through the animator that holds the key, rather than changing
    // the frame behind its back.
    if (const auto parent = getParentAnimator())
        parent->anim_moveKeyToRelFrame(this, newFrame);
    else
        setRelFrame(newFrame);
}

void GraphKey::startFrameTransform()
{
    Key::startFrameTransform();
    mC0Clamped.saveValue();
    mC1Clamped.saveValue();
    // The flags belong to the frame state because scaling by a negative factor swaps the two
    // handles, flags included.
    mSavedC0Enabled = mC0Enabled;
    mSavedC1Enabled = mC1Enabled;
}

void GraphKey::cancelFrameTransform()
{
    Key::cancelFrameTransform();
    // Restored after the base class has run, so that the saved handle positions have the last word
    // over any shift from setRelFrame.
    mC0Clamped.restoreSavedValue();
    mC1Clamped.restoreSavedValue();
    mC0Enabled = mSavedC0Enabled;
    mC1Enabled = mSavedC1Enabled;
}

void GraphKey::finishFrameTransform()
{
    // Copied into locals because the undo steps run later, when the members may hold other values.
    const int savedFrame = mSavedRelFrame;
    const qreal savedC0Frame = mC0Clamped.getRawSavedXValue();
    const qreal savedC1Frame = mC1Clamped.getRawSavedXValue();
    const int frame = mRelFrame;
    const qreal c0Frame = mC0Clamped.getRawXValue();
    const qreal c1Frame = mC1Clamped.getRawXValue();
    UndoRedo ur;
    ur.fUndo = [this, savedFrame, savedC0Frame, savedC1Frame]() {
        // The key moves first: a move through setRelFrame shifts the handles, and the exact handle
        // frames then overwrite that shift.
        moveToRelFrame(savedFrame);
        setC0FrameVar(savedC0Frame);
        setC1FrameVar(savedC1Frame);
    };
    ur.fRedo = [this, frame, c0Frame, c1Frame]() {
        moveToRelFrame(frame);
        setC0FrameVar(c0Frame);
        setC1FrameVar(c1Frame);
    };
    addUndoRedo(ur);
}

void GraphKey::startCtrlPointsValueTransform()
{
    mC0Clamped.saveYValue();
    mC1Clamped.saveYValue();
    mSavedC0Enabled = mC0Enabled;
    mSavedC1Enabled = mC1Enabled;
}

void GraphKey::cancelCtrlPointsValueTransform()
{
    mC0Clamped.restoreSavedYValue();
    mC1Clamped.restoreSavedYValue();
}

// Records the handle values together with the enabled flags, which finishFrameTransform leaves out
// of its own step. Needs startCtrlPointsValueTransform before the edit.
void GraphKey::finishCtrlPointsValueTransform()
{
    const bool savedC0Enabled = mSavedC0Enabled;
    const bool savedC1Enabled = mSavedC1Enabled;
    const qreal savedC0 = mC0Clamped.getRawSavedYValue();
    const qreal savedC1 = mC1Clamped.getRawSavedYValue();
    const bool c0Enabled = mC0Enabled;
    const bool c1Enabled = mC1Enabled;
    const qreal c0 = mC0Clamped.getRawYValue();
    const qreal c1 = mC1Clamped.getRawYValue();
    UndoRedo ur;
    ur.fUndo = [this, savedC0Enabled, savedC1Enabled, savedC0, savedC1]() {
        setC0Enabled(savedC0Enabled);
        setC1Enabled(savedC1Enabled);
        setC0Value(savedC0);
        setC1Value(savedC1);
    };
    ur.fRedo = [this, c0Enabled, c1Enabled, c0, c1]() {
        setC0Enabled(c0Enabled);
        setC1Enabled(c1Enabled);
        setC0Value(c0);
        setC1Value(c1);
    };
    addUndoRedo(ur);
}

// Joins three transforms: the frames of key and handles, the key's value, and the handles' values.
// The matching finish and cancel go through the same three parts in the same order.
void GraphKey::startFrameAndValueTransform()
{
    startFrameTransform();
    startValueTransform();
    startCtrlPointsValueTransform();
}

void GraphKey::finishFrameAndValueTransform()
{
    finishFrameTransform();
    finishValueTransform();
    finishCtrlPointsValueTransform();
}

void GraphKey::cancelFrameAndValueTransform()
{
    cancelFrameTransform();
    cancelValueTransform();
    cancelCtrlPointsValueTransform();
}

// Scales the key's frame about a pivot and its handles along with it, leaving the handle values as
// they were. With useSavedFrame, it works from the state saved at the start of the transform, so
// successive multipliers replace each other instead of compounding.
void GraphKey::scaleFrameAndUpdateParentAnimator(int pivotAbsFrame, qreal multiplier,
                                                 bool useSavedFrame)
{
    // Everything is read before the key moves, since the move shifts the handles.
    const int f = useSavedFrame ? mSavedRelFrame : mRelFrame;
    const qreal x0 = useSavedFrame ? mC0Clamped.getRawSavedXValue() : mC0Clamped.getRawXValue();
    const qreal x1 = useSavedFrame ? mC1Clamped.getRawSavedXValue() : mC1Clamped.getRawXValue();
    const qreal y0 = useSavedFrame ? mC0Clamped.getRawSavedYValue() : mC0Clamped.getRawYValue();
    const qreal y1 = useSavedFrame ? mC1Clamped.getRawSavedYValue() : mC1Clamped.getRawYValue();
    const bool e0 = useSavedFrame ? mSavedC0Enabled : mC0Enabled;
    const bool e1 = useSavedFrame ? mSavedC1Enabled : mC1Enabled;

    const int p = absFrameToRelFrame(pivotAbsFrame);
    const qreal x = multiplier * (f - p) + p;
    const int n = sRoundHalfUp(x);
    // Even when the rounded frame stays the same the handles may change, so the parent is told
    // here; otherwise the move tells it. The step is taken from the current frame, not the saved
    // one.
    if (n == mRelFrame) {
        if (const auto parent = getParentAnimator())
            parent->anim_updateAfterChangedKey(this);
    } else
        incFrameAndUpdateParentAnimator(n - mRelFrame);

    // a key on the pivot keeps its handles scaled by the multiplier itself
    const qreal r = f == p ? multiplier : qreal(n - p) / (f - p);
    // The handles follow the rounded key, not the multiplier. With pivot 10, key 20 and multiplier
    // 1.25, the key goes from 22.5 to 23, r is 1.3, and a handle at 15 lands on 16.5.
    const qreal a0 = p + r * (x0 - p);
    const qreal a1 = p + r * (x1 - p);
    // The key crossed the pivot, so left and right change places. With pivot 10, multiplier -1,
    // key 20 and handles 15 and 25, the key lands on 0 and the scaled handles on 5 and -5: the old
    // right handle becomes the left one at -5, taking its value and flag along.
    if (r < 0) {
        mC0Enabled = e1;
        mC1Enabled = e0;
        setC0FrameVar(a1);
        setC1FrameVar(a0);
        setC0ValueVar(y1);
        setC1ValueVar(y0);
    } else {
        mC0Enabled = e0;
        mC1Enabled = e1;
        setC0FrameVar(a0);
        setC1FrameVar(a1);
        setC0ValueVar(y0);
        setC1ValueVar(y1);
    }
}

// A key without a neighbour on that side answers with its own value, so callers need no null
// check.
qreal GraphKey::getPrevKeyValueForGraph() const
{
    const auto prev = getPrevKey<GraphKey>();
    return prev ? prev->getValueForGraph() : getValueForGraph();
}

qreal GraphKey::getNextKeyValueForGraph() const
{
    const auto next = getNextKey<GraphKey>();
    return next ? next->getValueForGraph() : getValueForGraph();
}

// The rectangle has absolute frames along x and values along y, whatever the parameter's name
// suggests. A point on its edge counts as inside.
bool GraphKey::isInsideRect(const QRectF& valueFrameRect) const
{
    return valueFrameRect.contains(QPointF(getAbsFrame(), getValueForGraph()));
}

// Moves the other handle after the one named by type has moved. Symmetric mode mirrors it through
// the key: key (10, 4) and moved (7, 2) give (13, 6). Smooth mode turns it opposite the moved one
// and keeps its own length.
void GraphKey::updateCtrlFromCtrl(QrealPointType type, qreal pixelsPerFrame, qreal pixelsPerValue)
{
    if (mCtrlsMode == CtrlsMode::corner)
        return;
    const QPointF key = getKeyPoint();
    const bool movedC0 = type == QrealPointType::c0Pt;
    const QPointF c0(getC0Frame(), getC0Value());
    const QPointF c1(getC1Frame(), getC1Value());
    const QPointF moved = movedC0 ? c0 : c1;
    const QPointF other = movedC0 ? c1 : c0;
    QPointF newOther;
    if (mCtrlsMode == CtrlsMode::symmetric) {
        newOther = 2 * key - moved;
    } else {
        // Length and direction are measured in pixels, as frames and values have different units;
        // both scales must be non-zero. With the key at the origin, 10 px a frame and 1 px a
        // value, moved (-3, -40) has direction (-0.6, -0.8), and another handle 100 px long goes
        // to (60, 80) px, which is frame 6, value 80.
        const QPointF scale(pixelsPerFrame, pixelsPerValue);
        const qreal otherLen = pointToLen((other - key) * scale);
        const QPointF movedVec = (moved - key) * scale;
        const qreal movedLen = pointToLen(movedVec);
        // A moved handle lying on the key has no direction. The zero vector avoids dividing by
        // zero and puts the other handle on the key as well.
        const QPointF unit = movedLen < 1e-4 ? QPointF(0, 0) : movedVec / movedLen;
        const QPointF screen = key * scale - unit * otherLen;
        newOther = QPointF(screen.x() / scale.x(), screen.y() / scale.y());
    }
    QrealPoint* const otherPt = movedC0 ? mC1Point.get() : mC0Point.get();
    otherPt->setValue(newOther.y());
    otherPt->setRelFrame(newOther.x());
    afterKeyChanged();
}

// Lays both handles on a line through the key with the slope from the previous to the next key,
// keeping their frames. Neighbours (0, 0) and (20, 10) give 0.5, so for a key at (10, 6) a handle
// at frame 14 gets value 8. Without both neighbours the slope stays 0 and the handles are level
// with the key.
void GraphKey::makeC0C1Smooth()
{
    qreal slope = 0;
    const auto prev = getPrevKey<GraphKey>();
    const auto next = getNextKey<GraphKey>();
    if (prev && next && prev->getRelFrame() != mRelFrame && next->getRelFrame() != mRelFrame) {
        slope = (next->getValueForGraph() - prev->getValueForGraph()) /
                (next->getRelFrame() - prev->getRelFrame());
    }
    const qreal value = getValueForGraph();
    setC0Value(value + slope * (getC0Frame() - mRelFrame));
    setC1Value(value + slope * (getC1Frame() - mRelFrame));
}

void GraphKey::guessCtrlsMode()
{
    mCtrlsMode = gGuessCtrlsMode(QPointF(getC0Frame(), getC0Value()), getKeyPoint(),
                                 QPointF(getC1Frame(), getC1Value()), mC0Enabled, mC1Enabled);
}

// Returns the point under the cursor, or null. Handles are tried before the key's own point, so
// one close to the key can still be grabbed. The key keeps ownership of the returned point.
QrealPoint* GraphKey::mousePress(qreal absFrame, qreal value, qreal pixelsPerFrame,
                                 qreal pixelsPerValue)
{
    if (isSelected()) {
        if (mC0Enabled && hasPrevKey() &&
            mC0Point->isNear(absFrame, value, pixelsPerFrame, pixelsPerValue)) {
            return mC0Point.get();
        }
        if (mC1Enabled && hasNextKey() &&
            mC1Point->isNear(absFrame, value, pixelsPerFrame, pixelsPerValue)) {
            return mC1Point.get();
        }
    }
    if (mGraphPoint->isNear(absFrame, value, pixelsPerFrame, pixelsPerValue)) {
        return mGraphPoint.get();
    }
    return nullptr;
}

void GraphKey::drawGraphKey(QPainter* p, const QColor& paintColor) const
{
    // Taken before the reset: drawKey paints under the identity and needs this mapping from
    // (absolute frame, value) to the device.
    const QTransform toDevice = p->worldTransform();
    p->save();
    p->resetTransform();
    GraphDrawing::drawKey(p, *this, paintColor, toDevice);
    p->restore();
}

// Packs frame, left flag and handle, right flag and handle, and returns the position past the last
// byte. The buffer must hold sGraphRecordSize bytes, and readGraphRecord has to take the fields in
// the same order.
char* GraphKey::writeGraphRecord(char* at) const
{
    at = put(at, qint32(mRelFrame));
    at = put(at, char(mC0Enabled ? 1 : 0));
    at = putHandle(at, mC0Clamped);
    at = put(at, char(mC1Enabled ? 1 : 0));
    return putHandle(at, mC1Clamped);
}

const char* GraphKey::readGraphRecord(const char* at)
{
    qint32 frame;
    at = take(at, frame);
    // Assigned directly rather than through setRelFrame, whose shift of the handles would be
    // pointless: the record brings their positions and limits.
    mRelFrame = sCheckedFrame(frame);
    at = takeFlag(at, mC0Enabled);
    at = takeHandle(at, mC0Clamped);
    at = takeFlag(at, mC1Enabled);
    return takeHandle(at, mC1Clamped);
}

void GraphKey::writeKey(kWriteStream& dst)
{
    char record[sGraphRecordSize];
    // The length written is what was packed, and it has to equal sGraphRecordSize, the number of
    // bytes readKey takes back.
    dst.write(record, writeGraphRecord(record) - record);
}

// For a key whose frame comes from elsewhere: reads the flags and handles, leaving the frame and
// the handle mode untouched. The 4 bytes left off are the qint32 frame.
void GraphKey::readGraphKeyHandles(kReadStream& src)
{
    // the record without its frame
    char handles[sGraphRecordSize - 4];
    src.read(handles, sizeof(handles));
    const char* at = takeFlag(handles, mC0Enabled);
    at = takeHandle(at, mC0Clamped);
    at = takeFlag(at, mC1Enabled);
    takeHandle(at, mC1Clamped);
}

void GraphKey::readKey(kReadStream& src)
{
    // File versions up to 2 are left to the base class reader, and neither the record nor the mode
    // guess below applies to them.
    if (src.klFileVersion() <= 2)
        return Key::readKey(src);
    char record[sGraphRecordSize];
    src.read(record, sizeof(record));
    readGraphRecord(record);
    // the record holds no mode: recover it from where the handles stand
    guessCtrlsMode();
}
