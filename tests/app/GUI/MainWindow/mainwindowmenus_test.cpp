/*
 * Checks the main window's menu bar against a fixed table and then drives entries from it to see
 * that docks, display settings, scenes, the license window and the link hook follow. Each test
 * reaches its entries by text path through menuEntry(), so renaming or moving an entry breaks the
 * table as well as the tests that look it up. Where a test changes process-wide state, such as the
 * filter settings or the URL hook, it puts the old value back before it ends. Tests that create a
 * scene finish with clearAll() on the window.
 */
#include "GUI/MainWindow/mainwindow.h"
#include "GUI/closesignalingdockwidget.h"
#include "GUI/kelolicense.h"
#include "GUI/noshortcutaction.h"
#include "Private/kfiltersettings.h"
#include "app/GUI/commandsfixture.h"
#include "canvas.h"
#include "document.h"
#include "modalhooks.h"

#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using MainWindowMenusTest = kelotest::CommandsTest;

// How an entry takes its shortcut and its state.
enum Kind
{
    kSeparator,
    kPlain,   // takes its shortcut
    kRouted,  // shows its shortcut but leaves the key to the views
    kDisplay, // shows a key, never enabled
    // Only the presence of a nested menu is checked for such a row; the entries inside it are
    // compared when the table holds a Menu with the matching path.
    kSubmenu,
    kChecked, // checkable, checked at creation
    kUnchecked
};

// One expected menu entry, compared field by field with the QAction at the same position. Adding,
// removing or moving an entry in the window needs the same change at the same place in the table.
struct Row
{
    // Compared exactly, including case and trailing dots. QString reads the literal as UTF-8,
    // which the degree sign in "Rotate 90° CW" depends on.
    const char* text;
    // Written in Qt's portable form, so "Num++" is the keypad modifier "Num+" followed by the plus
    // key.
    const char* shortcut;
    Kind kind;
};

struct Menu
{
    // Entry texts from the menu bar downwards, so {"Object", "Transform"} is the submenu inside
    // Object. A nested menu appears twice, as a kSubmenu row of its parent and as a Menu of its
    // own; Open Recent and Filtering have the row only.
    QStringList path;
    QList<Row> rows;
};

