#include "Boxes/animationbox.h"
#include "GUI/Dialogs/animationtopaintdialog.h"
#include "modalhooks.h"

#include <QScopeGuard>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

class UnboundedAnimation : public AnimationBox
{
public:
    UnboundedAnimation() : AnimationBox("clip", kBoxType::imageSequence) {}
    void changeSourceFile() override {}
};

TEST(AnimationToPaintDialog, TheFirstAndLastFramePushEachOther)
{
    AnimationToPaintDialog dialog("clip", {10, 20});
    QSpinBox* const first = dialog.firstFrameSpin();
    QSpinBox* const last = dialog.lastFrameSpin();
    EXPECT_EQ(dialog.windowTitle(), "Create Paint Object clip");
    EXPECT_EQ(dialog.increment(), 1);

    first->setValue(30);
    EXPECT_EQ(last->value(), 30);
    last->setValue(5);
    EXPECT_EQ(first->value(), 5);
    EXPECT_EQ(last->value(), 5);
    dialog.incrementSpin()->setValue(0);
    EXPECT_EQ(dialog.increment(), 1);
}

// rejected or not, the caller learns what the dialog showed when it closed
TEST(AnimationToPaintDialog, AnUnboundedBoxOpensAtTheSpinBoxLimitsAndRejectingStillFills)
{
    const auto box = SelfRef::sCreate<UnboundedAnimation>();
    const auto old = ModalHooks::sSetDialogHook([](QDialog* const dialog) {
        const auto paint = static_cast<AnimationToPaintDialog*>(dialog);
        EXPECT_EQ(paint->firstFrame(), -9999);
        EXPECT_EQ(paint->lastFrame(), 9999);
        paint->incrementSpin()->setValue(3);
        return int(QDialog::Rejected);
    });
    const auto restore = qScopeGuard([&]() { ModalHooks::sSetDialogHook(old); });
    int first = 0;
    int last = 0;
    int increment = 0;
    EXPECT_FALSE(AnimationToPaintDialog::sExec(box.get(), first, last, increment, nullptr));
    EXPECT_EQ(first, -9999);
    EXPECT_EQ(last, 9999);
    EXPECT_EQ(increment, 3);
}

} // namespace
