/*
 * Drives the dialog through its spin boxes, first directly and then through sExec with a hook in
 * place of the user, and checks the frame range and increment it reports.
 */
#include "Boxes/animationbox.h"
#include "GUI/Dialogs/animationtopaintdialog.h"
#include "modalhooks.h"

#include <QScopeGuard>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

class TestAnimation : public AnimationBox
{
public:
    TestAnimation() : AnimationBox("clip", kBoxType::imageSequence) {}
    void changeSourceFile() override {}
};

TEST(AnimationToPaintDialog, TheFirstAndLastFramePushEachOther)
{
    AnimationToPaintDialog up("clip", {10, 20});
    EXPECT_EQ(up.windowTitle(), "Create Paint Object clip");
    EXPECT_EQ(up.increment(), 1);
    // Moving the first frame past the last, 20, pulls the last along to 30, so the range cannot
    // turn around.
    up.firstFrameSpin()->setValue(30);
    EXPECT_EQ(up.lastFrame(), 30);
    // Zero is below the spin box's minimum and is clamped to 1.
    up.incrementSpin()->setValue(0);
    EXPECT_EQ(up.increment(), 1);

    AnimationToPaintDialog down("clip", {10, 20});
    down.lastFrameSpin()->setValue(5);
    EXPECT_EQ(down.firstFrame(), 5);

    // An unlimited range is cut to the limits of the spin boxes.
    AnimationToPaintDialog unbounded("clip", iValueRange::EMINMAX);
    EXPECT_EQ(unbounded.firstFrame(), -9999);
    EXPECT_EQ(unbounded.lastFrame(), 9999);
}

// rejected or not, the caller learns what the dialog showed when it closed
TEST(AnimationToPaintDialog, RejectingStillFillsTheValuesShown)
{
    const auto box = SelfRef::sCreate<TestAnimation>();
    const iValueRange range = box->prp_absInfluenceRange();
    const auto old = ModalHooks::sSetDialogHook([](QDialog* const dialog) {
        const auto paint = static_cast<AnimationToPaintDialog*>(dialog);
        paint->firstFrameSpin()->setValue(-7);
        paint->incrementSpin()->setValue(3);
        return int(QDialog::Rejected);
    });
    // Puts the previous hook back however the test ends, as the hook refers to no single dialog
    // and would act on later ones.
    const auto restore = qScopeGuard([&]() { ModalHooks::sSetDialogHook(old); });
    int first = 0;
    int last = 0;
    int increment = 0;
    EXPECT_FALSE(AnimationToPaintDialog::sExec(box.get(), first, last, increment, nullptr));
    EXPECT_EQ(first, -7);
    // The last frame was not edited, so it is the end of the box's own range, clamped.
    EXPECT_EQ(last, qBound(-9999, range.max, 9999));
    EXPECT_EQ(increment, 3);
}

} // namespace
