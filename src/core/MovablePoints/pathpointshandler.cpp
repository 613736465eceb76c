/*
 * Keeps one point per node of the path value being edited and turns requests about points into
 * animator actions addressed by node id. updateAllPoints brings the list in step: if the recorded
 * structure still fits it rereads positions, otherwise it resizes the list, cuts the links and
 * binds each point again. Creating or rebinding a point on its own drops the record, so the next
 * full update relinks. Methods that add a node look up the returned id in the list at once, so
 * they give a point only if the list already reaches that id.
 */
#include "pathpointshandler.h"

#include "Animators/SmartPath/smartpathanimator.h"
#include "Animators/dynamiccomplexanimator.h"
#include "simplemath.h"
#include "smartnodepoint.h"

#include <algorithm>

PathPointsHandler::PathPointsHandler(SmartPathAnimator* const targetAnimator)
    : mRemovalScheduler([this]() { flushNodesRemoval(); }), mTargetAnimator(targetAnimator)
{
}

SmartPath* PathPointsHandler::targetPath() const
{
    return mTargetAnimator->getCurrentlyEdited();
}

SmartNodePoint* PathPointsHandler::getPointWithId(const int id) const
{
    if (id < 0 || id >= count())
        return nullptr;
    // The cast relies on the list holding nothing but the node points that createNewNodePoint
    // inserts.
    return static_cast<SmartNodePoint*>(getPointAt(id));
}

bool PathPointsHandler::linkedForCurrentStructure() const
{
    const SmartPath* const path = targetPath();
    const int n = path->getNodeCount();
    // The counts are compared first so that the indices below are valid in all three lists. A
    // forgotten record has size 0 and so fails for a path with nodes.
    if (mLinkedTypes.size() != static_cast<size_t>(n) || count() != n ||
        path->isClosed() != mLinkedClosed)
        return false;
    for (int i = 0; i < n; i++) {
        const Node* const node = path->getNodePtr(i);
        // Comparing node addresses catches a replaced node even where its type is the same.
        if (getPointWithId(i)->getNode() != node || node->getType() != mLinkedTypes[i])
            return false;
    }
    return true;
}

void PathPointsHandler::updateAllPoints()
{
    // The links follow from the structure alone; positions are all that can have moved.
    if (linkedForCurrentStructure()) {
        for (int i = 0; i < count(); i++)
            getPointWithId(i)->updateFromNodeDataPosOnly();
        return;
    }
    SmartPath* const path = targetPath();
    const int nodeCount = path->getNodeCount();
    // Surplus points go from the end: with five points and three nodes, 4 and 3 are removed while
    // 0 to 2 are kept for reuse.
    while (count() > nodeCount)
        removeLast();
    // links are cleared before any point is refreshed, so a refreshed point may
    // link to later points that are not refreshed yet
    for (int i = 0; i < count(); i++) {
        const auto point = getPointWithId(i);
        point->setNode(nullptr);
        point->setPrevPoint(nullptr);
        point->setNextPoint(nullptr);
        point->setPrevNormalPoint(nullptr);
        point->setNextNormalPoint(nullptr);
    }
    while (count() < nodeCount)
        createNewNodePoint(count());
    for (int i = 0; i < count(); i++)
        updatePoint(i);
    // Recorded only after the loop above, because updatePoint forgets the record on each call.
    mLinkedTypes.resize(static_cast<size_t>(nodeCount));
    for (int i = 0; i < nodeCount; i++)
        mLinkedTypes[i] = path->getNodePtr(i)->getType();
    mLinkedClosed = path->isClosed();
}

void PathPointsHandler::updatePoint(SmartNodePoint* const point, const int nodeId)
{
    forgetLinkedStructure();
    point->setNode(targetPath()->getNodePtr(nodeId));
    point->updateFromNodeData();
}

void PathPointsHandler::updatePoint(const int nodeId)
{
    if (const auto point = getPointWithId(nodeId))
        updatePoint(point, nodeId);
}

void PathPointsHandler::updatePoints(const int minId, const int maxId)
{
    // On an empty list last would be -1 and the clamp range would be upside down.
    if (isEmpty())
        return;
    const int last = count() - 1;
    // Ids past either end are allowed: with four points, -1 to 2 refreshes 0 to 2.
    const int from = clamp(minId, 0, last);
    const int to = clamp(maxId, 0, last);
    for (int i = from; i <= to; i++)
        updatePoint(i);
}

