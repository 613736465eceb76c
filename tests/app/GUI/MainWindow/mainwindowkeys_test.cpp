/*
 * Sends keys and mouse clicks to the main window and checks whether a view, a menu shortcut, the
 * focused text field or nothing at all reacts. The tests run on the CommandsTest fixture. Those
 * about views add recording targets, state through `uses` which keys a target takes, send a key
 * and then read what was recorded in `pressed`. The current key target, the active window and the
 * focus widget are shared application state, so tests set them up before sending a key. Later
 * tests work with real scenes, docks and dialogs and judge by their visible effect, such as a box
 * undone or a field focused.
 */
#include "Boxes/rectanglebox.h"
#include "GUI/Dialogs/scenesettingsdialog.h"
#include "GUI/MainWindow/layouthandler.h"
#include "GUI/MainWindow/mainwindow.h"
#include "GUI/RenderQueue/outputprofilesdialog.h"
#include "GUI/RenderQueue/outputprofileslistbutton.h"
#include "GUI/RenderQueue/renderinstancewidget.h"
#include "GUI/RenderQueue/renderoutputwidget.h"
#include "GUI/RenderQueue/renderwidget.h"
#include "GUI/Timeline/keysview.h"
#include "GUI/Timeline/timelinedockwidget.h"
#include "GUI/Timeline/timelinewidget.h"
#include "GUI/centralwidget.h"
#include "GUI/editablecombobox.h"
#include "GUI/switchbutton.h"
#include "GUI/welcomedialog.h"
#include "Render/outputsettingsprofile.h"
#include "Render/renderqueue.h"
#include "app/GUI/commandsfixture.h"
#include "canvas.h"
#include "document.h"
#include "modalhooks.h"
#include "support/menuentry.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using MainWindowKeysTest = kelotest::CommandsTest;

// Each key reaches the views once, whether it is taken before Qt's shortcuts or
// on its press, and the menu entry that shows it is not triggered by it.
TEST_F(MainWindowKeysTest, ARoutedKeyReachesTheViewsOnce)
{
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QStringList entry; // the menu entry showing the key, if any
        // Qt offers a key as a ShortcutOverride before it matches shortcuts, so this is the stage
        // for keys the views must get ahead of the menu. Only a row that waits for the press sets
        // another value.
        QEvent::Type stage = QEvent::ShortcutOverride;
    };
    const Case cases[] = {
        {Qt::Key_V, Qt::ControlModifier, {"Edit", "Paste"}},
        {Qt::Key_C, Qt::ControlModifier, {"Edit", "Copy"}},
        {Qt::Key_D, Qt::ControlModifier, {"Edit", "Duplicate"}},
        {Qt::Key_A, Qt::NoModifier, {"Edit", "Select All"}},
        {Qt::Key_I, Qt::NoModifier, {"Edit", "Invert Selection"}},
        {Qt::Key_A, Qt::AltModifier, {"Edit", "Clear Selection"}},
        {Qt::Key_Delete, Qt::NoModifier, {"Edit", "Delete"}},
        // no menu entry's key: it waits for its press
        {Qt::Key_A, Qt::ControlModifier, {}, QEvent::KeyPress},
        {Qt::Key_D, Qt::ShiftModifier, {}},
        {Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, {}},
    };
    kelotest::RecordingTarget* const target = addTarget();
    for (const Case& c : cases) {
        // A target that declines the key must leave the same record as one that takes it: a
        // declined key is neither offered again at its press nor passed on to the menu entry.
        for (const bool used : {true, false}) {
            // One target serves all the rows, so its records are emptied before each click.
            // Otherwise the comparisons with a single element would fail from the second pass on.
            target->pressed.clear();
            target->stages.clear();
            target->uses = used ? QList<int>{c.key} : QList<int>{};
            // Stays null for rows without a menu entry, which skips the check at the end. A fresh
            // spy per pass starts its count at zero.
            std::unique_ptr<QSignalSpy> triggered;
            if (!c.entry.isEmpty())
                triggered = std::make_unique<QSignalSpy>(menuEntry(c.entry), &QAction::triggered);
            QTest::keyClick(&window(), c.key, c.modifiers);
            // For Ctrl+V the record must be exactly one pair of Key_V and the Control modifier. A
            // key offered at both stages would leave two pairs and fail here.
            const QList<QPair<int, int>> once{{c.key, int(c.modifiers)}};
            const std::string name = QKeySequence(c.key | c.modifiers).toString().toStdString() +
                                     " used " + (used ? "yes" : "no");
            EXPECT_EQ(target->pressed, once) << name;
            EXPECT_EQ(target->stages, QList<QEvent::Type>{c.stage}) << name;
            if (triggered) {
                EXPECT_EQ(triggered->count(), 0) << c.entry.join("/").toStdString();
            }
        }
    }
}

