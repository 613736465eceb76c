#include "Animators/paintsettingsanimator.h"
#include "Boxes/containerbox.h"
#include "Boxes/rectanglebox.h"
#include "FileCacheHandlers/fileshandler.h"
#include "GUI/CanvasWindow/canvaswindow.h"
#include "GUI/ObjectTree/boxscrollwidget.h"
#include "GUI/ObjectTree/boxsinglewidget.h"
#include "GUI/Timeline/timelinewidget.h"
#include "MovablePoints/pathpivot.h"
#include "Private/Tasks/taskscheduler.h"
#include "Sound/kindependentsound.h"
#include "app/GUI/canvaswindowfixture.h"
#include "app/GUI/commandsfixture.h"
#include "app/GUI/mousedriver.h"
#include "canvas.h"
#include "document.h"
#include "support/kelotest.h"
#include "support/soundfiles.h"

#include <QAction>
#include <QImage>
#include <QLayout>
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
    // a rectangle filled flat cyan over the scene's rectangle at
    static RectangleBox* addRectangle(Canvas* const scene, const QRectF& at)
    {
        const auto box = SelfRef::sCreate<RectangleBox>();
        box->setTopLeftPos(at.topLeft());
        box->setBottomRightPos(at.bottomRight());
        box->getFillSettings()->setPaintType(PaintType::flat);
        box->getFillSettings()->setCurrentColor(Qt::darkCyan);
        scene->addContained(box);
        return box.get();
    }
    static void clickName(BoxSingleWidget* const row,
                          const Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        kelotest::MouseDriver(row).click(row->nameArea()->geometry().center(), Qt::LeftButton,
                                         modifiers);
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
        for (const QRectF& at : {QRectF(200, 300, 300, 300), QRectF(1000, 300, 300, 300)})
            boxes << addRectangle(scene, at);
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

// A sound picked by a click on its row leaves the selection as the boxes do: a click on
// empty canvas, Edit > Clear Selection, Alt+A and a click that picks a box alone leave no
// sound picked, so that range drags and the canvas menu no longer act on it; a Shift click
// on its row takes it out alone.
TEST_F(MainWindowObjectsTest, ASoundPickedOnItsRowLeavesTheSelectionWithTheBoxes)
{
    const QString tone = kelotest::homeDir() + "/tone.wav";
    kelotest::makeSound(tone, kelotest::SoundSignal::sine, 44100, 2, 1.5);
    CanvasWindow* view = nullptr;
    RectangleBox* picked = nullptr;
    RectangleBox* other = nullptr;
    kIndependentSound* sound = nullptr;
    struct Case
    {
        const char* what;
        std::function<void()> act;
        // what stays selected
        std::function<QList<kBoxOrSound*>()> left;
    };
    const Case cases[] = {
        {"a click on empty canvas",
         [&] { kelotest::MouseDriver(view).click(QPoint(view->width() - 10, 10)); },
         [] { return QList<kBoxOrSound*>{}; }},
        {"Edit > Clear Selection",
         [&] {
             menuEntry({"Edit", "Clear Selection"})->trigger();
         },
         [] { return QList<kBoxOrSound*>{}; }},
        {"Alt+A", [&] { QTest::keyClick(&window(), Qt::Key_A, Qt::AltModifier); },
         [] { return QList<kBoxOrSound*>{}; }},
        {"a click on another box",
         [&] { kelotest::MouseDriver(view).click(kelotest::pointOn(view, other)); },
         [&] { return QList<kBoxOrSound*>{other}; }},
        {"a click on the picked box",
         [&] { kelotest::MouseDriver(view).click(kelotest::pointOn(view, picked)); },
         [&] { return QList<kBoxOrSound*>{picked}; }},
        {"a click on another box's row", [&] { clickName(shownRowOf(other)); },
         [&] { return QList<kBoxOrSound*>{other}; }},
        {"a Shift click on the sound's row",
         [&] { clickName(shownRowOf(sound), Qt::ShiftModifier); },
         [&] { return QList<kBoxOrSound*>{picked}; }},
    };
    document().setCanvasMode(CanvasMode::boxTransform);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas* const scene = newShownScene();
        ASSERT_NE(scene, nullptr);
        view = shownView();
        ASSERT_NE(view, nullptr);
        picked = addRectangle(scene, QRectF(200, 300, 300, 300));
        other = addRectangle(scene, QRectF(1000, 300, 300, 300));
        const auto made = SelfRef::sCreate<kIndependentSound>();
        made->setFilePath(tone);
        scene->addContained(made);
        sound = made.get();
        document().actionFinished();
        settle();
        ASSERT_NE(shownRowOf(sound), nullptr);

        kelotest::MouseDriver(view).click(kelotest::pointOn(view, picked));
        clickName(shownRowOf(sound));
        ASSERT_TRUE(sound->isSelected());
        ASSERT_EQ(scene->getSelectedBoxesAndSounds(), (QList<kBoxOrSound*>{picked, sound}));

        c.act();
        settle();
        EXPECT_FALSE(sound->isSelected());
        EXPECT_EQ(scene->getSelectedBoxesAndSounds(), c.left());
        document().clear();
        document().actionFinished();
        settle();
        FilesHandler::sInstance->clear();
    }
}

} // namespace
