/*
 * Runs the entries of the canvas point menu on smart nodes. An entry either calls its function for
 * one node after another or hands it the whole selection at once. Both look up their targets when
 * the entry is triggered, not when the menu is built.
 */
#include "canvas.h"
#include "smartnodepoint.h"
#include "typemenu.h"

namespace {

QList<SmartNodePoint*> selectedNodes(const Canvas* scene)
{
    QList<SmartNodePoint*> result;
    for (const auto point : scene->getSelectedPoints()) {
        if (point->isSmartNodePoint())
            result << static_cast<SmartNodePoint*>(point);
    }
    return result;
}

QList<StdPointer<SmartNodePoint>> nodeTargets(const Canvas* scene)
{
    QList<StdPointer<SmartNodePoint>> result;
    const auto pressed = scene->getPressedPoint();
    // A pressed node that cannot be selected, as updateFromNodeData() leaves a dissolved one, is
    // the sole target, and the selection is ignored.
    if (pressed && pressed->isSmartNodePoint() && !pressed->selectionEnabled()) {
        result << static_cast<SmartNodePoint*>(pressed);
        return result;
    }
    // guarded: an edit may drop the points of later targets
    for (const auto node : selectedNodes(scene))
        result << node;
    return result;
}

} // namespace

void TypeMenu<MovablePoint>::connectAction(QAction* const action, const NodeFunc& fn)
{
    // If the canvas is gone by the time of the trigger, the entry does nothing.
    const QPointer<Canvas> scene = mScene;
    QObject::connect(action, &QAction::triggered, action, [scene, fn]() {
        if (!scene)
            return;
        sRunOnEach<SmartNodePoint>(nodeTargets(scene), fn);
    });
}

void TypeMenu<MovablePoint>::connectListAction(QAction* const action, const NodesFunc& fn)
{
    const QPointer<Canvas> scene = mScene;
    QObject::connect(action, &QAction::triggered, action, [scene, fn]() {
        if (!scene)
            return;
        try {
            // One call gets the whole list, so a throw skips the nodes not yet handled.
            fn(selectedNodes(scene));
        } catch (const std::exception& e) {
            gPrintExceptionCritical(e);
        }
    });
}

QAction* TypeMenu<MovablePoint>::addNodeAction(const QString& text, const NodeFunc& fn)
{
    QAction* const action = addAction(text);
    connectAction(action, fn);
    return action;
}

QAction* TypeMenu<MovablePoint>::addNodesAction(const QString& text, const NodesFunc& fn)
{
    QAction* const action = addAction(text);
    connectListAction(action, fn);
    return action;
}