void PathPointsHandler::updateAllPointsRadius()
{
    for (int i = 0; i < count(); i++) {
        const auto point = getPointWithId(i);
        point->updateRadius();
        point->updateCtrlsRadius();
    }
}

SmartNodePoint* PathPointsHandler::createNewNodePoint(const int index)
{
    // Inserting shifts the points behind index, so the record no longer fits.
    forgetLinkedStructure();
    const auto point = StdSelfRef::sCreate<SmartNodePoint>(this, mTargetAnimator);
    insertPt(index, point);
    return point.get();
}

SmartNodePoint* PathPointsHandler::createAndAssignNewNodePoint(const int nodeId)
{
    const auto point = createNewNodePoint(nodeId);
    updatePoint(point, nodeId);
    return point;
}

void PathPointsHandler::scheduleRemoveNode(const int nodeId, const bool approx)
{
    // A second request for a waiting node is ignored, so the approx of the first one counts.
    const bool pending =
        std::any_of(mPendingRemovals.begin(), mPendingRemovals.end(),
                    [nodeId](const PendingRemoval& removal) { return removal.fNodeId == nodeId; });
    if (!pending)
        mPendingRemovals.append({nodeId, approx});
    mRemovalScheduler.schedule();
}

void PathPointsHandler::flushNodesRemoval()
{
    // The waiting list is emptied before any removal runs, so a request made meanwhile goes into
    // the next batch. Ids 2 and 5 are removed as 5, then 2, since taking out 2 first would turn 5
    // into 4.
    auto removals = mPendingRemovals;
    mPendingRemovals.clear();
    std::sort(
        removals.begin(), removals.end(),
        [](const PendingRemoval& a, const PendingRemoval& b) { return a.fNodeId > b.fNodeId; });
    for (const auto& removal : removals)
        removeNode(removal.fNodeId, removal.fApprox);
}

int PathPointsHandler::getPrevNodeId(const int nodeId) const
{
    return targetPath()->prevNodeId(nodeId);
}

int PathPointsHandler::getNextNodeId(const int nodeId) const
{
    return targetPath()->nextNodeId(nodeId);
}

SmartNodePoint* PathPointsHandler::getPrevNode(const int nodeId) const
{
    return getPointWithId(getPrevNodeId(nodeId));
}

SmartNodePoint* PathPointsHandler::getNextNode(const int nodeId) const
{
    return getPointWithId(getNextNodeId(nodeId));
}

SmartNodePoint* PathPointsHandler::getPrevNormalNode(const int nodeId) const
{
    return getPointWithId(targetPath()->prevNormalId(nodeId));
}

SmartNodePoint* PathPointsHandler::getNextNormalNode(const int nodeId) const
{
    return getPointWithId(targetPath()->nextNormalId(nodeId));
}

SmartNodePoint* PathPointsHandler::getClosestNode(const QPointF& absPos, const qreal& maxDist) const
{
    SmartNodePoint* best = nullptr;
    qreal limit = maxDist;
    for (int i = 0; i < count(); i++) {
        const auto point = getPointWithId(i);
        const qreal dist = pointToLen(point->getAbsolutePos() - absPos);
        // The limit shrinks to each hit. A node exactly at maxDist counts, and of two equally
        // close ones the later wins: distances 8, 12 and 8 with maxDist 10 give the third.
        if (dist <= limit) {
            best = point;
            limit = dist;
        }
    }
    return best;
}

NormalSegment PathPointsHandler::getNormalSegment(const QPointF& absPos, const qreal invScale) const
{
    NormalSegment result;
    qreal tolerance = 5 * invScale;
    for (int i = 0; i < count(); i++) {
        const NormalSegment segment = getPointWithId(i)->getNextNormalSegment();
        if (!segment.isValid())
            continue;
        const qreal dist = segment.getAsAbsSegment().minDistanceTo(absPos);
        // Strict here, so of two equally close segments the earlier stays. At invScale 0.5 the
        // search starts at 2.5; with nothing nearer the result stays invalid.
        if (dist < tolerance) {
            result = segment;
            tolerance = dist;
        }
    }
    return result;
}

