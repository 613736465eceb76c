/*
 * Feeds scripted mouse, tablet and double-click events to a canvas scene and checks what they do
 * to boxes, selection, current group, menus and paint target. A test picks a tool with setMode,
 * places or draws boxes, sends events through input, then reads the scene back. Effects outside
 * the scene are read from logs that grow until cleared: grabCalls for mouse capture, shownMenus
 * for context menus, paintLog for painting. Gestures wrapped in beginGesture and endGestureAndUndo
 * are undone at the end, which lets one scene serve several cases. The text and fps dialogs are
 * answered by hooks instead of a user.
 */
#include "inputfixture.h"

#include "Animators/coloranimator.h"
#include "Animators/paintsettingsanimator.h"
#include "Animators/qpointfanimator.h"
#include "Boxes/circle.h"
#include "Boxes/rectanglebox.h"
#include "Boxes/smartvectorpath.h"
#include "Boxes/textbox.h"
#include "MovablePoints/animatedpoint.h"
#include "modalhooks.h"

#include <QMenu>
#include <functional>

namespace {

using DispatchFixture = InputFixture;

// The press point becomes the new box's position and the drag vector its size, so both are checked
// separately. Negative drags must keep their sign instead of being turned into a positive width or
// height.
TEST_F(DispatchFixture, ShapeToolsFollowTheDragAndShiftEvensThem)
{
    struct Case
    {
        const char* name;
        CanvasMode mode;
        QPointF drag;
        Qt::KeyboardModifiers mods;
        QPointF expected;
    };
    // With Shift the circle takes the length of the drag as both radii: 30 and -40 give sqrt(900 +
    // 1600) = 50. The square takes -30 on both sides, here the shorter of the two drag components,
    // sign included.
    const Case cases[] = {
        {"circle", CanvasMode::circleCreate, {30, -40}, Qt::NoModifier, {30, -40}},
        {"round circle", CanvasMode::circleCreate, {30, -40}, Qt::ShiftModifier, {50, 50}},
        {"rectangle", CanvasMode::rectCreate, {-30, -40}, Qt::NoModifier, {-30, -40}},
        {"square", CanvasMode::rectCreate, {-30, -40}, Qt::ShiftModifier, {-30, -30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setMode(c.mode);
        beginGesture();
        // A start away from the origin keeps position and size apart: an end point mistaken for a
        // size would give 130, 10 instead of 30, -40.
        const QPointF start(100, 50);
        input.drag(start, start + c.drag, c.mods);
        // An assertion that ends the test on failure, because first() below needs a list that is
        // not empty.
        ASSERT_EQ(scene->getSelectedBoxes().count(), 1);
        const auto box = scene->getSelectedBoxes().first();
        EXPECT_EQ(box->getParentGroup(), scene);
        EXPECT_EQ(box->getAbsolutePos(), start);
        // Stays 0, 0 if the box is neither a circle nor a rectangle, and no case expects that, so
        // a wrong box type fails the size checks.
        QPointF size;
        if (const auto circle = dynamic_cast<Circle*>(box))
            size = QPointF(circle->getCurrentXRadius(), circle->getCurrentYRadius());
        else if (const auto rect = dynamic_cast<RectangleBox*>(box))
            size = rect->getBottomRightPoint()->getRelativePos() -
                   rect->getTopLeftPoint()->getRelativePos();
        EXPECT_NEAR(size.x(), c.expected.x(), 1e-9);
        EXPECT_NEAR(size.y(), c.expected.y(), 1e-9);
        // Takes the drawn box away, so the next case starts without it.
        endGestureAndUndo();
    }
}

// The second rectangle drawn is the selected target and the first is the one clicked. Shift
// chooses stroke over fill, and Ctrl brings the colour's keys along instead of just its present
// value.
TEST_F(DispatchFixture, PaintSettingsPickCopiesFillOrStrokeWithOrWithoutAnimation)
{
    struct Case
    {
        const char* name;
        Qt::KeyboardModifiers mods;
        bool stroke;
        bool animated;
    };
    const Case cases[] = {
        {"fill now", Qt::NoModifier, false, false},
        {"stroke now", Qt::ShiftModifier, true, false},
        {"animated fill", Qt::ControlModifier, false, true},
        {"animated stroke", Qt::ControlModifier | Qt::ShiftModifier, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This loop empties the scene for a fresh start instead of undoing, since a round consists
        // of several edits.
        scene->removeAllContained();
        setMode(CanvasMode::rectCreate);
        input.drag(QPointF(0, 0), QPointF(40, 40));
        input.drag(QPointF(100, 0), QPointF(140, 40));
        // Drawing the second rectangle must have replaced the selection; with both selected, the
        // pick would have two targets.
        ASSERT_EQ(scene->getSelectedBoxes().count(), 1);
        const auto target = scene->getSelectedBoxes().first()->toPathBox();
        // The box drawn first is the last in the list, so newer boxes stand before older ones. The
        // next assertion confirms that the two differ.
        const auto picked = scene->getContainedBoxes().last()->toPathBox();
        ASSERT_TRUE(target && picked && target != picked);
        // Fill and stroke of the picked box both become flat red with recording on. Either one can
        // then be the source, and there is animation for the Ctrl cases to carry over.
        for (const auto settings :
             {static_cast<PaintSettingsAnimator*>(picked->getFillSettings()),
              static_cast<PaintSettingsAnimator*>(picked->getStrokeSettings())}) {
            settings->setPaintType(PaintType::flat);
            settings->setCurrentColor(Qt::red);
            settings->getColorAnimator()->anim_setRecording(true);
        }
        renderScene();
        setMode(CanvasMode::pickFillStroke);
        // The point 20, 20 is the middle of the first rectangle, which spans 0 to 40, and lies
        // well left of the target, which begins at x 100.
        input.click(QPointF(20, 20), c.mods);
        // Fill and stroke settings are cast to their shared base so that the same checks serve
        // both; the case decides which of them should have changed.
        const auto copied = c.stroke
                                ? static_cast<PaintSettingsAnimator*>(target->getStrokeSettings())
                                : static_cast<PaintSettingsAnimator*>(target->getFillSettings());
        const auto other = c.stroke
                               ? static_cast<PaintSettingsAnimator*>(target->getFillSettings())
                               : static_cast<PaintSettingsAnimator*>(target->getStrokeSettings());
        EXPECT_EQ(copied->getColor(), QColor(Qt::red));
        // Guards against a pick that writes both settings: the one not asked for must not have
        // turned red.
        EXPECT_NE(other->getColor(), QColor(Qt::red));
        EXPECT_EQ(copied->getColorAnimator()->anim_hasKeys(), c.animated);
        // In this mode a click reads from a box without selecting it, so the target stays the
        // whole selection.
        EXPECT_EQ(scene->getSelectedBoxes(), QList<BoundingBox*>({target}));
    }
}

// The clicked box comes from addBox and has no path whose paint could be copied. The target must
// then keep what it had, not fall back to some default paint.
TEST_F(DispatchFixture, PaintSettingsPickOfABoxThatDrawsNoPathCopiesNothing)
{
    setMode(CanvasMode::rectCreate);
    input.drag(QPointF(100, 0), QPointF(140, 40));
    const auto target = scene->getSelectedBoxes().first()->toPathBox();
    // Colour and paint type are copied out before the click; reading them afterwards would compare
    // the settings with themselves.
    const QColor fill = target->getFillSettings()->getColor();
    const PaintType type = target->getFillSettings()->getPaintType();
    addBox(QPointF(0, 0));
    renderScene();
    setMode(CanvasMode::pickFillStroke);
    // Ctrl asks for the animated fill, so this goes the way that would copy keys as well as a
    // colour.
    input.click(QPointF(5, 5), Qt::ControlModifier);
    EXPECT_EQ(target->getFillSettings()->getColor(), fill);
    EXPECT_EQ(target->getFillSettings()->getPaintType(), type);
}

// There is no minimum distance before a drag begins: half a unit is enough. A press and release
// without a move between them selects and leaves the position alone.
TEST_F(DispatchFixture, FirstDragStepMovesHoweverSmallAndAClickOnlySelects)
{
    // pressed away from the box's own handles at its centre
    const auto box = addBox(QPointF(0, 0));
    input.click(QPointF(6, 6));
    EXPECT_TRUE(box->isSelected());
    EXPECT_EQ(box->getAbsolutePos(), QPointF(0, 0));
    // The mouse is grabbed when the drag starts moving, not at the press, so a plain click leaves
    // the log empty.
    EXPECT_TRUE(input.grabCalls.isEmpty());

    beginGesture();
    input.drag(QPointF(6, 6), QPointF(6.5, 6));
    // An exact comparison works because 6.5 - 6 is exactly 0.5 in binary floating point.
    EXPECT_EQ(box->getAbsolutePos(), QPointF(0.5, 0));
    // One grab matched by one release: a missing release would leave the mouse captured after the
    // drag.
    EXPECT_EQ(input.grabCalls, QStringList({"grab", "release"}));
    EXPECT_EQ(scene->getTransformMode(), TransformMode::none);
    endGestureAndUndo();
}

// Box b sits at x 50, so 56, 6 hits it at the same offset as 6, 6 hits a. Both clicks miss the
// handles at the boxes' centres.
TEST_F(DispatchFixture, ShiftClickTogglesAndAPlainClickOnNothingClears)
{
    const auto a = addBox(QPointF(0, 0), nullptr, "a");
    const auto b = addBox(QPointF(50, 0), nullptr, "b");
    input.click(QPointF(6, 6));
    input.click(QPointF(56, 6), Qt::ShiftModifier);
    EXPECT_EQ(scene->getSelectedBoxes().count(), 2);
    // The second Shift click on a takes only a out of the selection; b, added in between, has to
    // stay.
    input.click(QPointF(6, 6), Qt::ShiftModifier);
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    input.click(QPointF(200, 200));
    EXPECT_TRUE(scene->isBoxSelectionEmpty());
}

// The band runs from 80, -20 to 120, 20, around b at 100, 0 and clear of a at 0, 0. Whether a
// stays selected therefore depends on Shift alone.
TEST_F(DispatchFixture, RubberBandAddsToTheSelectionOnlyWithShift)
{
    const auto a = addBox(QPointF(0, 0), nullptr, "a");
    const auto b = addBox(QPointF(100, 0), nullptr, "b");
    for (const bool shift : {false, true}) {
        SCOPED_TRACE(shift ? "shift" : "plain");
        // Both rounds begin with just a selected, as b is still selected from the round before.
        scene->clearBoxesSelection();
        scene->addBoxToSelection(a);
        const auto mods = shift ? Qt::ShiftModifier : Qt::NoModifier;
        // the band starts at the press
        input.press(QPointF(80, -20), mods);
        input.move(QPointF(80, -20), mods);
        input.move(QPointF(120, 20), mods);
        input.release(QPointF(120, 20), mods);
        EXPECT_TRUE(b->isSelected());
        // The loop flag doubles as the expected value: a survives with Shift and is dropped
        // without it.
        EXPECT_EQ(a->isSelected(), shift);
        EXPECT_FALSE(scene->isSelecting());
        // a rubber band never grabs the mouse
        EXPECT_TRUE(input.grabCalls.isEmpty());
    }
}

// A double click goes down one group, and on empty space goes up one. The path is scene, outer,
// inner, then back the same way.
TEST_F(DispatchFixture, DoubleClicksEnterGroupsOneLevelAtATimeAndLeaveByEmptySpace)
{
    const auto outer = addGroup(scene, "outer");
    const auto inner = addGroup(outer, "inner");
    addBox(QPointF(0, 0), inner);
    // groups are picked by the bounds their render gives them
    renderScene();
    input.hover(QPointF(0, 0));
    input.doubleClick(QPointF(0, 0));
    EXPECT_EQ(scene->getCurrentGroup(), outer);
    // The cursor has not moved, but the current group has changed, so the hover is repeated to
    // find inner where outer was found before.
    input.hover(QPointF(0, 0));
    input.doubleClick(QPointF(0, 0));
    EXPECT_EQ(scene->getCurrentGroup(), inner);

    input.hover(QPointF(300, 300));
    input.doubleClick(QPointF(300, 300));
    EXPECT_EQ(scene->getCurrentGroup(), outer);
    input.hover(QPointF(300, 300));
    input.doubleClick(QPointF(300, 300));
    EXPECT_EQ(scene->getCurrentGroup(), scene);
    // At the top there is no group left to leave, so a further double click on nothing keeps the
    // scene as the current group.
    input.doubleClick(QPointF(300, 300));
    EXPECT_EQ(scene->getCurrentGroup(), scene);
}

TEST_F(DispatchFixture, DoubleClickNeverEntersALink)
{
    const auto group = addGroup(scene, "group");
    addBox(QPointF(0, 0), group);
    const auto link = group->createLink(false);
    scene->addContained(link);
    // Moved 200 aside so that the link and the group it shows can be hit separately.
    link->moveByRel(QPointF(200, 0));
    // The link does count as a container, so being one is not enough to be entered; the refusal
    // has to come from its being a link.
    ASSERT_TRUE(link->toContainerBox());
    renderScene();
    input.hover(QPointF(200, 0));
    // Confirms that the link is what the cursor hits. Without this, a double click that missed
    // would leave the current group unchanged too and pass unnoticed.
    ASSERT_EQ(scene->getHoveredBox(), link.get());
    input.doubleClick(QPointF(200, 0));
    EXPECT_EQ(scene->getCurrentGroup(), scene);
    // the group it shows still opens
    input.hover(QPointF(0, 0));
    input.doubleClick(QPointF(0, 0));
    EXPECT_EQ(scene->getCurrentGroup(), group);
}

// The box holds two separate sub-paths. Only the three nodes of the one that was hit may be
// selected, not the two nodes from 200 to 300.
TEST_F(DispatchFixture, DoubleClickOnANodeSelectsItsWholePath)
{
    const auto path = addPaths({{{0, 0}, {100, 0}, {100, 100}}, {{200, 0}, {300, 0}}});
    setMode(CanvasMode::pointTransform);
    input.hover(QPointF(100, 0));
    ASSERT_TRUE(scene->getHoveredPoint());
    input.doubleClick(QPointF(100, 0));
    QList<MovablePoint*> expected;
    for (int i = 0; i < 3; i++)
        expected << nodeOf(path, 0, i);
    auto selected = scene->getSelectedPoints();
    // The lists are compared element by element, so both are sorted by address first; the order of
    // selection is not part of the check.
    std::sort(selected.begin(), selected.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(selected, expected);
}

// The same setup without Shift would enter the group, so the modifier alone makes the difference.
TEST_F(DispatchFixture, DoubleClickWithShiftDoesNothing)
{
    const auto group = addGroup(scene, "group");
    addBox(QPointF(0, 0), group);
    renderScene();
    input.hover(QPointF(0, 0));
    input.doubleClick(QPointF(0, 0), Qt::ShiftModifier);
    EXPECT_EQ(scene->getCurrentGroup(), scene);
}

// A second scene is made first because the tool belongs to the whole document: both scenes must
// report the point tool although only one was clicked.
TEST_F(DispatchFixture, DoubleClickOnAVectorPathSwitchesEveryScene)
{
    const auto other = document.createNewScene();
    const auto path = SelfRef::sCreate<SmartVectorPath>();
    kPath square;
    // A square from -10 to 10 on both axes, so the origin used for hover and double click lies in
    // its middle.
    square.addRect(kRect::fromXYWH(-10, -10, 20, 20));
    path->loadSkPath(square);
    scene->addContained(path);
    renderScene();
    input.hover(QPointF(0, 0));
    ASSERT_EQ(scene->getHoveredBox(), path.get());
    input.doubleClick(QPointF(0, 0));
    EXPECT_EQ(scene->getCurrentCanvasMode(), CanvasMode::pointTransform);
    EXPECT_EQ(other->getCurrentCanvasMode(), CanvasMode::pointTransform);
}

// Scripts the text editor: every call is recorded, and the editor answers with the
// given text, or cancels when there is none.
class TextEditorScript
{
public:
    // The hook captures this object, so it must not stay installed after the object is gone.
    // Setting a hook returns the one before it, which the destructor puts back.
    TextEditorScript()
    {
        mOld =
            ModalHooks::sSetTextEditorHook([this](QString& text, const QString& title, QWidget*) {
                // Noted before the answer is looked at, so a cancelled editor is counted as well.
                titles << title;
                // Tests for null, not for empty: a default QString cancels, while an empty but
                // non-null string would be accepted and clear the text.
                if (answer.isNull())
                    return false;
                text = answer;
                return true;
            });
    }
    ~TextEditorScript() { ModalHooks::sSetTextEditorHook(mOld); }

    // Read when the editor opens, so a test may change it between two openings. Left at its
    // default, it cancels.
    QString answer;
    QStringList titles;

private:
    ModalHooks::TextEditorHook mOld;
};

// One click has to create the box, select it and open the editor. Cancelling keeps the new box,
// only without text.
TEST_F(DispatchFixture, TextToolPlacesATextBoxInTheDocumentsFontAndEditsIt)
{
    TextEditorScript editor;
    document.fontFamily = "Serif";
    document.fontSize = 40;
    setMode(CanvasMode::textCreate);
    for (const QString& answer : {QString("Hello"), QString()}) {
        SCOPED_TRACE(answer.isNull() ? "cancelled" : "typed");
        editor.answer = answer;
        // Cleared each round, so the comparison below shows that the editor opened once for this
        // click.
        editor.titles.clear();
        beginGesture();
        input.click(QPointF(100, 50));
        ASSERT_EQ(scene->getSelectedBoxes().count(), 1);
        const auto box = dynamic_cast<TextBox*>(scene->getSelectedBoxes().first());
        ASSERT_TRUE(box);
        EXPECT_EQ(box->getParentGroup(), scene);
        EXPECT_EQ(box->getAbsolutePos(), QPointF(100, 50));
        EXPECT_EQ(box->getFontFamily(), "Serif");
        EXPECT_EQ(box->getFontSize(), 40);
        EXPECT_EQ(editor.titles, QStringList({"Text text"}));
        // QString compares a null and an empty string as equal, so a cancelled box may hold
        // either.
        EXPECT_EQ(box->getCurrentValue(), answer.isNull() ? QString() : answer);
        // one undo takes the box away again, with its text
        endGestureAndUndo();
        EXPECT_TRUE(scene->getContained().isEmpty());
    }
}

TEST_F(DispatchFixture, DoubleClickOnATextBoxInAMoveModeOpensItsEditor)
{
    TextEditorScript editor;
    editor.answer = "Hi";
    const auto box = SelfRef::sCreate<TextBox>();
    box->setCurrentValue("Text");
    scene->addContained(box);
    renderScene();
    // a point on the letters, which are what picks the box
    QPointF inside;
    // Scans the bounds in steps of 2 until a point hits the box. A null QPointF means nothing
    // found yet and ends both loops once it is set; a hit at exactly 0, 0 would read as null, and
    // the scan would go on.
    const QRectF bounds = box->getAbsBoundingRect();
    for (qreal y = bounds.top(); y < bounds.bottom() && inside.isNull(); y += 2)
        for (qreal x = bounds.left(); x < bounds.right() && inside.isNull(); x += 2)
            if (scene->getBoxAt(QPointF(x, y)) == box.get())
                inside = QPointF(x, y);
    // Prints the size of the bounds on failure, which tells an empty box from one whose letters
    // the scan missed.
    ASSERT_FALSE(inside.isNull()) << bounds.width() << " x " << bounds.height();
    struct Case
    {
        CanvasMode mode;
        bool opens;
    };
    for (const Case c :
         {Case{CanvasMode::pickFillStroke, false}, Case{CanvasMode::pointTransform, true},
          Case{CanvasMode::boxTransform, true}}) {
        SCOPED_TRACE(int(c.mode));
        setMode(c.mode);
        editor.titles.clear();
        // An earlier round may have left "Hi" behind, which would hide whether this round changed
        // the text.
        box->setCurrentValue("Text");
        input.hover(inside);
        ASSERT_EQ(scene->getHoveredBox(), box.get());
        // Cleared after the hover, so the log holds only what the double click causes.
        input.grabCalls.clear();
        input.doubleClick(inside);
        // the editor is modal, so the view lets the mouse go first
        EXPECT_EQ(editor.titles.count(), c.opens ? 1 : 0);
        // A lone release, with no grab before it, is expected where the editor opens; where it
        // stays closed, the mouse is not touched.
        EXPECT_EQ(input.grabCalls, c.opens ? QStringList({"release"}) : QStringList());
        EXPECT_EQ(box->getCurrentValue(), c.opens ? "Hi" : "Text");
    }
}

// A move started from the keyboard grabs the mouse at once, without a button held. The right
// button then cancels it, and neither its press nor its release may go on to open a menu.
TEST_F(DispatchFixture, RightClickDuringAKeyboardMoveRestoresTheSceneAndShowsNoMenu)
{
    const auto box = addSelectedBox(QPointF(0, 0));
    // Sets the cursor position the move is measured from: going on to 25, 35 shifts the box by 20,
    // 30.
    input.hover(QPointF(5, 5));
    ASSERT_TRUE(scene->startMovingAction(input.transformKey(Qt::Key_G)));
    EXPECT_EQ(input.grabCalls, QStringList({"grab"}));
    input.move(QPointF(25, 35));
    EXPECT_EQ(box->getAbsolutePos(), QPointF(20, 30));
    input.press(QPointF(25, 35), Qt::NoModifier, Qt::RightButton);
    input.release(QPointF(25, 35), Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(box->getAbsolutePos(), QPointF(0, 0));
    EXPECT_TRUE(shownMenus.isEmpty());
    EXPECT_EQ(input.grabCalls, QStringList({"grab", "release"}));
    EXPECT_EQ(scene->getTransformMode(), TransformMode::none);
}

TEST_F(DispatchFixture, RightClickOnEmptySpaceClearsBothSelectionsBeforeTheSceneMenu)
{
    addSelectedBox(QPointF(0, 0));
    input.hover(QPointF(300, 300));
    input.click(QPointF(300, 300), Qt::NoModifier, Qt::RightButton);
    EXPECT_TRUE(scene->isBoxSelectionEmpty());
    ASSERT_EQ(shownMenus.count(), 1);
    // These are the scene's entries, not a box's: the click must act on the empty space and not on
    // the box that was selected.
    EXPECT_EQ(shownMenus.first(), QStringList({"Link Scene", "Duplicate Scene",
                                               "Map to Different Fps...", "Settings..."}));
}

// Mapping keeps the duration, so going from 24 to 48 fps doubles the last frame from 100 to 200.
// The copy is made after that and must carry the new values.
TEST_F(DispatchFixture, SceneMenuMapsToAnotherFpsAndDuplicates)
{
    scene->prp_setName("Main");
    scene->setFps(24);
    scene->setFrameRange({0, 100});
    // a box the copy can make again from its type (the test box only borrows a type)
    const auto rect = SelfRef::sCreate<RectangleBox>();
    rect->moveByRel(QPointF(3, 4));
    scene->addContained(rect);
    // Plays the user in the number dialog: it checks what the dialog was offered, writes 48
    // through the reference and accepts by returning true.
    const auto oldDouble =
        ModalHooks::sSetDoubleHook([](QWidget*, const QString& title, const QString& label,
                                      double& value, double min, double max, int decimals) {
            EXPECT_EQ(title, "Map to Different Fps");
            EXPECT_EQ(label, "New Fps:");
            EXPECT_EQ(value, 24);
            EXPECT_EQ(min, 1);
            EXPECT_EQ(max, 999);
            EXPECT_EQ(decimals, Canvas::sFpsDecimals);
            value = 48;
            return true;
        });
    // Both lambdas below hold this string by reference, so assigning a new entry later redirects
    // them together.
    QString entry = "Map to Different Fps...";
    const auto chooseOnEmptySpace = [&]() {
        input.hover(QPointF(500, 500));
        input.click(QPointF(500, 500), Qt::NoModifier, Qt::RightButton);
        const auto& texts = shownMenus.last();
        // In a lambda a failed assertion leaves only the lambda, not the test around it.
        ASSERT_TRUE(texts.contains(entry));
    };
    // the hook triggers the chosen entry as a real menu would
    menuChoice = [&entry](QMenu* menu) -> QAction* {
        for (const auto action : menu->actions()) {
            if (action->text() == entry) {
                // Triggers first and returns at once, so the loop does not go on over the menu's
                // actions after the choice has run.
                action->trigger();
                return action;
            }
        }
        return nullptr;
    };
    chooseOnEmptySpace();
    EXPECT_EQ(scene->getFps(), 48);
    EXPECT_EQ(scene->getFrameRange().max, 200);

    entry = "Duplicate Scene";
    chooseOnEmptySpace();
    // Checked before last() is used, as the new scene is expected at the end of the document's
    // list.
    ASSERT_EQ(document.getScenes().count(), 2);
    const auto copy = document.getScenes().last().get();
    EXPECT_EQ(copy->prp_getName(), "Main copy");
    EXPECT_EQ(copy->getFps(), 48);
    EXPECT_EQ(copy->getFrameRange().max, 200);
    EXPECT_EQ(copy->getCanvasSize(), scene->getCanvasSize());
    ASSERT_EQ(copy->getContained().count(), 1);
    const auto copied = dynamic_cast<RectangleBox*>(copy->getContained().first().get());
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->getAbsolutePos(), QPointF(3, 4));
    ModalHooks::sSetDoubleHook(oldDouble);
}

// A mouse has no pressure of its own: the press counts as 0.5 and the move as 1, with no tilt. The
// stylus values must arrive unchanged.
TEST_F(DispatchFixture, MouseStrokePaintsAtHalfThenFullPressureAndTabletPassesItsOwn)
{
    const auto target = installPaintTarget();
    setMode(CanvasMode::paint);
    input.drag(QPointF(1, 2), QPointF(3, 4));
    EXPECT_EQ(paintLog, QStringList({"createPaintBox", "paintPress 1,2 p0.5 t0,0",
                                     "paintMove 3,4 p1 t0,0", "paintRelease"}));
    paintLog.clear();
    input.tablet(QEvent::TabletPress, QPointF(5, 6), 0.25, 10, -20);
    // a mouse press or move during the stylus stroke does nothing
    input.press(QPointF(9, 9));
    input.move(QPointF(9, 9));
    input.tablet(QEvent::TabletMove, QPointF(7, 8), 0.75, 30, 40);
    input.tablet(QEvent::TabletRelease, QPointF(7, 8), 0, 0, 0);
    // No createPaintBox this time, because the first stroke already made the box.
    EXPECT_EQ(paintLog, QStringList({"paintPress 5,6 p0.25 t10,-20", "paintMove 7,8 p0.75 t30,40",
                                     "paintRelease"}));
    EXPECT_TRUE(target->paintBox);
}

// With no paint box, erasing by mouse does nothing but report the release, while a stylus press
// creates the box first and then paints.
TEST_F(DispatchFixture, PaintModesOtherThanTheBrushNeedAPaintBoxForTheMouseButNotTheStylus)
{
    installPaintTarget();
    setMode(CanvasMode::paint);
    document.setPaintMode(PaintMode::erase);
    input.click(QPointF(1, 1));
    EXPECT_EQ(paintLog, QStringList({"paintRelease"}));
    paintLog.clear();
    input.tablet(QEvent::TabletPress, QPointF(1, 1), 0.5);
    EXPECT_EQ(paintLog, QStringList({"createPaintBox", "paintPress 1,1 p0.5 t0,0"}));
    paintLog.clear();
    // The log was cleared just before this release, so its paintRelease is the first entry in the
    // last comparison, ahead of the crop calls.
    input.tablet(QEvent::TabletRelease, QPointF(1, 1), 0);
    document.setPaintMode(PaintMode::crop);
    input.drag(QPointF(1, 1), QPointF(2, 2));
    EXPECT_EQ(paintLog, QStringList({"paintRelease", "cropPress", "cropMove", "cropRelease"}));
}

TEST_F(DispatchFixture, PointerInputIsIgnoredWhilePreviewingOrRendering)
{
    const auto box = addBox(QPointF(0, 0));
    // The three setters share a signature, so they can be looped over as member pointers. Each
    // state is switched off again before the next, so it has to block the input by itself.
    for (const auto& set :
         {&Canvas::setPreviewing, &Canvas::setRenderingPreview, &Canvas::setOutputRendering}) {
        std::invoke(set, scene, true);
        input.drag(QPointF(0, 0), QPointF(10, 10));
        input.click(QPointF(0, 0), Qt::NoModifier, Qt::RightButton);
        std::invoke(set, scene, false);
        EXPECT_FALSE(box->isSelected());
        EXPECT_EQ(box->getAbsolutePos(), QPointF(0, 0));
        EXPECT_TRUE(shownMenus.isEmpty());
    }
}

// The pivot lies between the boxes, where a press would otherwise start a rubber band. It must win
// over that and move without taking the selected boxes along.
TEST_F(DispatchFixture, APressOnThePivotSelectsItAndTheDragMovesOnlyThePivot)
{
    document.localPivot = false;
    const auto a = addBox(QPointF(0, 0), nullptr, "a");
    const auto b = addBox(QPointF(100, 0), nullptr, "b");
    scene->addBoxToSelection(a);
    scene->addBoxToSelection(b);
    scene->updatePivotIfNeeded();
    const auto pivot = scene->getRotPivot();
    // With localPivot off, two selected boxes share a pivot at their middle: (0 + 100) / 2 = 50.
    ASSERT_EQ(pivot->getAbsolutePos(), QPointF(50, 0));
    input.drag(QPointF(50, 0), QPointF(60, 10));
    EXPECT_EQ(pivot->getAbsolutePos(), QPointF(60, 10));
    // The press selects the pivot only for the length of the drag; after the release it is
    // deselected again.
    EXPECT_FALSE(pivot->isSelected());
    EXPECT_EQ(a->getAbsolutePos(), QPointF(0, 0));
    EXPECT_EQ(b->getAbsolutePos(), QPointF(100, 0));
    EXPECT_FALSE(scene->isSelecting());
}

} // namespace

// The corner points of a freshly drawn rectangle can be dragged straight away. Moving one corner
// must leave the opposite one at 100, 50.
TEST_F(DispatchFixture, ADrawnRectanglesCornerDragsInThePointTool)
{
    setMode(CanvasMode::rectCreate);
    input.drag(QPointF(100, 50), QPointF(140, 90));
    ASSERT_EQ(scene->getSelectedBoxes().count(), 1);
    const auto rect = dynamic_cast<RectangleBox*>(scene->getSelectedBoxes().first());
    ASSERT_TRUE(rect);
    setMode(CanvasMode::pointTransform);
    // Begun after the drawing, so the gesture under test is the corner drag alone.
    beginGesture();
    input.drag(QPointF(140, 90), QPointF(160, 120));
    EXPECT_EQ(rect->getTopLeftPoint()->getAbsolutePos(), QPointF(100, 50));
    EXPECT_EQ(rect->getBottomRightPoint()->getAbsolutePos(), QPointF(160, 120));
    endGestureAndUndo();
}
