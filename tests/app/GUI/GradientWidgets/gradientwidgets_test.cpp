/*
 * Tests the editor of a gradient's colour stops and the list of a scene's gradients by sending
 * mouse events or calling the menu handler, then reading the gradients, the selection and the undo
 * stack. Context menus are answered by a hook that picks an entry by its text and records what was
 * offered. Where a test edits, the widget's editFinished signal is tied to the document's
 * actionFinished, on which the undo counts rely. Lists are built first and then given their scene
 * by making it active in the document.
 */
#include "../shellfixture.h"

#include "Animators/sceneboundgradient.h"
#include "GUI/GradientWidgets/currentgradientwidget.h"
#include "GUI/GradientWidgets/displayedgradientswidget.h"
#include "GUI/GradientWidgets/gradientslistwidget.h"
#include "GUI/GradientWidgets/gradientwidget.h"
#include "canvas.h"
#include "document.h"
#include "modalhooks.h"
#include "support/golden.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>

namespace {

using kelotest::ShellTest;

// Delivers the event before returning, without the window system. The first button argument is the
// one that caused the event, none for a move; the second holds those still down afterwards, so a
// release leaves its own button out.
void sendMouse(QWidget* widget, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Chooses the menu entry of the text, or dismisses the menu for an empty text; records
// the entries offered and whether they were enabled.
class MenuChoice
{
public:
    // Installs the hook and keeps the previous one. The hook holds this object's address, so the
    // object must stay in place; mOffered, declared first, is already constructed when the hook
    // goes in.
    explicit MenuChoice(const QString& text = QString())
        : mOld(ModalHooks::sSetMenuHook([this, text](QMenu* menu, const QPoint&) {
              mOffered.clear();
              QAction* chosen = nullptr;
              for (QAction* const action : menu->actions()) {
                  if (action->isSeparator())
                      continue;
                  mOffered << action->text() + (action->isEnabled() ? "" : " (disabled)");
                  if (action->text() == text)
                      chosen = action;
              }
              // A text that matches no entry, such as a misspelt one, also ends as null and
              // dismisses the menu.
              return chosen;
          }))
    {
    }
    // Nested objects have to go in reverse order, as scopes do, or the hook of a dead object would
    // be put back.
    ~MenuChoice() { ModalHooks::sSetMenuHook(mOld); }
    const QStringList& offered() const { return mOffered; }

private:
    QStringList mOffered;
    const ModalHooks::MenuHook mOld;
};

class GradientWidgetsTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        mScene = newScene();
        document().addVisibleScene(mScene);
    }
    void TearDown() override
    {
        document().removeVisibleScene(mScene);
        ShellTest::TearDown();
    }
    // Adds the colours as stops in their order and finishes the action, so that an undo count
    // taken afterwards starts from a completed creation.
    SceneBoundGradient* gradient(const QList<QColor>& colors)
    {
        const auto created = mScene->createNewGradient();
        for (const QColor& c : colors)
            created->addColor(c);
        document().actionFinished();
        return created;
    }
    static QList<QColor> stops(const Gradient* g)
    {
        QList<QColor> result;
        for (int i = 0; i < g->ca_getNumberOfChildren(); i++)
            result << g->getColorAt(i);
        return result;
    }
    int undoSets() const { return mScene->getUndoRedoStack()->undoSetCount(); }
    // alone, a widget has the test as the holder of the document
    template <typename Widget> void endActionsOf(Widget& widget)
    {
        QObject::connect(&widget, &Widget::editFinished, &document(), &Document::actionFinished);
    }

    Canvas* mScene = nullptr;
};

const QList<QColor> gFour = {Qt::red, Qt::green, Qt::blue, Qt::yellow};

