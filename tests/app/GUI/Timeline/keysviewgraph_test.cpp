/*
 * Tests the graph side of the timeline at two levels. The plain tests hand scales and animators to
 * GraphValueAxis and compare the numbers it returns. The fixture then shows a real KeysView over
 * one opacity curve, and its tests drive it with mouse, wheel and key events or direct commands,
 * reading the outcome from the keys, the value axis and the scene's undo stack. Mouse positions
 * come from the view's own mapping of values to pixels, so a stored position holds only as long as
 * the axis and the point stay where they were.
 */
#include "app/GUI/boxlistfixture.h"
#include "app/GUI/mousedriver.h"
#include "support/golden.h"
#include "support/keystext.h"

#include "Animators/boxtransformanimator.h"
#include "Animators/qrealanimator.h"
#include "Animators/qrealkey.h"
#include "Boxes/rectanglebox.h"
#include "GUI/Timeline/graphvalueaxis.h"
#include "GUI/Timeline/keysview.h"
#include "canvas.h"
#include "document.h"
#include "modalhooks.h"
#include "pixmapactionbutton.h"

#include <QKeyEvent>
#include <QScopeGuard>

#include <cmath>
#include <limits>

namespace {

using kelotest::BoxListTest;
using kelotest::MouseDriver;

// Ordered comparisons with NaN are false, so a search for a minimum or maximum that lets one in
// can end with a useless range.
constexpr qreal sNaN = std::numeric_limits<qreal>::quiet_NaN();

// The bounds fit the step pattern: its widest gap, from 1 to 2.5, is a factor of 2.5, the same as
// 50 / 20. When a step of 1 falls just short of 20 px, the next one, 2.5, falls just short of 50,
// so some step fits at any positive scale.
TEST(GraphValueAxis, LinesStayTwentyToFiftyPixelsApart)
{
    struct Case
    {
        double pixelsPerValue;
        double increment;
        int precision;
    };
    // Pixels per value times increment gives the spacing: the first four cases come to 25 px (100
    // * 0.25, 0.01 * 2500), the last to 6e-10 * 7.5e10 = 45 px. The precision is the number of
    // decimals the step needs: 2 for 0.25, 1 for 2.5, none for whole numbers.
    for (const Case c : {Case{1, 25, 0}, Case{100, 0.25, 2}, Case{10, 2.5, 1}, Case{0.01, 2500, 0},
                         Case{600 / 1e12, 7.5e10, 0}}) {
        const auto lines = GraphValueAxis::lines(c.pixelsPerValue);
        EXPECT_DOUBLE_EQ(lines.increment, c.increment) << c.pixelsPerValue;
        EXPECT_EQ(lines.precision, c.precision) << c.pixelsPerValue;
    }
    // the 7.5, 5, 2.5, 1 pattern goes on at any scale, above 75,000 too
    for (double ppv = 1e-12; ppv < 1e12; ppv *= 3.7) {
        const auto lines = GraphValueAxis::lines(ppv);
        const double spacing = lines.increment * ppv;
        // The slack is for a product that should be exactly 20 and rounds to just below. The upper
        // bound is strict, because at 50 px the next smaller step would already fit: 50 / 2.5 =
        // 20.
        EXPECT_GE(spacing, 20 - 1e-9) << ppv;
        EXPECT_LT(spacing, 50) << ppv;
    }
    // without a positive, finite scale no line
    for (const double ppv : {0., -1., sNaN, std::numeric_limits<double>::infinity()})
        EXPECT_EQ(GraphValueAxis::lines(ppv).increment, 0) << ppv;
}

// The fit gives a lowest value and a scale, so the top is the lowest value plus height / scale. A
// flat curve has no range of its own: 3 is shown from 2.945 to 3.055, so 440 px cover 0.11, which
// is 4000 px per value. With nothing finite to show, the same span lies around 0.
TEST(GraphValueAxis, FitsTheCurvesLeavingOutValuesThatAreNotFinite)
{
    const auto constant = SelfRef::sCreate<QrealAnimator>(3, -100, 100, 0, "constant");
    const auto nan = SelfRef::sCreate<QrealAnimator>(sNaN, -100, 100, 0, "nan");
    struct Case
    {
        const char* what;
        // Plain pointers: the two locals above own the animators and must outlive the table.
        QList<GraphAnimator*> animators;
        double min;
        double max;
    };
    // In the mixed case the NaN comes first, so it is met before any finite value could have set
    // the bounds.
    const Case cases[] = {
        {"no animator", {}, -0.055, 0.055},
        {"a constant", {constant.get()}, 2.945, 3.055},
        {"a NaN is left out", {nan.get(), constant.get()}, 2.945, 3.055},
        {"only a NaN", {nan.get()}, -0.055, 0.055},
    };
    for (const Case& c : cases) {
        const auto fit = GraphValueAxis::fit(c.animators, 440);
        EXPECT_NEAR(fit.minShown, c.min, 1e-12) << c.what;
        EXPECT_NEAR(fit.minShown + 440 / fit.pixelsPerValue, c.max, 1e-12) << c.what;
    }
}

// The graph view of a rectangle's opacity with keys at 10 (value 50) and 20 (value 80), over
// the frames 0 to 50 at 10 px a frame.
class GraphViewTest : public BoxListTest
{
protected:
    void SetUp() override
    {
        // The base fixture has to come first, as the document, list and scene used below are its
        // own. The view then needs its scene before the animator is added, because a view without
        // a scene adds nothing.
        BoxListTest::SetUp();
        box = addRectangle("box");
        opacity = box->getBoxTransformAnimator()->getOpacityAnimator();
        addKey(opacity, 10, 50);
        addKey(opacity, 20, 80);
        view = std::make_unique<KeysView>(document(), list);
        view->setCurrentScene(scene);
        // 51 frames of 10 px plus 2 * 20 px make a width of 550. The drags below count on 10 px
        // being one frame.
        showExposed(view.get(), {2 * h + 51 * 10, 300});
        view->setFramesRange({0, 50});
        view->graphAddViewedAnimator(opacity);
        view->setGraphViewed(true);
    }
    void TearDown() override
    {
        // The view was built on the base fixture's document and list, so it goes before they are
        // torn down.
        view.reset();
        BoxListTest::TearDown();
    }
    static void addKey(QrealAnimator* animator, int frame, qreal value)
    {
        animator->anim_appendKey(StdSelfRef::sCreate<QrealKey>(value, frame, animator));
    }
    // Null when the frame has no key. Tests that may have moved a key assert on this before they
    // read its value.
    QrealKey* keyAt(int frame) const
    {
        return static_cast<QrealKey*>(opacity->anim_getKeyAtRelFrame(frame));
    }
    // the widget point of a value at a frame
    QPoint at(qreal frame, qreal value) const
    {
        // The view's mapping leaves out a margin of h / 2 = 10 px at the left, which is added here
        // to get widget coordinates; code that calls the view's own lookup has to take it off
        // again. Rounding to whole pixels can shift a point by up to half a pixel.
        return (view->graphPosFromValueAndFrame(value, frame) + QPointF(h / 2, 0)).toPoint();
    }
    QPoint at(const QrealPoint* point) const { return at(point->getAbsFrame(), point->getValue()); }
    QList<int> selectedFrames() const
    {
        QList<int> frames;
        // Goes beyond frame 50, the last one shown, so a key selected out there would be noticed.
        // Frames are collected in rising order, so expected lists must be written that way.
        for (int f = 0; f <= 60; f++) {
            if (Key* const key = opacity->anim_getKeyAtRelFrame(f); key && key->isSelected())
                frames << f;
        }
        return frames;
    }
    // Calls the view's key handler directly, without window focus or routing. The result tells
    // whether the view used the key.
    bool key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, k, modifiers);
        return view->KFT_keyPressEvent(&event);
    }
    // Clears first, so that a key of another animator left in the selection cannot take part in
    // the next command.
    void selectBoth()
    {
        view->clearKeySelection();
        view->addKeyToSelection(keyAt(10));
        view->addKeyToSelection(keyAt(20));
    }
    // Tests compare this with a count taken earlier, not with a fixed number, since preparing the
    // scene may record steps of its own.
    int undoSets() const { return scene->getUndoRedoStack()->undoSetCount(); }

    const int h = 20;
    BoundingBox* box = nullptr;
    QrealAnimator* opacity = nullptr;
    std::unique_ptr<KeysView> view;
};

