#include "Animators/boxtransformanimator.h"
#include "Animators/qpointfanimator.h"
#include "Boxes/rectanglebox.h"
#include "GUI/CanvasWindow/canvaswindow.h"
#include "GUI/MainWindow/basewrappernode.h"
#include "GUI/MainWindow/canvaswrappernode.h"
#include "GUI/MainWindow/layouthandler.h"
#include "GUI/MainWindow/timelinewrappernode.h"
#include "GUI/ObjectTree/boxscrollwidget.h"
#include "GUI/ObjectTree/boxsinglewidget.h"
#include "GUI/Timeline/framescrollbar.h"
#include "GUI/Timeline/keysview.h"
#include "GUI/Timeline/timelinewidget.h"
#include "app/GUI/mainwindowfixture.h"
#include "app/GUI/mousedriver.h"
#include "canvas.h"
#include "document.h"
#include "pixmapactionbutton.h"
#include "sizesetter.h"
#include "swt_abstraction.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using TimelineSession = kelotest::MainWindowTest;

TimelineWidget* currentPane(LayoutHandler& layouts)
{
    const auto node = dynamic_cast<TimelineWrapperNode*>(
        layouts.layoutAt(layouts.currentIndex()).fTimeline->child());
    return node ? node->timelineWidget() : nullptr;
}

CanvasWindow* currentView(LayoutHandler& layouts)
{
    const auto node =
        dynamic_cast<CanvasWrapperNode*>(layouts.layoutAt(layouts.currentIndex()).fCanvas->child());
    return node ? node->canvasWindow() : nullptr;
}

BoxSingleWidget* rowOf(TimelineWidget& pane, const SingleWidgetTarget* const target)
{
    for (QWidget* const widget : pane.boxesList()->rowWidgets()) {
        const auto row = static_cast<BoxSingleWidget*>(widget);
        if (row->isVisible() && row->getTarget() == target)
            return row;
    }
    return nullptr;
}

// the x on the current-frame bar whose press lands in the middle of the frame
int frameBarX(FrameScrollBar& bar, const int frame)
{
    const int h = kSizesUI::widget.get();
    const int count = bar.getMaxFrame() - bar.getMinFrame() + 1;
    const qreal pixelsPerFrame = qreal(bar.width() - 2 * h) / count;
    return qRound(h * 0.5 + (frame + 0.5 - bar.getMinFrame()) * pixelsPerFrame);
}

// A press, moves with the button held and a release, as a hand drags.
void drag(QWidget* const widget, const QPoint& from, const QPoint& to)
{
    kelotest::MouseDriver mouse(widget);
    mouse.press(from);
    for (int step = 1; step <= 4; step++)
        mouse.move(from + (to - from) * step / 4);
    mouse.release(to);
}

// The middle of the run of pixels like the one at the point, along its row: a filled shape
// drawn there, its outline on both sides, has its middle at the result.
qreal fillMiddle(const QImage& frame, const QPoint& inside)
{
    const QColor fill = frame.pixelColor(inside);
    const auto same = [&](const int x) {
        const QColor c = frame.pixelColor(x, inside.y());
        return qAbs(c.red() - fill.red()) <= 8 && qAbs(c.green() - fill.green()) <= 8 &&
               qAbs(c.blue() - fill.blue()) <= 8;
    };
    int left = inside.x();
    while (left > 0 && same(left - 1))
        left--;
    int right = inside.x();
    while (right + 1 < frame.width() && same(right + 1))
        right++;
    return (left + right) / 2.0;
}

