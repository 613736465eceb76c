/*
 * Checks small dialogs and widgets through the parts they expose: spin boxes, combo boxes, buttons
 * and signals. The tests set values or send mouse and key events, then read back what the widget
 * shows or emits. Signal spies are connected before the click or change whose signals they count.
 * Where a widget deletes itself or its items, a QPointer tells whether the object is gone. The
 * last two tests share a fixture that holds an animator with two keys.
 */
#include "Animators/qrealanimator.h"
#include "Animators/qrealkey.h"
#include "Animators/qrealpoint.h"
#include "GUI/Dialogs/customfpsdialog.h"
#include "GUI/Dialogs/paintboxsettingsdialog.h"
#include "GUI/Dialogs/qrealpointvaluedialog.h"
#include "GUI/RenderQueue/renderoutputwidget.h"
#include "GUI/arraywidget.h"
#include "GUI/editablecombobox.h"

#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include "support/qtprinters.h"

#include <gtest/gtest.h>

namespace {

TEST(SmallDialogs, SpinBoxesKeepTheirBounds)
{
    PaintBoxSettingsDialog paint;
    EXPECT_EQ(paint.getFrameStep(), 1);
    EXPECT_EQ(paint.getOverlapFrames(), 0);
    // Values outside the range are clamped, not refused: 0 becomes 1 here, and 100 becomes 99
    // below.
    paint.frameStepSpin()->setValue(0);
    EXPECT_EQ(paint.getFrameStep(), 1);
    paint.frameStepSpin()->setValue(100);
    EXPECT_EQ(paint.getFrameStep(), 99);
    paint.overlapSpin()->setValue(100);
    EXPECT_EQ(paint.getOverlapFrames(), 99);
    QSignalSpy accepted(&paint, &QDialog::accepted);
    QTest::mouseClick(paint.okButton(), Qt::LeftButton);
    EXPECT_EQ(accepted.count(), 1);

    CustomFpsDialog fps;
    EXPECT_FALSE(fps.enabledCheck()->isChecked());
    EXPECT_EQ(fps.fpsSpin()->text(), "1.000");
    // a rate as users type it
    fps.fpsSpin()->selectAll();
    // The typed text replaces the selected one. The exact comparison that follows needs a box with
    // at least three decimals; with two, 23.976 would be rounded to 23.98.
    QTest::keyClicks(fps.fpsSpin(), "23.976");
    EXPECT_EQ(fps.fpsSpin()->value(), 23.976);
    fps.fpsSpin()->setValue(0.5);
    EXPECT_EQ(fps.fpsSpin()->value(), 1);
    fps.fpsSpin()->setValue(101);
    EXPECT_EQ(fps.fpsSpin()->value(), 100);
    QSignalSpy rejected(&fps, &QDialog::rejected);
    QTest::mouseClick(fps.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(rejected.count(), 1);
}

TEST(ArrayWidget, ShowsAWindowOfFiveAndDropsTheLastPastTen)
{
    ArrayWidget array(Qt::Horizontal);
    // A QPointer turns null when its widget is destroyed, so the list can later tell that the
    // array deleted an item.
    QList<QPointer<QWidget>> items;
    for (int i = 0; i < 7; i++) {
        items << new QWidget;
        array.appendWidget(items.last());
    }
    array.show();
    const auto shown = [&]() {
        QList<int> result;
        for (int i = 0; i < array.widgets().count(); i++) {
            if (array.widgets().at(i)->isVisibleTo(&array))
                result << i;
        }
        return result;
    };
    EXPECT_EQ(shown(), QList<int>({0, 1, 2, 3, 4}));
    EXPECT_FALSE(array.prevButton()->isEnabled());
    EXPECT_TRUE(array.nextButton()->isEnabled());
    // Each press and release moves the window by one item: from 0 to 4, to 1 to 5, then to 2 to 6.
    // With seven items, 2 is the last possible start, so the next button is disabled.
    QTest::mousePress(array.nextButton(), Qt::LeftButton);
    QTest::mouseRelease(array.nextButton(), Qt::LeftButton);
    QTest::mousePress(array.nextButton(), Qt::LeftButton);
    QTest::mouseRelease(array.nextButton(), Qt::LeftButton);
    EXPECT_EQ(shown(), QList<int>({2, 3, 4, 5, 6}));
    EXPECT_FALSE(array.nextButton()->isEnabled());
    EXPECT_TRUE(array.prevButton()->isEnabled());

    for (int i = 0; i < 3; i++)
        array.appendWidget(new QWidget);
    EXPECT_EQ(array.widgets().count(), 10);
    // the eleventh, put in front, pushes out the last item of the list
    const QPointer<QWidget> last = array.widgets().last();
    array.prependWidget(new QWidget);
    EXPECT_EQ(array.widgets().count(), 10);
    EXPECT_TRUE(last.isNull());

    // A widget that is not in the array is refused and the count stays. This one lives on the
    // stack, so the array must not delete it.
    QWidget stranger;
    EXPECT_FALSE(array.removeWidget(&stranger));
    EXPECT_EQ(array.widgets().count(), 10);
    EXPECT_TRUE(array.removeWidget(items.at(0)));
    EXPECT_TRUE(items.at(0).isNull());
}

TEST(RenderOutputWidget, SizesFollowEachOtherAndRenderHandsOnFolderAndFraction)
{
    struct Case
    {
        const char* edit; // "resolution", "width" or "height"
        QVariant value;
        int width;
        int height;
        const char* resolutionText;
    };
    // The full size is 1920 by 1080. A width of 1280 gives a height of 1280 * 1080 / 1920 = 720
    // and 66.67 %, shown as 67 %.
    const Case cases[] = {
        {"resolution", "50 %", 960, 540, "50 %"},
        {"width", 1280, 1280, 720, "67 %"},
        {"height", 540, 960, 540, "50 %"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        RenderOutputWidget dialog(1920, 1080);
        const QString edit = c.edit;
        if (edit == "resolution")
            dialog.resolutionCombo()->setCurrentText(c.value.toString());
        else if (edit == "width")
            dialog.widthSpin()->setValue(c.value.toInt());
        else
            dialog.heightSpin()->setValue(c.value.toInt());
        EXPECT_EQ(dialog.widthSpin()->value(), c.width);
        EXPECT_EQ(dialog.heightSpin()->value(), c.height);
        EXPECT_EQ(dialog.resolutionCombo()->currentText(), c.resolutionText);
    }

    // On the heap, since the dialog deletes itself after rendering; a dialog on the stack would be
    // destroyed twice.
    const QPointer<RenderOutputWidget> dialog = new RenderOutputWidget(1920, 1080);
    dialog->widthSpin()->setValue(1280);
    // The fraction comes from the unrounded size: 0.67, as the text shows it, would miss by
    // 0.0033.
    EXPECT_NEAR(dialog->getResolution(), 1280.0 / 1920, 1e-9);
    dialog->resolutionCombo()->setCurrentText("50 %");
    QSignalSpy rendered(dialog.data(), &RenderOutputWidget::renderOutput);
    QTest::mousePress(dialog->renderButton(), Qt::LeftButton);
    ASSERT_EQ(rendered.count(), 1);
    EXPECT_EQ(rendered.at(0).at(0).toString(), QDir::homePath() + "/");
    EXPECT_EQ(rendered.at(0).at(1).toDouble(), 0.5);
    // Sends the pending deferred deletes by hand, as no event loop runs here to do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

// an emptied resolution would hand on a fraction of 0
TEST(RenderOutputWidget, RenderIsDisabledWhileTheResolutionDoesNotRead)
{
    RenderOutputWidget dialog(1920, 1080);
    dialog.resolutionCombo()->setCurrentText("");
    EXPECT_FALSE(dialog.renderButton()->isEnabled());
    dialog.resolutionCombo()->setCurrentText("25 %");
    EXPECT_TRUE(dialog.renderButton()->isEnabled());
}

// Holds an animator with a key of value 3 at frame 10 and one of value 8 at frame 20. The members
// are initialised before the constructor's body, so the animator exists when the keys are made.
class QrealPointValueDialogTest : public ::testing::Test
{
protected:
    QrealPointValueDialogTest()
    {
        mKey = StdSelfRef::sCreate<QrealKey>(3.0, 10, mAnimator.get());
        mAnimator->anim_appendKey(mKey);
        mAnimator->anim_appendKey(StdSelfRef::sCreate<QrealKey>(8.0, 20, mAnimator.get()));
    }

    qsptr<QrealAnimator> mAnimator = SelfRef::sCreate<QrealAnimator>("value");
    // A shared reference keeps the key readable after the animator has removed it.
    stdsptr<QrealKey> mKey;
};

TEST_F(QrealPointValueDialogTest, ShowsWholeFramesForKeysAndCancelPutsThePointBack)
{
    QrealPointValueDialog control(mKey->getC1GraphPoint());
    EXPECT_EQ(control.windowTitle(), "Edit key");
    EXPECT_EQ(control.frameSpin()->decimals(), 2);
    control.frameSpin()->setValue(12.25);
    EXPECT_EQ(control.frameSpin()->value(), 12.25);

    QrealPointValueDialog keyDialog(mKey->getKeyGraphPoint());
    EXPECT_EQ(keyDialog.frameSpin()->decimals(), 0);
    EXPECT_EQ(keyDialog.frameSpin()->value(), 10);
    // The edit reaches the key at once, before a button is pressed. Cancel therefore has to write
    // the old value 3 back, while OK in the next dialog leaves 5 in place.
    keyDialog.valueSpin()->setValue(5);
    EXPECT_EQ(mKey->getKeyGraphPoint()->getValue(), 5);
    QTest::mousePress(keyDialog.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(mKey->getKeyGraphPoint()->getValue(), 3);

    QrealPointValueDialog kept(mKey->getKeyGraphPoint());
    kept.valueSpin()->setValue(5);
    QTest::mousePress(kept.okButton(), Qt::LeftButton);
    EXPECT_EQ(mKey->getKeyGraphPoint()->getValue(), 5);
}

TEST_F(QrealPointValueDialogTest, ClosesWhenItsKeyGoesAndChangesNothingAfter)
{
    const auto dialog = std::make_unique<QrealPointValueDialog>(mKey->getKeyGraphPoint());
    dialog->show();
    // Connected before the removal, so the zero at the end covers both the removal and the later
    // edit.
    QSignalSpy repaints(dialog.get(), &QrealPointValueDialog::repaintSignal);
    mAnimator->anim_removeKey(mKey);
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog->isVisible());
    const qreal value = mKey->getKeyGraphPoint()->getValue();
    dialog->valueSpin()->setValue(value + 7);
    EXPECT_EQ(mKey->getKeyGraphPoint()->getValue(), value);
    EXPECT_EQ(repaints.count(), 0);
}

} // namespace