// The id is the animator's place among the viewed ones: opacity has 0, rotation 1, and an animator
// that is not viewed gives -1. Colours repeat, as ids 1 and 6 show, so a colour does not identify
// an animator.
TEST_F(GraphViewTest, ShownAnimatorsFollowTheScenesGraphSelection)
{
    QrealAnimator* const rotation = box->getBoxTransformAnimator()->getRotAnimator();
    view->graphAddViewedAnimator(rotation);
    EXPECT_EQ(view->graphAnimators(), (QList<GraphAnimator*>{opacity, rotation}));
    EXPECT_EQ(view->graphGetAnimatorId(rotation), 1);
    EXPECT_EQ(KeysView::sGetAnimatorColor(1), QColor(0, 255, 255));
    EXPECT_EQ(KeysView::sGetAnimatorColor(6), QColor(0, 255, 255));
    EXPECT_TRUE(view->graphIsSelectedForGraph(rotation));

    // only selected objects: the box is not selected, so nothing shows until it is
    view->graphSetOnlySelectedVisible(true);
    EXPECT_TRUE(view->graphAnimators().isEmpty());
    scene->addBoxToSelection(box);
    // Both come back without being added again: the filter hides animators but does not take them
    // out of the graph selection.
    EXPECT_EQ(view->graphAnimators().count(), 2);
    view->graphSetOnlySelectedVisible(false);

    view->graphRemoveViewedAnimator(opacity);
    EXPECT_EQ(view->graphAnimators(), (QList<GraphAnimator*>{rotation}));
    EXPECT_FALSE(view->graphIsSelectedForGraph(opacity));
    EXPECT_EQ(view->graphGetAnimatorId(opacity), -1);

    // without a scene nothing is added and nothing is held
    KeysView bare(document(), list);
    // Rotation is still selected for the graph in the scene, and this view uses the same list, yet
    // it must answer no, because the selection is reached through the view's current scene.
    bare.graphAddViewedAnimator(opacity);
    EXPECT_TRUE(bare.graphAnimators().isEmpty());
    EXPECT_FALSE(bare.graphIsSelectedForGraph(rotation));
}

