/*
 * Shows keyed values as curves over frames and edits their handles. The timeline is cut at the
 * keys into cached pieces: piece i ends at key i and starts at the key before it, with an open
 * piece at both ends, so n key frames make n + 1 pieces. Adding or removing a key splits or joins
 * pieces, a change empties the paths it touches, and drawing rebuilds the empty ones in view. The
 * constraint methods give handles their limits in frame and value.
 */
#include "graphanimator.h"

#include "Segments/pointhelpers.h"
#include "graphdrawing.h"

#include <QPaintDevice>
#include <QPainter>
#include <limits>

static constexpr qreal sLowest = std::numeric_limits<qreal>::lowest();
static constexpr qreal sHighest = std::numeric_limits<qreal>::max();

GraphAnimator::GraphAnimator(const QString& name) : Animator(name) {}

static const QVector<GraphAnimator::GraphPath>& wholeRangePaths()
{
    // One list shared by the animators that have no pieces of their own; static, since it is
    // returned by reference.
    static const QVector<GraphAnimator::GraphPath> paths{{QPainterPath(), iValueRange::EMINMAX}};
    return paths;
}

const QVector<GraphAnimator::GraphPath>& GraphAnimator::graph_getPaths() const
{
    return mKeyPaths.isEmpty() ? wholeRangePaths() : mKeyPaths;
}

void GraphAnimator::ensureKeyPaths()
{
    // most animators never get a key nor a graph view
    if (mKeyPaths.isEmpty())
        mKeyPaths = wholeRangePaths();
}

void GraphAnimator::prp_afterChangedAbsRange(const iValueRange& range, bool clip)
{
    Animator::prp_afterChangedAbsRange(range, clip);
    // Only empties paths; the rebuilding waits until the pieces are drawn.
    graph_updateKeysPath(prp_absRangeToRelRange(range));
}

// Finds the pieces that a range touches, both ends included. With keys at 10 and 20 the pieces end
// at 10, 20 and EMAX: the range 12 to 15 gives {1, 1}, while 10 to 10 gives {0, 1}, since a key's
// frame borders the pieces on both its sides.
std::pair<int, int>
GraphAnimator::graph_relFrameRangeToGraphPathIdRange(const iValueRange& range) const
{
    const auto firstIt =
        std::lower_bound(mKeyPaths.begin(), mKeyPaths.end(), range.min,
                         [](const GraphPath& p, int v) { return p.fRange.max < v; });
    QVector<GraphPath>::const_iterator lastIt;
    // No piece ends after EMAX, so a strict search would run off the end; this one stops at the
    // last piece.
    if (range.max == iValueRange::EMAX) {
        lastIt = std::lower_bound(mKeyPaths.begin(), mKeyPaths.end(), range.max,
                                  [](const GraphPath& p, int v) { return p.fRange.max < v; });
    } else {
        lastIt = std::upper_bound(mKeyPaths.begin(), mKeyPaths.end(), range.max,
                                  [](int v, const GraphPath& p) { return v < p.fRange.max; });
    }
    const int count = mKeyPaths.count();
    int first = static_cast<int>(firstIt - mKeyPaths.begin());
    int last = static_cast<int>(lastIt - mKeyPaths.begin());
    // Happens with an empty piece list, where both ids become -1; callers take that as nothing to
    // do.
    if (first >= count)
        first = -1;
    if (last >= count)
        last = count - 1;
    return {first, last};
}

void GraphAnimator::graph_updateKeysPath(const iValueRange& relFrameRange)
{
    const auto ids = graph_relFrameRangeToGraphPathIdRange(relFrameRange);
    if (ids.first < 0 || ids.second < 0)
        return;
    // An empty path is the mark that makes graph_drawKeysPath build the piece again.
    for (int i = ids.first; i <= ids.second; i++)
        mKeyPaths[i].fPath = QPainterPath();
}

