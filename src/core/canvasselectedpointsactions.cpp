/*
 * Keeps the scene's selected path points and runs node edits on them. addPointToSelection() gives
 * each point a callback through which it can take itself out again, so deselecting a point also
 * has to clear that callback. Transforms are started, applied and then finished or cancelled over
 * the whole list. Node actions work on getSortedSelectedNodes(), highest id first, since joining,
 * splitting and merging can renumber nodes.
 */
#include "canvas.h"

#include "Animators/SmartPath/smartpathanimator.h"
#include "MovablePoints/movablepoint.h"
#include "MovablePoints/pathpointshandler.h"
#include "MovablePoints/smartnodepoint.h"

#include <QPointer>

#include <algorithm>

namespace {

// Node points change their path's current value in place: each path records its
// value once around such edits, so that one undo takes them all back.
class PathsRecord
{
public:
    // Several selected nodes may share a path, so each path is started only once; nodes without a
    // target animator are skipped.
    explicit PathsRecord(const QList<SmartNodePoint*>& nodes)
    {
        for (const auto node : nodes) {
            SmartPathAnimator* const path = node->getTargetAnimator();
            if (!path || mPaths.contains(path))
                continue;
            mPaths << path;
            path->prp_startTransform();
        }
    }
    ~PathsRecord()
    {
        // The guarded pointer turns null if a path was deleted during the edit, and such a path is
        // passed over.
        for (const auto& path : mPaths) {
            if (path)
                path->prp_finishTransform();
        }
    }
    Q_DISABLE_COPY(PathsRecord)

private:
    QList<QPointer<SmartPathAnimator>> mPaths;
};

} // namespace

// selection

void Canvas::addPointToSelection(MovablePoint* const point)
{
    if (point->isSelected())
        return;
    // The callback captures this scene and the point, so it must not outlive the selection; the
    // ways out below replace it with nullptr.
    point->setSelected(true, [this, point]() { removePointFromSelection(point); });
    mSelectedPoints << point;
    emit pointSelectionChanged();
    schedulePivotUpdate();
}

void Canvas::removePointFromSelection(MovablePoint* const point)
{
    point->setSelected(false, nullptr);
    mSelectedPoints.removeOne(point);
    emit pointSelectionChanged();
    schedulePivotUpdate();
}

void Canvas::clearPointsSelection()
{
    for (const auto point : mSelectedPoints)
        point->setSelected(false, nullptr);
    mSelectedPoints.clear();
    emit pointSelectionChanged();
    // elsewhere the pivot follows the boxes, which did not change
    if (mCurrentMode == CanvasMode::pointTransform)
        schedulePivotUpdate();
}

void Canvas::setPressedPoint(MovablePoint* const point)
{
    mPressedPoint = point;
}

void Canvas::clearLastPressedPoint()
{
    if (!mPressedPoint)
        return;
    mPressedPoint->setSelected(false, nullptr);
    mPressedPoint.clear();
}

void Canvas::clearPointsSelectionOrDeselect()
{
    // Works in two stages: the first call drops the points, and a further call with none selected
    // drops the boxes.
    if (mSelectedPoints.isEmpty()) {
        deselectAllBoxes();
        return;
    }
    clearPointsSelection();
    clearCurrentSmartEndPoint();
    // Comes after the list is emptied, because this only deselects the pressed point and does not
    // take it off the list.
    clearLastPressedPoint();
}

void Canvas::selectAndAddContainedPointsToSelection(const QRectF& absRect)
{
    const auto adder = [this](MovablePoint* point) { addPointToSelection(point); };
    const auto boxes = getSelectedBoxes();
    for (const auto box : boxes)
        box->selectAndAddContainedPointsToList(absRect, adder, mCurrentMode);
}