// The row's button is clicked and the view is never told directly, so this covers the path from
// the row over the shared graph selection to the view. The rows have to be expanded first, or
// rotation has no row to click.
TEST_F(GraphViewTest, RowButtonTogglesTheGraphOfItsProperty)
{
    expand(box);
    expand(box->getBoxTransformAnimator());
    QrealAnimator* const rotation = box->getBoxTransformAnimator()->getRotAnimator();
    BoxSingleWidget* const row = rowFor(rotation);
    ASSERT_NE(row, nullptr);
    MouseDriver(row->visibleButton()).click({5, 5});
    EXPECT_EQ(view->graphGetAnimatorId(rotation), 1);
    MouseDriver(row->visibleButton()).click({5, 5});
    EXPECT_EQ(view->graphGetAnimatorId(rotation), -1);
    EXPECT_FALSE(view->graphIsSelectedForGraph(rotation));
}

TEST_F(GraphViewTest, ClicksShiftClicksAndRubberBandsSelectKeys)
{
    struct Case
    {
        const char* what;
        QList<int> before;
        QPoint pos;
        Qt::KeyboardModifiers modifiers;
        QList<int> after;
    };
    // The positions are worked out once for the whole table, which holds because clicks neither
    // zoom nor pan. The last case is 8 px to the right of the key, not quite one frame.
    const Case cases[] = {
        {"a click selects the key", {}, at(10, 50), Qt::NoModifier, {10}},
        {"a click on another key replaces", {10}, at(20, 80), Qt::NoModifier, {20}},
        {"Shift adds", {10}, at(20, 80), Qt::ShiftModifier, {10, 20}},
        {"Shift on a selected key takes it away", {10, 20}, at(20, 80), Qt::ShiftModifier, {10}},
        {"a click on one of several leaves it alone", {10, 20}, at(10, 50), Qt::NoModifier, {10}},
        {"a click off the curve clears", {10, 20}, at(30, 60), Qt::NoModifier, {}},
        {"beside a key by more than its radius", {}, at(10, 50) + QPoint(8, 0), Qt::NoModifier, {}},
    };
    for (const Case& c : cases) {
        view->clearKeySelection();
        for (const int f : c.before)
            view->addKeyToSelection(keyAt(f));
        // the press reads the modifiers held at that moment
        const auto old = ModalHooks::sSetModifiersHook([&c]() { return c.modifiers; });
        // Runs at the end of each round, so the hook never outlives the case it refers to. The
        // same modifiers go into the mouse events, to keep both sources in agreement.
        const auto restore = qScopeGuard([&old]() { ModalHooks::sSetModifiersHook(old); });
        MouseDriver mouse(view.get());
        mouse.press(c.pos, Qt::LeftButton, c.modifiers);
        mouse.release(c.pos, Qt::LeftButton, c.modifiers);
        EXPECT_EQ(selectedFrames(), c.after) << c.what;
        EXPECT_FALSE(view->isPressed()) << c.what;
    }
    // a band in frames and values over the second key only, dragged up and left
    view->clearKeySelection();
    MouseDriver mouse(view.get());
    // The band spans frames 15 to 25 and values 70 to 90: the key 20:80 lies inside, and 10:50 is
    // outside in both directions. The drag starts at the lower right corner, so the start is not
    // the band's smallest frame.
    mouse.press(at(25, 70));
    mouse.move(at(15, 90));
    mouse.release(at(15, 90));
    EXPECT_EQ(selectedFrames(), (QList<int>{20}));
}

