/*
 * Tests the number field as a user meets it: dragged, clicked, typed into and drawn beside
 * neighbours. The fixture shows a field in a window of its own and writes its signals to a log, so
 * a test can compare the order and values of the signals as well as the final value. Its
 * editFinished signal is wired to the document, which closes the undo set. Mouse gestures and
 * typed text run from tables, with a new field for each case.
 */
#include "mousedriver.h"
#include "shellfixture.h"

#include "GUI/qdoubleslider.h"
#include "actions.h"
#include "canvas.h"
#include "document.h"
#include "undoredostack.h"

#include <QTest>

#include <memory>

namespace {

using kelotest::MouseDriver;
using kelotest::ShellTest;

// A shown number field whose signals are written to a log.
class NumberFieldTest : public ShellTest
{
protected:
    void makeField(qreal min, qreal max, qreal step, qreal value)
    {
        mHost = std::make_unique<QWidget>();
        // The host owns the field, so a second call to makeField() destroys the earlier field
        // along with its host. The log is not cleared by this.
        field = new QDoubleSlider(min, max, step, mHost.get());
        field->move(10, 10);
        // Set before the signals are connected, so the starting value leaves no trace in the log.
        field->setValue(value);
        QObject::connect(field, &QDoubleSlider::editingStarted,
                         [this](qreal v) { log << "started " + text(v); });
        QObject::connect(field, &QDoubleSlider::valueEdited,
                         [this](qreal v) { log << "edited " + text(v); });
        QObject::connect(field, &QDoubleSlider::editingFinished,
                         [this](qreal v) { log << "finished " + text(v); });
        QObject::connect(field, &QDoubleSlider::editingCanceled, [this]() { log << "canceled"; });
        // the test holds the document: it ends the action the field says is over
        QObject::connect(field, &QDoubleSlider::editFinished, &document(),
                         &Document::actionFinished);
        showExposed(mHost.get(), {200, 60});
        mHost->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(mHost.get()));
    }
    void TearDown() override
    {
        // The field goes while the document it is connected to still exists, before the base class
        // takes its own state down.
        mHost.reset();
        ShellTest::TearDown();
    }
    static QString text(qreal v) { return QString::number(v, 'f', 3); }

    QDoubleSlider* field = nullptr;
    QStringList log;

private:
    std::unique_ptr<QWidget> mHost;
};

struct MouseStep
{
    // A rightPress step stands for a press and a release of the right button, while the left one
    // may still be held.
    enum Kind
    {
        press,
        move,
        release,
        rightPress
    } kind;
    // from the pressed point; the field puts the pointer back there after each step
    int dx = 0;
    int dy = 0;
};

struct MouseCase
{
    const char* what;
    qreal step;
    qreal start;
    std::vector<MouseStep> steps;
    qreal value;
    QStringList log;
    // Whether the gesture should end with the text field open.
    bool typing;
};

