/*
 * Checks how a widget stack divides its length among its panes and how the handles between them
 * move the borders. A stack keeps a share per pane and lays the panes out from those shares, with
 * a floor on each length that is twice the widget size once the stack is shown and one pixel while
 * it is hidden. WidgetStackTest covers inserting, taking, replacing and resizing; StackResizerTest
 * drags the handles of three equal panes. Heights are read in stack order and compared with
 * numbers worked out from the shares.
 */
#include "shellfixture.h"

#include "GUI/widgetstack.h"
#include "sizesetter.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {

using kelotest::ShellTest;

// a vertical stack of the given pane heights, shown 100 wide at a widget size of 16
class WidgetStackTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The expected numbers rest on this size: the least pane of a shown stack is 2 * 16 = 32.
        kSizesUI::widget.set(16);
    }

    // Creates the stack that append() and heights() work on, so it has to be called before them.
    VWidgetStack* shownStack(const int height)
    {
        mStack = std::make_unique<VWidgetStack>();
        showExposed(mStack.get(), {100, height});
        return mStack.get();
    }
    // Index -1 appends. The stack takes the new widget over, so the pointer returned is only for
    // looking at it.
    QWidget* append(const qreal frac = 0.5)
    {
        const auto widget = new QWidget;
        mStack->insertWidget(-1, widget, frac);
        return widget;
    }
    QList<int> heights() const
    {
        QList<int> result;
        for (QWidget* const widget : mStack->widgets())
            result << widget->height();
        return result;
    }

    std::unique_ptr<VWidgetStack> mStack;
};

TEST_F(WidgetStackTest, OneWidgetFillsTheStackWithoutResizer)
{
    shownStack(400);
    QWidget* const only = append();
    EXPECT_EQ(only->geometry(), QRect(0, 0, 100, 400));
    EXPECT_TRUE(mStack->resizers().isEmpty());
}

TEST_F(WidgetStackTest, SharesLayTheWidgetsOutAndSurviveAResize)
{
    shownStack(400);
    QWidget* const first = append();
    QWidget* const second = append();
    // Of 400, a quarter is 100 and the rest 300. The handle is 10 high and centred on the border
    // at 100, which puts its top at 95.
    mStack->setProportions({0.25, 0.75});
    EXPECT_EQ(first->geometry(), QRect(0, 0, 100, 100));
    EXPECT_EQ(second->geometry(), QRect(0, 100, 100, 300));
    ASSERT_EQ(mStack->resizers().count(), 1);
    EXPECT_EQ(mStack->resizers().at(0)->y(), 95);

    mStack->resize(100, 800);
    // The window system may apply the resize of a shown window late, so the heights are read only
    // once it has arrived.
    ASSERT_TRUE(kelotest::waitUntil([&] { return mStack->height() == 800; }));
    EXPECT_EQ(heights(), QList<int>({200, 600}));
}

TEST_F(WidgetStackTest, InsertingTakesItsShareOfThePreviousWidget)
{
    shownStack(300);
    QWidget* const first = append();
    ASSERT_EQ(first->height(), 300);
    // With an explicit index, even one at the end, the fraction counts: the new pane takes half of
    // the 300 before it.
    mStack->insertWidget(1, new QWidget, 0.5);
    EXPECT_EQ(heights(), QList<int>({150, 150}));
    EXPECT_EQ(mStack->proportions(), QList<qreal>({0.5, 0.5}));
}

TEST_F(WidgetStackTest, AppendingStartsAtTheMinimumWhateverTheFraction)
{
    shownStack(400);
    append();
    const auto widget = new QWidget;
    // 32 long, the least, when the shares are read back; the first keeps its 400
    mStack->insertWidget(-1, widget, 0.9);
    // The 0.9 has no effect when appending with -1: the lengths are 400 and 32, so the share is 32
    // of 432, about 0.074.
    EXPECT_DOUBLE_EQ(mStack->proportions().at(1), 32.0 / 432);
}