TEST_F(GraphViewTest, HoverMarksThePointUnderTheCursorOnly)
{
    const QrealPoint* const first = keyAt(10)->getKeyGraphPoint();
    const QrealPoint* const second = keyAt(20)->getKeyGraphPoint();
    MouseDriver mouse(view.get());
    mouse.move(at(10, 50));
    EXPECT_TRUE(first->isHovered());
    mouse.move(at(20, 80));
    EXPECT_FALSE(first->isHovered());
    EXPECT_TRUE(second->isHovered());
    // The test's mouse stays inside the widget, so the leave event is sent by hand. Without
    // handling it the last point would stay marked.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view.get(), &leave);
    EXPECT_FALSE(second->isHovered());
}

TEST_F(GraphViewTest, DraggedKeyMovesInFramesAndValueAsOneUndoStep)
{
    // Begins a new set before counting, so that undo() below takes back the drag and not the
    // preparation as well.
    scene->newUndoRedoSet();
    const int sets = undoSets();
    MouseDriver mouse(view.get());
    const QPoint start = at(10, 50);
    mouse.press(start);
    // 1.4 frames round to 1; values follow the pixels
    const QPoint by(14, -qRound(10 * view->graphPixelsPerValue()));
    mouse.move(start + by);
    mouse.release(start + by);
    ASSERT_NE(keyAt(11), nullptr);
    EXPECT_NEAR(keyAt(11)->getValue(), 60, 0.5 / view->graphPixelsPerValue() + 1e-9);
    EXPECT_EQ(undoSets(), sets + 1);
    scene->undo();
    ASSERT_NE(keyAt(10), nullptr);
    EXPECT_DOUBLE_EQ(keyAt(10)->getValue(), 50);

    // Escape during a drag puts the key back
    mouse.press(start);
    mouse.move(start + by);
    EXPECT_TRUE(key(Qt::Key_Escape));
    // The button is still down after Escape, so a release follows; it must not apply the cancelled
    // move again.
    mouse.release(start + by);
    ASSERT_NE(keyAt(10), nullptr);
    EXPECT_DOUBLE_EQ(keyAt(10)->getValue(), 50);
}

