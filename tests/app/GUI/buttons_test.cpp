/*
 * Presses, hovers and resizes the interface's buttons and checks their signals, state and painted
 * pixels. Icons are written in a plain colour before a button loads them, so reading one pixel
 * tells which icon is loaded. Painting is checked by rendering a button into a transparent image,
 * where alpha measures what it drew. The sizes behind kSizesUI are shared by the whole process, so
 * a test that changes one affects live buttons at once and has to leave the old value behind.
 */
#include "shellfixture.h"

#include "GUI/actionbutton.h"
#include "GUI/buttonslist.h"
#include "GUI/elidedbutton.h"
#include "GUI/switchbutton.h"
#include "sizesetter.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using kelotest::ShellTest;

// what the button paints, over nothing
QImage rendered(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground leaves the widget's background out, so a pixel the
    // button does not paint keeps alpha 0.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

void hover(QWidget& widget)
{
    // sendEvent delivers the event before it returns, so the hover state is set without a real
    // pointer and the event can live on the stack.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&widget, &enter);
}

QColor shownColor(const ButtonBase& button)
{
    // A null image has no pixel to read. The invalid QColor returned instead equals no valid
    // colour, so a comparison fails cleanly.
    return button.image().isNull() ? QColor() : button.image().pixelColor(0, 0);
}

// three states with icons in two widget sizes, so that a reload shows
class SwitchButtonTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The channel names the state and its value the size: state 1 is (0, 20, 0) at size 20 and
        // (0, 30, 0) at size 30.
        for (const int size : {20, 30}) {
            writeIcon(size, "s0.png", QColor(size, 0, 0));
            writeIcon(size, "s1.png", QColor(0, size, 0));
            writeIcon(size, "s2.png", QColor(0, 0, size));
        }
        mButton = std::make_unique<SwitchButton>("tip");
        for (const char* icon : {"s0.png", "s1.png", "s2.png"})
            mButton->addState(icon);
    }
    void TearDown() override
    {
        // The button is destroyed while the base fixture's set-up is still in place.
        mButton.reset();
        ShellTest::TearDown();
    }

    std::unique_ptr<SwitchButton> mButton;
};

TEST_F(SwitchButtonTest, EveryPressStepsToTheNextStateAndWraps)
{
    QSignalSpy toggled(mButton.get(), &SwitchButton::toggled);
    QSignalSpy pressed(mButton.get(), &ButtonBase::pressed);
    // From state 0 the presses give 1, 2, back to 0, then 1. takeFirst empties the spy each round,
    // so a surplus signal would be read as a stale value in the next one.
    for (const int expected : {1, 2, 0, 1}) {
        QTest::mousePress(mButton.get(), Qt::LeftButton);
        EXPECT_EQ(mButton->getState(), expected);
        EXPECT_EQ(toggled.takeFirst().at(0).toInt(), expected);
    }
    EXPECT_EQ(pressed.count(), 4);
    EXPECT_EQ(shownColor(*mButton), QColor(0, 20, 0));
}

TEST_F(SwitchButtonTest, AnyMouseButtonPresses)
{
    QSignalSpy toggled(mButton.get(), &SwitchButton::toggled);
    QSignalSpy pressed(mButton.get(), &ButtonBase::pressed);
    QTest::mousePress(mButton.get(), Qt::RightButton);
    QTest::mousePress(mButton.get(), Qt::MiddleButton);
    EXPECT_EQ(pressed.count(), 2);
    EXPECT_EQ(toggled.count(), 2);
    EXPECT_EQ(mButton->getState(), 2);
}

TEST_F(SwitchButtonTest, SetStateOutsideTheStatesChangesNothing)
{
    QSignalSpy toggled(mButton.get(), &SwitchButton::toggled);
    ASSERT_TRUE(mButton->setState(2));
    // These are the nearest values on either side of the valid range 0 to 2.
    for (const int bad : {-1, 3}) {
        EXPECT_FALSE(mButton->setState(bad));
        EXPECT_EQ(mButton->getState(), 2);
        EXPECT_EQ(shownColor(*mButton), QColor(0, 0, 20));
    }
    // The spy was listening during the successful setState(2) as well, so setting a state from
    // code is silent and toggled reports presses.
    EXPECT_EQ(toggled.count(), 0);
}

TEST_F(SwitchButtonTest, NewWidgetSizeKeepsTheStateWithItsReloadedIcon)
{
    mButton->setState(1);
    kSizesUI::widget.set(30);
    EXPECT_EQ(mButton->getState(), 1);
    EXPECT_EQ(shownColor(*mButton), QColor(0, 30, 0));
    // The press shows that the states not on display were reloaded too: state 2 comes up with its
    // size 30 icon.
    QTest::mousePress(mButton.get(), Qt::LeftButton);
    EXPECT_EQ(shownColor(*mButton), QColor(0, 0, 30));
}

TEST_F(ShellTest, OneStateSwitchStaysAtItsStateAndTogglesOnEveryPress)
{
    writeIcon(20, "only.png", Qt::red);
    SwitchButton button("tip");
    QSignalSpy toggled(&button, &SwitchButton::toggled);
    EXPECT_EQ(button.addState("only.png"), 0);
    EXPECT_EQ(button.getState(), 0);
    QTest::mousePress(&button, Qt::LeftButton);
    QTest::mousePress(&button, Qt::LeftButton);
    // Two presses give three signals because the spy listens before the first state is added, and
    // that addition emits toggled(0) as well.
    ASSERT_EQ(toggled.count(), 3);
    for (const auto& args : toggled)
        EXPECT_EQ(args.at(0).toInt(), 0);
}