TEST_F(NumberFieldTest, MouseGesturesDragClickOrCancel)
{
    using S = MouseStep;
    // Ten pixels make one step, so 25 px left at step 0.1 is 5 - 0.25 = 4.75. The first two moves
    // after a press do not start a drag; the third does and already counts. Offsets add to the
    // value reached so far: from 9, 50 px right is cut from 14 to 10, and 10 px back gives 9 at
    // once. Cancelling keeps the value reached, 7, and sends no finished signal.
    const MouseCase cases[] = {
        {"a click with two moves opens the text field",
         1,
         5,
         {{S::press}, {S::move, 3}, {S::move, -2, 2}, {S::release}},
         5,
         {},
         true},
        {"10 px right at step 1",
         1,
         5,
         {{S::press}, {S::move}, {S::move}, {S::move, 10}, {S::release}},
         6,
         {"started 5.000", "edited 6.000", "finished 6.000"},
         false},
        {"25 px left at step 0.1",
         0.1,
         5,
         {{S::press}, {S::move}, {S::move}, {S::move, -25}, {S::release}},
         4.75,
         {"started 5.000", "edited 4.750", "finished 4.750"},
         false},
        {"vertical motion starts a drag but changes nothing",
         1,
         5,
         {{S::press}, {S::move, 0, 9}, {S::move, 0, 9}, {S::move, 0, 30}, {S::release}},
         5,
         {"started 5.000", "edited 5.000", "finished 5.000"},
         false},
        {"past the maximum and back: clamped at every step",
         1,
         9,
         {{S::press}, {S::move}, {S::move}, {S::move, 50}, {S::move, -10}, {S::release}},
         9,
         {"started 9.000", "edited 10.000", "edited 9.000", "finished 9.000"},
         false},
        {"a right press cancels; the rest of the gesture does nothing",
         1,
         5,
         {{S::press},
          {S::move},
          {S::move},
          {S::move, 20},
          {S::rightPress},
          {S::move, 20},
          {S::release}},
         7,
         {"started 5.000", "edited 7.000", "canceled"},
         false},
        {"a right press without a drag asks for a menu: none here",
         1,
         5,
         {{S::rightPress}},
         5,
         {},
         false},
    };
    for (const MouseCase& c : cases) {
        makeField(0, 10, c.step, c.start);
        // The log belongs to the fixture and would otherwise still hold the signals of the case
        // before.
        log.clear();
        MouseDriver mouse(field);
        const QPoint at(20, 10);
        for (const MouseStep& s : c.steps) {
            const QPoint pos = at + QPoint(s.dx, s.dy);
            switch (s.kind) {
            case S::press:
                mouse.press(pos);
                break;
            case S::move:
                mouse.move(pos);
                break;
            case S::release:
                mouse.release(pos);
                break;
            case S::rightPress:
                mouse.press(pos, Qt::RightButton);
                mouse.release(pos, Qt::RightButton);
                break;
            }
        }
        EXPECT_DOUBLE_EQ(field->value(), c.value) << c.what;
        EXPECT_EQ(log, c.log) << c.what;
        EXPECT_EQ(field->lineEdit()->isVisible(), c.typing) << c.what;
        if (c.typing) {
            EXPECT_EQ(field->lineEdit()->text(), "5.000") << c.what;
            // The whole text is selected on opening, so the first key typed replaces it.
            EXPECT_EQ(field->lineEdit()->selectedText(), "5.000") << c.what;
        }
        // the drag's pointer state never outlives it
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.what;
        // Once a gesture ends without opening the text field, the shared smoothChange flag must be
        // off again.
        EXPECT_FALSE(Actions::sInstance->smoothChange && !c.typing) << c.what;
    }
}

struct TypedCase
{
    const char* what;
    QString typed;
    Qt::Key closer;
    qreal value;
    QString shown;
    // the three signals of one edit
    bool applied;
};

TEST_F(NumberFieldTest, TypedTextIsEvaluatedClampedOrDropped)
{
    const TypedCase cases[] = {
        {"an expression", "Math.PI/2", Qt::Key_Return, M_PI / 2, "1.571", true},
        {"above the range", "50", Qt::Key_Return, 10, "10.000", true},
        {"not a number: the minimum", "0/0", Qt::Key_Return, 0, "0.000", true},
        {"a script error", "Math.PI/(", Qt::Key_Return, 5, "5.000", false},
        {"a string", "'abc'", Qt::Key_Return, 5, "5.000", false},
        {"Escape", "7", Qt::Key_Escape, 5, "5.000", false},
    };
    Canvas* const scene = newScene();
    document().addVisibleScene(scene);
    UndoRedoStack* const stack = scene->getUndoRedoStack();
    for (const TypedCase& c : cases) {
        makeField(0, 10, 1, 5);
        // an entry recorded when the edit finishes shows that the action closes after it
        QObject::connect(field, &QDoubleSlider::editingFinished, [stack]() {
            stack->addUndoRedo(
                "typed", []() {}, []() {});
        });
        // The stack lives through all the cases, so each one counts the sets it adds and not the
        // total.
        const int setsBefore = stack->undoSetCount();
        MouseDriver(field).click({20, 10});
        ASSERT_TRUE(field->lineEdit()->hasFocus()) << c.what;
        // Cleared after the click that opens the text field, so the log holds what typing and
        // closing send.
        log.clear();
        QTest::keyClicks(field->lineEdit(), c.typed);
        QTest::keyClick(field->lineEdit(), c.closer);
        EXPECT_FALSE(field->lineEdit()->isVisible()) << c.what;
        // The value keeps its full precision while the shown text is rounded: Math.PI/2 is
        // compared to within 1e-9 but reads "1.571".
        EXPECT_NEAR(field->value(), c.value, 1e-9) << c.what;
        EXPECT_EQ(field->valueText(), c.shown) << c.what;
        const QString v = QString::number(c.value, 'f', 3);
        // All three signals carry the new value, unlike in a drag, where the started signal
        // carries the old one. Dropped text sends none of them, while 0/0 counts as applied and
        // gives the minimum.
        const QStringList applied{"started " + v, "edited " + v, "finished " + v};
        EXPECT_EQ(log, c.applied ? applied : QStringList()) << c.what;
        // An applied edit closes one undo set, holding the entry added above; a dropped edit must
        // leave no empty set behind.
        EXPECT_EQ(stack->undoSetCount() - setsBefore, c.applied ? 1 : 0) << c.what;
        EXPECT_FALSE(stack->recording()) << c.what;
        EXPECT_FALSE(Actions::sInstance->smoothChange) << c.what;
    }
    document().removeVisibleScene(scene);
}

