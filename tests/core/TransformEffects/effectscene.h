/*
 * Gives the transform effect tests a scene, boxes with known transform values, and a way to
 * compare the results. A test adds boxes or groups, which are put into the scene or a given parent
 * and then placed, and hangs effects on them through the box's own effect collection. Placement
 * carries the values in both directions, so a box can be read before an operation and compared
 * after it. OutlineBox serves as a target whose path the test chooses, and its counter shows how
 * often followers ask for that path.
 */
#ifndef EFFECTSCENE_H
#define EFFECTSCENE_H

#include "core/Boxes/testbox.h"

#include "Animators/boxtransformanimator.h"
#include "Boxes/containerbox.h"
#include "Boxes/pathbox.h"
#include "Private/Tasks/simpletask.h"
#include "TransformEffects/transformeffectcollection.h"
#include "canvas.h"
#include "undoredostack.h"

#include <gtest/gtest.h>

#include <cmath>

// A box's own transform values, as the user sets them.
struct Placement
{
    QPointF pos;
    qreal rot = 0;
    QPointF scale = QPointF(1, 1);
    QPointF pivot = QPointF();
};

// Overwrites all four values at once, so place(box, {}) puts a box back to position 0, rotation 0,
// scale 1 and pivot 0, whatever it had before.
inline void place(BoundingBox* box, const Placement& p)
{
    const auto anim = box->getBoxTransformAnimator();
    anim->setPosition(p.pos.x(), p.pos.y());
    anim->setRotation(p.rot);
    anim->setScale(p.scale.x(), p.scale.y());
    anim->setPivot(p.pivot.x(), p.pivot.y());
}

inline Placement placementOf(BoundingBox* box)
{
    const auto anim = box->getBoxTransformAnimator();
    return {anim->pos(), anim->rot(), QPointF(anim->xScale(), anim->yScale()), anim->getPivot()};
}

// The tolerance is absolute and the same for scale, shear and translation entries. The first entry
// beyond it fails the comparison with both matrices printed.
inline ::testing::AssertionResult sameMatrix(const QMatrix& a, const QMatrix& b,
                                             double tolerance = 1e-6)
{
    const double diff[] = {a.m11() - b.m11(), a.m12() - b.m12(), a.m21() - b.m21(),
                           a.m22() - b.m22(), a.dx() - b.dx(),   a.dy() - b.dy()};
    for (const double d : diff) {
        if (std::abs(d) > tolerance) {
            return ::testing::AssertionFailure()
                   << "(" << a.m11() << " " << a.m12() << " " << a.m21() << " " << a.m22() << " "
                   << a.dx() << " " << a.dy() << ") vs (" << b.m11() << " " << b.m12() << " "
                   << b.m21() << " " << b.m22() << " " << b.dx() << " " << b.dy() << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// A path box whose outline the test sets; counts how often it is asked for it.
class OutlineBox : public PathBox
{
public:
    explicit OutlineBox(const QString& name = "outline") : PathBox(name, kBoxType::vectorPath) {}

    using PathBox::getRelativePath;
    kPath getRelativePath(qreal) const override
    {
        // Counted in a const getter, which is why the counter is mutable.
        fAsked++;
        return mOutline;
    }
    // The outline ignores the frame it is asked for, so no two frames differ.
    bool differenceInEditPathBetweenFrames(int, int) const override { return false; }

    // an edit, as the user makes it
    void setOutline(const kPath& outline)
    {
        mOutline = outline;
        // The outline has no keys, so an edit counts for the whole range of frames; followers
        // learn from this that what they measured is stale.
        prp_afterWholeInfluenceRangeChanged();
    }

    mutable int fAsked = 0;

private:
    kPath mOutline;
};

// an open outline of a line and a curve
inline kPath curvedOutline()
{
    kPath path;
    path.moveTo(0, 0);
    path.lineTo(40, 10);
    path.cubicTo(80, -30, 120, 90, 60, 120);
    return path;
}

// A scene to put boxes, groups and transform effects in.
class EffectScene : public ::testing::Test
{
protected:
    // Runs once the scene exists but before the members of a derived fixture are built, so boxes
    // declared there are added after this set is closed.
    EffectScene() { scene->newUndoRedoSet(); }
    // The body runs before the scene member is destroyed, so tasks still queued find the scene
    // alive.
    ~EffectScene() override { SimpleTask::sProcessAll(); }

    qsptr<TestBox> addBox(const QString& name, const Placement& p = {},
                          ContainerBox* parent = nullptr)
    {
        const auto box = SelfRef::sCreate<TestBox>(name);
        (parent ? parent : scene.get())->addContained(box);
        place(box.get(), p);
        return box;
    }

    qsptr<ContainerBox> addGroup(const QString& name, const Placement& p = {},
                                 ContainerBox* parent = nullptr)
    {
        const auto group = SelfRef::sCreate<ContainerBox>(name, kBoxType::group);
        (parent ? parent : scene.get())->addContained(group);
        place(group.get(), p);
        return group;
    }

    qsptr<OutlineBox> addOutline(const QString& name, const kPath& outline, const Placement& p = {},
                                 ContainerBox* parent = nullptr)
    {
        const auto box = SelfRef::sCreate<OutlineBox>(name);
        box->setOutline(outline);
        (parent ? parent : scene.get())->addContained(box);
        place(box.get(), p);
        return box;
    }

    template <class E> qsptr<E> addEffect(BoundingBox* box)
    {
        const auto effect = SelfRef::sCreate<E>();
        // The collection shares ownership with the caller, so an effect can outlive its place in
        // the box.
        box->getTransformEffectCollection()->addChild(effect);
        return effect;
    }

    // lets go of what the undo history keeps alive
    void forgetHistory()
    {
        // Steps still being gathered are closed into a set first, so that clearing the stack
        // reaches them too.
        scene->newUndoRedoSet();
        scene->getUndoRedoStack()->clear();
    }

    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
};

#endif // EFFECTSCENE_H
