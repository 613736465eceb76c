#include "core/Boxes/testbox.h"

#include "Animators/boxtargetproperty.h"
#include "Animators/comboboxproperty.h"
#include "Animators/intanimator.h"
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
    ShadowFixture()
    {
        for (const auto& name : {"P", "Q", "R"}) {
            const auto box = SelfRef::sCreate<TestBox>(name);
            scene->insertContained(scene->getContained().count(), box);
            boxes << box;
        }
        scene->newUndoRedoSet();
    }

    template <class E> E* addEffect(BoundingBox* box)
    {
        const auto effect = SelfRef::sCreate<E>();
        box->getBlendEffectCollection()->addChild(effect);
        box->setBlendEffectsVisible(true);
        return effect.get();
    }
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
    BlendEffectBoxShadow* row() const
    {
        return scene->getBlendEffectShadows().isEmpty()
                   ? nullptr
                   : scene->getBlendEffectShadows().first().get();
    }

    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    QList<qsptr<TestBox>> boxes;
};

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
    EXPECT_FALSE(scene->newUndoRedoSet());
}

TEST_F(ShadowFixture, EffectChangesRebuildTheRowsOnceTheyAreOver)
{
    const auto effect = moveQUp();
    SimpleTask::sProcessAll();
    EXPECT_EQ(rows(), (QStringList{"Q*", "P", "Q", "R"}));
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

    row()->setVisible(false);
    EXPECT_FALSE(effect->isVisible());
    SimpleTask::sProcessAll();
    ASSERT_TRUE(row());
    EXPECT_FALSE(row()->isVisible());
    EXPECT_TRUE(scene->newUndoRedoSet());
    EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo Hide Effect");

    scene->undo();
    EXPECT_TRUE(effect->isVisible());
    SimpleTask::sProcessAll();
    ASSERT_TRUE(row());
    EXPECT_TRUE(row()->isVisible());
    // switching the effect switches its row
    effect->setVisible(false);
    EXPECT_FALSE(row()->isVisible());
}

TEST_F(ShadowFixture, RowFollowsItsBoxsNameAndFilters)
{
    moveQUp();
    scene->updateUIElementsForBlendEffects();
    ASSERT_TRUE(row());
    boxes[1]->rename("Moved");
    EXPECT_EQ(row()->prp_getName(), "Moved");

    boxes[1]->select();
    SWT_RulesCollection selected;
    selected.fRule = SWT_BoxRule::selected;
    EXPECT_TRUE(boxes[1]->SWT_shouldBeVisible(selected, true, true));
    EXPECT_FALSE(row()->SWT_shouldBeVisible(selected, true, true));
    SWT_RulesCollection all;
    EXPECT_EQ(row()->SWT_shouldBeVisible(all, true, true),
              boxes[1]->SWT_shouldBeVisible(all, true, true));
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

} // namespace
