/*
 * Draws the colour strips, the colour label and the hue wheel in real windows and compares
 * framebuffer pixels with colours worked out on the CPU, then feeds the widgets synthetic mouse
 * and wheel events and checks their values and signals. Pixel tests set the colour and value, call
 * showDrawn and then read through pixelOf, with near allowing for 8-bit rounding. Gesture tests
 * leave the strip hidden and give it only a size, because sendMouse delivers straight to the
 * widget. The function resolver of GLWidget is shared by all its widgets, so the test that
 * replaces it has to put it back.
 */
#include "GUI/ColorWidgets/colorlabel.h"
#include "GUI/ColorWidgets/colorvaluerect.h"
#include "GUI/ColorWidgets/h_wheel_sv_triangle.h"
#include "colorconversions.h"
#include "colorwidgetshaders.h"
#include "sizesetter.h"
#include "support/kelotest.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A widget of the size, frameless, shown until it has drawn.
template <class W> void showDrawn(W& widget, const QSize& size)
{
    widget.setWindowFlags(Qt::FramelessWindowHint);
    widget.setFixedSize(size);
    widget.show();
    // A fatal assertion returns only from this helper, so after a failure the calling test still
    // runs on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
}

// The coordinates are image pixels counted from the top left, so they match widget coordinates
// only at a device pixel ratio of 1.
QColor pixelOf(QOpenGLWidget& widget, const int x, const int y)
{
    return widget.grabFramebuffer().pixelColor(x, y);
}