// The menus as the user sees them, in order.
const QList<Menu>& menuTable()
{
    // Built on the first call and kept for the life of the process, so returning a reference is
    // valid.
    static const QList<Menu> table = {
        {{"File"},
         {{"New...", "Ctrl+N", kPlain},
          {"Open...", "Ctrl+O", kPlain},
          {"Open Recent", "", kSubmenu},
          {"", "", kSeparator},
          {"Link...", "Ctrl+L", kPlain},
          {"Import File...", "Ctrl+I", kPlain},
          {"Import Image Sequence...", "", kPlain},
          {"", "", kSeparator},
          {"Revert", "", kPlain},
          {"", "", kSeparator},
          {"Save", "Ctrl+S", kPlain},
          {"Save As...", "Ctrl+Shift+S", kPlain},
          {"Save Backup", "", kPlain},
          {"Export", "", kSubmenu},
          {"", "", kSeparator},
          {"Close", "", kPlain},
          {"", "", kSeparator},
          {"Exit", "", kPlain}}},
        {{"File", "Export"}, {{"Export SVG...", "", kPlain}}},
        {{"Edit"},
         {{"Undo", "Ctrl+Z", kPlain},
          {"Redo", "Ctrl+Shift+Z", kPlain},
          {"", "", kSeparator},
          {"Copy", "Ctrl+C", kRouted},
          {"Cut", "Ctrl+X", kRouted},
          {"Paste", "Ctrl+V", kRouted},
          {"", "", kSeparator},
          {"Duplicate", "Ctrl+D", kRouted},
          {"", "", kSeparator},
          {"Delete", "Del", kRouted},
          {"", "", kSeparator},
          {"Select All", "A", kRouted},
          {"Invert Selection", "I", kRouted},
          {"Clear Selection", "Alt+A", kRouted},
          {"", "", kSeparator},
          {"Settings...", "", kPlain}}},
        {{"Object"},
         {{"Raise", "PgUp", kPlain},
          {"Lower", "PgDown", kPlain},
          {"Raise to Top", "Home", kPlain},
          {"Lower to Bottom", "End", kPlain},
          {"", "", kSeparator},
          {"Rotate 90° CW", "", kPlain},
          {"Rotate 90° CCW", "", kPlain},
          {"Flip Horizontal", "H", kPlain},
          {"Flip Vertical", "V", kPlain},
          {"", "", kSeparator},
          {"Group", "Ctrl+G", kPlain},
          {"Ungroup", "Ctrl+Shift+G", kPlain},
          {"", "", kSeparator},
          {"Transform", "", kSubmenu}}},
        {{"Object", "Transform"},
         {{"Move", "G", kDisplay},
          {"Rotate", "R", kDisplay},
          {"Scale", "S", kDisplay},
          {"", "", kSeparator},
          {"X-Axis Only", "X", kDisplay},
          {"Y-Axis Only", "Y", kDisplay}}},
        {{"Path"},
         {{"Object to Path", "", kPlain},
          {"Stroke to Path", "", kPlain},
          {"", "", kSeparator},
          {"Union", "Ctrl++", kPlain},
          {"Difference", "Ctrl+-", kPlain},
          {"Intersection", "Ctrl+*", kPlain},
          {"Exclusion", "Ctrl+^", kPlain},
          {"Division", "Ctrl+/", kPlain},
          {"", "", kSeparator},
          {"Combine", "Ctrl+K", kPlain},
          {"Break Apart", "Ctrl+Shift+K", kPlain}}},
        {{"Scene"},
         {{"New Scene...", "", kPlain},
          {"Delete Scene", "", kPlain},
          {"", "", kSeparator},
          {"Add to Render Queue", "", kPlain},
          {"", "", kSeparator},
          {"Settings...", "", kPlain}}},
        {{"View"},
         {{"Zoom", "", kSubmenu},
          {"Filtering", "", kSubmenu},
          {"Clip to Scene", "C", kChecked},
          {"Raster Effects", "", kChecked},
          {"Path Effects", "", kChecked},
          {"Docks", "", kSubmenu}}},
        {{"View", "Zoom"},
         {{"Zoom In", "Num++", kPlain},
          {"Zoom Out", "Num+-", kPlain},
          {"Fit to Canvas", "Num+0", kPlain},
          {"Reset Zoom", "Num+1", kPlain}}},
        {{"View", "Docks"},
         {{"Selected Objects", "O", kChecked},
          {"Files", "F", kChecked},
          {"Timeline", "T", kChecked},
          {"Fill and Stroke", "Ctrl+E", kChecked},
          {"Paint Brush", "Ctrl+B", kUnchecked},
          {"Align", "D", kUnchecked},
          {"Brush/Color Bookmarks", "U", kChecked}}},
        {{"Help"}, {{"License", "", kPlain}}},
    };
    return table;
}

TEST_F(MainWindowMenusTest, MenusHoldTheCommandsInOrderWithTheirKeys)
{
    // Separators are written as "-", which makes the one before the last entry part of the
    // expected order.
    QStringList bar;
    for (QAction* const entry : window().menuBar()->actions())
        bar << (entry->isSeparator() ? "-" : entry->text());
    EXPECT_EQ(bar, QStringList({"File", "Edit", "Object", "Path", "Scene", "View", "Help", "-",
                                "Support kelo"}));

    for (const Menu& menu : menuTable()) {
        const std::string where = menu.path.join("/").toStdString();
        QAction* const owner = menuEntry(menu.path);
        // The next statement dereferences both pointers, so a path that leads nowhere has to end
        // the test here. The EXPECT checks further down let the loop go on and report several
        // mismatches in one run.
        ASSERT_TRUE(owner && owner->menu()) << where;
        const QList<QAction*> entries = owner->menu()->actions();
        // Equal counts keep rows.at(i) in range below, and also catch an extra entry at the end of
        // a menu.
        ASSERT_EQ(entries.count(), menu.rows.count()) << where;
        for (int i = 0; i < entries.count(); i++) {
            const Row& row = menu.rows.at(i);
            QAction* const entry = entries.at(i);
            const std::string what = where + "/" + row.text;
            EXPECT_EQ(entry->isSeparator(), row.kind == kSeparator) << what;
            // A separator has no further properties to compare, so its row leaves text and
            // shortcut blank.
            if (row.kind == kSeparator)
                continue;
            EXPECT_EQ(entry->text(), row.text) << what;
            EXPECT_EQ(entry->shortcut().toString(), row.shortcut) << what;
            // The comparison works both ways: a routed entry must be a NoShortcutAction, and an
            // entry of another kind must not be one. Copy passes because it is one, Undo because
            // it is not.
            EXPECT_EQ(qobject_cast<NoShortcutAction*>(entry) != nullptr, row.kind == kRouted)
                << what;
            EXPECT_EQ(entry->menu() != nullptr, row.kind == kSubmenu) << what;
            // Enabled state is checked for display entries alone. For others it can depend on the
            // document, as with Undo or Group, which are disabled while there is no scene.
            if (row.kind == kDisplay) {
                EXPECT_FALSE(entry->isEnabled()) << what;
            }
            EXPECT_EQ(entry->isCheckable(), row.kind == kChecked || row.kind == kUnchecked) << what;
            // Together with the line above this separates three cases: Timeline is checkable and
            // checked, Align is checkable and unchecked, and Save is neither.
            EXPECT_EQ(entry->isChecked(), row.kind == kChecked) << what;
        }
    }
}

