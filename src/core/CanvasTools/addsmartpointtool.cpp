/*
 * Builds a path one node per click. A press starts a path, extends the current end node, adopts a
 * pressed end node or connects two ends, and leaves the resulting node current. The drag steps
 * pull that node's controls, and the release ends its transform and lets go of it once it is no
 * longer an end. The steps share nothing but the current end node and the gesture's startTransform
 * flag.
 */
#include "addsmartpointtool.h"

#include "Animators/SmartPath/smartpathcollection.h"
#include "Animators/boxtransformanimator.h"
#include "Boxes/smartvectorpath.h"
#include "MovablePoints/pathpointshandler.h"
#include "MovablePoints/smartnodepoint.h"
#include "canvas.h"
#include "canvasgesture.h"
#include "kevent.h"

// The old node is deselected before the new one is selected, so passing the node that is already
// current leaves it selected.
void AddSmartPointTool::setCurrentEndPoint(SmartNodePoint* const point)
{
    if (const auto old = mCurrentEndPoint.get())
        old->setSelected(false, nullptr);
    if (point)
        point->setSelected(true, nullptr);
    mCurrentEndPoint = point;
}

static SmartNodePoint* pressedEndNode(MovablePoint* const pressed)
{
    if (!pressed || !pressed->isSmartNodePoint())
        return nullptr;
    const auto node = static_cast<SmartNodePoint*>(pressed);
    return node->isEndPoint() ? node : nullptr;
}

void AddSmartPointTool::press(const kMouseEvent& e)
{
    // An end node that the scene's current mode does not show is dropped first, so the click
    // cannot extend a node the user cannot see.
    SmartNodePoint* end = mCurrentEndPoint;
    if (end && !end->isVisible(mScene.getCurrentCanvasMode())) {
        setCurrentEndPoint(nullptr);
        end = nullptr;
    }
    SmartNodePoint* const pressed = pressedEndNode(mScene.getPressedPoint());
    if (!pressed && !end)
        return newPathAt(e.pos);
    if (!pressed)
        return setCurrentEndPoint(end->actionAddPointAbsPos(e.pos));
    if (!end)
        return setCurrentEndPoint(pressed);
    // The current node stays as it is, and a drag that follows reshapes its controls.
    if (pressed == end)
        return;
    // The current path moves into the pressed one, before or after its nodes. The
    // points are then bound again by index, so the pressed node is found by where it was.
    const StdPointer<PathPointsHandler> handler = pressed->getHandler();
    // Id, position and count must be read before the connection, which can renumber the nodes.
    const int pressedId = pressed->getNodeId();
    const QPointF pressedPos = pressed->getRelativePos();
    const int countBefore = handler ? handler->count() : 0;
    if (!end->actionConnectToNormalPoint(pressed))
        return;
    if (!handler)
        return setCurrentEndPoint(nullptr);
    // With 3 nodes and the pressed one at id 0, a path of 2 nodes put in front makes the count 5,
    // so the id becomes 0 + (5 - 3) = 2. Nodes put behind leave id 0 at its old position, and it
    // is kept.
    int id = pressedId;
    const bool stayed =
        id < handler->count() && handler->getPointWithId(id)->getRelativePos() == pressedPos;
    if (!stayed)
        id += handler->count() - countBefore;
    const bool inRange = id >= 0 && id < handler->count();
    setCurrentEndPoint(inRange ? handler->getPointWithId(id) : nullptr);
}

// The click goes into the box's position and the first node sits at the box's own origin.
void AddSmartPointTool::newPathAt(const QPointF& pos)
{
    const auto path = SelfRef::sCreate<SmartVectorPath>();
    path->planCenterPivotPosition();
    mScene.getCurrentGroup()->addContained(path);
    mScene.clearBoxesSelection();
    mScene.addBoxToSelection(path.get());
    const QPointF relPos = path->mapAbsPosToRel(pos);
    path->getBoxTransformAnimator()->setPosition(relPos.x(), relPos.y());
    setCurrentEndPoint(path->getPathAnimator()->createNewSubPathAtRelPos(QPointF(0, 0)));
}

bool AddSmartPointTool::drag(const kMouseEvent& e)
{
    updateTransformation(e);
    return true;
}

void AddSmartPointTool::updateTransformation(const kMouseEvent& e)
{
    const auto node = mCurrentEndPoint.get();
    if (!node)
        return;
    if (mGesture.startTransform)
        node->startTransform();
    // The side without a neighbour decides which control follows the cursor: C2 after the last
    // node, C0 before the first. A node with both neighbours, as after a connection, moves C0
    // alone, so the segment on its other side keeps its shape.
    const bool hasNext = node->hasNextNormalPoint();
    const bool hasPrev = node->hasPrevNormalPoint();
    if (hasNext && hasPrev) {
        node->setCtrlsMode(CtrlsMode::corner);
        node->setC0Enabled(true);
        node->moveC0ToAbsPos(e.pos);
    } else if (!hasNext && !hasPrev) {
        node->setCtrlsMode(CtrlsMode::corner);
        node->setC2Enabled(true);
        node->moveC2ToAbsPos(e.pos);
    } else if (hasPrev) {
        node->setCtrlsMode(CtrlsMode::symmetric);
        node->moveC2ToAbsPos(e.pos);
    } else {
        node->setCtrlsMode(CtrlsMode::symmetric);
        node->moveC0ToAbsPos(e.pos);
    }
}

void AddSmartPointTool::release(const kMouseEvent&)
{
    const auto node = mCurrentEndPoint.get();
    if (!node)
        return;
    // A flag still set means that no drag step ran, so the node has no started transform to
    // finish.
    if (!mGesture.startTransform)
        node->finishTransform();
    if (!node->isEndPoint())
        setCurrentEndPoint(nullptr);
}

ToolCursor AddSmartPointTool::cursor() const
{
    return {":/cursors/cursor-pen.xpm", {4, 4}};
}
