#include "Animators/paintsettingsanimator.h"
#include "Boxes/containerbox.h"
#include "Boxes/rectanglebox.h"
#include "GUI/CanvasWindow/canvaswindow.h"
#include "MovablePoints/pathpivot.h"
#include "Private/Tasks/taskscheduler.h"
#include "app/GUI/canvaswindowfixture.h"
#include "app/GUI/commandsfixture.h"
#include "app/GUI/mousedriver.h"
#include "canvas.h"
#include "document.h"
#include "support/kelotest.h"

#include <QAction>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

class MainWindowObjectsTest : public kelotest::CommandsTest
{
protected:
    // the view's picture once the scene's renders are in
    static QImage drawn(CanvasWindow* const view)
    {
        TaskScheduler::sInstance->waitTillFinished();
        settle();
        return view->grabFramebuffer();
    }
};

// The rectangle around the pixels where two pictures differ, empty when none does.
QRect differing(const QImage& a, const QImage& b)
{
    QRect found;
    for (int y = 0; y < qMin(a.height(), b.height()); y++) {
        for (int x = 0; x < qMin(a.width(), b.width()); x++) {
            if (a.pixel(x, y) != b.pixel(x, y))
                found |= QRect(x, y, 1, 1);
        }
    }
    return found;
}

// A group chosen by a click and ungrouped through the menu or its key: the view then looks
// as it did before the boxes were grouped, with no mark left where the group's pivot was.
TEST_F(MainWindowObjectsTest, AnUngroupLeavesNoPivotMarkWhereTheGroupWas)
{
    const struct
    {
        const char* what;
        std::function<void()> ungroup;
    } cases[] = {
        {"Object > Ungroup",
         [this] {
             menuEntry({"Object", "Ungroup"})->trigger();
         }},
        {"Ctrl+Shift+G",
         [this] {
             QTest::keyClick(&window(), Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas* const scene = newShownScene();
        ASSERT_NE(scene, nullptr);
        const auto view = window().findChild<CanvasWindow*>();
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->getCurrentCanvas(), scene);
        QList<RectangleBox*> boxes;
        for (const QRectF& at : {QRectF(200, 300, 300, 300), QRectF(1000, 300, 300, 300)}) {
            const auto box = SelfRef::sCreate<RectangleBox>();
            box->setTopLeftPos(at.topLeft());
            box->setBottomRightPos(at.bottomRight());
            box->getFillSettings()->setPaintType(PaintType::flat);
            box->getFillSettings()->setCurrentColor(Qt::darkCyan);
            scene->addContained(box);
            boxes << box.get();
        }
        document().actionFinished();
        kelotest::MouseDriver mouse(view);
        const QPoint left = kelotest::pointOn(view, boxes.at(0));
        const QPoint right = kelotest::pointOn(view, boxes.at(1));
        const QImage before = drawn(view);

        mouse.click(left);
        mouse.click(right, Qt::LeftButton, Qt::ShiftModifier);
        menuEntry({"Object", "Group"})->trigger();
        ASSERT_EQ(scene->getSelectedBoxes().count(), 1);
        BoundingBox* const group = scene->getSelectedBoxes().first();
        ASSERT_TRUE(group->toContainerBox());
        ASSERT_EQ(group->toContainerBox()->getContainedBoxesCount(), 2);
        // the group's pivot goes to its middle once its bounds are known; a click shows it
        const QPointF middle = QRectF(200, 300, 1100, 300).center();
        kelotest::pointOn(view, group);
        mouse.click(left);
        ASSERT_TRUE(group->isSelected());
        const QPointF pivot = scene->getRotPivot()->getAbsolutePos();
        ASSERT_NEAR(pivot.x(), middle.x(), 1);
        ASSERT_NEAR(pivot.y(), middle.y(), 1);

        c.ungroup();
        ASSERT_EQ(scene->getContainedBoxesCount(), 2);
        ASSERT_TRUE(scene->isBoxSelectionEmpty());
        const QImage after = drawn(view);
        const QPointF shown = view->getViewTransform().map(pivot);
        EXPECT_EQ(differing(before, after), QRect())
            << "the group's pivot was drawn at " << shown.x() << ", " << shown.y();
        document().clear();
        document().actionFinished();
        settle();
    }
}

} // namespace
