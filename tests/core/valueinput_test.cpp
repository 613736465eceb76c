/*
 * Feeds key codes to a ValueInput and compares the text, number and enabled flag they lead to,
 * then checks the label made from mode, axis and shown values. A last test builds scene events
 * from Qt mouse and key events and checks the copied fields.
 */
#include "valueinput.h"

#include "kevent.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>

namespace {

void type(ValueInput& input, std::initializer_list<int> keys)
{
    for (const int key : keys)
        input.handleTransormationInputKeyEvent(key);
}

} // namespace

TEST(ValueInput, TypedKeysEditTheText)
{
    // A leading zero gets its decimal point by itself, so 0 and 5 give 0.5. A second comma changes
    // nothing, and a lone minus already counts as -1.
    const struct
    {
        std::initializer_list<int> keys;
        const char* text;
        double value;
        bool enabled;
    } cases[] = {
        {{Qt::Key_0, Qt::Key_5}, "0.5", 0.5, true},
        {{Qt::Key_Minus, Qt::Key_0}, "-0.", -0., true},
        {{Qt::Key_1, Qt::Key_Comma, Qt::Key_Comma, Qt::Key_5}, "1.5", 1.5, true},
        {{Qt::Key_2, Qt::Key_Minus, Qt::Key_Minus}, "2", 2, true},
        {{Qt::Key_Minus, Qt::Key_2}, "-2", -2, true},
        {{Qt::Key_Minus}, "-", -1, true},
        {{Qt::Key_0, Qt::Key_Backspace}, "", 0, false},
        {{Qt::Key_Minus, Qt::Key_5, Qt::Key_Backspace}, "", -1, false},
    };
    for (const auto& c : cases) {
        ValueInput input;
        type(input, c.keys);
        EXPECT_EQ(input.text, c.text) << c.text;
        EXPECT_EQ(input.inputEnabled, c.enabled) << c.text;
        // Once the text is empty the input is disabled and its value is not compared, so the -1 in
        // the last row is never checked.
        if (c.enabled) {
            EXPECT_EQ(input.value, c.value) << c.text;
        }
    }
    ValueInput input;
    EXPECT_FALSE(input.handleTransormationInputKeyEvent(Qt::Key_X));
    EXPECT_TRUE(input.text.isEmpty());
}

TEST(ValueInput, Labels)
{
    ValueInput input;
    input.shownX = 12;
    input.shownY = -3.5;
    EXPECT_EQ(input.getText(), "move x, y: 12.000, -3.500");
    input.mode = TransformMode::scale;
    input.axis = 0;
    type(input, {Qt::Key_2});
    EXPECT_EQ(input.getText(), "scale x: 2|");
    // Also puts axis back to 2, which is why it is set to 0 again further down.
    input.clearAndDisableInput();
    EXPECT_EQ(input.axis, 2);
    input.mode = TransformMode::rotate;
    input.shownX = 90;
    EXPECT_EQ(input.getText(), "rotate: 90.000");
    input.mode = TransformMode::move;
    input.axis = 0;
    // With this set the label drops the axis letter, even though axis is 0.
    input.oneDimensional = true;
    input.shownX = 4;
    EXPECT_EQ(input.getText(), "move: 4.000");
}

TEST(kEvent, QtEventsBecomeSceneEvents)
{
    const QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1),
                            QPointF(10.5, -2.5), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier,
                            Qt::MouseEventSynthesizedBySystem);
    const kMouseEvent mouse({1, 2}, {0, 0}, {0, 0}, false, 2, &press, nullptr, nullptr, nullptr);
    // Halves round upwards: 10.5 becomes 11 and -2.5 becomes -2, not -3.
    EXPECT_EQ(mouse.globalPos, QPoint(11, -2));
    EXPECT_TRUE(mouse.synthesized);
    EXPECT_EQ(mouse.button, Qt::LeftButton);
    EXPECT_EQ(mouse.modifiers, Qt::ShiftModifier);

    const QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::ControlModifier, "x", true);
    const kKeyEvent keyEvent({0, 0}, {0, 0}, {0, 0}, false, 1, QPoint(3, 4), Qt::NoButton, &key,
                             nullptr, nullptr, nullptr);
    EXPECT_TRUE(keyEvent.synthesized);
    EXPECT_EQ(keyEvent.button, Qt::NoButton);
    EXPECT_TRUE(keyEvent.autorepeat);
    EXPECT_EQ(keyEvent.key, int(Qt::Key_X));
    EXPECT_EQ(keyEvent.type, int(QEvent::KeyPress));
}