// Expects the key to be in the list already, so that its index is also the index of the piece it
// cuts. With keys at 10 and 20, a new key at 14 has index 1: the piece 10 to 20 shrinks to 10 to
// 14, and a piece 14 to 20 is inserted after it.
void GraphAnimator::anim_afterKeyAdded(Key* key)
{
    ensureKeyPaths();
    const int id = anim_getKeyIndex(key);
    // A second key on an occupied frame adds no border, so the pieces stay as they are.
    if (id == -1 || anim_getKeys().isDuplicateAtIdex(id))
        return;
    if (id >= mKeyPaths.count())
        return;
    auto& path = mKeyPaths[id];
    // Kept before the maximum is overwritten, because the inserted piece takes it over.
    const int oldMax = path.fRange.max;
    path.fPath = QPainterPath();
    path.fRange.max = key->getRelFrame();
    mKeyPaths.insert(id + 1, {QPainterPath(), {key->getRelFrame(), oldMax}});
    // only the new key and its two neighbours have a new neighbour to respect
    graph_constrainCtrlsFrameValues(id - 1, id + 1);
}

// Undoes the split made for the key and expects it to be out of the list already. With keys at 10,
// 14 and 20, removing 14 leaves 20 at index 1, so piece 1 stretches from 10 to 20 and piece 2
// goes.
void GraphAnimator::anim_afterKeyRemoved(Key* key)
{
    const int frame = key->getRelFrame();
    // Another key still stands on this frame, so the border between the pieces remains.
    if (anim_getKeys().idAtFrame(frame) != -1)
        return;
    int d = anim_getNextKeyId(frame);
    // The last key was removed: the piece that ended at it has the index of the remaining key
    // count, and it now takes over the open end.
    if (d == -1)
        d = anim_getKeyCount();
    if (d >= mKeyPaths.count())
        return;
    mKeyPaths[d].fPath = QPainterPath();
    if (d + 1 < mKeyPaths.count()) {
        mKeyPaths[d].fRange.max = mKeyPaths[d + 1].fRange.max;
        mKeyPaths.removeAt(d + 1);
    }
}

void GraphAnimator::graph_constrainCtrlsFrameValues()
{
    graph_constrainCtrlsFrameValues(0, anim_getKeyCount() - 1);
}

void GraphAnimator::graph_constrainCtrlsFrameValues(const int first, const int last)
{
    const int count = anim_getKeyCount();
    // Callers may pass ids just outside the list, such as -1 when the first key is new. Without
    // keys the upper bound is -1 and the loop does not run.
    const int from = qMax(0, first);
    const int to = qMin(count - 1, last);
    for (int i = from; i <= to; i++) {
        const auto key = anim_getKeyAtIndex<GraphKey>(i);
        if (i > 0) {
            // A handle may not reach past the neighbouring key's frame, or the curve could run
            // back in time. At the outer ends there is no neighbour, so the limit is the widest a
            // qreal allows.
            key->constrainC0MinFrame(anim_getKeyAtIndex<GraphKey>(i - 1)->getRelFrame());
        } else {
            key->constrainC0MinFrame(sLowest);
        }
        if (i < count - 1) {
            key->constrainC1MaxFrame(anim_getKeyAtIndex<GraphKey>(i + 1)->getRelFrame());
        } else {
            key->constrainC1MaxFrame(sHighest);
        }
        qreal minValue;
        qreal maxValue;
        // The value limits are asked for once per handle, since they may differ between the two.
        graph_getValueConstraints(key, QrealPointType::c0Pt, minValue, maxValue);
        key->constrainC0Value(minValue, maxValue);
        graph_getValueConstraints(key, QrealPointType::c1Pt, minValue, maxValue);
        key->constrainC1Value(minValue, maxValue);
    }
}

