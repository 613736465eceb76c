/*
 * Tests an editor for a one-dimensional cubic segment, whose four points can be dragged up and
 * down. Events are built by hand and sent straight to the widget, which handles them before the
 * call returns, so each check can follow its event directly. Pixel positions come from the
 * editor's own mapping of relative positions, and the expected values from the height of the
 * widget.
 */
#include "GUI/segment1deditor.h"
#include "support/golden.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// For a press or release, button is the one that changed and buttons are those held afterwards. A
// move passes no button and relies on buttons to say that a drag is going on.
void sendMouse(QWidget* widget, QEvent::Type type, const QPointF& pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos.toPoint()), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void sendWheel(QWidget* widget, const int delta, const Qt::KeyboardModifiers modifiers)
{
    // The delta goes in as the vertical angle, where 120 is one notch of a common wheel.
    QWheelEvent event(QPointF(5, 5), widget->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

TEST(Segment1DEditor, PressPicksTheNearestPointTheEarlierOnATie)
{
    Segment1DEditor editor(0, 1);
    // the four points at x = 6, 12, 18, 24 on one line
    editor.resize(30, 100);
    // Four equal values put the points at one height, so a press at that height is nearer to one
    // or another by x alone.
    editor.setCurrentSegment(qCubicSegment1D(0.5, 0.5, 0.5, 0.5));
    const qreal y = editor.relPosToGlobal({0, 0.5}).y();
    const struct
    {
        // A press at 9 is as far from 6 as from 12 and takes point 0; 12.4 is nearest to 12 and
        // takes point 1. At 40 the press is 16 pixels past the last point and gives 4, which
        // stands for no point.
        qreal x;
        int point;
    } cases[] = {{9, 0}, {15, 1}, {21, 2}, {25, 3}, {12.4, 1}, {40, 4}};
    QSignalSpy started(&editor, &Segment1DEditor::editingStarted);
    for (const auto& c : cases) {
        sendMouse(&editor, QEvent::MouseButtonPress, {c.x, y}, Qt::LeftButton, Qt::LeftButton);
        EXPECT_EQ(editor.pressedPoint(), c.point) << c.x;
        sendMouse(&editor, QEvent::MouseButtonRelease, {c.x, y}, Qt::LeftButton, Qt::NoButton);
    }
    // a press that hits nothing still starts, and its release finishes, an edit
    EXPECT_EQ(started.count(), 6);
}

TEST(Segment1DEditor, DragsOnlyTheValueWithinTheRange)
{
    Segment1DEditor editor(0, 2);
    editor.resize(200, 100);
    // Both positions are taken before any drag, while the points are still where the editor first
    // put them.
    const QPointF p1 = editor.relPosToGlobal({1, 2});
    const QPointF c1 = editor.relPosToGlobal({1. / 3, 2. / 3});
    QSignalSpy edited(&editor, &Segment1DEditor::segmentEdited);
    // the value span is 100 - 2 * (3 + 3 + 6) = 76 pixels for 2
    sendMouse(&editor, QEvent::MouseButtonPress, c1, Qt::LeftButton, Qt::LeftButton);
    sendMouse(&editor, QEvent::MouseMove, c1 + QPointF(50, -19), Qt::NoButton, Qt::LeftButton);
    // Moving up by 19 of the 76 pixels adds 19 / 76 * 2 = 0.5. The 50 pixels sideways have no
    // effect.
    EXPECT_NEAR(editor.currentSegment().c1(), 2. / 3 + 0.5, 1e-9);
    sendMouse(&editor, QEvent::MouseButtonRelease, c1, Qt::LeftButton, Qt::NoButton);
    sendMouse(&editor, QEvent::MouseButtonPress, p1, Qt::LeftButton, Qt::LeftButton);
    sendMouse(&editor, QEvent::MouseMove, p1 - QPointF(0, 40), Qt::NoButton, Qt::LeftButton);
    // The point already sits at the top of the range, so going higher leaves it at 2.
    EXPECT_DOUBLE_EQ(editor.currentSegment().p1(), 2);
    sendMouse(&editor, QEvent::MouseMove, p1 + QPointF(0, 500), Qt::NoButton, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(editor.currentSegment().p1(), 0);
    // One signal for each of the three moves, including the one that was held at 2 and changed
    // nothing.
    EXPECT_EQ(edited.count(), 3);
    EXPECT_DOUBLE_EQ(editor.currentSegment().p0(), 0);
    EXPECT_NEAR(editor.currentSegment().c2(), 4. / 3, 1e-9);
}

TEST(Segment1DEditor, RightClickCancelsTheDrag)
{
    Segment1DEditor editor(0, 1);
    editor.resize(200, 100);
    const QPointF p0 = editor.relPosToGlobal({0, 0});
    QSignalSpy canceled(&editor, &Segment1DEditor::editingCanceled);
    sendMouse(&editor, QEvent::MouseButtonPress, p0, Qt::LeftButton, Qt::LeftButton);
    sendMouse(&editor, QEvent::MouseMove, p0 - QPointF(0, 19), Qt::NoButton, Qt::LeftButton);
    const qreal dragged = editor.currentSegment().p0();
    // 19 of 76 pixels is a quarter of the range of 1.
    EXPECT_NEAR(dragged, 0.25, 1e-9);
    // The left button is still held, so both buttons are reported as down.
    sendMouse(&editor, QEvent::MouseButtonPress, p0, Qt::RightButton,
              Qt::LeftButton | Qt::RightButton);
    EXPECT_EQ(canceled.count(), 1);
    sendMouse(&editor, QEvent::MouseMove, p0 - QPointF(0, 60), Qt::NoButton, Qt::LeftButton);
    // Cancelling ends the drag but does not bring back the old value: the point stays at 0.25 and
    // further moves are ignored.
    EXPECT_DOUBLE_EQ(editor.currentSegment().p0(), dragged);
}

TEST(Segment1DEditor, ZoomAndPanStayWithinTheirBounds)
{
    Segment1DEditor editor(0, 1);
    editor.resize(200, 100);
    // no panning before zooming in
    sendWheel(&editor, 120, Qt::NoModifier);
    EXPECT_EQ(editor.verticalShift(), 0);
    // zooming out stops at the margin plus the point radius
    sendWheel(&editor, -120, Qt::ControlModifier);
    EXPECT_EQ(editor.verticalMargin(), 6);
    sendWheel(&editor, 120, Qt::ControlModifier);
    sendWheel(&editor, 120, Qt::ControlModifier);
    // Two notches in take the margin from 6 to -4, 5 pixels each.
    EXPECT_EQ(editor.verticalMargin(), -4);
    // The shift grows by 3 per notch up to 10, the distance from the margin of 6 to the present
    // -4. The fourth notch would give 12 and is cut to 10, and the fifth changes nothing.
    const qreal expected[] = {3, 6, 9, 10, 10};
    for (const qreal shift : expected) {
        sendWheel(&editor, 120, Qt::NoModifier);
        EXPECT_EQ(editor.verticalShift(), shift);
    }
    for (int i = 0; i < 10; i++)
        sendWheel(&editor, -120, Qt::NoModifier);
    // Ten notches back would reach -20, so the lower bound of -10 holds.
    EXPECT_EQ(editor.verticalShift(), -10);
    // zoomed in no further than half the height
    for (int i = 0; i < 20; i++)
        sendWheel(&editor, 120, Qt::ControlModifier);
    // From -4 ten notches of 5 are enough to pass -50, so the twenty sent run well into the limit.
    EXPECT_EQ(editor.verticalMargin(), -50);
}

} // namespace

namespace {

TEST(Segment1DEditor, LooksAsItsGolden)
{
    Segment1DEditor editor(0, 2);
    editor.resize(160, 100);
    editor.setCurrentSegment(qCubicSegment1D(0.2, 1.8, 0.4, 1.5));
    // Dropping alpha leaves only the colours to compare with the stored picture.
    const QImage picture = editor.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(kelotest::matchesGoldenWithin(picture, KELO_TEST_DATA_DIR "/segment1deditor.png"));
}

} // namespace
