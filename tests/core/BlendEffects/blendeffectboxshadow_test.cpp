/*
 * Checks the extra rows that a scene or layer lists for boxes whose blend effects draw them at
 * another place. An effect change queues a rebuild, which runs when the tasks are processed; a
 * test can also ask for it directly, and a move rebuilds at once. The rows share one list with the
 * boxes and so shift their indices. A rebuild makes new row objects, so tests fetch the row again
 * afterwards. Switching a row switches its effect, and the effect holds the undoable state.
 */
#include "core/Boxes/testbox.h"

#include "Animators/boxtargetproperty.h"
#include "Animators/boxtransformanimator.h"
#include "Animators/comboboxproperty.h"
#include "Animators/intanimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealkey.h"
#include "BlendEffects/blendeffectboxshadow.h"
#include "BlendEffects/blendeffectcollection.h"
#include "BlendEffects/moveblendeffect.h"
#include "BlendEffects/targetedblendeffect.h"
#include "Boxes/containerbox.h"
#include "Private/Tasks/simpletask.h"
#include "canvas.h"
#include "swt_rulescollection.h"
#include "undoredostack.h"

#include <gtest/gtest.h>

namespace {

// A scene holding P on top of Q on top of R.
class ShadowFixture : public ::testing::Test
{
protected:
    // Inserting at the current count appends, so P gets index 0, the top. The set is closed at the
    // end to keep this setup out of the steps that the tests undo.
    ShadowFixture()
    {
        for (const auto& name : {"P", "Q", "R"}) {
            const auto box = SelfRef::sCreate<TestBox>(name);
            scene->insertContained(scene->getContained().count(), box);
            boxes << box;
        }
        scene->newUndoRedoSet();
    }

    // Switches the box's blend effects on as well, since a box with them off does not use its
    // effects. The returned pointer is not an owner; the box's collection keeps the effect alive.
    template <class E> E* addEffect(BoundingBox* box)
    {
        const auto effect = SelfRef::sCreate<E>();
        box->getBlendEffectCollection()->addChild(effect);
        box->setBlendEffectsVisible(true);
        return effect.get();
    }
    // A z-index of 1 lifts Q over one box, P, so its row is expected directly above P.
    MoveBlendEffect* moveQUp()
    {
        const auto effect = addEffect<MoveBlendEffect>(boxes[1].get());
        effect->getZIndexAnimator()->setCurrentBaseValue(1);
        return effect;
    }