// A key dragged away and back, in frames and value, records nothing; one dragged onto
// another's frame takes its place, as one step.
TEST_F(GraphViewTest, AKeyDraggedBackRecordsNothingAndOneDraggedOntoAnotherTakesItsPlace)
{
    const auto keys = [this]() { return kelotest::keysText(*opacity); };
    scene->newUndoRedoSet();
    const int sets = undoSets();
    MouseDriver mouse(view.get());
    const QPoint start = at(10, 50);
    mouse.press(start);
    // 30 px to the right is three frames, so the key really leaves frame 10 before it returns. The
    // comparison is with the state at the press, not with whether anything moved.
    mouse.move(start + QPoint(30, -30));
    mouse.move(start);
    mouse.release(start);
    EXPECT_EQ(keys(), "10:50 20:80");
    EXPECT_EQ(undoSets(), sets);

    mouse.press(start);
    // 100 px are ten frames: 10:50 lands on frame 20 and the key with value 80 is gone. One undo
    // has to bring back both the old place and the replaced key.
    mouse.move(start + QPoint(100, 0));
    mouse.release(start + QPoint(100, 0));
    EXPECT_EQ(keys(), "20:50");
    EXPECT_EQ(undoSets(), sets + 1);
    scene->undo();
    EXPECT_EQ(keys(), "10:50 20:80");
}

TEST_F(GraphViewTest, ControlPointStopsAtItsConstraints)
{
    view->addKeyToSelection(keyAt(10));
    // New keys have their controls off; the corner command turns them on, which gives the test a
    // control to drag.
    view->graphSetCornerCtrlAction();
    GraphKey* const first = keyAt(10);
    ASSERT_TRUE(first->getC1Enabled());
    const QPoint c1 = at(first->getC1GraphPoint());
    // Makes sure the press below will hit the control and not the key near it. The lookup takes
    // graph coordinates, hence the margin that at() added is removed.
    ASSERT_EQ(view->graphGetPointAtPos(c1 - QPoint(h / 2, 0)), first->getC1GraphPoint());
    scene->newUndoRedoSet();
    const int sets = undoSets();
    MouseDriver mouse(view.get());
    mouse.press(c1);
    // far past the next key at 20: a corner control stops there, with its fraction kept
    mouse.move(c1 + QPoint(400, 0));
    // 400 px would be 40 frames further on, but the next key's frame is the limit. The following
    // move is counted from the press, so the control comes back from the limit at once.
    EXPECT_DOUBLE_EQ(first->getC1Frame(), 20);
    mouse.move(c1 + QPoint(5, 0));
    const qreal halfway = first->getC1Frame();
    mouse.release(c1 + QPoint(5, 0));
    // Half a frame stays half a frame: unlike keys, controls are not rounded to whole frames. The
    // control is also no longer selected once it is released.
    EXPECT_NE(halfway, std::round(halfway));
    EXPECT_FALSE(first->getC1GraphPoint()->isSelected());
    EXPECT_EQ(undoSets(), sets + 1);

    // Escape puts the control back and leaves the other selected key where an earlier drag
    // put it
    mouse.press(at(20, 80));
    mouse.move(at(20, 80) + QPoint(0, -20));
    mouse.release(at(20, 80) + QPoint(0, -20));
    const qreal moved = keyAt(20)->getValue();
    ASSERT_GT(moved, 80);
    // Key 20 is selected again on purpose: a cancel that also restored the selected keys from
    // their last drag would send it back to 80.
    selectBoth();
    const QPointF before = first->getC1Point();
    mouse.press(at(first->getC1GraphPoint()));
    mouse.move(at(first->getC1GraphPoint()) + QPoint(-30, 40));
    EXPECT_TRUE(key(Qt::Key_Escape));
    mouse.release(at(first->getC1GraphPoint()));
    EXPECT_EQ(first->getC1Point(), before);
    EXPECT_DOUBLE_EQ(keyAt(20)->getValue(), moved);

    // Delete while a control is pressed turns that control off
    mouse.press(at(first->getC1GraphPoint()));
    EXPECT_TRUE(key(Qt::Key_Delete));
    mouse.release(at(10, 50));
    EXPECT_FALSE(first->getC1Enabled());
    // Both keys are still there, so Delete went to the pressed control and not to the key
    // selection.
    EXPECT_EQ(opacity->anim_getKeyCount(), 2);
}

