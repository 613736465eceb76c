#ifndef PATHFIXTURE_H
#define PATHFIXTURE_H

#include "Animators/SmartPath/smartpathanimator.h"
#include "Animators/SmartPath/smartpathcollection.h"
#include "MovablePoints/pathpointshandler.h"
#include "MovablePoints/smartctrlpoint.h"
#include "MovablePoints/smartnodepoint.h"
#include "Private/Tasks/simpletask.h"
#include "canvas.h"
#include "document.h"
#include "support/points.h"

#include <gtest/gtest.h>

// A path in the text form of its nodes: "c0x c0y x y c2x c2y mode" for a normal
// node ("* *" for a disabled control), a lone t for a dissolved one.
inline SmartPath gPathFromText(QString text, const bool closed = false)
{
    SmartPath path;
    path.loadXKL(QStringRef(&text));
    path.getNodesRef().setClosed(closed);
    return path;
}

// One animated path in a scene, with its points.
struct PathFixture : public ::testing::Test
{
    Document document;
    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    qsptr<SmartPathCollection> paths = SelfRef::sCreate<SmartPathCollection>();
    qsptr<SmartPathAnimator> path;

    PathFixture() { scene->ca_addChild(paths); }

    SmartPathAnimator* load(const QString& text, const bool closed = false)
    {
        const auto anim = SelfRef::sCreate<SmartPathAnimator>(gPathFromText(text, closed));
        paths->addChild(anim);
        if (!path)
            path = anim;
        scene->newUndoRedoSet();
        scene->getUndoRedoStack()->clear();
        return anim.get();
    }

    PathPointsHandler* handler() const { return path->getPathPointsHandler(); }
    SmartNodePoint* point(const int i) const { return handler()->getPointWithId(i); }
    const Node* node(const int i) const { return path->getCurrentlyEdited()->getNodePtr(i); }
    QString text() const { return path->getCurrentlyEdited()->toXKL(); }
};

#endif // PATHFIXTURE_H