TEST_F(MainWindowKeysTest, DeleteStaysInAFocusedLineEdit)
{
    kelotest::RecordingTarget* const target = addTarget();
    const auto field = new QLineEdit("abc", &window());
    field->setGeometry(20, 100, 200, 30);
    field->show();
    field->setFocus();
    // The constructor leaves the cursor after the text, where Delete has nothing to remove. From
    // position 0 it takes the "a" and leaves "bc".
    field->setCursorPosition(0);
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(field->text(), "bc");
    EXPECT_TRUE(target->pressed.isEmpty());

    // The same key now goes to the target, which shows that the focused field, and not a lack of
    // routing for Delete, kept it away before.
    field->clearFocus();
    QTest::keyClick(&window(), Qt::Key_Delete);
    EXPECT_EQ(target->pressed.count(), 1);
    EXPECT_EQ(field->text(), "bc");
}

TEST_F(MainWindowKeysTest, FunctionKeysChooseTheToolModeAndAView)
{
    kelotest::RecordingTarget* const target = addTarget();
    // Starting without a current target means the check below can pass only if F3 itself chose
    // one.
    KeyFocusTarget::KFT_sSetCurrentTarget(nullptr);
    QTest::keyClick(&window(), Qt::Key_F3);
    EXPECT_EQ(document().getCanvasMode(), CanvasMode::pathCreate);
    // F3 is the third function key, so the button at index 2 must be on (1) and the other nine off
    // (0).
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(window().modeButton(i)->getState(), i == 2 ? 1 : 0) << i;
    EXPECT_EQ(KeyFocusTarget::KFT_sGetCurrentTarget(), target);
    // the press that follows the override is not offered again
    EXPECT_TRUE(target->pressed.isEmpty());

    QTest::keyClick(&window(), Qt::Key_F10);
    EXPECT_EQ(document().getCanvasMode(), CanvasMode::pickFillStroke);
    // F11 has no mode: the mode F10 set stays, and setCanvasModeByKey reports false for it. F1
    // does have one, so the direct call returns true and changes the mode.
    QTest::keyClick(&window(), Qt::Key_F11);
    EXPECT_EQ(document().getCanvasMode(), CanvasMode::pickFillStroke);
    EXPECT_FALSE(MainWindow::setCanvasModeByKey(document(), Qt::Key_F11));
    EXPECT_TRUE(MainWindow::setCanvasModeByKey(document(), Qt::Key_F1));
    EXPECT_EQ(document().getCanvasMode(), CanvasMode::boxTransform);
}

TEST_F(MainWindowKeysTest, TabCyclesTheVisibleViews)
{
    kelotest::RecordingTarget* const first = addTarget();
    kelotest::RecordingTarget* const second = addTarget();
    kelotest::RecordingTarget* const hidden = addTarget();
    // A cycle that ignored visibility could stop at this view instead of going from second back to
    // first.
    hidden->hide();
    KeyFocusTarget::KFT_sSetCurrentTarget(first);
    QTest::keyClick(&window(), Qt::Key_Tab);
    EXPECT_EQ(KeyFocusTarget::KFT_sGetCurrentTarget(), second);
    QTest::keyClick(&window(), Qt::Key_Tab);
    EXPECT_EQ(KeyFocusTarget::KFT_sGetCurrentTarget(), first);
    EXPECT_TRUE(first->pressed.isEmpty() && second->pressed.isEmpty());
}

