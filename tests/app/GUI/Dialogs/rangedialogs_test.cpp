/*
 * Tests two dialogs that edit frame ranges: one for the shift, minimum and maximum of a box's
 * visibility range, and one that picks the frames over which an expression is applied. The fixture
 * gives a scene frames 5 to 80 and its rectangle a visibility range of 10 to 20, then closes that
 * setup as a finished undo step. From there the tests follow how the spin boxes limit each other,
 * how one apply becomes one undo step, and what happens to open dialogs when their target is
 * destroyed.
 */
#include "../shellfixture.h"
#include "Animators/basictransformanimator.h"
#include "Animators/qrealanimator.h"
#include "Boxes/rectanglebox.h"
#include "GUI/Dialogs/applyexpressiondialog.h"
#include "GUI/Dialogs/durationrectsettingsdialog.h"
#include "Timeline/durationrectangle.h"
#include "canvas.h"
#include "document.h"

#include <QPointer>
#include <QSignalSpy>
#include <QSpinBox>

#include "support/qtprinters.h"

#include <gtest/gtest.h>

namespace {

class RangeDialogsTest : public kelotest::ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        mScene = newScene();
        // undo sets close on the scenes the document shows
        document().addVisibleScene(mScene);
        // Differs from the fallback of 0 to 200, so a test can tell which of the two a dialog
        // took.
        mScene->setFrameRange({5, 80});
        mBox = SelfRef::sCreate<RectangleBox>();
        mScene->addContained(mBox);
        mBox->createDurationRectangle();
        mRange = mBox->getDurationRectangle();
        // The values are shift, minimum and maximum, in that order.
        mRange->setValues({0, 10, 20});
        document().actionFinished();
    }

    Canvas* mScene = nullptr;
    qsptr<RectangleBox> mBox;
    // Belongs to mBox and is valid only as long as the box lives.
    DurationRectangle* mRange = nullptr;
};

TEST_F(RangeDialogsTest, AChangedVisibilityRangeIsOneUndoableStepThatFlagsTheProject)
{
    UndoRedoStack* const stack = mScene->getUndoRedoStack();
    // Applying values that were not touched must not leave an empty step on the undo stack.
    DurationRectSettingsDialog unchanged(mRange);
    const int sets = stack->undoSetCount();
    unchanged.apply();
    EXPECT_EQ(stack->undoSetCount(), sets);

    DurationRectSettingsDialog dialog(mRange);
    // the test opened it, so the test ends its action
    QObject::connect(&dialog, &DurationRectSettingsDialog::editFinished, &document(),
                     &Document::actionFinished);
    EXPECT_EQ(dialog.getMinFrame(), 10);
    EXPECT_EQ(dialog.getMaxFrame(), 20);
    // the minimum and maximum bound each other; the shift is free
    dialog.minFrameSpin()->setValue(30);
    // The maximum is still 20, so the typed 30 is cut to 20.
    EXPECT_EQ(dialog.getMinFrame(), 20);
    // The maximum goes up first, to 25. Setting the minimum to 12 afterwards raises the lower
    // limit of the maximum to 12.
    dialog.maxFrameSpin()->setValue(25);
    dialog.minFrameSpin()->setValue(12);
    EXPECT_EQ(dialog.maxFrameSpin()->minimum(), 12);
    dialog.shiftSpin()->setValue(-4);
    QSignalSpy changed(&document(), &Document::documentChanged);
    dialog.apply();
    EXPECT_EQ(mRange->getValues(), (RangeRectValues{-4, 12, 25}));
    EXPECT_EQ(stack->undoSetCount(), sets + 1);
    // The set was closed by editFinished through the connection above, so later edits cannot slip
    // into it.
    EXPECT_FALSE(stack->recording());
    EXPECT_GE(changed.count(), 1);

    // One undo has to bring back all three values together, and one redo has to set them again.
    mScene->undo();
    EXPECT_EQ(mRange->getValues(), (RangeRectValues{0, 10, 20}));
    mScene->redo();
    EXPECT_EQ(mRange->getValues(), (RangeRectValues{-4, 12, 25}));
}

TEST_F(RangeDialogsTest, DialogsGoWithTheirTargets)
{
    // Only this reference holds the box, which is in no scene, so the reset below destroys both
    // targets.
    auto box = SelfRef::sCreate<RectangleBox>();
    box->createDurationRectangle();
    const QPointer<DurationRectSettingsDialog> range =
        new DurationRectSettingsDialog(box->getDurationRectangle());
    range->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<ApplyExpressionDialog> bake =
        new ApplyExpressionDialog(box->getTransformAnimator()->getRotAnimator());
    bake->setAttribute(Qt::WA_DeleteOnClose);
    range->show();
    bake->show();
    box.reset();
    runDeferredDeletes();
    // Passes if the dialog is deleted or merely hidden. The pointer is tested first because it is
    // null after a deletion.
    EXPECT_FALSE(range && range->isVisible());
    EXPECT_FALSE(bake && bake->isVisible());
}

TEST_F(RangeDialogsTest, ApplyExpressionTakesTheScenesRangeOrAFallback)
{
    ApplyExpressionDialog inScene(mBox->getTransformAnimator()->getRotAnimator());
    EXPECT_EQ(inScene.firstFrameSpin()->value(), 5);
    EXPECT_EQ(inScene.lastFrameSpin()->value(), 80);

    // An animator outside any scene has no scene range to offer, so the dialog falls back to 0 to
    // 200.
    const auto loose = SelfRef::sCreate<QrealAnimator>("loose");
    ApplyExpressionDialog outside(loose.get());
    EXPECT_EQ(outside.windowTitle(), "Apply Expression loose");
    EXPECT_EQ(outside.firstFrameSpin()->value(), 0);
    EXPECT_EQ(outside.lastFrameSpin()->value(), 200);
    outside.firstFrameSpin()->setValue(150);
    // The first frame is the lower limit of the last, so the range cannot be turned around here.
    EXPECT_EQ(outside.lastFrameSpin()->minimum(), 150);
}

} // namespace