TEST_F(GradientWidgetsTest, DragAcrossTheStripIsOneReorder)
{
    const auto g = gradient(gFour);
    CurrentGradientWidget stopsEditor;
    endActionsOf(stopsEditor);
    stopsEditor.setFixedSize(200, 20);
    stopsEditor.setCurrentGradient(g);
    const int before = undoSets();
    // Four stops on 200 pixels take 50 each: x = 10 is in stop 0 and x = 190 in stop 3. The single
    // move jumps over stops 1 and 2.
    sendMouse(&stopsEditor, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    sendMouse(&stopsEditor, QEvent::MouseMove, {190, 10}, Qt::NoButton, Qt::LeftButton);
    sendMouse(&stopsEditor, QEvent::MouseButtonRelease, {190, 10}, Qt::LeftButton, Qt::NoButton);
    // stops 0 and 3 exchange places, 1 and 2 stay
    const QList<QColor> dragged = {Qt::yellow, Qt::green, Qt::blue, Qt::red};
    EXPECT_EQ(stops(g), dragged);
    EXPECT_EQ(stopsEditor.getCurrentColorAnimator(), g->ca_getChildAt(3));
    // The whole drag, from press to release, makes one undo set. The test stops here otherwise, as
    // the undo below would take back something else.
    ASSERT_EQ(undoSets(), before + 1);
    mScene->undo();
    EXPECT_EQ(stops(g), gFour);
    mScene->redo();
    EXPECT_EQ(stops(g), dragged);
}

TEST_F(GradientWidgetsTest, RightClickMidDragPutsTheStopsBack)
{
    const auto g = gradient(gFour);
    CurrentGradientWidget stopsEditor;
    endActionsOf(stopsEditor);
    stopsEditor.setFixedSize(200, 20);
    stopsEditor.setCurrentGradient(g);
    MenuChoice menu("Delete Color");
    const int before = undoSets();
    sendMouse(&stopsEditor, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    // x = 120 lies in stop 2 (120 / 50). The check below makes sure the drag has already changed
    // the gradient; otherwise the restoring would prove nothing.
    sendMouse(&stopsEditor, QEvent::MouseMove, {120, 10}, Qt::NoButton, Qt::LeftButton);
    EXPECT_NE(stops(g), gFour);
    sendMouse(&stopsEditor, QEvent::MouseButtonPress, {120, 10}, Qt::RightButton,
              Qt::LeftButton | Qt::RightButton);
    // no menu, nothing deleted
    EXPECT_TRUE(menu.offered().isEmpty());
    EXPECT_EQ(stops(g), gFour);
    sendMouse(&stopsEditor, QEvent::MouseButtonRelease, {120, 10}, Qt::LeftButton, Qt::RightButton);
    EXPECT_EQ(stops(g), gFour);
    // The cancelled drag still leaves one undo set, but undoing it shows no change, as the stops
    // are the same before and after.
    EXPECT_EQ(undoSets(), before + 1);
    mScene->undo();
    EXPECT_EQ(stops(g), gFour);
}

TEST_F(GradientWidgetsTest, DeleteColorKeepsTheLastStopBlack)
{
    const struct
    {
        const char* what;
        QList<QColor> colors;
        // Where the right click lands. The stops share 200 pixels evenly: with two, 150 / 100
        // gives stop 1; with three, 100 / 66.7 gives stop 1 too.
        int x;
        QList<QColor> after;
        // Index of the stop selected after the deletion. Deleting stop 1 of two falls back to 0,
        // while deleting stop 1 of three keeps 1, which is now blue.
        int selected;
    } cases[] = {
        {"one stop turns black", {Qt::red}, 50, {Qt::black}, 0},
        {"two stops keep one", {Qt::red, Qt::blue}, 150, {Qt::red}, 0},
        {"a middle stop: the next slides in",
         {Qt::red, Qt::green, Qt::blue},
         100,
         {Qt::red, Qt::blue},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto g = gradient(c.colors);
        CurrentGradientWidget stopsEditor;
        endActionsOf(stopsEditor);
        stopsEditor.setFixedSize(200, 20);
        stopsEditor.setCurrentGradient(g);
        MenuChoice menu("Delete Color");
        sendMouse(&stopsEditor, QEvent::MouseButtonPress, {c.x, 10}, Qt::RightButton,
                  Qt::RightButton);
        EXPECT_EQ(menu.offered(), QStringList({"Delete Color", "Add Color"}));
        EXPECT_EQ(stops(g), c.after);
        EXPECT_EQ(stopsEditor.getCurrentColorAnimator(), g->ca_getChildAt(c.selected));
    }
}

TEST_F(GradientWidgetsTest, MoreStopsThanPixelsAndNoStopsAtAll)
{
    QList<QColor> many;
    for (int i = 0; i < 40; i++)
        many << QColor::fromHsvF(i / 40., 1, 1);
    const auto crowded = gradient(many);
    const auto empty = gradient({});
    CurrentGradientWidget stopsEditor;
    endActionsOf(stopsEditor);
    showExposed(&stopsEditor, {20, 20});
    // The empty gradient comes second, so the null selection checked at the end belongs to it. The
    // casts give the list one element type.
    for (Gradient* const g : {static_cast<Gradient*>(crowded), static_cast<Gradient*>(empty)}) {
        stopsEditor.setCurrentGradient(g);
        MenuChoice menu("Delete Color");
        sendMouse(&stopsEditor, QEvent::MouseMove, {5, 10}, Qt::NoButton, Qt::NoButton);
        const QImage drawn = stopsEditor.grabFramebuffer();
        EXPECT_EQ(drawn.size(), QSize(20, 20));
        // Forty stops on 20 pixels make two stops a pixel: x = 19 is stop 38 and x = 2 is stop 4.
        sendMouse(&stopsEditor, QEvent::MouseButtonPress, {19, 10}, Qt::LeftButton, Qt::LeftButton);
        sendMouse(&stopsEditor, QEvent::MouseMove, {2, 10}, Qt::NoButton, Qt::LeftButton);
        sendMouse(&stopsEditor, QEvent::MouseButtonRelease, {2, 10}, Qt::LeftButton, Qt::NoButton);
        sendMouse(&stopsEditor, QEvent::MouseButtonPress, {10, 10}, Qt::RightButton,
                  Qt::RightButton);
    }
    // the drag swapped stops 38 and 4; the menu deleted the stop at x = 10, stop 20
    EXPECT_EQ(crowded->ca_getNumberOfChildren(), 39);
    // Stop 4 lies before the deleted stop 20, so its index is unchanged. Comparing rgba() leaves
    // out the colour model, which QColor's == would also compare; these colours were made as HSV.
    EXPECT_EQ(crowded->getColorAt(4).rgba(), many.at(38).rgba());
    EXPECT_EQ(empty->ca_getNumberOfChildren(), 0);
    EXPECT_EQ(stopsEditor.getCurrentColorAnimator(), nullptr);
    EXPECT_TRUE(kelotest::shownMessages().isEmpty());
}

struct ListMenuCase
{
    const char* what;
    int row;
    QString entry;
    // the gradients' first colours after, and the selected row
    QList<QColor> firsts;
    int selected;
};

TEST_F(GradientWidgetsTest, ListMenuCreatesCopiesAndDeletes)
{
    const ListMenuCase cases[] = {
        {"New Gradient", 0, "New Gradient", {Qt::red, Qt::blue, Qt::black}, 2},
        {"Duplicate Gradient", 1, "Duplicate Gradient", {Qt::red, Qt::blue, Qt::blue}, 2},
        {"Delete the selected first", 0, "Delete Gradient", {Qt::blue}, 0},
        {"Delete the unselected last", 1, "Delete Gradient", {Qt::red}, 0},
        {"dismissed", 0, "", {Qt::red, Qt::blue}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto scene = newScene();
        document().addVisibleScene(scene);
        // Also runs when the ASSERT below leaves the test early. Declared before the widget, it
        // runs after the widget is destroyed.
        const auto hide = qScopeGuard([&] { document().removeVisibleScene(scene); });
        for (const QColor& first : {QColor(Qt::red), QColor(Qt::blue)}) {
            scene->createNewGradient()->addColor(first);
            document().actionFinished();
        }
        // The pointer type has to be registered for QSignalSpy to record it as a signal argument.
        qRegisterMetaType<Gradient*>();
        GradientWidget widget;
        endActionsOf(widget);
        const auto list = widget.list()->getDisplayedGradientsWidget();
        QSignalSpy triggered(&widget, &GradientWidget::triggered);
        document().setActiveScene(scene);
        EXPECT_EQ(list->selectedGradient(), scene->getGradients().first().get());
        const int before = scene->getUndoRedoStack()->undoSetCount();
        MenuChoice menu(c.entry);
        list->gradientContextMenuReq(c.row, {});
        QList<QColor> firsts;
        for (const auto& g : scene->getGradients())
            firsts << g->getColorAt(0);
        EXPECT_EQ(firsts, c.firsts);
        ASSERT_EQ(list->gradients().count(), c.firsts.count());
        // New and duplicated gradients go to the end and become selected, at row 2. Deleting the
        // selected red leaves blue selected at row 0; deleting the unselected blue leaves the
        // selection on red.
        EXPECT_EQ(list->selectedGradient(), list->gradients().at(c.selected));
        EXPECT_EQ(triggered.count(), c.entry.isEmpty() ? 0 : 1);
        EXPECT_EQ(scene->getUndoRedoStack()->undoSetCount(), before + (c.entry.isEmpty() ? 0 : 1));
        document().setActiveScene(mScene);
    }
}

TEST_F(GradientWidgetsTest, PasteIsOfferedOnlyForACopiedGradient)
{
    gradient({Qt::red, Qt::green});
    DisplayedGradientsWidget list;
    endActionsOf(list);
    // Cleared first, so that the next call is a real change of scene for the list just built.
    document().clearActiveScene();
    document().setActiveScene(mScene);
    document().clearClipboard();
    {
        MenuChoice menu;
        // Row 5 is past the one gradient, so the entries that act on a gradient are missing. Paste
        // is listed but disabled, as the clipboard was cleared.
        list.gradientContextMenuReq(5, {});
        EXPECT_EQ(menu.offered(), QStringList({"New Gradient", "Paste Gradient (disabled)"}));
    }
    {
        MenuChoice copy("Copy Gradient");
        list.gradientContextMenuReq(0, {});
    }
    {
        MenuChoice paste("Paste Gradient");
        list.gradientContextMenuReq(0, {});
        EXPECT_TRUE(paste.offered().contains("Paste Into Gradient"));
    }
    ASSERT_EQ(mScene->getGradients().count(), 2);
    EXPECT_EQ(stops(mScene->getGradients().at(1).get()), QList<QColor>({Qt::red, Qt::green}));
    // pasted into the gradient it came from, it keeps its stops
    {
        // Source and target are the same gradient here: clearing the target before reading the
        // source would lose the stops.
        MenuChoice pasteInto("Paste Into Gradient");
        list.gradientContextMenuReq(0, {});
    }
    EXPECT_EQ(stops(mScene->getGradients().at(0).get()), QList<QColor>({Qt::red, Qt::green}));
    document().clearClipboard();
}

TEST_F(GradientWidgetsTest, SwitchingScenesSelectsTheFirstGradient)
{
    const auto first = gradient({Qt::red});
    const auto other = newScene();
    const auto empty = newScene();
    other->createNewGradient()->addColor(Qt::blue);
    qRegisterMetaType<Gradient*>();
    DisplayedGradientsWidget list;
    endActionsOf(list);
    document().clearActiveScene();
    document().setActiveScene(mScene);
    EXPECT_EQ(list.selectedGradient(), first);
    QSignalSpy selection(&list, &DisplayedGradientsWidget::selectionChanged);
    document().setActiveScene(other);
    // The old selection is dropped with a null first, then the new scene's first gradient is
    // announced, so a listener has to accept null.
    ASSERT_EQ(selection.count(), 2);
    EXPECT_EQ(selection.at(0).at(0).value<Gradient*>(), nullptr);
    EXPECT_EQ(selection.at(1).at(0).value<Gradient*>(), other->getGradients().first().get());
    document().setActiveScene(empty);
    EXPECT_EQ(list.selectedGradient(), nullptr);
    EXPECT_TRUE(list.gradients().isEmpty());
}

TEST_F(GradientWidgetsTest, HoverFollowsTheRowsWhenTheListScrolls)
{
    for (int i = 0; i < 10; i++)
        gradient({QColor::fromHsvF(i / 10., 1, 1)});
    GradientsListWidget area;
    const auto list = area.getDisplayedGradientsWidget();
    document().clearActiveScene();
    document().setActiveScene(mScene);
    showExposed(&area, {200, 120});
    const int h = 20;
    sendMouse(list, QEvent::MouseMove, {50, 2 * h + 5}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(list->hoveredRow(), 2);
    // One step scrolls by one row. The pointer stays where it is, yet row 3 is now under it, so
    // the hover has to be worked out anew without a mouse event.
    area.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(list->topRow(), 1);
    EXPECT_EQ(list->hoveredRow(), 3);
}

TEST_F(GradientWidgetsTest, StopsEditorLooksAsItsGoldenWithASelectedStop)
{
    const auto g = gradient({Qt::red, QColor(0, 255, 0, 128), Qt::blue, Qt::white});
    CurrentGradientWidget stopsEditor;
    endActionsOf(stopsEditor);
    stopsEditor.setCurrentGradient(g);
    stopsEditor.setCurrentColorId(1);
    showExposed(&stopsEditor, {200, 20});
    // x = 130 is in stop 2 (130 / 50), so the picture has a hovered stop next to the selected stop
    // 1.
    sendMouse(&stopsEditor, QEvent::MouseMove, {130, 10}, Qt::NoButton, Qt::NoButton);
    const QImage picture = stopsEditor.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(
        kelotest::matchesGoldenWithin(picture, KELO_TEST_DATA_DIR "/currentgradientwidget.png"));
}

TEST_F(GradientWidgetsTest, ListLooksAsItsGoldenWithThreeGradients)
{
    // Declared first, so that it is in place before the list is built and stays until the list is
    // gone.
    const kelotest::GoldenFont font;
    gradient({Qt::red, Qt::blue});
    gradient({QColor(0, 255, 0, 128), Qt::white, Qt::black});
    gradient({Qt::yellow, Qt::cyan, Qt::magenta, Qt::darkGreen});
    GradientsListWidget area;
    document().clearActiveScene();
    document().setActiveScene(mScene);
    showExposed(&area, {200, 100});
    EXPECT_TRUE(kelotest::matchesGoldenWithin(kelotest::picture(&area),
                                              KELO_TEST_DATA_DIR "/gradientslistwidget.png"));
}

} // namespace