TEST_F(MainWindowKeysTest, NoKeyIsRoutedWhileAnotherWindowIsActive)
{
    kelotest::RecordingTarget* const target = addTarget();
    // The target would take Q, so an empty record below comes from the window holding the key
    // back.
    target->uses = {Qt::Key_Q};
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    // Activation happens asynchronously. Without this wait the main window could still be active
    // when the key is processed.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier);
    EXPECT_FALSE(window().processKeyEvent(&press));
    EXPECT_TRUE(target->pressed.isEmpty());
}

// the colour of a pixel under black at alpha 125
int dimmed(const int channel)
{
    // Black on top leaves 130/255 of a channel: 200 becomes 26000 / 255 = 101, with the fraction
    // dropped. The comparisons allow a difference of 2 for such rounding.
    return channel * (255 - 125) / 255;
}

TEST_F(MainWindowKeysTest, TheDimOverlayCoversTheWindowAndHoldsBackKeys)
{
    kelotest::RecordingTarget* const target = addTarget();
    // The reference picture must be taken with no overlay showing.
    window().hideDimOverlay();
    const QImage before = window().grab().toImage();
    window().showDimOverlay();
    ASSERT_NE(window().dimOverlay(), nullptr);
    EXPECT_EQ(window().dimOverlay()->size(), window().size());
    const QImage dim = window().grab().toImage();
    ASSERT_EQ(dim.size(), before.size());
    // The points are spread out to catch an overlay that covers only part of the window. They need
    // a picture of at least 1271 by 701 pixels.
    for (const QPoint& p : {QPoint(5, 5), QPoint(640, 360), QPoint(1270, 700), QPoint(300, 40)}) {
        const QColor was = before.pixelColor(p);
        const QColor now = dim.pixelColor(p);
        EXPECT_NEAR(now.red(), dimmed(was.red()), 2) << p.x() << "," << p.y();
        EXPECT_NEAR(now.green(), dimmed(was.green()), 2) << p.x() << "," << p.y();
        EXPECT_NEAR(now.blue(), dimmed(was.blue()), 2) << p.x() << "," << p.y();
    }
    // a key taken before the shortcuts, and one that only arrives as a press
    for (const Qt::Key key : {Qt::Key_A, Qt::Key_Q})
        QTest::keyClick(&window(), key);
    EXPECT_TRUE(target->pressed.isEmpty());

    window().hideDimOverlay();
    EXPECT_EQ(window().dimOverlay(), nullptr);
    EXPECT_EQ(window().grab().toImage(), before);
    for (const Qt::Key key : {Qt::Key_A, Qt::Key_Q})
        QTest::keyClick(&window(), key);
    // One record for each of the two keys, so it was the overlay that kept them away above.
    EXPECT_EQ(target->pressed.count(), 2);
}

TEST_F(MainWindowKeysTest, TheWelcomePageGivesWayToTheFirstSceneAfterItsAction)
{
    ASSERT_NE(window().welcomeDialog(), nullptr);
    EXPECT_EQ(window().centralWidget(), window().welcomeDialog());
    // The page is destroyed during this test. A QPointer turns null then, where a plain pointer
    // would dangle.
    const QPointer<WelcomeDialog> page = window().welcomeDialog();
    QPushButton* newButton = nullptr;
    for (QPushButton* const button : page->findChildren<QPushButton*>()) {
        if (button->text() == "New")
            newButton = button;
    }
    ASSERT_NE(newButton, nullptr);
    QTest::mouseClick(newButton, Qt::LeftButton);
    SceneSettingsDialog* dialog = nullptr;
    // The dialog is found among the top-level windows after the click has returned; one that
    // exists but is not visible does not count.
    for (QWidget* const widget : QApplication::topLevelWidgets()) {
        if (const auto d = qobject_cast<SceneSettingsDialog*>(widget); d && d->isVisible())
            dialog = d;
    }
    ASSERT_NE(dialog, nullptr);

    // still the page while the scene is being made
    bool pageDuringCreation = false;
    const auto during = QObject::connect(&document(), &Document::sceneCreated, [&]() {
        pageDuringCreation = window().centralWidget() == page;
    });
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    // The lambda writes to a local variable by reference, so the connection must not outlive this
    // test's scope.
    QObject::disconnect(during);
    EXPECT_TRUE(pageDuringCreation);
    settle();
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(window().welcomeDialog(), nullptr);
    EXPECT_EQ(window().centralWidget(), window().centralArea());

    // The first page is gone by now, so clearing the document has to bring up another one.
    window().clearAll();
    EXPECT_NE(window().welcomeDialog(), nullptr);
    EXPECT_EQ(window().centralWidget(), window().welcomeDialog());
    EXPECT_TRUE(document().getScenes().isEmpty());
}