void Canvas::removeSelectedPointsAndClearList()
{
    if (mPressedPoint && mPressedPoint->isCtrlPoint()) {
        // only the control the user last pressed goes
        MovablePoint* const ctrl = mPressedPoint;
        // Ends any transform in progress while the control still exists, then takes it off the
        // selection before removing it.
        ctrl->finishTransform();
        removePointFromSelection(ctrl);
        ctrl->remove();
        schedulePivotUpdate();
        return;
    }
    // Uses a copy, as removing points may reach code that changes the list. Clearing each callback
    // first keeps a removed point from calling back into the selection.
    const auto points = mSelectedPoints;
    for (const auto point : points) {
        point->setSelected(false, nullptr);
        point->remove();
    }
    mSelectedPoints.clear();
    emit pointSelectionChanged();
    schedulePivotUpdate();
}

// transforms

void Canvas::startSelectedPointsTransform()
{
    for (const auto point : mSelectedPoints)
        point->startTransform();
}

void Canvas::finishSelectedPointsTransform()
{
    for (const auto point : mSelectedPoints)
        point->finishTransform();
}

void Canvas::cancelSelectedPointsTransform()
{
    for (const auto point : mSelectedPoints)
        point->cancelTransform();
}

void Canvas::moveSelectedPointsByAbs(const QPointF& by, const bool startTransform)
{
    if (startTransform)
        startSelectedPointsTransform();
    for (const auto point : mSelectedPoints)
        point->moveByAbs(by);
}

// Opens the transform and stores the pivot that the rotate and scale calls use, so one of them
// must run with startTransform set before the others can follow.
void Canvas::startSelectedPointsTransformAbout(const QPointF& absOrigin)
{
    // with local pivots a node turns and scales its controls about itself
    const bool local = getPivotLocal();
    for (const auto point : mSelectedPoints) {
        point->startTransform();
        point->saveTransformPivotAbsPos(local ? point->getAbsolutePos() : absOrigin);
    }
}

void Canvas::rotateSelectedPointsBy(const qreal degrees, const QPointF& absOrigin,
                                    const bool startTransform)
{
    if (startTransform)
        startSelectedPointsTransformAbout(absOrigin);
    for (const auto point : mSelectedPoints)
        point->rotateRelativeToSavedPivot(degrees);
}

void Canvas::scaleSelectedPointsBy(const qreal sx, const qreal sy, const QPointF& absOrigin,
                                   const bool startTransform)
{
    if (startTransform)
        startSelectedPointsTransformAbout(absOrigin);
    for (const auto point : mSelectedPoints)
        point->scaleRelativeToSavedPivot(sx, sy);
}

QPointF Canvas::getSelectedPointsAbsPivotPos() const
{
    // Avoids dividing by zero; without points the result is (0, 0).
    if (mSelectedPoints.isEmpty())
        return QPointF();
    QPointF sum;
    for (const auto point : mSelectedPoints)
        sum += point->getAbsolutePos();
    return sum / mSelectedPoints.count();
}

// nodes

QList<SmartNodePoint*> Canvas::getSortedSelectedNodes() const
{
    QList<SmartNodePoint*> nodes;
    for (const auto point : mSelectedPoints) {
        // This check is what makes the static_cast valid, as the selection may also hold control
        // points.
        if (point->isSmartNodePoint())
            nodes << static_cast<SmartNodePoint*>(point);
    }
    // With the highest id first, an edit that shifts the ids above a node leaves the nodes still
    // to come with theirs.
    std::sort(nodes.begin(), nodes.end(),
              [](SmartNodePoint* a, SmartNodePoint* b) { return a->getNodeId() > b->getNodeId(); });
    return nodes;
}

void Canvas::setPointCtrlsMode(const CtrlsMode mode)
{
    const auto nodes = getSortedSelectedNodes();
    // A named object lives until the method returns, so the paths are finished after all nodes are
    // changed. An unnamed temporary would finish them at once.
    const PathsRecord record(nodes);
    for (const auto node : nodes)
        node->setCtrlsMode(mode);
}