// Fits a new key into an existing curve by cutting the curve in two at the key's frame and handing
// the control points to the three keys. The key's own value is not set here, so the shape is kept
// only if that value already lies on the curve.
void GraphAnimator::graph_adjustCtrlsForKeyAdd(GraphKey* key)
{
    const int frame = key->getRelFrame();
    const auto prev = anim_getKeyAtIndex<GraphKey>(anim_getPrevKeyId(frame));
    const auto next = anim_getKeyAtIndex<GraphKey>(anim_getNextKeyId(frame));
    if (!prev || !next)
        return;
    // The key must lie strictly between its neighbours; on an end there would be nothing to cut.
    if (!(prev->getRelFrame() < frame && frame < next->getRelFrame()))
        return;
    // Without handles on either side there is no bend to preserve.
    if (!prev->getC1Enabled() && !next->getC0Enabled())
        return;
    const auto xSeg = getGraphXSegment(prev, next);
    const auto ySeg = getGraphYSegment(prev, next);
    double t;
    // Frame and value share one parameter, so t is solved from the frame and the value curve is
    // cut at the same t. With frames 0, 10, 20, 30 and a key at 15, t is 0.5: prev's handle goes
    // to 5, the key's to 10 and 20, and next's to 25.
    const auto xDiv = gDividedAtX(xSeg, frame, &t);
    const auto yDiv = ySeg.dividedAtT(t);
    prev->startFrameAndValueTransform();
    next->startFrameAndValueTransform();
    prev->setC1Frame(xDiv.first.c1());
    prev->setC1Value(yDiv.first.c1());
    key->setC0Frame(xDiv.first.c2());
    key->setC0Value(yDiv.first.c2());
    key->setC1Frame(xDiv.second.c1());
    key->setC1Value(yDiv.second.c1());
    next->setC0Frame(xDiv.second.c2());
    next->setC0Value(yDiv.second.c2());
    // Both halves need their two handles, even where one side had none before the cut.
    prev->setC1Enabled(true);
    key->setC0Enabled(true);
    key->setC1Enabled(true);
    next->setC0Enabled(true);
    prev->finishFrameAndValueTransform();
    next->finishFrameAndValueTransform();
}

// Finds the curve's value at the frame and returns how far it lies from prevKey's frame towards
// nextKey's: with keys at 10 and 20, a value of 12 gives 0.2. This makes sense only where graph
// values are themselves frames, and the two keys must stand on different frames.
qreal GraphAnimator::graph_prevKeyWeight(const GraphKey* prevKey, const GraphKey* nextKey,
                                         qreal frame) const
{
    const auto xSeg = getGraphXSegment(prevKey, nextKey);
    const auto ySeg = getGraphYSegment(prevKey, nextKey);
    const qreal t = gTFromX(xSeg, frame);
    const qreal y = gCubicValueAtT(ySeg, t);
    const int prevFrame = prevKey->getRelFrame();
    const int nextFrame = nextKey->getRelFrame();
    return (y - prevFrame) / (nextFrame - prevFrame);
}

void GraphAnimator::graph_getFrameConstraints(GraphKey* key, QrealPointType type,
                                              qreal& minMoveFrame, qreal& maxMoveFrame) const
{
    // The key itself may move to whatever frame it likes; only handles are limited.
    if (type == QrealPointType::keyPt) {
        minMoveFrame = sLowest;
        maxMoveFrame = sHighest;
        return;
    }
    const int d = key->getRelFrame();
    const auto prev = key->getPrevKey();
    const auto next = key->getNextKey();
    // Beside an outer key there is no neighbour to stop at, so the handle gets 5000 frames of
    // room.
    const int p = prev ? prev->getRelFrame() : d - 5000;
    const int n = next ? next->getRelFrame() : d + 5000;
    const bool symmetric = key->getCtrlsMode() == CtrlsMode::symmetric;
    if (type == QrealPointType::c1Pt) {
        minMoveFrame = d;
        // In symmetric mode the other handle mirrors this one and must not pass its own neighbour
        // either. With neighbours at 10 and 30 and the key at 14, c1 stops at 18, where its mirror
        // image reaches 10.
        maxMoveFrame = symmetric && key->getC0Enabled() ? qMin(2 * d - p, n) : n;
    } else {
        maxMoveFrame = d;
        minMoveFrame = symmetric && key->getC1Enabled() ? qMax(2 * d - n, p) : p;
    }
}

void GraphAnimator::graph_getFrameValueConstraints(GraphKey* key, QrealPointType type,
                                                   qreal& minMoveFrame, qreal& maxMoveFrame,
                                                   qreal& minMoveValue, qreal& maxMoveValue) const
{
    graph_getFrameConstraints(key, type, minMoveFrame, maxMoveFrame);
    graph_getValueConstraints(key, type, minMoveValue, maxMoveValue);
}

