#include "Animators/SmartPath/smartpathcollection.h"
#include "Animators/boxtransformanimator.h"
#include "Boxes/smartvectorpath.h"
#include "MovablePoints/pathpointshandler.h"
#include "MovablePoints/smartnodepoint.h"
#include "canvas.h"
#include "kevent.h"

void Canvas::setCurrentSmartEndPoint(SmartNodePoint* const point)
{
    if (const auto old = mCurrentSmartEndPoint.get())
        old->setSelected(false, nullptr);
    if (point)
        point->setSelected(true, nullptr);
    mCurrentSmartEndPoint = point;
}

static SmartNodePoint* pressedEndNode(MovablePoint* const pressed)
{
    if (!pressed || !pressed->isSmartNodePoint())
        return nullptr;
    const auto node = static_cast<SmartNodePoint*>(pressed);
    return node->isEndPoint() ? node : nullptr;
}

void Canvas::handleAddSmartPointMousePress(const kMouseEvent& e)
{
    SmartNodePoint* end = mCurrentSmartEndPoint;
    if (end && !end->isVisible(mCurrentMode)) {
        clearCurrentSmartEndPoint();
        end = nullptr;
    }
    SmartNodePoint* const pressed = pressedEndNode(mPressedPoint);
    if (!pressed && !end)
        return addSmartPathAt(e.pos);
    if (!pressed)
        return setCurrentSmartEndPoint(end->actionAddPointAbsPos(e.pos));
    if (!end)
        return setCurrentSmartEndPoint(pressed);
    if (pressed == end)
        return;
    // The current path moves into the pressed one, before or after its nodes. The
    // points are then bound again by index, so the pressed node is found by where it was.
    const StdPointer<PathPointsHandler> handler = pressed->getHandler();
    const int pressedId = pressed->getNodeId();
    const QPointF pressedPos = pressed->getRelativePos();
    const int countBefore = handler ? handler->count() : 0;
    if (!end->actionConnectToNormalPoint(pressed))
        return;
    if (!handler)
        return clearCurrentSmartEndPoint();
    int id = pressedId;
    const bool stayed =
        id < handler->count() && handler->getPointWithId(id)->getRelativePos() == pressedPos;
    if (!stayed)
        id += handler->count() - countBefore;
    const bool inRange = id >= 0 && id < handler->count();
    setCurrentSmartEndPoint(inRange ? handler->getPointWithId(id) : nullptr);
}

void Canvas::addSmartPathAt(const QPointF& pos)
{
    const auto path = SelfRef::sCreate<SmartVectorPath>();
    path->planCenterPivotPosition();
    mCurrentContainer->addContained(path);
    clearBoxesSelection();
    addBoxToSelection(path.get());
    const QPointF relPos = path->mapAbsPosToRel(pos);
    path->getBoxTransformAnimator()->setPosition(relPos.x(), relPos.y());
    setCurrentSmartEndPoint(path->getPathAnimator()->createNewSubPathAtRelPos(QPointF(0, 0)));
}

void Canvas::handleAddSmartPointMouseMove(const kMouseEvent& e)
{
    const auto node = mCurrentSmartEndPoint.get();
    if (!node)
        return;
    if (mStartTransform)
        node->startTransform();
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

void Canvas::handleAddSmartPointMouseRelease(const kMouseEvent&)
{
    const auto node = mCurrentSmartEndPoint.get();
    if (!node)
        return;
    if (!mStartTransform)
        node->finishTransform();
    if (!node->isEndPoint())
        clearCurrentSmartEndPoint();
}
