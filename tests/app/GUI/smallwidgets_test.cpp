/*
 * Checks a set of small widgets and key filters, each through the input it reacts to: a dock's
 * close request, keys in line edits, dragging a width handle, wheel steps over a combo box, and
 * clicks on labels. Results are read from signals, from the widget's state, or from a receiver or
 * hook that records the calls. The key filters and the menu hook are reached through static
 * functions, so those tests tie them to a local window or put the old hook back.
 */
#include "mousedriver.h"
#include "shellfixture.h"

#include "GUI/Timeline/changewidthwidget.h"
#include "GUI/brushlabel.h"
#include "GUI/closesignalingdockwidget.h"
#include "GUI/editablecombobox.h"
#include "GUI/kcombobox.h"
#include "GUI/keyfocustarget.h"
#include "GUI/kkeyfilter.h"
#include "GUI/triggerlabel.h"
#include "document.h"
#include "modalhooks.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>

namespace {

using kelotest::ShellTest;

TEST_F(ShellTest, DockCloseButtonOnlyAsks)
{
    QMainWindow window;
    const auto dock = new CloseSignalingDockWidget("Files", &window);
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    QSignalSpy visible(dock, &CloseSignalingDockWidget::madeVisible);
    showExposed(&window, {400, 300});
    // Showing may report more than once, so only the last report is checked.
    ASSERT_GE(visible.count(), 1);
    EXPECT_TRUE(visible.last().at(0).toBool());
    EXPECT_TRUE(dock->features().testFlag(QDockWidget::DockWidgetClosable));
    EXPECT_TRUE(dock->features().testFlag(QDockWidget::DockWidgetFloatable));

    visible.clear();
    // The dock refuses to close and stays visible. It just sends madeVisible(false), which leaves
    // the hiding to whoever listens.
    EXPECT_FALSE(dock->close());
    EXPECT_TRUE(dock->isVisible());
    ASSERT_EQ(visible.count(), 1);
    EXPECT_FALSE(visible.at(0).at(0).toBool());
}

TEST(EditableComboBox, LineEditCarriesTheStyledName)
{
    EditableComboBox combo;
    EXPECT_TRUE(combo.isEditable());
    ASSERT_NE(combo.lineEdit(), nullptr);
    // Style sheets select by object name, so a rule for this line edit depends on the exact text.
    EXPECT_EQ(combo.lineEdit()->objectName(), "comboEdit");
}

// One key press with the filter it meets and the expected outcome; the text names the row when a
// check fails.
struct KeyCase
{
    const char* what;
    bool numberFilter;
    int key;
    Qt::KeyboardModifiers modifiers;
    // offered to the main window's key handling
    bool offered;
};

TEST_F(ShellTest, KeyFiltersHandTheFieldsSpareKeysToTheWindow)
{
    // The rows sit on the borders of each rule: F12 is offered and F13 is not, Return leaves a
    // line edit while keypad Enter stays. In a number field letters are spare, but digits, minus
    // and period belong to the number.
    const KeyCase cases[] = {
        {"letter in a line edit", false, Qt::Key_A, Qt::NoModifier, false},
        {"Return leaves a line edit", false, Qt::Key_Return, Qt::NoModifier, true},
        {"keypad Enter stays", false, Qt::Key_Enter, Qt::KeypadModifier, false},
        {"F1", false, Qt::Key_F1, Qt::NoModifier, true},
        {"F12", false, Qt::Key_F12, Qt::NoModifier, true},
        {"F13", false, Qt::Key_F13, Qt::NoModifier, false},
        {"letter in a number field", true, Qt::Key_A, Qt::NoModifier, true},
        {"shifted letter in a number field", true, Qt::Key_Z, Qt::ShiftModifier, true},
        {"digit", true, Qt::Key_7, Qt::NoModifier, false},
        {"minus", true, Qt::Key_Minus, Qt::NoModifier, false},
        {"period", true, Qt::Key_Period, Qt::NoModifier, false},
        {"F5 in a number field", true, Qt::Key_F5, Qt::NoModifier, true},
    };
    QObject window;
    QList<int> offered;
    // Returning true tells the filter that the window used the key, so it must not go on to the
    // field.
    const auto receiver = [&offered](QKeyEvent* e) {
        offered << e->key();
        return true;
    };
    kKeyFilter* const lineFilter = kKeyFilter::sCreateLineFilter(&window, receiver);
    kKeyFilter* const numberFilter = kKeyFilter::sCreateNumberFilter(&window, receiver);
    // The static getters return the filters just created.
    EXPECT_EQ(kKeyFilter::sLineFilter(), lineFilter);
    EXPECT_EQ(kKeyFilter::sNumberFilter(), numberFilter);
    for (const KeyCase& c : cases) {
        // A new field for each row starts empty, so text can only come from this key.
        QLineEdit field;
        field.installEventFilter(c.numberFilter ? numberFilter : lineFilter);
        offered.clear();
        QTest::keyClick(&field, Qt::Key(c.key), c.modifiers);
        // press and release
        EXPECT_EQ(offered.count(), c.offered ? 2 : 0) << c.what;
        // a key the window used does not reach the field
        const bool typesText = c.key < Qt::Key_Escape;
        // Printable keys have codes below Key_Escape. The 7 is not offered and types, so its field
        // must hold text; F13 is not offered either but types nothing, so its field stays empty.
        EXPECT_EQ(field.text().isEmpty(), c.offered || !typesText) << c.what;
    }
}

TEST_F(ShellTest, ReturnInALineEditGivesTheKeysBackToAView)
{
    CanvasWindow* const view = newWindow(newScene(), 200, 100);
    showAndWait(view);
    // Cleared first, so the view can only become the target again through the Return key.
    KeyFocusTarget::KFT_sSetCurrentTarget(nullptr);
    QObject window;
    // The receiver declines the key, yet the focus must still go back to the view.
    kKeyFilter* const filter =
        kKeyFilter::sCreateLineFilter(&window, [](QKeyEvent*) { return false; });
    QLineEdit field;
    field.installEventFilter(filter);
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(KeyFocusTarget::KFT_sGetCurrentTarget(), view);
}

TEST_F(ShellTest, AKeyTheWindowDoesNotUseReachesTheField)
{
    QObject window;
    kKeyFilter* const filter =
        kKeyFilter::sCreateNumberFilter(&window, [](QKeyEvent*) { return false; });
    QLineEdit field;
    field.installEventFilter(filter);
    QTest::keyClicks(&field, "ab");
    // Letters are offered to the window first in a number field. As it declines them, both arrive
    // in the field.
    EXPECT_EQ(field.text(), "ab");
}

TEST(KeyFilters, GoWithTheirWindow)
{
    {
        QObject window;
        // No key is sent in this test, so an empty receiver will do.
        kKeyFilter::sCreateLineFilter(&window, {});
        kKeyFilter::sCreateNumberFilter(&window, {});
    }
    // The filters end with the window given to them, and the getters must return null afterwards
    // instead of a dangling pointer.
    EXPECT_EQ(kKeyFilter::sLineFilter(), nullptr);
    EXPECT_EQ(kKeyFilter::sNumberFilter(), nullptr);
}

TEST_F(ShellTest, WidthHandleStopsAtItsBounds)
{
    // widget size 20: between 200 and 800
    QWidget pane;
    const auto handle = new ChangeWidthWidget(&pane);
    QSignalSpy set(handle, &ChangeWidthWidget::widthSet);
    EXPECT_EQ(handle->getCurrentWidth(), 400);
    handle->updatePos();
    // The handle sits 5 pixels left of the width it stands for, here 400 - 5.
    EXPECT_EQ(handle->x(), 395);
    kelotest::MouseDriver mouse(handle);
    struct Step
    {
        int dx;
        int width;
    };
    // each move counts from the press, in the handle's own coordinates
    for (const Step s : {Step{-150, 250}, Step{-100, 200}, Step{700, 800}, Step{-1, 799}}) {
        mouse.press({5, 10});
        mouse.move({5 + s.dx, 10});
        mouse.release({5 + s.dx, 10});
        EXPECT_EQ(handle->getCurrentWidth(), s.width) << s.dx;
        EXPECT_EQ(set.last().at(0).toInt(), s.width) << s.dx;
        EXPECT_EQ(handle->x(), s.width - 5) << s.dx;
    }
    // moves without a press do nothing
    set.clear();
    mouse.move({50, 10});
    EXPECT_TRUE(set.isEmpty());
}

TEST_F(ShellTest, ComboBoxWheelModes)
{
    struct Case
    {
        kComboBox::WheelMode mode;
        Qt::KeyboardModifiers modifiers;
        bool changes;
        // the step goes on to the parent, which scrolls
        bool passedOn;
    };
    using M = kComboBox::WheelMode;
    // Without Ctrl the first mode neither changes the choice nor lets the parent scroll: the step
    // is swallowed. The disabled mode passes it on.
    const Case cases[] = {
        {M::enabledWithCtrl, Qt::NoModifier, false, false},
        {M::enabledWithCtrl, Qt::ControlModifier, true, false},
        {M::disabled, Qt::NoModifier, false, true},
        {M::enabled, Qt::NoModifier, true, false},
    };
    for (const Case& c : cases) {
        kComboBox combo;
        combo.addItems({"a", "b", "c"});
        combo.setWheelMode(c.mode);
        // a step down the list
        const bool accepted = kelotest::MouseDriver(&combo).wheel({5, 5}, {0, -120}, c.modifiers);
        // A new combo box starts at its first item, so one step down means index 1.
        EXPECT_EQ(combo.currentIndex() == 1, c.changes) << int(c.mode) << c.modifiers;
        // A wheel event that is not accepted goes on to the parent widget.
        EXPECT_EQ(!accepted, c.passedOn) << int(c.mode);
    }
    EXPECT_EQ(kComboBox().wheelMode(), M::enabledWithCtrl);
}

TEST(TriggerLabel, ReportsLeftPressesAndWhereMenusAreAsked)
{
    TriggerLabel label;
    label.resize(50, 20);
    QSignalSpy triggered(&label, &TriggerLabel::triggered);
    QSignalSpy menu(&label, &TriggerLabel::requestContextMenu);
    kelotest::MouseDriver mouse(&label);
    mouse.click({3, 4});
    mouse.click({6, 7}, Qt::RightButton);
    mouse.click({6, 7}, Qt::MiddleButton);
    // A click is a press and a release but counts once, and the right and middle clicks add
    // nothing.
    EXPECT_EQ(triggered.count(), 1);
    ASSERT_EQ(menu.count(), 1);
    // The position is reported in screen coordinates, ready for opening a menu there.
    EXPECT_EQ(menu.at(0).at(0).toPoint(), label.mapToGlobal(QPoint(6, 7)));
}

TEST(BrushLabel, WithoutABrushShowsWhiteAndOffersNoMenu)
{
    // a main window of an earlier test leaves its default brush in the document
    Document::sInstance->setBrush(nullptr);
    ASSERT_EQ(Document::sInstance->getBrush(), nullptr);
    int menus = 0;
    // Counts the menus and chooses nothing, so a menu opened by mistake would show up as a number
    // and not wait for input.
    const auto old = ModalHooks::sSetMenuHook([&menus](QMenu*, const QPoint&) {
        menus++;
        return nullptr;
    });
    BrushLabel label(nullptr);
    label.setBrush(nullptr);
    const QImage shown = label.pixmap(Qt::ReturnByValue).toImage();
    EXPECT_EQ(shown.size(), QSize(48, 48));
    EXPECT_EQ(shown.pixelColor(24, 24), QColor(Qt::white));
    kelotest::MouseDriver(&label).click({5, 5}, Qt::RightButton);
    // Put back before the check, so later tests do not call a lambda that refers to this test's
    // counter.
    ModalHooks::sSetMenuHook(old);
    EXPECT_EQ(menus, 0);
}

} // namespace
