/*
 * Presses the dock's left-align button with mouse events and checks where two rectangles' left
 * edges land and how many undo sets result. Setup finds the dock by its title in the main window
 * and keeps the widget inside it. The test then passes through four states: no active scene,
 * nothing selected, both boxes selected, and the same selection with the combo at its second
 * entry. Each state builds on the one before, so the steps can't be reordered.
 */
#include "Animators/boxtransformanimator.h"
#include "Boxes/rectanglebox.h"
#include "GUI/actionbutton.h"
#include "GUI/alignwidget.h"
#include "GUI/closesignalingdockwidget.h"
#include "canvas.h"
#include "document.h"
#include "mainwindowfixture.h"

#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The "Align" dock through its real buttons, on the window's active scene.
class AlignDockTest : public kelotest::MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        for (const auto dock : window().docks()) {
            if (dock->windowTitle() == "Align")
                mDock = dock;
        }
        // A fatal failure here keeps the test body from running, so the body can use both pointers
        // unchecked.
        ASSERT_TRUE(mDock);
        mDock->show();
        mAlign = qobject_cast<AlignWidget*>(mDock->widget());
        ASSERT_TRUE(mAlign);
        settle();
    }

    // Size goes into the box and place into its transform: {100, 50, 40, 40} becomes a 40 by 40
    // rectangle at the origin, moved by (100, 50).
    RectangleBox* addRect(Canvas* scene, const QRectF& rect)
    {
        const auto box = SelfRef::sCreate<RectangleBox>();
        scene->addContained(box);
        box->setRelBoundingRect(QRectF(QPointF(0, 0), rect.size()));
        box->getBoxTransformAnimator()->setPosition(rect.x(), rect.y());
        return box.get();
    }

    void press(const QString& toolTip)
    {
        for (const auto button : mAlign->findChildren<ActionButton*>()) {
            if (button->toolTip().contains(toolTip)) {
                QTest::mousePress(button, Qt::LeftButton);
                QTest::mouseRelease(button, Qt::LeftButton);
                return;
            }
        }
        // This ends only the helper; the calling test runs on.
        FAIL() << "no button " << toolTip.toStdString();
    }

    static qreal left(RectangleBox* box) { return box->getAbsBoundingRect().left(); }

    CloseSignalingDockWidget* mDock = nullptr;
    AlignWidget* mAlign = nullptr;
};

TEST_F(AlignDockTest, AlignLeftMovesEachSelectedBoxToTheSceneOrTheLastSelected)
{
    // without an active scene a press has nothing to act on
    ASSERT_EQ(document().getActiveScene(), nullptr);
    press("Align Left");

    Canvas* const scene = document().createNewScene();
    document().setActiveScene(scene);
    // undo sets close on the scenes the document shows
    document().addVisibleScene(scene);
    RectangleBox* const a = addRect(scene, {100, 50, 40, 40});
    RectangleBox* const b = addRect(scene, {300, 80, 60, 20});
    settle();
    document().actionFinished();
    // the outline widens the rectangles a little
    const qreal aLeft = left(a);
    const qreal bLeft = left(b);
    const int sets = scene->getUndoRedoStack()->undoSetCount();

    // nothing selected: no step
    press("Align Left");
    EXPECT_EQ(scene->getUndoRedoStack()->undoSetCount(), sets);
    EXPECT_NEAR(left(a), aLeft, 1e-6);

    scene->addBoxToSelection(a);
    scene->addBoxToSelection(b);
    press("Align Left");
    EXPECT_NEAR(left(a), 0, 1e-6);
    EXPECT_NEAR(left(b), 0, 1e-6);
    // Two boxes moved, yet one press adds one undo set, so the single undo below brings both back.
    EXPECT_EQ(scene->getUndoRedoStack()->undoSetCount(), sets + 1);

    scene->undo();
    EXPECT_NEAR(left(a), aLeft, 1e-6);
    EXPECT_NEAR(left(b), bLeft, 1e-6);
    mAlign->relativeToCombo()->setCurrentIndex(1);
    // The selection made above is still in use. Since b was added last, it stays put and a moves
    // to its left edge.
    press("Align Left");
    EXPECT_NEAR(left(b), bLeft, 1e-6);
    EXPECT_NEAR(left(a), bLeft, 1e-6);
}

} // namespace