// Widens the bounds passed in, so callers seed them, and tells whether a key lay in the frame
// range. Handles count as well as keys, because a cubic curve stays within the span of its control
// points.
bool GraphAnimator::graph_foldKeyValueBounds(qreal& low, qreal& high, int startFrame,
                                             int endFrame) const
{
    bool any = false;
    for (const auto k : anim_getKeys()) {
        const auto key = static_cast<GraphKey*>(k);
        const int absFrame = key->getAbsFrame();
        // Stopping here relies on the keys being in frame order.
        if (absFrame > endFrame)
            break;
        if (absFrame < startFrame)
            continue;
        any = true;
        for (const qreal v : {key->getValueForGraph(), key->getC0Value(), key->getC1Value()}) {
            low = qMin(low, v);
            high = qMax(high, v);
        }
    }
    return any;
}

std::pair<qreal, qreal> GraphAnimator::graph_getMinAndMaxValues() const
{
    if (!anim_hasKeys())
        return {0, 0};
    qreal minVal = 100000;
    // The seeds are reversed, low above high, so that key values can pull both inwards.
    qreal maxVal = -100000;
    graph_foldKeyValueBounds(minVal, maxVal);
    // One percent of the span, but at least 1, so a flat graph still has height: values all at 50
    // give 49 to 51, and 0 to 500 gives -5 to 505.
    const qreal margin = qMax(0.01 * (maxVal - minVal), 1.);
    return {minVal - margin, maxVal + margin};
}

std::pair<qreal, qreal> GraphAnimator::graph_getMinAndMaxValuesBetweenFrames(int startFrame,
                                                                             int endFrame) const
{
    if (!anim_hasKeys())
        return {0, 0};
    qreal minVal = 100000;
    qreal maxVal = -100000;
    if (!graph_foldKeyValueBounds(minVal, maxVal, startFrame, endFrame))
        return {99999, -99999};
    const qreal margin = qMax(0.01 * (maxVal - minVal), 1.);
    return {minVal - margin, maxVal + margin};
}

// Builds one piece in relative frames and graph values. A null key means the piece is open on that
// side, and it becomes a straight line; with both null it spans the whole timeline.
QPainterPath GraphAnimator::graph_getPathForSegment(const GraphKey* prevKey,
                                                    const GraphKey* nextKey) const
{
    // frames far enough out to stand for the whole timeline on either side
    constexpr qreal farFrame = 50000;
    QPainterPath path;
    if (prevKey && nextKey) {
        path.moveTo(prevKey->getRelFrame(), prevKey->getValueForGraph());
        path.cubicTo(QPointF(prevKey->getC1Frame(), prevKey->getC1Value()),
                     QPointF(nextKey->getC0Frame(), nextKey->getC0Value()),
                     QPointF(nextKey->getRelFrame(), nextKey->getValueForGraph()));
    } else if (prevKey) {
        path.moveTo(prevKey->getRelFrame(), prevKey->getValueForGraph());
        path.lineTo(farFrame, graph_valueOutsideKeys(farFrame, prevKey));
    } else if (nextKey) {
        path.moveTo(-farFrame, graph_valueOutsideKeys(-farFrame, nextKey));
        path.lineTo(nextKey->getRelFrame(), nextKey->getValueForGraph());
    } else {
        path.moveTo(-farFrame, graph_valueOutsideKeys(-farFrame, nullptr));
        path.lineTo(farFrame, graph_valueOutsideKeys(farFrame, nullptr));
    }
    return path;
}

qreal GraphAnimator::graph_valueOutsideKeys(const qreal relFrame, const GraphKey*) const
{
    // Outside the keys value equals frame here, a diagonal, whichever key is nearest.
    return relFrame;
}

QrealPoint* GraphAnimator::graph_getPointAt(qreal value, qreal frame, qreal pixelsPerFrame,
                                            qreal pixelsPerValue)
{
    // Where points overlap, the first key in list order that reports a hit wins.
    for (const auto k : anim_getKeys()) {
        const auto key = static_cast<GraphKey*>(k);
        const auto point = key->mousePress(frame, value, pixelsPerFrame, pixelsPerValue);
        if (point)
            return point;
    }
    return nullptr;
}