TEST_F(WidgetStackTest, TakingAWidgetRelinksTheRest)
{
    shownStack(600);
    QWidget* const first = append();
    QWidget* const middle = append();
    QWidget* const last = append();
    QWidget outside;
    // A widget that is not in the stack gives null and leaves the stack as it was.
    EXPECT_EQ(mStack->takeWidget(&outside), nullptr);
    EXPECT_EQ(mStack->widgets().count(), 3);

    // A taken widget has no parent any more, so the caller owns it and must delete it.
    std::unique_ptr<QWidget> taken(mStack->takeWidget(middle));
    EXPECT_EQ(taken.get(), middle);
    EXPECT_EQ(middle->parent(), nullptr);
    // Three panes had two handles; the one left must link the first pane to the last, with no
    // handle after it.
    ASSERT_EQ(mStack->resizers().count(), 1);
    EXPECT_EQ(mStack->resizers().at(0)->widgetBefore(), first);
    EXPECT_EQ(mStack->resizers().at(0)->widgetAfter(), last);
    EXPECT_EQ(mStack->resizers().at(0)->nextResizer(), nullptr);
    // Only the sum is checked: how the freed length is divided between the two is left open.
    EXPECT_EQ(first->height() + last->height(), 600);
}

TEST_F(WidgetStackTest, AWidgetDestroyedFromOutsideLeaves)
{
    shownStack(400);
    append();
    QWidget* const doomed = append();
    // The stack must drop the pointer by itself along with the handle; heights() would otherwise
    // read a deleted widget.
    delete doomed;
    EXPECT_EQ(mStack->widgets().count(), 1);
    EXPECT_TRUE(mStack->resizers().isEmpty());
    EXPECT_EQ(heights(), QList<int>({400}));
}

TEST_F(WidgetStackTest, ReplacingKeepsThePlaceAndLength)
{
    shownStack(400);
    QWidget* const first = append();
    append();
    mStack->setProportions({0.25, 0.75});
    const auto replacement = new QWidget;
    mStack->replaceWidget(first, replacement);
    // Replacing does not delete the old widget but returns it to the caller without a parent.
    std::unique_ptr<QWidget> old(first);
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_EQ(mStack->widgets().at(0), replacement);
    EXPECT_EQ(replacement->geometry(), QRect(0, 0, 100, 100));
}

TEST_F(WidgetStackTest, HiddenStackLaysOutWithOnePixelMinimum)
{
    // Built without shownStack() because the stack has to stay hidden for the first half.
    mStack = std::make_unique<VWidgetStack>();
    mStack->resize(100, 40);
    append();
    append();
    EXPECT_EQ(mStack->minimumLength(), 1);
    // 40 is split into 38 and 2, which a least length of 32 would not allow.
    mStack->setProportions({0.95, 0.05});
    EXPECT_EQ(heights(), QList<int>({38, 2}));
    showExposed(mStack.get(), {100, 40});
    EXPECT_EQ(mStack->minimumLength(), 32);
    // Once shown, the second pane is raised from 2 to 32 while the first keeps its 38, so together
    // they are longer than the 40 of the stack.
    mStack->updateSizesAndPositions();
    EXPECT_EQ(heights(), QList<int>({38, 32}));
}

TEST_F(ShellTest, HorizontalStackSharesWidths)
{
    // This test runs on the plain ShellTest fixture, so it sets the size itself.
    kSizesUI::widget.set(16);
    HWidgetStack stack;
    showExposed(&stack, {400, 50});
    const auto left = new QWidget;
    const auto right = new QWidget;
    stack.insertWidget(-1, left, 0.5);
    stack.insertWidget(-1, right, 0.5);
    stack.setProportions({0.25, 0.75});
    EXPECT_EQ(left->geometry(), QRect(0, 0, 100, 50));
    EXPECT_EQ(right->geometry(), QRect(100, 0, 300, 50));
    ASSERT_EQ(stack.resizers().count(), 1);
    EXPECT_EQ(stack.resizers().at(0)->x(), 95);
    EXPECT_EQ(stack.resizers().at(0)->cursor().shape(), Qt::SplitHCursor);
}

// three panes of a vertical stack 300 high with a widget size of 20 (least pane 40)
class StackResizerTest : public ShellTest
{
protected:
    void SetUp() override
    {
        // No widget size is set here, so the least pane of 40 depends on the size in force after
        // the base set-up.
        ShellTest::SetUp();
        mStack = std::make_unique<VWidgetStack>();
        showExposed(mStack.get(), {100, 300});
        for (int i = 0; i < 3; i++)
            mStack->insertWidget(-1, new QWidget, 0.5);
        // Appended panes start at the least length, so equal shares are set to begin with 100
        // each.
        mStack->setProportions({1 / 3., 1 / 3., 1 / 3.});
    }
    QList<int> heights() const
    {
        QList<int> result;
        for (QWidget* const widget : mStack->widgets())
            result << widget->height();
        return result;
    }
    VStackResizer* resizer(const int i) const { return mStack->resizers().at(i); }
    // a drag of the resizer by dy from a press at its middle, not yet released
    void drag(VStackResizer* r, const int dy)
    {
        QTest::mousePress(r, Qt::LeftButton, {}, QPoint(50, 5));
        // The event says that the left button is held, which makes the move a drag and not a
        // hover.
        QMouseEvent move(QEvent::MouseMove, QPointF(50, 5 + dy), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(r, &move);
    }
    // localY counts from the handle's present top, which earlier moves have shifted.
    void moveAgain(VStackResizer* r, const int localY)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(50, localY), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(r, &move);
    }