void Canvas::setSelectedSegmentsCtrlsEnabled(const bool enabled)
{
    QList<SmartNodePoint*> nodes;
    for (const auto point : mSelectedPoints) {
        if (point->isSmartNodePoint())
            nodes << static_cast<SmartNodePoint*>(point);
    }
    const PathsRecord record(nodes);
    for (const auto node : nodes) {
        // A segment changes only if both its ends are selected. With 1, 2 and 4 of an open path
        // selected, node 1 gets its C2 and node 2 its C0 changed, while 4 has no selected
        // neighbour.
        if (nodes.contains(node->getNextPoint()))
            node->setC2Enabled(enabled);
        if (nodes.contains(node->getPreviousPoint()))
            node->setC0Enabled(enabled);
    }
}

void Canvas::makeSegmentCurve()
{
    pushUndoRedoName("Make Segments Curves");
    setSelectedSegmentsCtrlsEnabled(true);
}

void Canvas::makeSegmentLine()
{
    pushUndoRedoName("Make Segments Lines");
    setSelectedSegmentsCtrlsEnabled(false);
}

bool Canvas::connectPoints()
{
    pushUndoRedoName("Connect Nodes");
    QList<SmartNodePoint*> ends;
    for (const auto node : getSortedSelectedNodes()) {
        if (node->isEndPoint())
            ends << node;
    }
    // Also true when there is nothing to connect; false is kept for a connection that was refused.
    if (ends.count() != 2)
        return true;
    SmartNodePoint* const first = ends.at(0);
    SmartNodePoint* const second = ends.at(1);
    // connecting renumbers the nodes: the points are found again by their nodes
    Node* const firstNode = first->getNode();
    Node* const secondNode = second->getNode();
    PathPointsHandler* const handler = first->getHandler();
    if (!second->actionConnectToNormalPoint(first))
        return false;
    // The old points may no longer match their nodes after the renumbering, so the selection is
    // rebuilt from the nodes' current ids.
    clearPointsSelection();
    for (const auto node : {firstNode, secondNode}) {
        if (const auto point = handler->getPointWithId(node->getNodeId()))
            addPointToSelection(point);
    }
    return true;
}

void Canvas::disconnectPoints()
{
    pushUndoRedoName("Disconnect Nodes");
    for (const auto node : getSortedSelectedNodes()) {
        SmartNodePoint* const next = node->getNextPoint();
        if (next && next->isSelected()) {
            node->actionDisconnectFromNormalPoint(next);
            // Only one pair is split per call, the first found from the highest id down; the split
            // changes the path the remaining nodes were read from.
            break;
        }
    }
    clearPointsSelection();
}

void Canvas::mergePoints()
{
    pushUndoRedoName("Merge Nodes");
    const auto nodes = getSortedSelectedNodes();
    if (nodes.count() == 2) {
        SmartNodePoint* const high = nodes.at(0);
        SmartNodePoint* const low = nodes.at(1);
        const bool bothEnds = low->isEndPoint() && high->isEndPoint();
        const bool neighbours = low->getPreviousPoint() == high || low->getNextPoint() == high;
        // Two joined nodes merge directly: the higher one leaves the selection first because it is
        // merged into the lower. Two end points are connected first, then this method runs again
        // on the pair that connectPoints() selected anew.
        if (neighbours && !bothEnds) {
            removePointFromSelection(high);
            low->actionMergeWithNormalPoint(high);
        } else if (bothEnds && connectPoints()) {
            mergePoints();
        }
        return;
    }
    // With any number of nodes other than two, each merges with its next node if that one is
    // selected too.
    for (const auto node : nodes) {
        SmartNodePoint* const next = node->getNextPoint();
        if (next && next->isSelected())
            node->actionMergeWithNormalPoint(next);
    }
    clearPointsSelection();
}

void Canvas::subdivideSegments()
{
    pushUndoRedoName("Subdivide Segments");
    for (const auto node : getSortedSelectedNodes()) {
        SmartNodePoint* const next = node->getNextPoint();
        // Splits at the curve parameter 0.5, which is not always half the length. Going from the
        // highest id down keeps new nodes from shifting those still to be handled.
        if (next && next->isSelected())
            NormalSegment(node, next).divideAtT(0.5);
    }
    clearPointsSelection();
}
