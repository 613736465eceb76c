/*
 * Sends key presses through KeyFocusTarget to a canvas window and checks, row by row of a table,
 * what the key did and whether it was taken. Each row gets a scene and a window of its own, with
 * four circles of which boxes[1] is selected. The row's arrange changes that start, the key is
 * handled, and the row's check reads the result from the scene, the window or the document. The
 * document is shared by the rows, so the loop sets its modes before a row and puts the canvas mode
 * back after it.
 */
#include "app/GUI/canvaswindowfixture.h"

#include "Animators/basictransformanimator.h"
#include "Boxes/circle.h"
#include "Boxes/smartvectorpath.h"
#include "Graphics/kpath.h"
#include "canvas.h"
#include "document.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>

#include <functional>

namespace {

using kelotest::CanvasWindowTest;

// Four circles, bottom to top, in a scene shown by a window that has the keys.
struct KeyScene
{
    Canvas* scene;
    CanvasWindow* window;
    Document* document;
    Circle* boxes[4];

    int count() const { return scene->getContainedBoxesCount(); }
    // the position of the box in the stack, 0 at the bottom
    int level(const BoundingBox* box) const
    {
        const auto& list = scene->getContainedBoxes();
        // indexOf compares with the list's own non-const pointer type, hence the cast. A box that
        // is not in the list gives -1 and so the level count(), which is 4 for four boxes and
        // equals none of the levels the rows expect.
        const int index = list.indexOf(const_cast<BoundingBox*>(box));
        // the contained list holds the top first
        return list.count() - 1 - index;
    }
    // Replaces the whole selection. The boxes are added in the order given, which matters to the
    // Ctrl+P row: with {0, 3}, box 3 is the last selected and becomes the parent.
    void select(std::initializer_list<int> which)
    {
        scene->clearBoxesSelection();
        for (const int i : which)
            scene->addBoxToSelection(boxes[i]);
    }
    QMatrix relative(int i) const { return boxes[i]->getRelativeTransformAtCurrentFrame(); }
};

// The callables get the scene as an argument and capture nothing of it, so one table serves a new
// KeyScene for each row.
struct KeyRow
{
    const char* what;
    CanvasMode mode;
    int key;
    Qt::KeyboardModifiers modifiers;
    // The expected return value of the key handling. It is separate from the effect: some keys are
    // consumed, thus true, and still change nothing.
    bool used;
    // Runs after the default selection of boxes[1] and before the key, so it may replace that
    // selection.
    std::function<void(KeyScene&)> arrange;
    std::function<void(KeyScene&)> check;
};

// The scale that fits a scene 1920 wide into the 1000 pixel window with 10 pixels left on either
// side, about 0.51. The height would allow (600 - 20) / 1080, about 0.537, so the width decides.
const qreal kFitScale = 980. / 1920;

void nothing(KeyScene&) {}

// a path of three nodes, the only box selected: its nodes are what point mode selects
void selectPath(KeyScene& s)
{
    const auto path = SelfRef::sCreate<SmartVectorPath>();
    // One moveTo and two lineTo on an open path give three nodes, the 3 that the point rows count.
    kPath lines;
    lines.moveTo(100, 100);
    lines.lineTo(200, 150);
    lines.lineTo(300, 100);
    path->loadSkPath(lines);
    s.scene->addContained(path);
    s.scene->clearBoxesSelection();
    s.scene->addBoxToSelection(path.get());
}

// rows whose effect is nothing at all: the scene keeps its boxes, selection and view
std::function<void(KeyScene&)> unchanged()
{
    return [](KeyScene& s) {
        EXPECT_EQ(s.count(), 4);
        EXPECT_EQ(s.scene->getSelectedBoxes().count(), 1);
        EXPECT_NEAR(s.window->getViewTransform().m11(), kFitScale, 1e-12);
        EXPECT_FALSE(s.window->isMouseGrabbing());
    };
}

// Built on the first call and kept, so the references the loop takes into it stay valid. Clipboard
// and paint mode belong to the shared document: a row that depends on one of them sets it in
// arrange or relies on the loop's reset.
const std::vector<KeyRow>& rows()
{
    static const std::vector<KeyRow> table = {
        {"Ctrl+V pastes", CanvasMode::boxTransform, Qt::Key_V, Qt::ControlModifier, true,
         [](KeyScene& s) { s.scene->copyAction(); }, [](KeyScene& s) { EXPECT_EQ(s.count(), 5); }},
        {"Ctrl+C copies", CanvasMode::boxTransform, Qt::Key_C, Qt::ControlModifier, true,
         [](KeyScene& s) { s.document->clearClipboard(); },
         [](KeyScene& s) {
             // The clipboard was emptied in arrange. Without that, the copy made for the Ctrl+V
             // row would still be there and this would pass even if the key copied nothing.
             EXPECT_TRUE(s.document->getBoxesClipboard());
             EXPECT_EQ(s.count(), 4);
         }},
        {"Ctrl+D duplicates", CanvasMode::boxTransform, Qt::Key_D, Qt::ControlModifier, true,
         nothing, [](KeyScene& s) { EXPECT_EQ(s.count(), 5); }},
        {"Ctrl+X cuts", CanvasMode::boxTransform, Qt::Key_X, Qt::ControlModifier, true,
         [](KeyScene& s) { s.document->clearClipboard(); },
         [](KeyScene& s) {
             EXPECT_EQ(s.count(), 3);
             EXPECT_TRUE(s.document->getBoxesClipboard());
         }},
        {"Delete deletes", CanvasMode::boxTransform, Qt::Key_Delete, Qt::NoModifier, true, nothing,
         [](KeyScene& s) { EXPECT_EQ(s.count(), 3); }},
        {"Shift+Delete deletes too", CanvasMode::boxTransform, Qt::Key_Delete, Qt::ShiftModifier,
         true, nothing, [](KeyScene& s) { EXPECT_EQ(s.count(), 3); }},
        {"keypad 0 fits", CanvasMode::boxTransform, Qt::Key_0, Qt::KeypadModifier, true,
         [](KeyScene& s) {
             s.window->zoomView({100, 100}, 3);
         },
         [](KeyScene& s) { EXPECT_NEAR(s.window->getViewTransform().m11(), kFitScale, 1e-12); }},
        {"0 of the main keys is not used", CanvasMode::boxTransform, Qt::Key_0, Qt::NoModifier,
         false, nothing, unchanged()},
        {"keypad 1 resets", CanvasMode::boxTransform, Qt::Key_1, Qt::KeypadModifier, true, nothing,
         [](KeyScene& s) {
             // Scale 1 with the scene centred: (1000 - 1920) / 2 = -460 and (600 - 1080) / 2 =
             // -240.
             EXPECT_EQ(s.window->getViewTransform(), QMatrix(1, 0, 0, 1, -460, -240));
         }},
        {"+ zooms in at the cursor", CanvasMode::boxTransform, Qt::Key_Plus, Qt::ShiftModifier,
         true, nothing,
         [](KeyScene& s) {
             // One step in multiplies the scale by 1.2, here from about 0.5104 to 0.6125.
             EXPECT_NEAR(s.window->getViewTransform().m11(), kFitScale * 1.2, 1e-12);
             const QPointF cursor = s.window->mapFromGlobal(QCursor::pos());
             // The fitted view from before the key, rebuilt by hand: the 1080 high scene becomes
             // 551.25 pixels high, and (600 - 551.25) / 2 = 24.375 is its top margin. Its inverse
             // gives the scene point that lay under the cursor.
             const QPointF before =
                 QMatrix(kFitScale, 0, 0, kFitScale, 10, 24.375).inverted().map(cursor);
             // The same scene point must still be under the cursor after the zoom. This needs the
             // cursor to be in its place before the key is sent, which the loop waits for.
             EXPECT_NEAR(s.window->getViewTransform().map(before).x(), cursor.x(), 1e-9);
         }},
        {"- zooms out", CanvasMode::boxTransform, Qt::Key_Minus, Qt::NoModifier, true, nothing,
         [](KeyScene& s) {
             // A step out is a factor of 0.8, not 1 / 1.2: one step in and one out give 0.96 of
             // the start.
             EXPECT_NEAR(s.window->getViewTransform().m11(), kFitScale * 0.8, 1e-12);
         }},
        {"Page Up raises", CanvasMode::boxTransform, Qt::Key_PageUp, Qt::NoModifier, true, nothing,
         [](KeyScene& s) { EXPECT_EQ(s.level(s.boxes[1]), 2); }},
        {"Shift+Page Up raises too", CanvasMode::boxTransform, Qt::Key_PageUp, Qt::ShiftModifier,
         true, nothing, [](KeyScene& s) { EXPECT_EQ(s.level(s.boxes[1]), 2); }},
        {"Home raises to the top", CanvasMode::boxTransform, Qt::Key_Home, Qt::NoModifier, true,
         nothing, [](KeyScene& s) { EXPECT_EQ(s.level(s.boxes[1]), 3); }},
        {"Page Down lowers", CanvasMode::boxTransform, Qt::Key_PageDown, Qt::NoModifier, true,
         [](KeyScene& s) { s.select({2}); },
         [](KeyScene& s) { EXPECT_EQ(s.level(s.boxes[2]), 1); }},
        {"End lowers to the bottom", CanvasMode::boxTransform, Qt::Key_End, Qt::NoModifier, true,
         [](KeyScene& s) { s.select({2}); },
         [](KeyScene& s) { EXPECT_EQ(s.level(s.boxes[2]), 0); }},
        {"Ctrl+P parents to the last selected", CanvasMode::boxTransform, Qt::Key_P,
         Qt::ControlModifier, true,
         [](KeyScene& s) {
             s.select({0, 3});
         },
         [](KeyScene& s) {
             EXPECT_EQ(s.boxes[0]->getTransformAnimator()->getParentTransformAnimator(),
                       s.boxes[3]->getTransformAnimator());
         }},
        {"Alt+P clears the parent", CanvasMode::boxTransform, Qt::Key_P, Qt::AltModifier, true,
         [](KeyScene& s) { s.boxes[1]->setParentTransform(s.boxes[3]->getTransformAnimator()); },
         [](KeyScene& s) {
             EXPECT_NE(s.boxes[1]->getTransformAnimator()->getParentTransformAnimator(),
                       s.boxes[3]->getTransformAnimator());
         }},
        {"Ctrl+G groups", CanvasMode::boxTransform, Qt::Key_G, Qt::ControlModifier, true,
         [](KeyScene& s) {
             // Two boxes leave the scene's own list and one group joins it: 4 - 2 + 1 = 3.
             s.select({0, 1});
         },
         [](KeyScene& s) { EXPECT_EQ(s.count(), 3); }},
        {"Ctrl+Shift+G ungroups", CanvasMode::boxTransform, Qt::Key_G,
         Qt::ControlModifier | Qt::ShiftModifier, true,
         [](KeyScene& s) {
             s.select({0, 1});
             // Groups through the scene and not through Ctrl+G, so the two rows fail
             // independently. The key then relies on the new group being the selection.
             s.scene->groupSelectedBoxes();
             ASSERT_EQ(s.count(), 3);
         },
         [](KeyScene& s) { EXPECT_EQ(s.count(), 4); }},
        {"Alt+G resets the translation", CanvasMode::boxTransform, Qt::Key_G, Qt::AltModifier, true,
         [](KeyScene& s) {
             s.boxes[1]->moveByRel({30, 40});
         },
         [](KeyScene& s) {
             EXPECT_EQ(s.relative(1).dx(), 0);
             // Plain G would start a move and hold the mouse, so this tells the two uses of the
             // key apart.
             EXPECT_FALSE(s.window->isMouseGrabbing());
         }},
        {"Alt+S resets the scale", CanvasMode::boxTransform, Qt::Key_S, Qt::AltModifier, true,
         [](KeyScene& s) { s.boxes[1]->scale(2); },
         [](KeyScene& s) { EXPECT_NEAR(s.relative(1).m11(), 1, 1e-12); }},
        {"Alt+R resets the rotation", CanvasMode::boxTransform, Qt::Key_R, Qt::AltModifier, true,
         [](KeyScene& s) { s.boxes[1]->rotateBy(30); },
         [](KeyScene& s) { EXPECT_NEAR(s.relative(1).m12(), 0, 1e-12); }},
        {"Ctrl+Up is consumed", CanvasMode::boxTransform, Qt::Key_Up, Qt::ControlModifier, true,
         nothing, unchanged()},
        {"Ctrl+Shift+Down is consumed", CanvasMode::boxTransform, Qt::Key_Down,
         Qt::ControlModifier | Qt::ShiftModifier, true, nothing, unchanged()},
        {"Ctrl+Right is consumed", CanvasMode::boxTransform, Qt::Key_Right, Qt::ControlModifier,
         true, nothing, unchanged()},
        {"Ctrl+Shift+Left is consumed", CanvasMode::boxTransform, Qt::Key_Left,
         Qt::ControlModifier | Qt::ShiftModifier, true, nothing, unchanged()},
        {"G starts a move", CanvasMode::boxTransform, Qt::Key_G, Qt::NoModifier, true, nothing,
         [](KeyScene& s) {
             EXPECT_EQ(s.scene->getTransformMode(), TransformMode::move);
             EXPECT_TRUE(s.window->isMouseGrabbing());
         }},
        {"R starts a rotation", CanvasMode::boxTransform, Qt::Key_R, Qt::NoModifier, true, nothing,
         [](KeyScene& s) { EXPECT_EQ(s.scene->getTransformMode(), TransformMode::rotate); }},
        {"Shift+S starts a scaling", CanvasMode::boxTransform, Qt::Key_S, Qt::ShiftModifier, true,
         nothing,
         [](KeyScene& s) { EXPECT_EQ(s.scene->getTransformMode(), TransformMode::scale); }},
        {"A selects all boxes", CanvasMode::boxTransform, Qt::Key_A, Qt::NoModifier, true, nothing,
         [](KeyScene& s) { EXPECT_EQ(s.scene->getSelectedBoxes().count(), 4); }},
        {"Alt+A deselects all boxes", CanvasMode::boxTransform, Qt::Key_A, Qt::AltModifier, true,
         nothing, [](KeyScene& s) { EXPECT_TRUE(s.scene->isBoxSelectionEmpty()); }},
        {"A selects all points", CanvasMode::pointTransform, Qt::Key_A, Qt::NoModifier, true,
         selectPath, [](KeyScene& s) { EXPECT_EQ(s.scene->getPointsSelectionCount(), 3); }},
        {"Alt+A clears the points", CanvasMode::pointTransform, Qt::Key_A, Qt::AltModifier, true,
         [](KeyScene& s) {
             selectPath(s);
             // Called directly and then counted, so that the empty selection at the end is a
             // change and not the state it began in.
             s.scene->selectAllPointsAction();
             ASSERT_EQ(s.scene->getPointsSelectionCount(), 3);
         },
         [](KeyScene& s) { EXPECT_TRUE(s.scene->isPointSelectionEmpty()); }},
        {"A in the circle tool is not used", CanvasMode::circleCreate, Qt::Key_A, Qt::NoModifier,
         false, nothing, unchanged()},
        {"I inverts the selection", CanvasMode::boxTransform, Qt::Key_I, Qt::NoModifier, true,
         nothing,
         [](KeyScene& s) {
             EXPECT_EQ(s.scene->getSelectedBoxes().count(), 3);
             EXPECT_FALSE(s.boxes[1]->isSelected());
         }},
        {"E in paint mode erases", CanvasMode::paint, Qt::Key_E, Qt::NoModifier, true, nothing,
         [](KeyScene& s) { EXPECT_EQ(s.document->getPaintMode(), PaintMode::erase); }},
        {"B in paint mode paints", CanvasMode::paint, Qt::Key_B, Qt::NoModifier, true,
         [](KeyScene& s) { s.document->setPaintMode(PaintMode::erase); },
         [](KeyScene& s) { EXPECT_EQ(s.document->getPaintMode(), PaintMode::normal); }},
        {"E elsewhere is consumed without effect", CanvasMode::boxTransform, Qt::Key_E,
         Qt::NoModifier, true, nothing,
         [](KeyScene& s) { EXPECT_EQ(s.document->getPaintMode(), PaintMode::normal); }},
        {"W in move-path mode is consumed without effect", CanvasMode::boxTransform, Qt::Key_W,
         Qt::NoModifier, true, nothing, unchanged()},
        {"Q in move-path mode is consumed without effect", CanvasMode::boxTransform, Qt::Key_Q,
         Qt::NoModifier, true, nothing, unchanged()},
        {"Return in draw-path mode without manual fitting is consumed", CanvasMode::drawPath,
         Qt::Key_Return, Qt::NoModifier, true, nothing,
         [](KeyScene& s) { EXPECT_EQ(s.count(), 4); }},
        {"Return elsewhere is not used", CanvasMode::boxTransform, Qt::Key_Return, Qt::NoModifier,
         false, nothing, unchanged()},
        {"K is not used", CanvasMode::boxTransform, Qt::Key_K, Qt::NoModifier, false, nothing,
         unchanged()},
    };
    return table;
}

// The order in a row is fixed: show and focus the window, fit the view, place the cursor, add the
// boxes, set the modes, arrange, then press the key.
TEST_F(CanvasWindowTest, KeyTableRowsHaveTheirEffects)
{
    for (const KeyRow& row : rows()) {
        SCOPED_TRACE(row.what);
        KeyScene s;
        s.document = &document();
        s.scene = newScene(1920, 1080);
        s.window = newWindow(s.scene, 1000, 600);
        showAndWait(s.window);
        // The key event is later handed over without naming a window, so this window has to be the
        // current target by then.
        KeyFocusTarget::KFT_sSetCurrentTarget(s.window);
        s.window->KFT_setFocus();
        s.window->fitCanvasToSize();
        const QPoint cursor(400, 250);
        // The window system may move the cursor with a delay, so the position is waited for. The
        // zoom row reads QCursor::pos() again when it checks.
        QCursor::setPos(s.window->mapToGlobal(cursor));
        ASSERT_TRUE(
            kelotest::waitUntil([&]() { return QCursor::pos() == s.window->mapToGlobal(cursor); }));
        // Centres at x = 300, 600, 900 and 1200 with radius 80, so no circle overlaps another; the
        // hues are 0, 90, 180 and 270.
        for (int i = 0; i < 4; i++) {
            s.boxes[i] =
                addCircle(s.scene, {300. + 300 * i, 500}, 80, QColor::fromHsv(90 * i, 200, 200));
        }
        // The E row leaves the document in erase mode, so this is set for every row. It has to
        // come before arrange, where the B row sets erase itself.
        s.document->setPaintMode(PaintMode::normal);
        s.document->setCanvasMode(row.mode);
        s.select({1});
        row.arrange(s);
        s.document->actionFinished();

        QKeyEvent event(QEvent::KeyPress, row.key, row.modifiers);
        const bool used = KeyFocusTarget::KFT_sHandleKeyEvent(&event);
        s.document->actionFinished();
        EXPECT_EQ(used, row.used);
        row.check(s);

        // A row such as G leaves a transform open that holds the mouse. Escape ends it, so that
        // the window is not destroyed in the middle of a grab.
        if (s.window->isMouseGrabbing()) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            KeyFocusTarget::KFT_sHandleKeyEvent(&escape);
        }
        // The document outlives the row, and so would the mode of a row such as paint or
        // circleCreate.
        s.document->setCanvasMode(CanvasMode::boxTransform);
        destroyWindow(s.window);
    }
}

} // namespace