    // the scene's contained list from the top, rows marked with a star
    QStringList rows() const
    {
        QStringList names;
        for (const auto& obj : scene->getContained())
            names << obj->prp_getName() + (obj->toBlendEffectBoxShadow() ? "*" : "");
        return names;
    }
    // Null while there are no rows. The result is valid until the next rebuild, so it is not kept
    // across one.
    BlendEffectBoxShadow* row() const
    {
        return scene->getBlendEffectShadows().isEmpty()
                   ? nullptr
                   : scene->getBlendEffectShadows().first().get();
    }

    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    QList<qsptr<TestBox>> boxes;
};

// A frame step walks the box list when the scene holds boxes only, and the whole
// contained list once rows stand among them: either way every box follows.
TEST(ShadowRows, FrameStepsReachEveryBoxWithAndWithoutRows)
{
    for (const bool withRow : {false, true}) {
        const auto scene = SelfRef::sCreate<Canvas>();
        QList<QrealAnimator*> xs;
        for (const auto& name : {"P", "Q", "R"}) {
            const auto box = SelfRef::sCreate<TestBox>(name);
            scene->insertContained(scene->getContained().count(), box);
            const auto x = box->getBoxTransformAnimator()->getPosAnimator()->getXAnimator();
            x->anim_appendKey(StdSelfRef::sCreate<QrealKey>(0, 0, x));
            // The value equals the frame between 0 and 10, so at frame 4 each box must read 4. A
            // box that missed the step would still read 0.
            x->anim_appendKey(StdSelfRef::sCreate<QrealKey>(10, 10, x));
            xs << x;
            // Gives the effect to the second box, Q, so that its row lands among the boxes and not
            // behind them.
            if (withRow && xs.count() == 2) {
                const auto effect = SelfRef::sCreate<MoveBlendEffect>();
                box->getBlendEffectCollection()->addChild(effect);
                box->setBlendEffectsVisible(true);
                effect->getZIndexAnimator()->setCurrentBaseValue(1);
            }
        }
        scene->updateUIElementsForBlendEffects();
        ASSERT_EQ(scene->getBlendEffectShadows().isEmpty(), !withRow);
        scene->anim_setAbsFrame(4);
        for (const auto x : xs)
            EXPECT_NEAR(x->getEffectiveValue(), 4, 1e-3) << withRow;
    }
}

// Covers both directions: Q is raised over P, and P is sent below R by a targeted effect whose
// position 1 means below. The rows therefore stand at both ends of the list.
TEST_F(ShadowFixture, RebuildPlacesRowsWhereTheBoxesAreDrawnAndRecordsNothing)
{
    moveQUp();
    const auto targeted = addEffect<TargetedBlendEffect>(boxes[0].get());
    targeted->getTargetProperty()->setTarget(boxes[2].get());
    targeted->getPositionProperty()->setCurrentValue(1);
    scene->newUndoRedoSet();

    scene->updateUIElementsForBlendEffects();
    EXPECT_EQ(rows(), (QStringList{"Q*", "P", "Q", "R", "P*"}));
    // a rebuild replaces the rows, it does not add to them
    const auto first = scene->getBlendEffectShadows().first();
    scene->updateUIElementsForBlendEffects();
    EXPECT_EQ(rows(), (QStringList{"Q*", "P", "Q", "R", "P*"}));
    EXPECT_NE(scene->getBlendEffectShadows().first(), first);
    // False means nothing was recorded. Rows are derived from the effects, so rebuilding them must
    // not leave a step for the user to undo.
    EXPECT_FALSE(scene->newUndoRedoSet());
}

TEST_F(ShadowFixture, EffectChangesRebuildTheRowsOnceTheyAreOver)
{
    const auto effect = moveQUp();
    SimpleTask::sProcessAll();
    EXPECT_EQ(rows(), (QStringList{"Q*", "P", "Q", "R"}));
    // With a z-index of 0 the box is drawn in its own place and needs no row.
    effect->getZIndexAnimator()->setCurrentBaseValue(0);
    SimpleTask::sProcessAll();
    EXPECT_EQ(rows(), (QStringList{"P", "Q", "R"}));
}

TEST_F(ShadowFixture, RowSwitchIsTheEffectsStepAndUndoesAfterARebuild)
{
    const auto effect = moveQUp();
    SimpleTask::sProcessAll();
    scene->newUndoRedoSet();
    ASSERT_TRUE(row());

    // The row passes the switch on to its effect. The rebuild then makes a new row, which has to
    // read the hidden state from the effect.
    row()->setVisible(false);
    EXPECT_FALSE(effect->isVisible());
    SimpleTask::sProcessAll();
    ASSERT_TRUE(row());
    EXPECT_FALSE(row()->isVisible());
    EXPECT_TRUE(scene->newUndoRedoSet());
    EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo Hide Effect");

    // The undo acts on the effect, so it works although the row that was clicked has been replaced
    // since.
    scene->undo();
    EXPECT_TRUE(effect->isVisible());
    SimpleTask::sProcessAll();
    ASSERT_TRUE(row());
    EXPECT_TRUE(row()->isVisible());
    // switching the effect switches its row
    effect->setVisible(false);
    // No tasks are processed in between: the existing row follows its effect directly.
    EXPECT_FALSE(row()->isVisible());
}

TEST_F(ShadowFixture, RowFollowsItsBoxsNameAndFilters)
{
    moveQUp();
    scene->updateUIElementsForBlendEffects();
    ASSERT_TRUE(row());
    boxes[1]->rename("Moved");
    // The name arrives without a rebuild, so the row listens to its box.
    EXPECT_EQ(row()->prp_getName(), "Moved");

    scene->addBoxToSelection(boxes[1].get());
    SWT_RulesCollection selected;
    selected.fRule = SWT_BoxRule::selected;
    EXPECT_TRUE(boxes[1]->SWT_shouldBeVisible(selected, true, true));
    // The box passes the filter for selected boxes, but its row does not, so a selected box is not
    // listed twice.
    EXPECT_FALSE(row()->SWT_shouldBeVisible(selected, true, true));
    SWT_RulesCollection all;
    EXPECT_EQ(row()->SWT_shouldBeVisible(all, true, true),
              boxes[1]->SWT_shouldBeVisible(all, true, true));
    // No drag data means that a row cannot be dragged as if it were a box.
    EXPECT_EQ(row()->SWT_createMimeData(), nullptr);
}

TEST_F(ShadowFixture, HiddenEffectKeepsItsRowSwitchedOff)
{
    const auto effect = moveQUp();
    effect->setVisible(false);
    scene->updateUIElementsForBlendEffects();
    ASSERT_TRUE(row());
    EXPECT_FALSE(row()->isVisible());
    EXPECT_EQ(rows(), (QStringList{"Q*", "P", "Q", "R"}));
}

// the rows shift the boxes' indices: a move's undo still moves the box it moved
TEST_F(ShadowFixture, AMoveRebuildsTheRowsAtOnceAndUndoesTheBoxItMoved)
{
    moveQUp();
    scene->updateUIElementsForBlendEffects();
    ASSERT_EQ(rows(), (QStringList{"Q*", "P", "Q", "R"}));
    scene->newUndoRedoSet();

    // Index 1 counts the row Q* at index 0, so R takes the place of P. The boxes are then R, P, Q,
    // and the row of Q is rebuilt one box up, above P.
    scene->moveContainedInList(boxes[2].get(), 1);
    EXPECT_EQ(rows(), (QStringList{"R", "Q*", "P", "Q"}));
    ASSERT_TRUE(scene->newUndoRedoSet());
    scene->undo();
    EXPECT_EQ(rows(), (QStringList{"Q*", "P", "Q", "R"}));
    scene->redo();
    EXPECT_EQ(rows(), (QStringList{"R", "Q*", "P", "Q"}));
}

// a layer that becomes a group drops its rows, also where no layer rebuilds them
TEST(ShadowRows, ADemotedLayerDropsItsRows)
{
    const auto layer = SelfRef::sCreate<ContainerBox>("Layer", kBoxType::layer);
    QList<qsptr<TestBox>> boxes;
    for (const auto& name : {"P", "Q"}) {
        boxes << SelfRef::sCreate<TestBox>(name);
        layer->insertContained(layer->getContained().count(), boxes.last());
    }
    const auto effect = SelfRef::sCreate<MoveBlendEffect>();
    boxes[1]->getBlendEffectCollection()->addChild(effect);
    boxes[1]->setBlendEffectsVisible(true);
    effect->getZIndexAnimator()->setCurrentBaseValue(1);
    // The rows are built by hand so that there is something to drop: two boxes and one row make
    // three entries.
    layer->updateUIElementsForBlendEffects();
    ASSERT_EQ(layer->getContained().count(), 3);

    layer->demoteToGroup();
    SimpleTask::sProcessAll();
    EXPECT_TRUE(layer->getBlendEffectShadows().isEmpty());
    EXPECT_EQ(layer->getContained().count(), 2);
}

// Five steps of 0.2 add up to one whole z-index.
TEST(MoveBlendEffect, ItsRowShowsTheZIndexInStepsOfAFifth)
{
    MoveBlendEffect effect;
    ASSERT_EQ(effect.ca_getShownProperty(), effect.getZIndexAnimator());
    EXPECT_EQ(effect.getZIndexAnimator()->prp_getName(), "z-index");
    EXPECT_DOUBLE_EQ(effect.getZIndexAnimator()->getPrefferedValueStep(), 0.2);
}

} // namespace