TEST_F(NumberFieldTest, APressOutsideTheTextFieldAppliesIt)
{
    makeField(0, 10, 1, 5);
    MouseDriver(field).click({20, 10});
    QTest::keyClicks(field->lineEdit(), "3");
    // the text field holds the mouse, so the press outside reaches it
    MouseDriver(field->lineEdit()).click({-30, 40});
    // The click lands outside, at a negative x, and has to work like Return: the typed 3 is kept
    // and the text field closes.
    EXPECT_DOUBLE_EQ(field->value(), 3);
    EXPECT_FALSE(field->lineEdit()->isVisible());
}

TEST(NumberField, SmallChangesAndDecimalsKeepTheText)
{
    QDoubleSlider field(0, 10, 1);
    field.setValue(0.12345);
    EXPECT_EQ(field.valueText(), "0.123");
    EXPECT_DOUBLE_EQ(field.value(), 0.12345);
    // A change of 0.00004 is too small to be taken over, so the earlier value stays in full.
    field.setValue(0.12349);
    EXPECT_DOUBLE_EQ(field.value(), 0.12345);
    // Fewer decimals shorten the text and leave the value alone.
    field.setNumberDecimals(1);
    EXPECT_EQ(field.valueText(), "0.1");
    // Narrowing the range pulls the value in at once: 0.12345 lies below 2 and becomes 2.
    field.setRange(2, 4);
    EXPECT_DOUBLE_EQ(field.value(), 2);
}

TEST_F(NumberFieldTest, NeighbourSidesAreSquareAndReachTheEdge)
{
    struct Case
    {
        bool left;
        bool right;
        // corner pixels drawn by the outline: top-left, top-right
        bool squareLeft;
        bool squareRight;
    };
    // With neighbours on both sides the left corner pixel is drawn and the right one stays blank,
    // so the two sides are not mirror images.
    const Case cases[] = {
        {false, false, false, false},
        {true, false, true, false},
        {false, true, false, true},
        {true, true, true, false},
    };
    for (const Case& c : cases) {
        // An odd and an even width are both tried, since halving the width rounds differently for
        // each.
        for (const int width : {41, 42}) {
            QDoubleSlider field(0, 10, 1);
            field.setFixedSize(width, 20);
            field.setLeftNeighbour(c.left);
            field.setRightNeighbour(c.right);
            const QImage image = field.grab().toImage();
            // a rounded corner leaves the corner pixel of the outline's row blank
            const auto dark = [&image](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
            // With a left neighbour the outline reaches column 0; without one it starts at column
            // 1, so the corner is looked for there.
            EXPECT_EQ(dark(c.left ? 0 : 1, 1), c.squareLeft) << c.left << c.right << width;
            EXPECT_EQ(dark(width - 1, 1), c.squareRight) << c.left << c.right << width;
        }
    }
}

} // namespace