TEST_F(GraphViewTest, SegmentAndNodeCommandsAreOneUndoStepEach)
{
    // nothing selected: nothing happens, nothing is recorded
    scene->newUndoRedoSet();
    const int sets = undoSets();
    view->graphMakeSegmentsSmoothAction();
    view->graphSetSmoothCtrlAction();
    EXPECT_EQ(undoSets(), sets);

    selectBoth();
    view->graphMakeSegmentsSmoothAction();
    // The segment between the keys is shaped by the control leaving 10 (C1) and the one arriving
    // at 20 (C0), so these two must switch together.
    EXPECT_TRUE(keyAt(10)->getC1Enabled());
    EXPECT_TRUE(keyAt(20)->getC0Enabled());
    EXPECT_EQ(undoSets(), sets + 1);
    view->graphMakeSegmentsLinearAction();
    EXPECT_FALSE(keyAt(10)->getC1Enabled());
    EXPECT_FALSE(keyAt(20)->getC0Enabled());
    EXPECT_EQ(undoSets(), sets + 2);
    scene->undo();
    EXPECT_TRUE(keyAt(10)->getC1Enabled());
    EXPECT_TRUE(keyAt(20)->getC0Enabled());
    scene->undo();
    EXPECT_FALSE(keyAt(10)->getC1Enabled());

    struct Case
    {
        void (KeysView::*action)();
        CtrlsMode mode;
    };
    // Each round undoes its own step, so the next one starts from the same modes. The sets are
    // counted again each time because an undo lies in between.
    for (const Case c : {Case{&KeysView::graphSetCornerCtrlAction, CtrlsMode::corner},
                         Case{&KeysView::graphSetSmoothCtrlAction, CtrlsMode::smooth},
                         Case{&KeysView::graphSetSymmetricCtrlAction, CtrlsMode::symmetric}}) {
        selectBoth();
        const CtrlsMode before = keyAt(10)->getCtrlsMode();
        const int setsBefore = undoSets();
        (view.get()->*c.action)();
        EXPECT_EQ(keyAt(10)->getCtrlsMode(), c.mode);
        EXPECT_EQ(keyAt(20)->getCtrlsMode(), c.mode);
        EXPECT_EQ(undoSets(), setsBefore + 1);
        scene->undo();
        EXPECT_EQ(keyAt(10)->getCtrlsMode(), before) << int(c.mode);
    }
}

TEST_F(GraphViewTest, WheelZoomsAndPansTheValueAxis)
{
    MouseDriver mouse(view.get());
    const QPoint middle(view->width() / 2, view->height() / 2);
    const qreal ppv = view->graphPixelsPerValue();
    const qreal min = view->graphMinShownValue();
    // a sideways step is no step
    mouse.wheel(middle, QPoint(120, 0), Qt::ControlModifier);
    mouse.wheel(middle, QPoint(120, 0));
    EXPECT_EQ(view->graphPixelsPerValue(), ppv);
    EXPECT_EQ(view->graphMinShownValue(), min);
    // Ctrl+wheel up then down: x1.1 then x0.9, not back where it was
    mouse.wheel(middle, QPoint(0, 120), Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view->graphPixelsPerValue(), ppv * 1.1);
    mouse.wheel(middle, QPoint(0, -120), Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view->graphPixelsPerValue(), ppv * 1.1 * 0.9);
    // a plain step moves the axis by half a row
    const qreal zoomedMin = view->graphMinShownValue();
    mouse.wheel(middle, QPoint(0, 120));
    EXPECT_DOUBLE_EQ(view->graphMinShownValue(), zoomedMin + (h / 2) / view->graphPixelsPerValue());
    // keypad 0 fits again
    EXPECT_TRUE(key(Qt::Key_0, Qt::KeypadModifier));
    EXPECT_DOUBLE_EQ(view->graphPixelsPerValue(), ppv);
    EXPECT_DOUBLE_EQ(view->graphMinShownValue(), min);
    // a middle drag pans frames and values
    mouse.press(middle, Qt::MiddleButton);
    mouse.move(middle + QPoint(-50, 30));
    mouse.release(middle + QPoint(-50, 30), Qt::MiddleButton);
    // 50 px to the left are five frames, so the range starts at 5. Dragging 30 px down brings
    // higher values into view and raises the lowest one by 30 / ppv.
    EXPECT_EQ(view->getMinViewedFrame(), 5);
    EXPECT_DOUBLE_EQ(view->graphMinShownValue(), min + 30 / ppv);
}

