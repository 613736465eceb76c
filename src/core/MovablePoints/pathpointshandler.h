#ifndef PATHPOINTSHANDLER_H
#define PATHPOINTSHANDLER_H

#include "Animators/SmartPath/node.h"
#include "Private/Tasks/simpletaskscheduler.h"
#include "Segments/ctrlsmode.h"
#include "normalsegment.h"
#include "pointshandler.h"

#include <vector>

class SmartNodePoint;
class SmartPath;
class SmartPathAnimator;

// The points of one animated path: one node point per node of the current value,
// point i bound to node i. Points are reused by index across rebuilds, so a point
// object stays the same while its path changes under it.
class PathPointsHandler : public PointsHandler
{
public:
    explicit PathPointsHandler(SmartPathAnimator* targetAnimator);

    SmartPath* targetPath() const;
    SmartPathAnimator* getTargetAnimator() const { return mTargetAnimator; }
    // the node point at the index, null outside the list
    SmartNodePoint* getPointWithId(int id) const;

    void updateAllPoints();
    void updatePoint(SmartNodePoint* point, int nodeId);
    void updatePoint(int nodeId);
    void updatePoints(int minId, int maxId);
    void updateAllPointsRadius();
    SmartNodePoint* createNewNodePoint(int index);
    SmartNodePoint* createAndAssignNewNodePoint(int nodeId);

    // removes the node at the next deferred processing, with the other pending
    // ones, the highest id first, so that each removal hits the node asked for
    void scheduleRemoveNode(int nodeId, bool approx = false);
    void flushNodesRemoval();

    int getPrevNodeId(int nodeId) const;
    int getNextNodeId(int nodeId) const;
    SmartNodePoint* getPrevNode(int nodeId) const;
    SmartNodePoint* getNextNode(int nodeId) const;
    SmartNodePoint* getPrevNormalNode(int nodeId) const;
    SmartNodePoint* getNextNormalNode(int nodeId) const;

    SmartNodePoint* getClosestNode(const QPointF& absPos, const qreal& maxDist) const;
    NormalSegment getNormalSegment(const QPointF& absPos, qreal invScale) const;
    // moves a dissolved node onto the piece of the path closest to relPos; returns
    // its id afterwards
    int moveToClosestSegment(int nodeId, const QPointF& relPos);

    // undoable edits through the animator
    void removeNode(int nodeId, bool approx);
    SmartNodePoint* addNewAtStart(const QPointF& relPos);
    SmartNodePoint* addNewAtEnd(const QPointF& relPos);
    void promoteToNormal(int nodeId);
    void demoteToDissolved(int nodeId, bool approx);
    void mergeNodes(int nodeId1, int nodeId2);
    SmartNodePoint* divideSegment(int node1Id, int node2Id, qreal t);
    void createSegment(int node1Id, int node2Id);
    void setCtrlsMode(int nodeId, CtrlsMode mode);
    void removeSegment(const NormalSegment& segment);

private:
    struct PendingRemoval
    {
        int fNodeId;
        bool fApprox;
    };

    // refreshes the points between the normal neighbours of a node
    void updateNormalNeighbourhood(int nodeId);
    // whether the points are linked for the path as it is: the same node objects of the
    // same types in a list closed or open alike
    bool linkedForCurrentStructure() const;
    void forgetLinkedStructure() { mLinkedTypes.clear(); }

    SimpleTaskScheduler mRemovalScheduler;
    SmartPathAnimator* const mTargetAnimator;
    QList<PendingRemoval> mPendingRemovals;
    // The structure of the last full rebuild, empty when a point was relinked since: a
    // frame change moves nodes without changing it, and then only positions are read.
    std::vector<NodeType> mLinkedTypes;
    bool mLinkedClosed = false;
};

#endif // PATHPOINTSHANDLER_H
