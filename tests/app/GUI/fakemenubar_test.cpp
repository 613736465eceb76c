/*
 * Checks that buttons standing in for actions mirror them, that the menu bar built from such
 * buttons keeps its order, and that the central widget places two side strips over its centre.
 * Actions are changed after they have been attached, so the checks cover live updates and not just
 * the first copy. Layout is checked on exposed windows, because geometry and visibility settle
 * only once a window is shown.
 */
#include "shellfixture.h"

#include "GUI/centralwidget.h"
#include "GUI/fakemenubar.h"
#include "GUI/qactionbutton.h"

#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace {

using kelotest::ShellTest;

QIcon redIcon()
{
    QPixmap pixmap(8, 8);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

TEST_F(ShellTest, ActionButtonFollowsItsAction)
{
    QAction action("Split");
    action.setToolTip("Split the pane");
    action.setCheckable(true);
    QActionButton button;
    button.setAction(&action);
    EXPECT_EQ(button.text(), "Split");
    EXPECT_EQ(button.toolTip(), "Split the pane");
    EXPECT_TRUE(button.isCheckable());
    EXPECT_EQ(button.height(), 19);

    // From here on only the action is changed, and the button has to follow. An icon takes the
    // place of the text.
    action.setIcon(redIcon());
    EXPECT_TRUE(button.text().isEmpty());
    EXPECT_FALSE(button.icon().isNull());
    action.setEnabled(false);
    EXPECT_FALSE(button.isEnabled());
    action.setEnabled(true);
    action.setChecked(true);
    EXPECT_TRUE(button.isChecked());
}

TEST_F(ShellTest, ActionButtonTriggersItsActionOnceAfterBeingSetTwice)
{
    QAction action("Close");
    QSignalSpy triggered(&action, &QAction::triggered);
    QActionButton button;
    button.setAction(&action);
    // Were the click connected again by the second call, one click would trigger the action twice.
    button.setAction(&action);
    button.click();
    EXPECT_EQ(triggered.count(), 1);

    QAction other("Other");
    // The count staying at 1 below shows that the first action was let go. This action is declared
    // after the button, so it is destroyed first, while still set on it.
    button.setAction(&other);
    button.click();
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_EQ(button.text(), "Other");
}

TEST_F(ShellTest, FakeMenuBarLaysItsButtonsOutInOrder)
{
    FakeMenuBar bar;
    QMenu* const menu = bar.addMenu("Scene");
    QAction* const action = bar.addAction("Graph");
    bar.addSeparator();
    QAction* const iconAction = bar.addAction(redIcon(), "Split Vertically");
    showExposed(&bar, {300, 20});
    EXPECT_EQ(bar.height(), 20);
    EXPECT_EQ(bar.objectName(), "menuBarWidget");

    // The separator is a plain frame, so four entries give three buttons.
    const auto buttons = bar.findChildren<QActionButton*>();
    ASSERT_EQ(buttons.count(), 3);
    EXPECT_EQ(buttons.at(0)->action(), menu->menuAction());
    EXPECT_EQ(buttons.at(0)->menu(), menu);
    EXPECT_EQ(buttons.at(1)->action(), action);
    EXPECT_EQ(buttons.at(2)->action(), iconAction);
    EXPECT_EQ(iconAction->text(), "Split Vertically");
    const auto separator = bar.findChild<QFrame*>();
    ASSERT_NE(separator, nullptr);
    EXPECT_EQ(separator->frameShape(), QFrame::VLine);
    EXPECT_LT(buttons.at(1)->x(), separator->x());
    EXPECT_LT(separator->x(), buttons.at(2)->x());

    // The title belongs to the menu's own action, so renaming the menu reaches the button the same
    // way as any other action change.
    menu->setTitle("Scene 2");
    EXPECT_EQ(buttons.at(0)->text(), "Scene 2");
}

// Puts two strips and a centre pane into a shown central widget. The strips start 500 high, taller
// than the 300 of the window, so they have to be cut to fit.
class CentralWidgetTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        mLeft = new QWidget;
        mLeft->resize(30, 500);
        mRight = new QWidget;
        mRight->resize(40, 500);
        mCenter = new QWidget;
        mCentral = std::make_unique<CentralWidget>(mLeft, mCenter, mRight);
        // isVisible is false for a child of a hidden window, so the visibility checks need the
        // window shown first.
        showExposed(mCentral.get(), {600, 300});
    }
    void TearDown() override
    {
        // The panes are not deleted here: they are children of the central widget by now and go
        // with it.
        mCentral.reset();
        ShellTest::TearDown();
    }

    QWidget* mLeft;
    QWidget* mCenter;
    QWidget* mRight;
    std::unique_ptr<CentralWidget> mCentral;
};

TEST_F(CentralWidgetTest, StripsShowOnlyInPaintModeWhileChosen)
{
    EXPECT_EQ(mCenter->size(), QSize(600, 300));
    EXPECT_FALSE(mLeft->isVisible());
    EXPECT_FALSE(mRight->isVisible());
    mCentral->setCanvasMode(CanvasMode::paint);
    EXPECT_TRUE(mLeft->isVisible());
    EXPECT_TRUE(mRight->isVisible());
    // A strip needs both paint mode and this switch, so turning either off hides it.
    mCentral->setBookmarksVisible(false);
    EXPECT_FALSE(mLeft->isVisible());
    mCentral->setBookmarksVisible(true);
    EXPECT_TRUE(mRight->isVisible());
    mCentral->setCanvasMode(CanvasMode::boxTransform);
    EXPECT_FALSE(mLeft->isVisible());
    EXPECT_FALSE(mRight->isVisible());
}

TEST_F(CentralWidgetTest, StripsStayAtTheEdgesOneWidgetSizeDown)
{
    mCentral->setCanvasMode(CanvasMode::paint);
    mCentral->resize(800, 250);
    // The new size may reach the centre pane only after events are processed.
    ASSERT_TRUE(kelotest::waitUntil([&] { return mCenter->size() == QSize(800, 250); }));
    EXPECT_EQ(mLeft->pos(), QPoint(0, 20));
    EXPECT_EQ(mRight->y(), 20);
    EXPECT_EQ(mRight->x() + mRight->width(), 800);
    // A strip starts at 20 in a window 250 high, which leaves at most 230.
    EXPECT_LE(mLeft->height(), 230);
    EXPECT_LE(mRight->height(), 230);
    // the strips lie above the centre
    EXPECT_EQ(mCentral->childAt(5, 25), mLeft);
}

} // namespace