TEST_F(ShellTest, TwoStateSwitchStartsAtTheFirstIcon)
{
    writeIcon(20, "off.png", Qt::red);
    writeIcon(20, "on.png", Qt::green);
    std::unique_ptr<SwitchButton> button(SwitchButton::sCreate2Switch("off.png", "on.png", "tip"));
    EXPECT_EQ(button->stateCount(), 2);
    EXPECT_EQ(button->getState(), 0);
    EXPECT_EQ(shownColor(*button), QColor(Qt::red));
}

TEST_F(ShellTest, ButtonsAreSquaresOfTheButtonSize)
{
    // The old size is put back by hand on the last line. The checks between are EXPECT, which go
    // on after a failure, so that line is still reached; an ASSERT would skip it.
    const int old = kSizesUI::button.get();
    kSizesUI::button.set(24);
    ActionButton button("none.png", "tip");
    EXPECT_EQ(button.size(), QSize(24, 24));
    kSizesUI::button.set(31);
    EXPECT_EQ(button.size(), QSize(31, 31));
    kSizesUI::button.set(old);
}

TEST_F(ShellTest, ActionButtonWithoutItsIconStillHoversAndSignals)
{
    ActionButton button("missing.png", "tip");
    EXPECT_TRUE(button.image().isNull());
    QSignalSpy pressed(&button, &ButtonBase::pressed);
    QSignalSpy released(&button, &ButtonBase::released);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(released.count(), 1);

    // This point lies in the second pixel row, where the hover outline passes. With no icon to
    // cover it, its alpha rises from 0 to above 60 through the outline alone.
    const QPoint edge(button.width() / 2, 1);
    EXPECT_EQ(rendered(button).pixelColor(edge).alpha(), 0);
    hover(button);
    EXPECT_GT(rendered(button).pixelColor(edge).alpha(), 60);
}

TEST_F(ShellTest, DisabledButtonDrawsItsIconAtHalfOpacityWithoutOutline)
{
    writeIcon(20, "white.png", Qt::white, 40);
    ActionButton button("white.png", "tip");
    button.setEnabled(false);
    hover(button);
    const QImage shown = rendered(button);
    // the outline would be half-white too, but over an opaque icon it would show
    EXPECT_NEAR(shown.pixelColor(button.width() / 2, button.height() / 2).alpha(), 128, 2);
    // Half of 255 is about 128, and 2 allows for rounding. A half-opaque outline on top would
    // leave 0.5 + 0.5 * 0.5 = 0.75 of full opacity, about 191, and fail here.
    EXPECT_NEAR(shown.pixelColor(button.width() / 2, 1).alpha(), 128, 2);
}

struct ListCase
{
    int count;
    QStringList names;
};

TEST_F(ShellTest, ButtonsListNamesJoinTheirCorners)
{
    const ListCase cases[] = {
        {0, {}},
        {1, {""}},
        {2, {"topButton", "bottomButton"}},
        {4, {"topButton", "vmiddleButton", "vmiddleButton", "bottomButton"}},
    };
    // A lone button has an empty name as it has no neighbour to join. With four, both inner
    // buttons share one name.
    for (const ListCase& c : cases) {
        ButtonsList list([](const int i) { return std::make_pair(QString::number(i), [] {}); },
                         c.count);
        QStringList names;
        // findChildren returns siblings in the order they were added, so the names read from top
        // to bottom.
        for (const auto button : list.findChildren<ElidedButton*>())
            names << button->objectName();
        EXPECT_EQ(names, c.names) << c.count;
    }
}

TEST_F(ShellTest, ButtonsListRunsTheReleasedButtonsAction)
{
    QList<int> run;
    ButtonsList list(
        [&run](const int i) {
            // The index is captured by value because the action runs long after this factory call
            // has returned.
            return std::make_pair("entry " + QString::number(i), [&run, i] { run << i; });
        },
        3);
    const auto buttons = list.findChildren<ElidedButton*>();
    ASSERT_EQ(buttons.count(), 3);
    // Clicking the last button before the first shows that each action is bound to its own index,
    // not to the order of clicks.
    QTest::mouseClick(buttons.at(2), Qt::LeftButton);
    QTest::mouseClick(buttons.at(0), Qt::LeftButton);
    EXPECT_EQ(run, QList<int>({2, 0}));
    EXPECT_EQ(buttons.at(1)->toolTip(), "<p style='white-space:pre'>entry 1</p>");
    // Five quarters of the widget size 20, which is 25.
    EXPECT_EQ(buttons.at(1)->minimumHeight(), 20 * 5 / 4);
}

TEST_F(ShellTest, ElidedButtonShowsTheEndOfALongText)
{
    const QString text = "/home/someone/projects/a rather long folder name/scene.kl";
    ElidedButton button(text);
    // The full text is kept apart from the button's own text, which stays empty until the button
    // is laid out; widening it below brings the whole path back.
    EXPECT_TRUE(button.text().isEmpty());
    button.resize(120, 30);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    // U+2026 is the ellipsis. It stands in front because the start of a path is cut and the file
    // name kept.
    EXPECT_TRUE(button.text().startsWith(QChar(0x2026))) << button.text().toStdString();
    EXPECT_TRUE(button.text().endsWith("scene.kl"));
    button.resize(2000, 30);
    // The resize of a shown window may take effect only once events are processed, so the text is
    // polled.
    ASSERT_TRUE(kelotest::waitUntil([&] { return button.text() == text; }));
}

} // namespace