TEST_F(GraphViewTest, HugeAndNaNValuesKeepTheAxisFinite)
{
    // a repaint at a 1e12 range ends with a few dozen lines
    addKey(opacity, 30, 1e12);
    // Widened so that the new key's 1e12 lies within the animator's range.
    opacity->setValueRange(-1e13, 1e13);
    view->graphResetValueScaleAndMinShownAction();
    EXPECT_GE(view->graphValueIncrement() * view->graphPixelsPerValue(), 20);
    // grab() paints at once, so a line loop that cannot advance at this scale would hang here.
    // With at least 20 px between lines, 300 px hold about 15.
    view->grab();
    // an animator that gives NaN is left out of the fit
    const auto nan = SelfRef::sCreate<QrealAnimator>(sNaN, -100, 100, 0, "nan");
    view->graphAddViewedAnimator(nan.get());
    EXPECT_TRUE(std::isfinite(view->graphMinShownValue()));
    EXPECT_GT(view->graphPixelsPerValue(), 0);
    view->grab();
}

TEST_F(GraphViewTest, AnimatorOrSceneDestroyedWhileShownLeavesTheCurves)
{
    auto loose = SelfRef::sCreate<QrealAnimator>(1, -10, 10, 1, "loose");
    view->graphAddViewedAnimator(loose.get());
    ASSERT_EQ(view->graphAnimators().count(), 2);
    loose.reset();
    EXPECT_EQ(view->graphAnimators(), (QList<GraphAnimator*>{opacity}));
    // The scene's own graph selection has to drop the dead animator too, not just the view's list;
    // otherwise it would hold a dangling pointer.
    EXPECT_EQ(scene->getSelectedForGraph(list->getId())->count(), 1);
    view->grab();

    Canvas* const other = newScene();
    const auto otherBox = SelfRef::sCreate<RectangleBox>();
    other->addContained(otherBox);
    QrealAnimator* const otherOpacity = otherBox->getBoxTransformAnimator()->getOpacityAnimator();
    addKey(otherOpacity, 5, 10);
    view->setCurrentScene(other);
    view->graphAddViewedAnimator(otherOpacity);
    // Just the one: the graph selection belongs to a scene, so opacity stayed behind with the
    // first.
    ASSERT_EQ(view->graphAnimators().count(), 1);
    for (const auto& held : document().getScenes()) {
        if (held.get() == other) {
            document().removeScene(held);
            // Leaves the loop at once, since the removal changes the list it walks over.
            break;
        }
    }
    // The scene has to be gone before the view is asked. otherBox is still held here, so the curve
    // must go because of the scene and not because its animator died.
    runDeferredDeletes();
    ASSERT_EQ(view->currentScene(), nullptr);
    EXPECT_TRUE(view->graphAnimators().isEmpty());
    view->grab();
}

TEST_F(GraphViewTest, LooksAsItsGolden)
{
    QrealAnimator* const rotation = box->getBoxTransformAnimator()->getRotAnimator();
    addKey(rotation, 5, 20);
    addKey(rotation, 25, 90);
    addKey(rotation, 40, 40);
    view->graphAddViewedAnimator(rotation);
    selectBoth();
    view->graphMakeSegmentsSmoothAction();
    // Added to the two opacity keys, so the smooth command runs on keys of two animators at once.
    view->addKeyToSelection(static_cast<GraphKey*>(rotation->anim_getKeyAtRelFrame(25)));
    view->graphSetSmoothCtrlAction();
    view->clearKeySelection();
    // One selected key among unselected ones, so the picture holds both looks.
    view->addKeyToSelection(keyAt(20));
    const QImage picture = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // the golden was drawn by the painter's own curve flattening, coarser than the view's:
    // curve edges may move by a fraction of a pixel, nothing more
    kelotest::GoldenTolerance tolerance;
    tolerance.channel = 32;
    EXPECT_TRUE(
        kelotest::matchesGoldenWithin(picture, KELO_TEST_DATA_DIR "/graphview.png", tolerance));
}

} // namespace