// A user animates a rectangle from the timeline and scrubs it; the pane's state comes
// back with the project.
TEST_F(TimelineSession, ARectangleAnimatedFromTheTimelineAndScrubbed)
{
    Canvas* const scene = document().createNewScene();
    document().setActiveScene(scene);
    document().actionFinished();
    settle();
    LayoutHandler& layouts = *window().layoutHandler();
    CanvasWindow* const view = currentView(layouts);
    TimelineWidget* const pane = currentPane(layouts);
    ASSERT_TRUE(view && pane);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));

    // F7 and a drag draw a rectangle
    QTest::keyClick(&window(), Qt::Key_F7);
    drag(view, {300, 200}, {420, 280});
    ASSERT_EQ(scene->getContainedBoxesCount(), 1);
    const auto rectangle = dynamic_cast<RectangleBox*>(scene->getContainedBoxes().first());
    ASSERT_TRUE(rectangle);
    settle();

    // expanded to its position row, whose recording button makes the key at frame 0
    BoxTransformAnimator* const transform = rectangle->getBoxTransformAnimator();
    QPointFAnimator* const position = transform->getPosAnimator();
    for (const SingleWidgetTarget* const target :
         {static_cast<const SingleWidgetTarget*>(rectangle),
          static_cast<const SingleWidgetTarget*>(transform)}) {
        BoxSingleWidget* const row = rowOf(*pane, target);
        ASSERT_TRUE(row);
        QTest::mouseClick(row->contentButton(), Qt::LeftButton);
        settle();
    }
    BoxSingleWidget* const positionRow = rowOf(*pane, position);
    ASSERT_TRUE(positionRow);
    ASSERT_EQ(scene->getCurrentFrame(), 0);
    QTest::mouseClick(positionRow->recordButton(), Qt::LeftButton);
    EXPECT_TRUE(position->anim_isRecording());
    EXPECT_TRUE(position->anim_getKeyAtRelFrame(0));

    // frame 24 clicked on the frame bar, the rectangle dragged there
    FrameScrollBar& frameBar = *pane->frameScrollBar();
    QTest::mouseClick(&frameBar, Qt::LeftButton, Qt::NoModifier,
                      QPoint(frameBarX(frameBar, 24), frameBar.height() / 2));
    ASSERT_EQ(scene->getCurrentFrame(), 24);
    QTest::keyClick(&window(), Qt::Key_F1);
    const auto widgetRect = [&](const qreal frame) {
        const QRectF local = rectangle->getRelativePath(frame).bounds().toQRectF();
        return view->getViewTransform().mapRect(
            rectangle->getTotalTransformAtFrame(frame).mapRect(local));
    };
    const QPoint from = widgetRect(24).center().toPoint();
    drag(view, from, from + QPoint(160, 0));
    EXPECT_TRUE(position->anim_getKeyAtRelFrame(0));
    ASSERT_TRUE(position->anim_getKeyAtRelFrame(24));
    EXPECT_NEAR(widgetRect(24).center().x() - widgetRect(0).center().x(), 160, 1);

    // both keys show in the keys view on the position row
    KeysView& keys = *pane->keysView();
    settle();
    const int h = kSizesUI::widget.get();
    for (const int frame : {0, 24}) {
        const QPoint at(qRound(keys.frameToX(frame)), positionRow->y() + h / 2);
        EXPECT_EQ(keys.getKeyAtPos(at.x(), at.y()), position->anim_getKeyAtRelFrame(frame))
            << frame;
    }

    // scrubbed back to 12, the view shows the rectangle where the animator puts it
    drag(&frameBar, {frameBarX(frameBar, 24), frameBar.height() / 2},
         {frameBarX(frameBar, 12), frameBar.height() / 2});
    ASSERT_EQ(scene->getCurrentFrame(), 12);
    const QRectF expected = widgetRect(12);
    qreal shown = -1;
    // a time-out leaves the last position seen for the comparison below
    static_cast<void>(QTest::qWaitFor(
        [&] {
            const QImage frame = view->grabFramebuffer();
            shown = fillMiddle(frame, expected.center().toPoint());
            return qAbs(shown - expected.center().x()) <= 1;
        },
        5000));
    EXPECT_NEAR(shown, expected.center().x(), 1);

    // undo takes the second key back
    QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(position->anim_getKeyAtRelFrame(24));
    EXPECT_TRUE(position->anim_getKeyAtRelFrame(0));

    // filters, search, viewed range and expansion come back with the project
    pane->setBoxRule(SWT_BoxRule::animated);
    pane->setType(SWT_Type::graphics);
    const QString search = rectangle->prp_getName().left(4);
    pane->searchField()->setText(search);
    pane->setViewedFrameRange({5, 40});
    QTemporaryDir dir;
    for (const QString name : {"animated.kl", "animated.xkl"})
        window().saveFile(dir.filePath(name));
    for (const QString name : {"animated.kl", "animated.xkl"}) {
        SCOPED_TRACE(name.toStdString());
        window().openFile(dir.filePath(name));
        settle();
        TimelineWidget* const reopened = currentPane(layouts);
        ASSERT_TRUE(reopened);
        ASSERT_EQ(document().getScenes().count(), 1);
        Canvas* const read = document().getScenes().first().get();
        ASSERT_EQ(read->getContainedBoxesCount(), 1);
        BoundingBox* const box = read->getContainedBoxes().first();
        EXPECT_EQ(reopened->getCurrentScene(), read);
        EXPECT_EQ(reopened->getRules().fRule, SWT_BoxRule::animated);
        EXPECT_EQ(reopened->getRules().fType, SWT_Type::graphics);
        EXPECT_EQ(reopened->getSearchText(), search);
        // the stored length from the scene's frame
        EXPECT_EQ(reopened->getViewedFrameRange(), FrameRange({12, 47}));
        // the binary file reads a box's properties before the pane makes its rows
        const int list = reopened->listId();
        for (const SingleWidgetTarget* const target :
             {static_cast<const SingleWidgetTarget*>(box),
              static_cast<const SingleWidgetTarget*>(box->getBoxTransformAnimator())}) {
            SWT_Abstraction* const abs = target->SWT_getAbstractionForWidget(list);
            ASSERT_TRUE(abs);
            EXPECT_TRUE(abs->contentVisible());
        }
    }
}

} // namespace