    std::unique_ptr<VWidgetStack> mStack;
};

TEST_F(StackResizerTest, DragsKeepEveryPaneAtTheLeast)
{
    struct Case
    {
        int resizer;
        int dy;
        QList<int> expected;
    };
    // A handle moves only as far as its neighbour can shrink in that one move, and the rest is
    // passed to the next border. For 80 down, the second pane gives 60, so the first becomes 160;
    // the other 20 come from the third, and the second grows from 40 to 60.
    const Case cases[] = {
        {0, 30, {130, 70, 100}},
        // the pane below stops at 40 and the next border moves on: 160, 60, 80
        {0, 80, {160, 60, 80}},
        // the first pane is at its least already and no border lies above
        {0, -70, {40, 160, 100}},
        {1, 50, {100, 150, 50}},
        // the first border moves up by the 40 the middle pane cannot give, and the middle
        // pane takes what is left of the move
        {1, -100, {60, 80, 160}},
    };
    for (const Case& c : cases) {
        // The cases share one stack, so each starts again from three panes of 100.
        mStack->setProportions({1 / 3., 1 / 3., 1 / 3.});
        drag(resizer(c.resizer), c.dy);
        EXPECT_EQ(heights(), c.expected) << c.resizer << " by " << c.dy;
        QTest::mouseRelease(resizer(c.resizer), Qt::LeftButton);
    }
}

TEST_F(StackResizerTest, APushedDragCatchesUpOnTheNextMove)
{
    drag(resizer(0), 80);
    ASSERT_EQ(heights(), QList<int>({160, 60, 80}));
    // the handle moved by 60 under a pointer that stays put
    moveAgain(resizer(0), 5 + 80 - 60);
    // The pointer is at 25 in the handle, 20 past where it was grabbed. The middle pane gives
    // those 20, from 60 down to its least of 40, and the first grows to 180; the handles sit 5
    // above the borders at 180 and 220.
    EXPECT_EQ(heights(), QList<int>({180, 40, 80}));
    EXPECT_EQ(resizer(0)->y(), 175);
    EXPECT_EQ(resizer(1)->y(), 215);
}

TEST_F(StackResizerTest, ReleaseRecordsTheSharesAlsoWithoutAMove)
{
    QSignalSpy finished(resizer(1), &StackResizerWidget::finishedChanging);
    // A press and release without a move still ends a change, so the signal is sent.
    QTest::mouseClick(resizer(1), Qt::LeftButton, {}, QPoint(50, 5));
    EXPECT_EQ(finished.count(), 1);

    drag(resizer(1), 50);
    QTest::mouseRelease(resizer(1), Qt::LeftButton);
    EXPECT_EQ(finished.count(), 2);
    EXPECT_DOUBLE_EQ(mStack->proportions().at(2), 50 / 300.);
    mStack->resize(100, 600);
    ASSERT_TRUE(kelotest::waitUntil([&] { return mStack->height() == 600; }));
    // The released lengths 100, 150 and 50 double with the stack. Had the shares stayed at a
    // third, each pane would be 200.
    EXPECT_EQ(heights(), QList<int>({200, 300, 100}));
}

TEST_F(StackResizerTest, HandleLineGrowsWithHoverAndPress)
{
    // Counts the black pixels down one column of the painted handle, which gives the thickness of
    // its line.
    const auto lineRows = [this]() {
        const QImage image = resizer(0)->grab().toImage();
        int rows = 0;
        for (int y = 0; y < image.height(); y++)
            rows += image.pixelColor(10, y) == Qt::black;
        return rows;
    };
    EXPECT_EQ(lineRows(), 1);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(resizer(0), &enter);
    EXPECT_EQ(lineRows(), 2);
    QTest::mousePress(resizer(0), Qt::LeftButton, {}, QPoint(50, 5));
    EXPECT_EQ(lineRows(), 3);
    QTest::mouseRelease(resizer(0), Qt::LeftButton, {}, QPoint(50, 5));
    // Releasing takes back only the row added by the press; the handle is still hovered, so two
    // rows remain.
    EXPECT_EQ(lineRows(), 2);
}

} // namespace