TEST_F(MainWindowMenusTest, DocksAndTheirEntriesStayInStep)
{
    // Listed in the order of docks(), which differs from the order in the menu. The index ties
    // each name to its dock, so a dock added or moved there needs the same change here.
    const QStringList entries = {"Fill and Stroke", "Timeline",         "Paint Brush",
                                 "Align",           "Selected Objects", "Files"};
    const QList<CloseSignalingDockWidget*> docks = window().docks();
    ASSERT_EQ(docks.count(), entries.count());
    for (int i = 0; i < docks.count(); i++) {
        CloseSignalingDockWidget* const dock = docks.at(i);
        QAction* const entry = menuEntry({"View", "Docks", entries.at(i)});
        const std::string name = entries.at(i).toStdString();
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_EQ(entry->isChecked(), dock->isVisible()) << name;
        // setChecked() emits toggled but not triggered, so a dock wired to triggered alone would
        // not move. Timeline starts checked and is hidden by this step; Paint Brush starts
        // unchecked and is shown.
        entry->setChecked(!entry->isChecked());
        EXPECT_EQ(dock->isVisible(), entry->isChecked()) << name;
        // From here the dock leads and the entry must follow. Showing it first gives close() a
        // visible dock to work on, whichever way the previous step left it.
        dock->setVisible(true);
        EXPECT_TRUE(entry->isChecked()) << name;
        dock->close();
        EXPECT_FALSE(entry->isChecked()) << name;
        EXPECT_FALSE(dock->isVisible()) << name;
    }
    // the Align dock comes back by its key
    QTest::keyClick(&window(), Qt::Key_D);
    // Index 3 is Align in the list above. The loop closed each dock, so the key press is what
    // makes this one visible again.
    EXPECT_TRUE(docks.at(3)->isVisible());
    EXPECT_TRUE(menuEntry({"View", "Docks", "Align"})->isChecked());
}

TEST_F(MainWindowMenusTest, FilteringChoicesExcludeEachOtherAndReachTheSceneView)
{
    // the process's settings, as start-up makes them; the case puts them back
    kFilterSettings* const settings = kFilterSettings::sInstance;
    // The settings object must already exist, since the lines below read and write it directly.
    ASSERT_NE(settings, nullptr);
    const bool oldSmart = settings->smartDisplay;
    const kFilterQuality oldQuality = settings->displayFilter;
    // Runs on any exit from the body. The captured locals are declared earlier and so outlive the
    // guard.
    const auto restore = qScopeGuard([&] {
        settings->smartDisplay = oldSmart;
        settings->displayFilter = oldQuality;
    });
    // the entries take their checks from the settings when the window is built
    settings->smartDisplay = false;
    settings->displayFilter = kFilterQuality::high;
    rebuildWindow();
    // Looks the menu up afresh on each call and returns the checked texts in menu order, so
    // comparing with a one-item list also proves that no other choice is checked.
    const auto checked = [this]() {
        QStringList names;
        for (QAction* const entry : menuEntry({"View", "Filtering"})->menu()->actions()) {
            if (entry->isChecked())
                names << entry->text();
        }
        return names;
    };
    EXPECT_EQ(checked(), QStringList{"High"});
    // what a scene view shows its frame with, at a tenth of a frame pixel per view pixel
    Canvas* const scene = document().createNewScene();
    // Asks the scene again on each call, so a change made through the menu shows up without
    // rebuilding anything.
    const auto shown = [scene] {
        return scene->displayFilterQuality(0.1 * scene->getResolution());
    };
    EXPECT_EQ(shown(), kFilterQuality::high);

    // Dynamic turns on smartDisplay and leaves the stored quality at high. At this scale the scene
    // then answers medium, which shows that the stored value is no longer used as it stands.
    menuEntry({"View", "Filtering", "Dynamic"})->trigger();
    EXPECT_EQ(checked(), QStringList{"Dynamic"});
    EXPECT_TRUE(settings->smartDisplay);
    EXPECT_EQ(settings->displayFilter, kFilterQuality::high);
    EXPECT_EQ(shown(), kFilterQuality::medium);

    // The scene answers medium before and after this step, so it is the list of checked entries
    // that tells the two choices apart.
    menuEntry({"View", "Filtering", "Medium"})->trigger();
    EXPECT_EQ(checked(), QStringList{"Medium"});
    EXPECT_EQ(shown(), kFilterQuality::medium);

    menuEntry({"View", "Filtering", "Low"})->trigger();
    EXPECT_EQ(checked(), QStringList{"Low"});
    EXPECT_FALSE(settings->smartDisplay);
    EXPECT_EQ(settings->displayFilter, kFilterQuality::low);
    EXPECT_EQ(shown(), kFilterQuality::low);

    // Choosing the checked entry again clears it, so having no choice checked is a legal state.
    // The stored quality stays low.
    menuEntry({"View", "Filtering", "Low"})->trigger();
    EXPECT_TRUE(checked().isEmpty());
    EXPECT_EQ(settings->displayFilter, kFilterQuality::low);

    // Dynamic can be chosen from the state with nothing checked, and it again keeps the stored
    // quality, this time low.
    menuEntry({"View", "Filtering", "Dynamic"})->trigger();
    EXPECT_TRUE(settings->smartDisplay);
    EXPECT_EQ(settings->displayFilter, kFilterQuality::low);
    // The shown lambda holds a raw scene pointer and must not be called after this. The settings
    // are restored later, when the guard leaves scope.
    window().clearAll();
}

