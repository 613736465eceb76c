/*
 * Runs canvas commands through the handlers they have for keys and actions and checks the state
 * they leave: selection, parents, clipboard, paint target, cursor. A keyboard transform takes two
 * stages: a start call grabs the mouse, then handleTransormationInputKeyEvent steers, finishes or
 * cancels it and gives the mouse back, which input.grabCalls records as "grab" and "release".
 * Table-driven tests run their rows over one scene, so each turn first puts back whatever the row
 * before could have changed.
 */
#include "inputfixture.h"

#include "Animators/basictransformanimator.h"
#include "CanvasTools/canvastool.h"
#include "MovablePoints/pathpivot.h"

#include <functional>

namespace {

using CommandsFixture = InputFixture;

TEST_F(CommandsFixture, KeyboardTransformsStartOnlyInTheMoveModesWithWhatTheyNeed)
{
    using Start = bool (Canvas::*)(const kKeyEvent&);
    struct Case
    {
        const char* name;
        CanvasMode mode;
        bool boxSelected;
        Start start;
        bool started;
    };
    // A selected box is not enough in point mode: those rows select the box but no point, so
    // scaling and rotating are refused. Moving starts with nothing selected in both modes.
    const Case cases[] = {
        {"move needs no selection", CanvasMode::boxTransform, false, &Canvas::startMovingAction,
         true},
        {"scale needs boxes", CanvasMode::boxTransform, false, &Canvas::startScalingAction, false},
        {"scale of boxes", CanvasMode::boxTransform, true, &Canvas::startScalingAction, true},
        {"rotate of boxes", CanvasMode::boxTransform, true, &Canvas::startRotatingAction, true},
        {"scale needs points in point mode", CanvasMode::pointTransform, true,
         &Canvas::startScalingAction, false},
        {"rotate needs points in point mode", CanvasMode::pointTransform, true,
         &Canvas::startRotatingAction, false},
        {"move in point mode", CanvasMode::pointTransform, false, &Canvas::startMovingAction, true},
        {"draw path", CanvasMode::drawPath, true, &Canvas::startMovingAction, false},
        {"paint", CanvasMode::paint, true, &Canvas::startRotatingAction, false},
        {"rectangle", CanvasMode::rectCreate, true, &Canvas::startScalingAction, false},
    };
    const auto box = addBox(QPointF(0, 0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setMode(c.mode);
        scene->clearBoxesSelection();
        if (c.boxSelected)
            scene->addBoxToSelection(box);
        // The recorded calls pile up over the rows, so without this a refused start would still
        // show the grab of an earlier one.
        input.grabCalls.clear();
        // Every row sends the same G key; the member function from the table decides which
        // transform is asked for.
        EXPECT_EQ(std::invoke(c.start, scene, input.transformKey(Qt::Key_G)), c.started);
        EXPECT_EQ(input.grabCalls, c.started ? QStringList({"grab"}) : QStringList());
        EXPECT_EQ(scene->isTransformRunning(), c.started);
        // Escape goes only to a transform that did start, and cancelling it here lets the next row
        // begin with none running.
        if (c.started)
            scene->handleTransormationInputKeyEvent(input.key(Qt::Key_Escape));
        EXPECT_FALSE(scene->isTransformRunning());
    }
}

TEST_F(CommandsFixture, TransformKeysSteerTheAxisAndEscapeNeedsTheGrab)
{
    // Nothing holds the mouse yet, so Escape is not taken. The same key is accepted at the end of
    // the test, once the move has grabbed the mouse.
    EXPECT_FALSE(scene->handleTransormationInputKeyEvent(input.key(Qt::Key_Escape)));
    ASSERT_TRUE(scene->startMovingAction(input.transformKey(Qt::Key_G)));
    auto& value = scene->getValueInput();
    struct Step
    {
        int key;
        bool autorepeat;
        bool used;
        int axis;
    };
    // Axis 0 is X, 1 is Y and 2 means neither is singled out. The first X gives 0, its autorepeat
    // is refused and leaves 0, and a second real press switches back to 2. Y then gives 1, and X
    // goes straight from 1 to 0. Without the autorepeat rule, holding a key down would flip the
    // axis back and forth.
    const Step steps[] = {
        {Qt::Key_X, false, true, 0},  {Qt::Key_X, true, false, 0}, {Qt::Key_X, false, true, 2},
        {Qt::Key_Y, false, true, 1},  {Qt::Key_X, false, true, 0}, {Qt::Key_Y, true, false, 0},
        {Qt::Key_Q, false, false, 0},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(scene->handleTransormationInputKeyEvent(
                      input.key(step.key, Qt::NoModifier, step.autorepeat)),
                  step.used);
        EXPECT_EQ(value.axis, step.axis);
    }
    EXPECT_TRUE(scene->handleTransormationInputKeyEvent(input.key(Qt::Key_Escape)));
    EXPECT_EQ(input.grabCalls, QStringList({"grab", "release"}));
    EXPECT_FALSE(scene->isTransformRunning());
    // The last step left the axis at 0, so 2 here shows that cancelling also clears the axis
    // choice.
    EXPECT_EQ(value.axis, 2);
}

TEST_F(CommandsFixture, TypedValueMovesAndReturnFinishesAsOneUndoStep)
{
    const auto box = addSelectedBox(QPointF(0, 0));
    beginGesture();
    ASSERT_TRUE(scene->startMovingAction(input.transformKey(Qt::Key_G)));
    // Y limits the move to the vertical axis, then the digits build one number: 1 becomes 12, so
    // the box ends at y 12 and keeps x 0.
    for (const int key : {Qt::Key_Y, Qt::Key_1, Qt::Key_2})
        EXPECT_TRUE(scene->handleTransormationInputKeyEvent(input.key(key)));
    EXPECT_EQ(box->getAbsolutePos(), QPointF(0, 12));
    // the mouse no longer moves a typed transform
    input.move(QPointF(40, 40));
    EXPECT_EQ(box->getAbsolutePos(), QPointF(0, 12));
    EXPECT_TRUE(scene->handleTransormationInputKeyEvent(input.key(Qt::Key_Return)));
    EXPECT_FALSE(scene->isTransformRunning());
    // Finishing must also switch typed input off, or the old number would still be in force
    // afterwards.
    EXPECT_FALSE(scene->getValueInput().inputEnabled);
    EXPECT_EQ(input.grabCalls, QStringList({"grab", "release"}));
    endGestureAndUndo();
}

TEST_F(CommandsFixture, ModifierChangesReapplyThePointDragExceptControl)
{
    struct Case
    {
        int key;
        CanvasMode mode;
        bool used;
        bool reapplied;
    };
    // Control is the odd one: the key is reported as used, yet the drag step is not run again. In
    // box mode even Shift is left for others to handle.
    const Case cases[] = {
        {Qt::Key_Shift, CanvasMode::pointTransform, true, true},
        {Qt::Key_Alt, CanvasMode::pointTransform, true, true},
        {Qt::Key_Control, CanvasMode::pointTransform, true, false},
        {Qt::Key_A, CanvasMode::pointTransform, false, false},
        {Qt::Key_Shift, CanvasMode::boxTransform, false, false},
    };
    for (const auto& c : cases) {
        setMode(c.mode);
        auto& value = scene->getValueInput();
        // A marker the drag cannot produce by itself: the pointer goes 7 to the right, so a drag
        // step that runs writes 7 over it.
        value.shownX = -1;
        // The right button sets the press position without the following move writing shownX; the
        // Control row depends on this, as it expects -1 after the same press and move.
        input.press(QPointF(0, 0), Qt::NoModifier, Qt::RightButton);
        input.move(QPointF(7, 0));
        EXPECT_EQ(scene->handleModifierChange(input.key(c.key)), c.used);
        // a re-run drag step shows the displacement since the press
        EXPECT_EQ(value.shownX, c.reapplied ? 7 : -1);
        // The press is never released, so the held button is cleared by hand before the next row.
        input.buttons = Qt::NoButton;
    }
}

TEST_F(CommandsFixture, SwitchingTheModeKeepsBoxesAndDropsPoints)
{
    document.localPivot = false;
    const auto box = addSelectedBox(QPointF(0, 0));
    // The pivot stands in as the one selected point, so an empty point selection after the switch
    // shows that points were dropped.
    scene->addPointToSelection(scene->getRotPivot());
    setMode(CanvasMode::pointTransform);
    EXPECT_TRUE(box->isSelected());
    EXPECT_TRUE(scene->isPointSelectionEmpty());
    EXPECT_EQ(scene->getCurrentCanvasMode(), CanvasMode::pointTransform);
}

TEST_F(CommandsFixture, InvertingAnEmptySelectionSelectsTheRootGroupsBoxes)
{
    const auto group = addGroup(scene, "group");
    const auto inner = addBox(QPointF(0, 0), group);
    const auto a = addBox(QPointF(50, 0));
    // The current group is not the root, which tells the two apart: inner would be selected if the
    // inversion worked on the current group.
    scene->setCurrentBoxesGroup(group);
    scene->invertSelectionAction();
    EXPECT_TRUE(a->isSelected());
    EXPECT_TRUE(group->isSelected());
    EXPECT_FALSE(inner->isSelected());
    // Both boxes of the root group are selected by now, so inverting again leaves none.
    scene->invertSelectionAction();
    EXPECT_TRUE(scene->isBoxSelectionEmpty());
}

TEST_F(CommandsFixture, CutWithNothingSelectedKeepsTheClipboard)
{
    addSelectedBox(QPointF(0, 0));
    scene->copyAction();
    // Kept for comparison: a cut of nothing must leave this clipboard in place, not swap in an
    // empty one.
    const auto clipboard = document.getClipboard();
    ASSERT_TRUE(clipboard);
    scene->clearBoxesSelection();
    scene->cutAction();
    EXPECT_EQ(document.getClipboard(), clipboard);
    EXPECT_EQ(scene->getContained().count(), 1);
}

TEST_F(CommandsFixture, ParentingToTheLastSelectedNeverMakesACycle)
{
    const auto a = addBox(QPointF(0, 0), nullptr, "a");
    const auto b = addBox(QPointF(50, 0), nullptr, "b");
    const auto c = addBox(QPointF(100, 0), nullptr, "c");
    scene->addBoxToSelection(a);
    // With a single box selected, the last selected is that box itself, so its parent stays the
    // scene's transform.
    scene->setParentToLastSelected();
    EXPECT_EQ(a->getParentTransform(), scene->getTransformAnimator());

    // a follows b; parenting b to a would make them follow each other
    a->setParentTransform(b->getTransformAnimator());
    scene->clearBoxesSelection();
    // The order matters: a is added last and so becomes the parent offered to b and c.
    for (const auto box : {b, c, a})
        scene->addBoxToSelection(box);
    scene->setParentToLastSelected();
    // c takes a as its parent, while b is passed over because a already follows b. One refused box
    // does not hold back the rest.
    EXPECT_EQ(c->getParentTransform(), a->getTransformAnimator());
    EXPECT_EQ(b->getParentTransform(), scene->getTransformAnimator());
    EXPECT_EQ(a->getParentTransform(), b->getTransformAnimator());

    // a group's box follows the group, so the group keeps its parent
    const auto group = addGroup(scene, "group");
    const auto inner = addBox(QPointF(0, 0), group, "inner");
    scene->clearBoxesSelection();
    scene->addBoxToSelection(group);
    // c sits between group and inner as a box that may be moved, so the refusal for group can be
    // told from a command that did nothing.
    scene->addBoxToSelection(c);
    scene->addBoxToSelection(inner);
    scene->setParentToLastSelected();
    EXPECT_EQ(group->getParentTransform(), scene->getTransformAnimator());
    EXPECT_EQ(c->getParentTransform(), inner->getTransformAnimator());
}

TEST_F(CommandsFixture, RubberBandRectangleKeepsItsPressCorner)
{
    scene->startSelectionAtPoint(QPointF(10, 20));
    EXPECT_TRUE(scene->isSelecting());
    scene->moveSecondSelectionPoint(QPointF(4, 30));
    EXPECT_EQ(scene->getSelectionRect().topLeft(), QPointF(10, 20));
    // The size is signed, second point minus press point: 4 - 10 is -6 and 30 - 20 is 10. Code
    // that needs a normal rectangle has to normalize it first.
    EXPECT_EQ(scene->getSelectionRect().width(), -6);
    EXPECT_EQ(scene->getSelectionRect().height(), 10);
}

TEST_F(CommandsFixture, PaintKeyNAddsAnEmptyFrameOnlyToALiveSurface)
{
    const auto target = installPaintTarget();
    setMode(CanvasMode::paint);
    EXPECT_FALSE(scene->handlePaintModeKeyPress(input.key(Qt::Key_N)));
    // From here the target reports a box to paint on. The log must end with one entry, so neither
    // the earlier N nor the M may reach the target.
    target->paintBox = true;
    EXPECT_FALSE(scene->handlePaintModeKeyPress(input.key(Qt::Key_M)));
    EXPECT_TRUE(scene->handlePaintModeKeyPress(input.key(Qt::Key_N)));
    EXPECT_EQ(paintLog, QStringList({"newEmptyFrame"}));
}

// The keys a tool keeps to itself: each acts in its own mode only, and A leaves a running
// transform alone.
TEST_F(CommandsFixture, ToolKeysActInTheirOwnModeOnly)
{
    // Each row starts with only the three-node path selected among three boxes. So 1 box and 0
    // points mean an untouched selection, 3 boxes mean all were selected, and 3 points are the
    // path's nodes. Return is taken in draw-path mode even with no stroke under way.
    const struct
    {
        const char* name;
        CanvasMode mode;
        int key;
        Qt::KeyboardModifiers mods;
        bool grabbing;
        bool used;
        int boxes;  // selected afterwards
        int points; // selected afterwards
        PaintMode paint;
        // Set only for Alt+A in point mode, where ending with 0 points proves nothing unless some
        // were selected before.
        bool pointsSelectedFirst = false;
    } cases[] = {
        {"A selects all boxes", CanvasMode::boxTransform, Qt::Key_A, Qt::NoModifier, false, true, 3,
         0, PaintMode::normal},
        {"Alt+A selects no box", CanvasMode::boxTransform, Qt::Key_A, Qt::AltModifier, false, true,
         0, 0, PaintMode::normal},
        {"A while a transform holds the mouse", CanvasMode::boxTransform, Qt::Key_A, Qt::NoModifier,
         true, false, 1, 0, PaintMode::normal},
        {"A selects all points", CanvasMode::pointTransform, Qt::Key_A, Qt::NoModifier, false, true,
         1, 3, PaintMode::normal},
        {"Alt+A selects no point", CanvasMode::pointTransform, Qt::Key_A, Qt::AltModifier, false,
         true, 1, 0, PaintMode::normal, true},
        {"A in the circle tool", CanvasMode::circleCreate, Qt::Key_A, Qt::NoModifier, false, false,
         1, 0, PaintMode::normal},
        {"E erases in paint mode", CanvasMode::paint, Qt::Key_E, Qt::NoModifier, false, true, 1, 0,
         PaintMode::erase},
        {"E elsewhere", CanvasMode::boxTransform, Qt::Key_E, Qt::NoModifier, false, false, 1, 0,
         PaintMode::normal},
        {"Return ends a freehand stroke", CanvasMode::drawPath, Qt::Key_Return, Qt::NoModifier,
         false, true, 1, 0, PaintMode::normal},
        {"Return elsewhere", CanvasMode::pointTransform, Qt::Key_Return, Qt::NoModifier, false,
         false, 1, 0, PaintMode::normal},
    };
    addBox(QPointF(-50, 0));
    addBox(QPointF(50, 0));
    const auto path = addPath({{0, 0}, {10, 10}, {20, 0}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setMode(c.mode);
        // The E row leaves the erase mode on, and the row after it expects normal.
        document.setPaintMode(PaintMode::normal);
        scene->clearBoxesSelection();
        scene->addBoxToSelection(path);
        // This comes after the mode and the path are set, because switching the mode drops
        // selected points and the nodes wanted are those of the selected path.
        if (c.pointsSelectedFirst)
            scene->selectAllPointsAction();
        input.grabbing = c.grabbing;
        EXPECT_EQ(scene->handlePaintModeKeyPress(input.key(c.key, c.mods)), c.used);
        input.grabbing = false;
        EXPECT_EQ(scene->getSelectedBoxes().count(), c.boxes);
        EXPECT_EQ(scene->getSelectedPoints().count(), c.points);
        EXPECT_EQ(document.getPaintMode(), c.paint);
    }
}

// Each mode's tool names its pointer; the paint tool's turns precise once it has a box to
// paint on.
TEST_F(CommandsFixture, EachToolNamesItsCursor)
{
    // An empty image means the tool names none. The paint cursor leaves its hot spot at the
    // default and sets centred instead.
    const struct
    {
        CanvasMode mode;
        const char* image;
        QPoint hotSpot;
        bool centred;
    } cases[] = {
        {CanvasMode::boxTransform, "", {}, false},
        {CanvasMode::pointTransform, ":/cursors/cursor-node.xpm", {0, 0}, false},
        {CanvasMode::pathCreate, ":/cursors/cursor-pen.xpm", {4, 4}, false},
        {CanvasMode::drawPath, ":/cursors/cursor-pencil.xpm", {4, 4}, false},
        {CanvasMode::paint, ":/cursors/cursor_crosshair_open.png", {}, true},
        {CanvasMode::circleCreate, ":/cursors/cursor-ellipse.xpm", {4, 4}, false},
        {CanvasMode::rectCreate, ":/cursors/cursor-rect.xpm", {4, 4}, false},
        {CanvasMode::textCreate, ":/cursors/cursor-text.xpm", {4, 4}, false},
        {CanvasMode::nullCreate, ":/cursors/cursor-pen.xpm", {4, 4}, false},
        {CanvasMode::pickFillStroke, ":/cursors/cursor_color_picker.png", {2, 20}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        // The mode is passed in, so the scene need not be switched to it.
        const ToolCursor cursor = scene->toolCursor(c.mode);
        EXPECT_EQ(cursor.image, c.image);
        EXPECT_EQ(cursor.hotSpot, c.hotSpot);
        EXPECT_EQ(cursor.centred, c.centred);
    }
    // This has to follow the loop: the paint row there expects the open crosshair, shown while
    // there is no box to paint on.
    installPaintTarget()->paintBox = true;
    EXPECT_EQ(scene->toolCursor(CanvasMode::paint).image,
              ":/cursors/cursor_crosshair_precise_open.png");
}

} // namespace