::testing::AssertionResult near(const QColor& actual, const QColor& expected, const int tolerance)
{
    // The channel that is furthest off decides, and alpha is not compared. A tolerance of 0 asks
    // for exactly equal red, green and blue.
    const int d =
        qMax(qMax(qAbs(actual.red() - expected.red()), qAbs(actual.green() - expected.green())),
             qAbs(actual.blue() - expected.blue()));
    if (d <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << actual.name().toStdString() << " is not " << expected.name().toStdString();
}

// Float conversions can land slightly outside 0 to 1, which fromRgbF does not take as an ordinary
// RGB colour, hence the clamping.
QColor fromFloats(const float r, const float g, const float b)
{
    return QColor::fromRgbF(qBound(0.f, r, 1.f), qBound(0.f, g, 1.f), qBound(0.f, b, 1.f));
}

// The handler has run by the time this returns, since sendEvent is synchronous. It bypasses the
// window system, so x may lie outside the widget, as -30 does in a drag past the left end. Button
// is the one that caused the event, buttons those held after it: a release passes the left button
// and then no buttons.
void sendMouse(QWidget* widget, QEvent::Type type, const int x, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    const QPointF pos(x, widget->height() / 2);
    QMouseEvent event(type, pos, widget->mapToGlobal(pos.toPoint()), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

TEST(GLWidget, ReportsAMissingFunctionTableAndDrawsNothing)
{
    kelotest::clearShownMessages();
    // This holds for each GLWidget made until the resolver is set again below. A failed assertion
    // inside showDrawn does not skip that reset, as it leaves only the helper.
    GLWidget::sSetFunctionsResolver([](QOpenGLFunctions_3_3_Core*) { return false; });
    {
        ColorValueRect strip(&HUE_PROGRAM);
        showDrawn(strip, {100, 20});
        // Asks for one more drawing after the failed initialization; the count of 1 below shows
        // that it adds no second message.
        strip.grabFramebuffer();
        EXPECT_FALSE(strip.isGLReady());
    }
    GLWidget::sSetFunctionsResolver({});
    const auto& shown = kelotest::shownMessages();
    // Fatal, because first() on an empty list is not allowed.
    ASSERT_EQ(shown.count(), 1);
    EXPECT_TRUE(shown.first().whole().contains("Initializing OpenGL 3.3 functions failed. "
                                               "Make sure your GPU supports OpenGL 3.3."));
    EXPECT_TRUE(shown.first().whole().contains("initializeGL"));
    EXPECT_TRUE(shown.first().whole().contains("glwidget"));
}

// Each strip against the formula of its channel, computed here on the CPU, away from the
// handle at value 0.
TEST(ColorValueRect, DrawsItsChannelAcrossTheWidth)
{
    const float h = 0.6f, s = 0.5f, v = 0.8f;
    // The conversion overwrites its arguments, so the lambda takes copies and returns the result
    // from them.
    const auto hsv = [](float a, float b, float c) {
        hsv_to_rgb_float(a, b, c);
        return fromFloats(a, b, c);
    };
    const auto hsl = [](float a, float b, float c) {
        hsl_to_rgb_float(a, b, c);
        return fromFloats(a, b, c);
    };
    // Converted in place: the three start as hue, saturation and value and end as red, green and
    // blue. By the usual formulas 0.6, 0.5, 0.8 becomes about 0.4, 0.56, 0.8.
    float r = h, g = s, b = v;
    hsv_to_rgb_float(r, g, b);
    // Also converted in place. The same colour has the HSL lightness 0.8 * (1 - 0.5 / 2) = 0.6 and
    // the saturation 0.2 / 0.4 = 0.5, so the HSL strips need their own fixed components, not s and
    // v.
    float hh = h, ls = s, l = v;
    hsv_to_hsl(hh, ls, l);
    const struct
    {
        const char* name;
        ColorProgram* program;
        // Gives the colour at the fraction f of the width: f replaces the strip's own channel
        // while the other components stay fixed.
        std::function<QColor(float f)> expected;
    } cases[] = {
        {"hue", &HUE_PROGRAM, [&](float f) { return hsv(f, s, v); }},
        {"hsv saturation", &HSV_SATURATION_PROGRAM, [&](float f) { return hsv(h, f, v); }},
        {"value", &VALUE_PROGRAM, [&](float f) { return hsv(h, s, f); }},
        {"hsl saturation", &HSL_SATURATION_PROGRAM, [&](float f) { return hsl(hh, f, l); }},
        {"lightness", &LIGHTNESS_PROGRAM, [&](float f) { return hsl(hh, ls, f); }},
        {"red", &RED_PROGRAM, [&](float f) { return fromFloats(f, g, b); }},
        {"green", &GREEN_PROGRAM, [&](float f) { return fromFloats(r, f, b); }},
        {"blue", &BLUE_PROGRAM, [&](float f) { return fromFloats(r, g, f); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ColorValueRect strip(c.program);
        strip.setColorHSV(h, s, v);
        showDrawn(strip, {200, 20});
        for (const int x : {20, 77, 150, 199}) {
            // A fragment is shaded at its pixel's centre, hence the half: x = 77 lies at 77.5 /
            // 200 = 0.3875.
            const float f = (x + 0.5f) / 200;
            EXPECT_TRUE(near(pixelOf(strip, x, 10), c.expected(f), 2)) << "x " << x;
        }
    }
}

TEST(ColorValueRect, HandleShowsTheValueInTheLightOrDarkRule)
{
    const struct
    {
        const char* name;
        float h, s, v;
        bool light;
    } cases[] = {
        {"dark colour", 0.1f, 0.2f, 0.5f, true},
        {"bright yellow", 0.15f, 1, 1, false},
        {"saturated blue", 0.66f, 0.8f, 1, true},
        {"pale blue", 0.66f, 0.3f, 0.9f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Checks the rule by itself first, so that a wrong handle below can be told apart from a
        // wrong rule.
        EXPECT_EQ(shouldValPointerBeLightHSV(c.h, c.s, c.v), c.light);
        ColorValueRect strip(&VALUE_PROGRAM);
        strip.setColorHSV(c.h, c.s, c.v);
        // Places the handle at 0.5 * 200 = 100, whatever the value of the colour is.
        strip.setDisplayedValue(0.5);
        showDrawn(strip, {200, 20});
        const QColor handle = c.light ? Qt::white : Qt::black;
        // a band of 2 pixels to each side of x = 100
        EXPECT_TRUE(near(pixelOf(strip, 100, 10), handle, 0));
        EXPECT_TRUE(near(pixelOf(strip, 98, 10), handle, 0));
        // Just outside the band the strip shows the value 104.5 / 200, about 0.52, which is
        // neither white nor black in any of the cases.
        EXPECT_FALSE(near(pixelOf(strip, 104, 10), handle, 0));
    }
}

TEST(ColorValueRect, AlphaStripRunsFromTheCheckerboardToTheColour)
{
    ColorValueRect strip(&ALPHA_PROGRAM);
    strip.setColorHSV(0, 1, 1);
    // Keeps the handle at x = 60, clear of the pixels read near both ends.
    strip.setDisplayedValue(0.5);
    showDrawn(strip, {120, 30});
    // squares of h / 3 = 10 pixels: grey 0.2 in the bottom-left one, 0.4 beside it
    EXPECT_TRUE(near(pixelOf(strip, 0, 29), QColor::fromRgbF(0.2, 0.2, 0.2), 2));
    // The centre of pixel 10 gives f = 0.0875, so red is 0.4 + 0.6 * 0.0875 = 0.4525 and green and
    // blue are 0.4 * 0.9125 = 0.365.
    const float f = 10.5f / 120;
    EXPECT_TRUE(near(pixelOf(strip, 10, 29),
                     fromFloats(0.4f + (1 - 0.4f) * f, 0.4f * (1 - f), 0.4f * (1 - f)), 2));
    EXPECT_TRUE(near(pixelOf(strip, 119, 15), Qt::red, 2));
}

TEST(ColorLabel, CheckerboardShowsThroughTheLeftHalfOnly)
{
    ColorLabel label;
    label.setColor(QColor::fromRgbF(0, 0, 1));
    // Half blue over grey 0.2 gives 0.5 * 0.2 = 0.1 for red and green and 0.5 + 0.1 = 0.6 for
    // blue; over grey 0.4 it gives 0.2 and 0.7.
    label.setAlpha(0.5);
    showDrawn(label, {60, 30});
    // the left half's squares are h / 3 = 10 pixels: grey 0.2 at the bottom left
    EXPECT_TRUE(near(pixelOf(label, 0, 29), QColor::fromRgbF(0.1, 0.1, 0.6), 2));
    EXPECT_TRUE(near(pixelOf(label, 10, 29), QColor::fromRgbF(0.2, 0.2, 0.7), 2));
    // x = 45 is in the right half, which ignores the alpha and has to match the colour exactly.
    EXPECT_TRUE(near(pixelOf(label, 45, 15), Qt::blue, 0));
}

struct StripMouseCase
{
    const char* what;
    std::function<void(QWidget*)> gesture;
    // The arguments of valueChanged in the order they are emitted, compared exactly; the positions
    // used divide by 200 without rounding error.
    QVector<qreal> changes;
    int started;
    int finished;
    qreal value;
};

// A press, drags and a release with the left button held throughout, as a user makes them.
std::function<void(QWidget*)> drag(const QVector<int>& xs)
{
    // The list is captured by value because the gesture runs after drag has returned. It must hold
    // at least one position; with a single one the press and the release share it.
    return [xs](QWidget* w) {
        sendMouse(w, QEvent::MouseButtonPress, xs.first(), Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i < xs.count(); i++)
            sendMouse(w, QEvent::MouseMove, xs.at(i), Qt::NoButton, Qt::LeftButton);
        // The release repeats the last position, so it should add no change of its own.
        sendMouse(w, QEvent::MouseButtonRelease, xs.last(), Qt::LeftButton, Qt::NoButton);
    };
}

TEST(ColorValueRect, MouseSetsTheValueWithinItsEnds)
{
    // On a strip 200 wide the value is x / 200 held to 0 to 1: 50 gives 0.25, -30 gives 0 and 260
    // gives 1. Each gesture counts as one edit however many moves it has.
    const StripMouseCase cases[] = {
        {"press at the left edge", drag({0}), {0}, 1, 1, 0},
        {"press at the right edge", drag({200}), {1}, 1, 1, 1},
        {"dragged past both ends", drag({50, -30, 260}), {0.25, 0, 1}, 1, 1, 1},
        // 0.50002 differs from 0.5 by less than 0.0001
        {"a drag back to where it was emits nothing new", drag({100, 100}), {0.5}, 1, 1, 0.5},
        {"a right press edits nothing",
         [](QWidget* w) {
             sendMouse(w, QEvent::MouseButtonPress, 150, Qt::RightButton, Qt::RightButton);
             sendMouse(w, QEvent::MouseButtonRelease, 150, Qt::RightButton, Qt::NoButton);
         },
         {},
         0,
         0,
         0.3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ColorValueRect strip(&HUE_PROGRAM);
        strip.setDisplayedValue(0.3);
        strip.setFixedSize(200, 20);
        // The spies are attached after the starting value is set, so they record the gesture
        // alone.
        QSignalSpy changed(&strip, &ColorValueRect::valueChanged);
        QSignalSpy started(&strip, &ColorValueRect::editingStarted);
        QSignalSpy finished(&strip, &ColorValueRect::editingFinished);
        c.gesture(&strip);
        QVector<qreal> changes;
        for (const auto& args : changed)
            changes << args.at(0).toReal();
        EXPECT_EQ(changes, c.changes);
        EXPECT_EQ(started.count(), c.started);
        EXPECT_EQ(finished.count(), c.finished);
        EXPECT_DOUBLE_EQ(strip.value(), c.value);
        // The signal carries the value from before the press. The right press starts no edit, and
        // its empty spy has no first entry to read.
        if (c.started) {
            EXPECT_DOUBLE_EQ(started.first().at(0).toReal(), 0.3);
        }
    }
}

// The threshold is 0.0001 from the value held. Had 0.50009 been stored silently, 0.49991 would be
// 0.00018 away from it and would emit, so the test also shows that small steps do not shift the
// value they are measured against.
TEST(ColorValueRect, SmallChangesEmitNothing)
{
    ColorValueRect strip(&HUE_PROGRAM);
    strip.setDisplayedValue(0.5);
    QSignalSpy changed(&strip, &ColorValueRect::valueChanged);
    strip.setValueAndEmitValueChanged(0.50009);
    strip.setValueAndEmitValueChanged(0.49991);
    EXPECT_EQ(changed.count(), 0);
    strip.setValueAndEmitValueChanged(0.50011);
    EXPECT_EQ(changed.count(), 1);
}

TEST(ColorValueRect, RightClickMidDragCancelsBackToTheValueBeforeThePress)
{
    ColorValueRect strip(&HUE_PROGRAM);
    strip.setDisplayedValue(0.3);
    strip.setFixedSize(200, 20);
    QSignalSpy canceled(&strip, &ColorValueRect::editingCanceled);
    QSignalSpy finished(&strip, &ColorValueRect::editingFinished);
    // The press sets 0.5 and the move 0.75, so going back to 0.3 shows that the whole gesture is
    // undone and not just its last step.
    sendMouse(&strip, QEvent::MouseButtonPress, 100, Qt::LeftButton, Qt::LeftButton);
    sendMouse(&strip, QEvent::MouseMove, 150, Qt::NoButton, Qt::LeftButton);
    // The left button is still among those held, which makes this a cancel in mid-drag, unlike the
    // lone right press tested above.
    sendMouse(&strip, QEvent::MouseButtonPress, 150, Qt::RightButton,
              Qt::LeftButton | Qt::RightButton);
    ASSERT_EQ(canceled.count(), 1);
    EXPECT_DOUBLE_EQ(canceled.first().at(0).toReal(), 0.3);
    EXPECT_DOUBLE_EQ(strip.value(), 0.3);
    // the rest of the gesture is over
    sendMouse(&strip, QEvent::MouseMove, 180, Qt::NoButton, Qt::LeftButton);
    sendMouse(&strip, QEvent::MouseButtonRelease, 180, Qt::LeftButton, Qt::NoButton);
    // Had the move to 180 still counted, the value would be 0.9.
    EXPECT_DOUBLE_EQ(strip.value(), 0.3);
    EXPECT_EQ(finished.count(), 0);
}

TEST(H_Wheel_SV_Triangle, WheelWrapsTheHueBothWays)
{
    H_Wheel_SV_Triangle wheel;
    const struct
    {
        float from;
        int delta;
        float to;
    } cases[] = {{0.995f, 120, 0.005f}, {0.005f, -120, 0.995f}, {0.5f, 120, 0.51f}};
    // One notch of 120 moves the hue by 0.01: 0.995 + 0.01 = 1.005 wraps to 0.005, and 0.005 -
    // 0.01 wraps to 0.995.
    for (const auto& c : cases) {
        wheel.setColorHSV(c.from, 1, 1);
        QWheelEvent event(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, c.delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&wheel, &event);
        EXPECT_NEAR(wheel.hue(), c.to, 1e-5) << c.from;
    }
}

TEST(H_Wheel_SV_Triangle, MapsRingAndTriangle)
{
    H_Wheel_SV_Triangle wheel;
    showDrawn(wheel, {200, 200});
    wheel.setColorHSV(0, 1, 1);
    // outer radius 100, inner 80
    EXPECT_TRUE(wheel.isInWheel({100, 10}));
    // The distance from the centre decides: (100, 10) is 90 away, between the radii, while (100,
    // 30) is only 70 away.
    EXPECT_FALSE(wheel.isInWheel({100, 30}));
    EXPECT_FALSE(wheel.isInWheel({100, 100}));
    EXPECT_TRUE(wheel.isInTriangle({100, 100}));
    // the apex turned 30 degrees away from the top
    EXPECT_FALSE(wheel.isInTriangle({100, 30}));
    // hue from the angle about the centre: 0.5 left of it, 1 right of it
    wheel.setHueFromPos({10, 100});
    EXPECT_NEAR(wheel.hue(), 0.5, 1e-6);
    wheel.setHueFromPos({190, 100});
    // The right-hand end of the circle is reported as 1 and not as 0, though both name the same
    // hue.
    EXPECT_NEAR(wheel.hue(), 1, 1e-6);
    wheel.setHueFromPos({100, 190});
    // Straight below gives 0.75, so the hue grows counterclockwise on screen from the right.
    EXPECT_NEAR(wheel.hue(), 0.75, 1e-6);
}

} // namespace
