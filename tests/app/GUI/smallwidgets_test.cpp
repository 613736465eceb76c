#include "shellfixture.h"

#include "GUI/closesignalingdockwidget.h"
#include "GUI/editablecombobox.h"
#include "GUI/keyfocustarget.h"
#include "GUI/kkeyfilter.h"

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
    ASSERT_GE(visible.count(), 1);
    EXPECT_TRUE(visible.last().at(0).toBool());
    EXPECT_TRUE(dock->features().testFlag(QDockWidget::DockWidgetClosable));
    EXPECT_TRUE(dock->features().testFlag(QDockWidget::DockWidgetFloatable));

    visible.clear();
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
    EXPECT_EQ(combo.lineEdit()->objectName(), "comboEdit");
}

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
    const auto receiver = [&offered](QKeyEvent* e) {
        offered << e->key();
        return true;
    };
    kKeyFilter* const lineFilter = kKeyFilter::sCreateLineFilter(&window, receiver);
    kKeyFilter* const numberFilter = kKeyFilter::sCreateNumberFilter(&window, receiver);
    EXPECT_EQ(kKeyFilter::sLineFilter(), lineFilter);
    EXPECT_EQ(kKeyFilter::sNumberFilter(), numberFilter);
    for (const KeyCase& c : cases) {
        QLineEdit field;
        field.installEventFilter(c.numberFilter ? numberFilter : lineFilter);
        offered.clear();
        QTest::keyClick(&field, Qt::Key(c.key), c.modifiers);
        // press and release
        EXPECT_EQ(offered.count(), c.offered ? 2 : 0) << c.what;
        // a key the window used does not reach the field
        const bool typesText = c.key < Qt::Key_Escape;
        EXPECT_EQ(field.text().isEmpty(), c.offered || !typesText) << c.what;
    }
}

TEST_F(ShellTest, ReturnInALineEditGivesTheKeysBackToAView)
{
    CanvasWindow* const view = newWindow(newScene(), 200, 100);
    showAndWait(view);
    KeyFocusTarget::KFT_sSetCurrentTarget(nullptr);
    QObject window;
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
    EXPECT_EQ(field.text(), "ab");
}

TEST(KeyFilters, GoWithTheirWindow)
{
    {
        QObject window;
        kKeyFilter::sCreateLineFilter(&window, {});
        kKeyFilter::sCreateNumberFilter(&window, {});
    }
    EXPECT_EQ(kKeyFilter::sLineFilter(), nullptr);
    EXPECT_EQ(kKeyFilter::sNumberFilter(), nullptr);
}

} // namespace