// A click on the dock's "Render" or "Timeline" hides the panel the user last clicked into, and
// leaves the keys with the document: Ctrl+Z then undoes the last edit. A user who clicks into
// the layout's name field and types there has Ctrl+Z go to the field.
TEST_F(MainWindowKeysTest, CtrlZAfterAClickOnTheDocksSwitchUndoesTheLastEdit)
{
    Canvas* const scene = newShownScene();
    ASSERT_NE(scene, nullptr);
    TimelineDockWidget* const dock = window().timelineDockWidget();
    // as the window system sends keys: to the focused widget, else to the window
    const auto ctrlZ = [this] {
        // Looked up at each call, because the clicks in between move the focus.
        QWidget* const focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &window(), Qt::Key_Z, Qt::ControlModifier);
    };
    struct Case
    {
        QAction* tab;
        // a click into the panel the tab hides
        std::function<QWidget*()> clickedInto;
    };
    // The order matters: the first case leaves the render panel showing, which the second one
    // clicks into before going back to the timeline.
    const Case cases[] = {
        {dock->renderAction(), [this] { return static_cast<QWidget*>(shownPane()->keysView()); }},
        {dock->timelineAction(),
         [dock] { return static_cast<QWidget*>(dock->getRenderWidget()->renderButton()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab->text().toStdString());
        const auto box = SelfRef::sCreate<RectangleBox>();
        scene->addContained(box);
        // Closes the edit as one undo step, so a single Ctrl+Z takes the count from 1 to 0. The
        // next case relies on that empty scene for its own count of 1.
        document().actionFinished();
        ASSERT_EQ(scene->getContainedBoxesCount(), 1);
        QWidget* const into = c.clickedInto();
        QTest::mouseClick(into, Qt::LeftButton, Qt::NoModifier, QPoint(5, into->height() / 2));
        // Clicks the tool bar's button instead of triggering the action, which would leave out
        // whatever a real click does to the focus.
        QTest::mouseClick(dock->toolBar()->widgetForAction(c.tab), Qt::LeftButton);
        settle();
        ctrlZ();
        settle();
        EXPECT_EQ(scene->getContainedBoxesCount(), 0);
    }

    // This box is the witness: if Ctrl+Z reached the document instead of the field, it would
    // disappear.
    const auto box = SelfRef::sCreate<RectangleBox>();
    scene->addContained(box);
    document().actionFinished();
    QLineEdit* const nameField = window().layoutHandler()->comboBox()->lineEdit();
    const QString name = nameField->text();
    QTest::mouseClick(nameField, Qt::LeftButton);
    ASSERT_TRUE(nameField->hasFocus());
    // Moves to the end and drops any selection, so that "x" is appended and does not replace the
    // name.
    nameField->end(false);
    QTest::keyClicks(nameField, "x");
    ASSERT_EQ(nameField->text(), name + "x");
    // the keys stay with the field the user types in, which undoes the typing
    ctrlZ();
    EXPECT_TRUE(nameField->hasFocus());
    EXPECT_EQ(scene->getContainedBoxesCount(), 1);
    EXPECT_EQ(nameField->text().toStdString(), name.toStdString());
    EXPECT_EQ(scene->prp_getName().toStdString(), name.toStdString());
}

// Tab reaches every editable field where Tab moves between fields: in the Output Profiles
// dialog chosen from a render job, in the render output dialog and in the timeline dock floated
// off the window. (In the window itself Tab hands the keys from view to view.)
TEST_F(MainWindowKeysTest, TabReachesEveryEditableField)
{
    Canvas* const scene = newShownScene();
    ASSERT_NE(scene, nullptr);
    const auto profile = SelfRef::sCreate<OutputSettingsProfile>();
    profile->setName("Film");
    // The profile list is static, so it is swapped for this one profile and put back when the test
    // ends, even if an assertion ends it early.
    const QScopedValueRollback<QList<qsptr<OutputSettingsProfile>>> profiles(
        OutputSettingsProfile::sOutputProfiles, {profile});
    // Tab presses from wherever the field's window puts the keys, as many as it has widgets
    const auto tabReaches = [](EditableComboBox* const field) {
        QWidget* const shown = field->window();
        QApplication::setActiveWindow(shown);
        if (!QTest::qWaitForWindowActive(shown))
            return false;
        // The bound ends the loop when Tab never gets to the field. findChildren also counts
        // nested widgets, so it leaves enough presses for a full round.
        for (int i = 0; i < shown->findChildren<QWidget*>().count(); i++) {
            QWidget* const focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : shown, Qt::Key_Tab);
            // Tested after the press, so a field that has the focus from the start counts only if
            // Tab comes back to it.
            if (field->hasFocus())
                return true;
        }
        return false;
    };
    const struct
    {
        const char* name;
        std::function<bool()> reached;
    } cases[] = {
        {"the Output Profiles name field",
         [&] {
             window().renderQueue().createJob(scene);
             settle();
             RenderInstanceWidget* const job = window().renderWidget()->instanceWidgets().last();
             bool reached = false;
             // Answers the menu with its "Edit..." entry, so no user is needed to choose one.
             const auto oldMenu = ModalHooks::sSetMenuHook(
                 [](QMenu* menu, const QPoint&) { return kelotest::menuEntry(menu, {"Edit..."}); });
             const auto oldDialog = ModalHooks::sSetDialogHook([&](QDialog* dialog) {
                 if (const auto shown = dynamic_cast<OutputProfilesDialog*>(dialog)) {
                     // The hook has to show the dialog itself, since tabReaches waits for the
                     // field's window to become active.
                     shown->show();
                     reached = tabReaches(shown->profilesBox());
                 }
                 return int(QDialog::Rejected);
             });
             // Both hooks are global, and their lambdas refer to locals of this case, so the old
             // ones are restored on leaving it.
             const auto restore = qScopeGuard([&] {
                 ModalHooks::sSetMenuHook(oldMenu);
                 ModalHooks::sSetDialogHook(oldDialog);
             });
             // The menu and dialog hooks run within this click. If the dialog never comes up,
             // `reached` stays false and the case fails.
             QTest::mouseClick(job->profilesButton(), Qt::LeftButton);
             return reached;
         }},
        {"the render output dialog's resolution box",
         [&] {
             RenderOutputWidget dialog(1920, 1080, &window());
             dialog.show();
             return tabReaches(dialog.resolutionCombo());
         }},
        {"the timeline dock's resolution box, the dock floated",
         [&] {
             TimelineDockWidget* const panel = window().timelineDockWidget();
             const auto dock = qobject_cast<QDockWidget*>(panel->parentWidget());
             if (!dock)
                 return false;
             // Floating makes the dock a window of its own, so Tab moves between its fields and
             // not from view to view.
             dock->setFloating(true);
             dock->show();
             // The result is kept so that the dock can be put back before returning, whatever the
             // outcome.
             const bool reached = tabReaches(panel->resolutionCombo());
             dock->setFloating(false);
             return reached;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.reached());
        // Hands activation back to the main window, as each case made another window active.
        QApplication::setActiveWindow(&window());
        settle();
    }
}

} // namespace