void GraphAnimator::gAddKeysInRectToList(const QRectF& frameValueRect, QList<GraphKey*>& keys)
{
    for (const auto k : anim_getKeys()) {
        const auto key = static_cast<GraphKey*>(k);
        if (key->isInsideRect(frameValueRect))
            keys.append(key);
    }
}

// Groups selected keys into runs of direct neighbours. Of six keys with 1, 2, 3, 5 and 6 selected,
// it appends {1, 2, 3} and {5, 6}; a key alone spans no segment and is dropped.
void GraphAnimator::graph_getSelectedSegments(QList<QList<GraphKey*>>& segments)
{
    QList<GraphKey*> run;
    for (const auto k : anim_getSelectedKeys()) {
        const auto key = static_cast<GraphKey*>(k);
        if (!run.isEmpty() && run.last()->getNextKey() != key) {
            if (run.count() > 1)
                segments.append(run);
            run.clear();
        }
        run.append(key);
    }
    // The last run has no later key to close it, so it is added here.
    if (run.count() > 1)
        segments.append(run);
}

void GraphAnimator::graph_drawKeysPath(QPainter* p, const QColor& paintColor,
                                       const iValueRange& absFrameRange)
{
    const auto relRange = prp_absRangeToRelRange(absFrameRange);
    // Without this an animator that never had a key would have no pieces, and its line would not
    // be drawn.
    ensureKeyPaths();
    const auto ids = graph_relFrameRangeToGraphPathIdRange(relRange);
    if (ids.first == -1 || ids.second == -1)
        return;
    const QTransform world = p->worldTransform();
    // the cached paths are in relative frames
    const QTransform toDevice =
        QTransform::fromTranslate(absFrameRange.min - relRange.min, 0) * world;
    // a pen's width past the device on either side
    const double minX = -8;
    // Without a device the width is unknown, so the limit is set too far out to cut anything.
    const double maxX = p->device() ? p->device()->width() + 8 : 1e9;
    QList<QPolygonF> polylines;
    for (int j = ids.first; j <= ids.second; j++) {
        auto& path = mKeyPaths[j];
        if (path.fPath.isEmpty()) {
            // Piece j lies between keys j - 1 and j; at the outer pieces one of the two does not
            // exist, which gives the straight line.
            path.fPath = graph_getPathForSegment(anim_getKeyAtIndex<GraphKey>(j - 1),
                                                 anim_getKeyAtIndex<GraphKey>(j));
        }
        GraphDrawing::appendFlattened(path.fPath, toDevice, minX, maxX, polylines);
    }
    GraphDrawing::strokeCurves(p, polylines, paintColor);
    p->setPen(Qt::NoPen);
    // The keys are drawn without the view's transform, which drawKey receives separately.
    p->resetTransform();
    // Piece j ends at key j, so the last piece's end key lies beyond the view and is left out.
    // With keys at 10 and 20 and a view from 5 to 15, only key 10 is drawn.
    for (int j = ids.first; j < ids.second; j++) {
        if (const auto key = anim_getKeyAtIndex<GraphKey>(j))
            GraphDrawing::drawKey(p, *key, paintColor, world);
    }
    p->setWorldTransform(world);
}

void GraphAnimator::graph_setCtrlsModeForSelectedKeys(CtrlsMode mode)
{
    for (const auto k : anim_getSelectedKeys()) {
        const auto key = static_cast<GraphKey*>(k);
        // recorded, and the handles brought into the mode's shape
        key->setCtrlsModeAction(mode);
        anim_updateAfterChangedKey(key);
    }
}

void GraphAnimator::graph_enableCtrlPtsForSelected()
{
    for (const auto k : anim_getSelectedKeys()) {
        const auto key = static_cast<GraphKey*>(k);
        key->setC1Enabled(true);
        key->setC0Enabled(true);
        anim_updateAfterChangedKey(key);
    }
}

// Opens a change of the selected keys; the moves follow, and then either finish or cancel closes
// it.
void GraphAnimator::graph_startSelectedKeysTransform()
{
    for (const auto k : anim_getSelectedKeys()) {
        static_cast<GraphKey*>(k)->startFrameAndValueTransform();
    }
}