int PathPointsHandler::moveToClosestSegment(const int nodeId, const QPointF& relPos)
{
    qreal bestDist = 10000000.0;
    NormalSegment::SubSegment best{nullptr, nullptr, nullptr};
    // the kept sub-segment points into its parent, so the parents must outlive it
    QList<NormalSegment> segments;
    for (int i = 0; i < count(); i++) {
        const auto& segment = getPointWithId(i)->getNextNormalSegment();
        if (segment.isValid())
            segments << segment;
    }
    // Starts only once the list is complete, as growing it could move the segments that
    // sub-segments point to.
    for (const auto& segment : segments) {
        qreal dist;
        const auto sub = segment.getClosestSubSegmentForDummy(relPos, dist);
        if (sub.isValid() && dist < bestDist) {
            bestDist = dist;
            best = sub;
        }
    }
    if (!best.isValid())
        return nodeId;
    const int prevId = best.fFirstPt->getNodeId();
    // The node already ends the closest piece, so it stays where it is.
    if (prevId == nodeId)
        return nodeId;
    const int nextId = best.fLastPt->getNodeId();
    if (nextId == nodeId)
        return nodeId;
    // Taking node 2 out turns 5 and 6 into 4 and 5, so between them it gets id 5, the old prevId;
    // node 7 put between 2 and 3 gets 3, the old nextId.
    mTargetAnimator->actionMoveNodeBetween(nodeId, prevId, nextId);
    // removing the node first shifts a higher id down by one
    return nodeId < prevId ? prevId : nextId;
}

void PathPointsHandler::removeNode(const int nodeId, const bool approx)
{
    mTargetAnimator->actionRemoveNode(nodeId, approx);
}

SmartNodePoint* PathPointsHandler::addNewAtStart(const QPointF& relPos)
{
    return getPointWithId(mTargetAnimator->actionAddNewAtStart(relPos));
}

SmartNodePoint* PathPointsHandler::addNewAtEnd(const QPointF& relPos)
{
    return getPointWithId(mTargetAnimator->actionAddNewAtEnd(relPos));
}

void PathPointsHandler::updateNormalNeighbourhood(const int nodeId)
{
    const int prev = targetPath()->prevNormalId(nodeId);
    const int next = targetPath()->nextNormalId(nodeId);
    updatePoints(qMin(prev, next), qMax(prev, next));
}

void PathPointsHandler::promoteToNormal(const int nodeId)
{
    mTargetAnimator->actionPromoteToNormal(nodeId);
    updateNormalNeighbourhood(nodeId);
}

void PathPointsHandler::demoteToDissolved(const int nodeId, const bool approx)
{
    mTargetAnimator->actionDemoteToDissolved(nodeId, approx);
    updateNormalNeighbourhood(nodeId);
}

void PathPointsHandler::mergeNodes(const int nodeId1, const int nodeId2)
{
    mTargetAnimator->actionMergeNodes(nodeId1, nodeId2);
}

SmartNodePoint* PathPointsHandler::divideSegment(const int node1Id, const int node2Id,
                                                 const qreal t)
{
    return getPointWithId(mTargetAnimator->actionInsertNodeBetween(node1Id, node2Id, t));
}

void PathPointsHandler::createSegment(const int node1Id, const int node2Id)
{
    mTargetAnimator->actionConnectNodes(node1Id, node2Id);
}

void PathPointsHandler::setCtrlsMode(const int nodeId, const CtrlsMode mode)
{
    mTargetAnimator->actionSetNormalNodeCtrlsMode(nodeId, mode);
    updatePoint(nodeId);
}

void PathPointsHandler::removeSegment(const NormalSegment& segment)
{
    if (!segment.isValid())
        return;
    // Node 1 is the first dissolved node if the stretch has one, else the last node, so the cut is
    // made right after the first node.
    const auto first = segment.getNodeAt(0);
    const auto next = segment.getNodeAt(1);
    if (!first || !next)
        return;
    mTargetAnimator->actionDisconnectNodes(first->getNodeId(), next->getNodeId());
    const auto parent = mTargetAnimator->getParent();
    const auto collection = dynamic_cast<DynamicComplexAnimatorBase<SmartPathAnimator>*>(parent);
    // The cut may leave a detached part, which becomes a further path only if the parent is a
    // collection of paths; a missing parent fails the cast too.
    if (!collection || mTargetAnimator->getBaseValue().getLastDetached().isEmpty())
        return;
    const auto detached = mTargetAnimator->createFromDetached();
    collection->insertChild(detached, collection->ca_getNumberOfChildren());
}