TEST_F(MainWindowMenusTest, LicenseOpensAndClosesItsWindow)
{
    QAction* const license = menuEntry({"Help", "License"});
    license->trigger();
    EXPECT_NE(KeloLicense::sInstance, nullptr);
    // The same entry closes the window that it opened. settle() comes before the check, so the
    // instance need not be gone as soon as trigger() returns.
    license->trigger();
    settle();
    EXPECT_EQ(KeloLicense::sInstance, nullptr);
}

TEST_F(MainWindowMenusTest, SupportOpensTheProjectPageThroughTheHook)
{
    QList<QUrl> opened;
    // The setter hands back the previous hook, kept here so that it can be reinstated.
    const auto old = ModalHooks::sSetUrlHook([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    menuEntry({"Support kelo"})->trigger();
    // The installed hook refers to the local list, so it must be gone before the body returns.
    // Restoring it ahead of the ASSERT covers the early return on failure too.
    ModalHooks::sSetUrlHook(old);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_TRUE(opened.first().isValid());
}

TEST_F(MainWindowMenusTest, WithoutASceneSceneCommandsCannotRun)
{
    // The checks below mean something only while the document is empty.
    ASSERT_TRUE(document().getScenes().isEmpty());
    for (const QStringList& path : QList<QStringList>{{"Scene", "Add to Render Queue"},
                                                      {"Scene", "Delete Scene"},
                                                      {"Scene", "Settings..."},
                                                      {"Object", "Group"},
                                                      {"Path", "Union"},
                                                      {"Edit", "Undo"}})
        EXPECT_FALSE(menuEntry(path)->isEnabled()) << path.join("/").toStdString();
    // Triggers the entry from code although it is disabled; the call must return and leave the
    // scene list empty.
    menuEntry({"Scene", "Add to Render Queue"})->trigger();
    EXPECT_TRUE(document().getScenes().isEmpty());
}

TEST_F(MainWindowMenusTest, ViewTogglesActOnTheActiveScene)
{
    Canvas* const scene = document().createNewScene();
    // The entries act on the active scene, so the new one is made active before its flags are
    // compared with them.
    document().setActiveScene(scene);
    struct Toggle
    {
        const char* entry;
        // Pointer to a const getter of Canvas, which lets one loop body read a different flag for
        // each entry.
        bool (Canvas::*flag)() const;
    };
    const Toggle toggles[] = {{"Clip to Scene", &Canvas::getClipToCanvas},
                              {"Raster Effects", &Canvas::getRasterEffectsVisible},
                              {"Path Effects", &Canvas::getPathEffectsVisible}};
    for (const Toggle& t : toggles) {
        QAction* const entry = menuEntry({"View", t.entry});
        // the entry shows the active scene's flag, and each choice sets it
        EXPECT_EQ(entry->isChecked(), (scene->*t.flag)()) << t.entry;
        // Two triggers cover both directions: a flag that starts true goes to false and back to
        // true, so each toggle ends where it began.
        for (int i = 0; i < 2; i++) {
            entry->trigger();
            EXPECT_EQ((scene->*t.flag)(), entry->isChecked()) << t.entry;
        }
    }
    // the scene goes while the window that shows it still stands
    window().clearAll();
}

} // namespace