void GraphAnimator::graph_finishSelectedKeysTransform()
{
    for (const auto k : anim_getSelectedKeys()) {
        static_cast<GraphKey*>(k)->finishFrameAndValueTransform();
    }
}

void GraphAnimator::graph_cancelSelectedKeysTransform()
{
    for (const auto k : anim_getSelectedKeys()) {
        static_cast<GraphKey*>(k)->cancelFrameAndValueTransform();
    }
}

// The first step of a drag: it opens the transform and moves in one go. Later steps use
// graph_changeSelectedKeysFrameAndValue, which expects the transform to be open.
void GraphAnimator::graph_changeSelectedKeysFrameAndValueStart(const QPointF& frameValueChange)
{
    const auto keys = anim_getSelectedKeys();
    for (const auto k : keys) {
        const auto key = static_cast<GraphKey*>(k);
        key->startFrameAndValueTransform();
        key->changeFrameAndValueBy(frameValueChange);
    }
}

void GraphAnimator::graph_changeSelectedKeysFrameAndValue(const QPointF& frameValueChange)
{
    const auto keys = anim_getSelectedKeys();
    for (const auto k : keys)
        static_cast<GraphKey*>(k)->changeFrameAndValueBy(frameValueChange);
}

// The frame half of the curve between two keys, which must both exist; getGraphYSegment gives the
// value half, and one t addresses the same point in both.
qCubicSegment1D getGraphXSegment(const GraphKey* prevKey, const GraphKey* nextKey)
{
    return qCubicSegment1D(prevKey->getRelFrame(), prevKey->getC1Frame(), nextKey->getC0Frame(),
                           nextKey->getRelFrame());
}

qCubicSegment1D getGraphYSegment(const GraphKey* prevKey, const GraphKey* nextKey)
{
    return qCubicSegment1D(prevKey->getValueForGraph(), prevKey->getC1Value(),
                           nextKey->getC0Value(), nextKey->getValueForGraph());
}

// Cuts a curve where its value goes beyond both ends, so the peak or dip falls on a border between
// fragments. Values 0, 4, 4, 0 peak at 3 for t 0.5 and give two halves. Inner bends that stay
// between the end values cause no cut.
QList<std::pair<qCubicSegment1D, qCubicSegment1D>>
splitSegmentOnExtremas(const qCubicSegment1D& xSeg, const qCubicSegment1D& ySeg)
{
    const qreal lo = ySeg.minPointValue();
    const qreal hi = ySeg.maxPointValue();
    const qreal endLo = qMin(ySeg.p0(), ySeg.p1());
    const qreal endHi = qMax(ySeg.p0(), ySeg.p1());
    const bool lower = lo < endLo;
    const bool higher = hi > endHi;
    QList<qreal> ts;
    if (lower && higher) {
        qreal t1 = ySeg.tWithSmallestValue();
        qreal t2 = ySeg.tWithBiggestValue();
        // Fragments are taken from 0 towards 1, so the earlier extreme has to come first.
        if (t1 > t2)
            std::swap(t1, t2);
        ts = {t1, t2};
    } else if (lower)
        ts = {ySeg.tWithSmallestValue()};
    else if (higher)
        ts = {ySeg.tWithBiggestValue()};
    else
        return {{xSeg, ySeg}};
    QList<std::pair<qCubicSegment1D, qCubicSegment1D>> result;
    qreal prevT = 0;
    // Closes the last fragment: cuts at 0.2 and 0.7 give 0 to 0.2, 0.2 to 0.7 and 0.7 to 1.
    ts << 1;
    for (const qreal t : ts) {
        // Both halves are cut at the same t, so each pair still describes one stretch of the
        // curve.
        result << std::make_pair(xSeg.tFragment(prevT, t), ySeg.tFragment(prevT, t));
        prevT = t;
    }
    return result;
}

QDebug operator<<(QDebug out, const qCubicSegment1D& seg)
{
    QDebugStateSaver saver(out);
    // Streamed as a plain character string, because QDebug would put quotes around a QString.
    out.nospace() << QString("{ %1, %2, %3, %4 }")
                         .arg(seg.p0())
                         .arg(seg.c1())
                         .arg(seg.c2())
                         .arg(seg.p1())
                         .toUtf8()
                         .constData();
    return out;
}
