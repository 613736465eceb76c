/*
 * Builds the window's menu bar, mostly from tables of rows that addRows turns into menu entries
 * and wires by their kind. The builders pick the entries they keep by position in the list addRows
 * returns, so moving a row means checking those indexes. setupMenuBar drives the work: it creates
 * each menu, then has it filled, and the View menu passes on to the filtering and dock submenus,
 * which append to menus made just before. The docks and the central widget must exist by then,
 * because the dock entries connect to them. The commands at the end are started from rows of these
 * tables.
 */
#include "mainwindow.h"

#include "GUI/CanvasWindow/canvaswindow.h"
#include "GUI/Dialogs/exportsvgdialog.h"
#include "GUI/Dialogs/scenesettingsdialog.h"
#include "GUI/Settings/settingsdialog.h"
#include "GUI/centralwidget.h"
#include "GUI/closesignalingdockwidget.h"
#include "GUI/kelolicense.h"
#include "GUI/keyfocustarget.h"
#include "GUI/noshortcutaction.h"
#include "Private/kfiltersettings.h"
#include "Render/renderqueue.h"
#include "actions.h"
#include "canvas.h"
#include "document.h"
#include "modalhooks.h"
#include "uihelpers.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>

#include <functional>
#include <vector>

namespace {

// How an entry reaches its command.
enum class EntryKind
{
    // runs an operation of the window; its shortcut triggers it
    window,
    // bound to a core action, whose state and text it follows
    core,
    // shows a shortcut the key routing hands to the views; only a click runs it
    routed,
    // shows a key the canvas handles itself; never enabled
    display
};

// One row of a menu, in menu order; a row without text is a separator.
struct MenuRow
{
    const char* text = nullptr;
    // Zero gives an empty key sequence, so the entry has no shortcut.
    int shortcut = 0;
    EntryKind kind = EntryKind::window;
    // window rows: through addMenuEntry, or run for commands with arguments
    void (MainWindow::*operation)() = nullptr;
    // Used only when operation is null; addRows tests operation first for window rows.
    std::function<void(MainWindow&)> run;
    // core rows and bound routed rows
    Action* (*action)(Actions&) = nullptr;
};

// A default row has null text, which is what addRows tests for.
MenuRow separator()
{
    return {};
}

// A pointer to a member function without arguments matches this overload exactly, so it is
// preferred over the std::function one below, which could also accept it.
MenuRow command(const char* text, const int shortcut, void (MainWindow::*operation)())
{
    MenuRow row;
    row.text = text;
    row.shortcut = shortcut;
    row.operation = operation;
    return row;
}

// Lambdas land here, for commands that pass arguments, return a value or need several steps. The
// kind stays window, but with operation null addRows connects run itself instead of calling
// addMenuEntry.
MenuRow command(const char* text, const int shortcut, const std::function<void(MainWindow&)>& run)
{
    MenuRow row;
    row.text = text;
    row.shortcut = shortcut;
    row.run = run;
    return row;
}

MenuRow core(const char* text, const int shortcut, Action* (*action)(Actions&),
             const EntryKind kind = EntryKind::core)
{
    MenuRow row;
    row.text = text;
    row.shortcut = shortcut;
    row.kind = kind;
    row.action = action;
    return row;
}

// Differs from a core row only in its kind, which makes addRows create a NoShortcutAction; the
// entry is still bound to the core action.
MenuRow routed(const char* text, const int shortcut, Action* (*action)(Actions&))
{
    return core(text, shortcut, action, EntryKind::routed);
}

// For operations that are plain functions of Actions, with no Action object to bind to. The row
// starts as a command and then changes kind, so addRows creates a NoShortcutAction and connects
// run to its click.
MenuRow routed(const char* text, const int shortcut, void (Actions::*operation)() const)
{
    MenuRow row =
        command(text, shortcut, [operation](MainWindow& w) { (w.actions().*operation)(); });
    row.kind = EntryKind::routed;
    return row;
}

// Sets neither action nor run, so addRows connects the entry to nothing and disables it.
MenuRow display(const char* text, const int shortcut)
{
    MenuRow row;
    row.text = text;
    row.shortcut = shortcut;
    row.kind = EntryKind::display;
    return row;
}

// the catalogue's action held in the member
template <auto member> Action* act(Actions& actions)
{
    // With the member as a template argument, each use becomes its own plain function whose
    // address fits the action pointer of a row. The member is read when addRows calls it, not when
    // the table is built.
    return actions.*member;
}

QString translated(const char* text, const char* context)
{
    // The context is the disambiguation of the lookup, so equal texts can be translated apart:
    // "Settings..." stands in both the Edit and the Scene menu. Changing a context string detaches
    // the entry from its existing translations.
    return QCoreApplication::translate("MainWindow", text, context);
}

} // namespace

// the project has no web page of its own yet; the entry opens this address
static const char* const sSupportAddress = "https://kelo.invalid/support";

// Appends the rows to the menu; returns the entries made, separators left out.
static QList<QAction*> addRows(MainWindow& window, QMenu* const menu, const char* const context,
                               const std::vector<MenuRow>& rows)
{
    // Holds entries in row order without separators, so an index counts only rows with text.
    QList<QAction*> entries;
    for (const MenuRow& row : rows) {
        if (!row.text) {
            menu->addSeparator();
            continue;
        }
        const QString text = translated(row.text, context);
        const QKeySequence shortcut(row.shortcut);
        QAction* entry = nullptr;
        // Only window rows with a member function go through addMenuEntry; window rows with a run
        // function take the other branch with the core, routed and display rows.
        if (row.kind == EntryKind::window && row.operation) {
            entry = window.addMenuEntry(menu, text, &window, row.operation, shortcut);
        } else {
            // The menu becomes the parent and so deletes the entry with itself; addAction alone
            // would not take ownership.
            entry = row.kind == EntryKind::routed ? new NoShortcutAction(text, menu)
                                                  : new QAction(text, menu);
            entry->setShortcut(shortcut);
            menu->addAction(entry);
            if (row.action) {
                row.action(window.actions())->connect(entry);
            } else if (row.run) {
                // The copy is needed because the rows are usually temporaries that are gone when
                // addRows returns, while the connection lives on. The window is the context
                // object, so the connection ends with it.
                const auto run = row.run;
                QObject::connect(entry, &QAction::triggered, &window,
                                 [run, &window]() { run(window); });
            }
        }
        // A disabled action does not react to its shortcut, so the key is shown in the menu
        // without being taken from the canvas.
        if (row.kind == EntryKind::display)
            entry->setEnabled(false);
        entries << entry;
    }
    return entries;
}

// Keys as Qt combines them; Keypad is the keypad modifier with the key.
static constexpr int kCtrl = Qt::CTRL;
// Modifiers and key codes use separate bits, so adding them equals combining them, provided each
// modifier is added once; Ctrl added twice would come out as Alt.
static constexpr int kShift = Qt::SHIFT;
static constexpr int kKeypad = Qt::KeypadModifier;

// Hands the recent-files submenu and the Revert entry back through its reference parameters. Menus
// only append here, so the rows are split into several addRows calls to place the two submenus
// between them.
static void addFileMenu(MainWindow& w, QMenu* const menu, QMenu*& recentMenu, QAction*& revertEntry)
{
    const char* const context = "MenuBar_File";
    addRows(w, menu, context,
            {command("New...", kCtrl + Qt::Key_N, &MainWindow::newProject),
             command("Open...", kCtrl + Qt::Key_O, &MainWindow::openFileDialog)});
    recentMenu = menu->addMenu(translated("Open Recent", context));
    const auto entries =
        addRows(w, menu, context,
                {separator(), command("Link...", kCtrl + Qt::Key_L, &MainWindow::linkFile),
                 command("Import File...", kCtrl + Qt::Key_I, &MainWindow::importFile),
                 command("Import Image Sequence...", 0, &MainWindow::importImageSequence),
                 separator(), command("Revert", 0, &MainWindow::revert), separator(),
                 command("Save", kCtrl + Qt::Key_S, &MainWindow::save),
                 command("Save As...", kCtrl + kShift + Qt::Key_S,
                         [](MainWindow& m) { m.saveFileAs(true); }),
                 command("Save Backup", 0, &MainWindow::saveBackup)});
    // Separators are not counted: Link is 0, Import File 1, Import Image Sequence 2 and Revert 3.
    // A new command row above Revert shifts this index.
    revertEntry = entries.at(3);
    QMenu* const exportMenu = menu->addMenu(translated("Export", context));
    addRows(w, exportMenu, context, {command("Export SVG...", 0, &MainWindow::exportSvg)});
    // Exit needs a lambda because QWidget::close returns bool and so does not fit the operation
    // pointer.
    addRows(w, menu, context,
            {separator(), command("Close", 0, [](MainWindow& m) { m.closeProject(); }), separator(),
             command("Exit", 0, [](MainWindow& m) { m.close(); })});
}

// Undo and Redo own their shortcuts, while the clipboard and selection rows are routed: their
// keys, among them plain A and I, are left to the views. The selection rows pass functions of
// Actions and so use the other routed overload.
static void addEditMenu(MainWindow& w, QMenu* const menu)
{
    addRows(w, menu, "MenuBar_Edit",
            {core("Undo", kCtrl + Qt::Key_Z, &act<&Actions::undoAction>),
             core("Redo", kCtrl + kShift + Qt::Key_Z, &act<&Actions::redoAction>), separator(),
             routed("Copy", kCtrl + Qt::Key_C, &act<&Actions::copyAction>),
             routed("Cut", kCtrl + Qt::Key_X, &act<&Actions::cutAction>),
             routed("Paste", kCtrl + Qt::Key_V, &act<&Actions::pasteAction>), separator(),
             routed("Duplicate", kCtrl + Qt::Key_D, &act<&Actions::duplicateAction>), separator(),
             routed("Delete", Qt::Key_Delete, &act<&Actions::deleteAction>), separator(),
             routed("Select All", Qt::Key_A, &Actions::selectAllAction),
             routed("Invert Selection", Qt::Key_I, &Actions::invertSelectionAction),
             routed("Clear Selection", Qt::ALT + Qt::Key_A, &Actions::clearSelectionAction),
             separator(), command("Settings...", 0, [](MainWindow& m) {
                 const auto dialog = new SettingsDialog(&m);
                 // No pointer to the dialog is kept, so it must delete itself on closing. show
                 // returns at once, and each click creates a new dialog.
                 dialog->setAttribute(Qt::WA_DeleteOnClose);
                 dialog->show();
             })});
}

static void addObjectMenu(MainWindow& w, QMenu* const menu)
{
    addRows(w, menu, "MenuBar_Object",
            {core("Raise", Qt::Key_PageUp, &act<&Actions::raiseAction>),
             core("Lower", Qt::Key_PageDown, &act<&Actions::lowerAction>),
             core("Raise to Top", Qt::Key_Home, &act<&Actions::raiseToTopAction>),
             core("Lower to Bottom", Qt::Key_End, &act<&Actions::lowerToBottomAction>), separator(),
             core("Rotate 90° CW", 0, &act<&Actions::rotate90CWAction>),
             core("Rotate 90° CCW", 0, &act<&Actions::rotate90CCWAction>),
             core("Flip Horizontal", Qt::Key_H, &act<&Actions::flipHorizontalAction>),
             core("Flip Vertical", Qt::Key_V, &act<&Actions::flipVerticalAction>), separator(),
             core("Group", kCtrl + Qt::Key_G, &act<&Actions::groupAction>),
             core("Ungroup", kCtrl + kShift + Qt::Key_G, &act<&Actions::ungroupAction>),
             separator()});
    const char* const context = "MenuBar_Object_Transform";
    // The title is translated in the context of the Object menu, its entries in a context of their
    // own.
    QMenu* const transform = menu->addMenu(translated("Transform", "MenuBar_Object"));
    addRows(w, transform, context,
            {display("Move", Qt::Key_G), display("Rotate", Qt::Key_R), display("Scale", Qt::Key_S),
             separator(), display("X-Axis Only", Qt::Key_X), display("Y-Axis Only", Qt::Key_Y)});
}

// Every row is bound to a core action, so nothing has to be enabled or disabled here and the
// returned list is not needed.
static void addPathMenu(MainWindow& w, QMenu* const menu)
{
    addRows(
        w, menu, "MenuBar_Path",
        {core("Object to Path", 0, &act<&Actions::objectsToPathAction>),
         core("Stroke to Path", 0, &act<&Actions::strokeToPathAction>), separator(),
         core("Union", kCtrl + Qt::Key_Plus, &act<&Actions::pathsUnionAction>),
         core("Difference", kCtrl + Qt::Key_Minus, &act<&Actions::pathsDifferenceAction>),
         core("Intersection", kCtrl + Qt::Key_Asterisk, &act<&Actions::pathsIntersectionAction>),
         core("Exclusion", kCtrl + Qt::Key_AsciiCircum, &act<&Actions::pathsExclusionAction>),
         core("Division", kCtrl + Qt::Key_Slash, &act<&Actions::pathsDivisionAction>), separator(),
         core("Combine", kCtrl + Qt::Key_K, &act<&Actions::pathsCombineAction>),
         core("Break Apart", kCtrl + kShift + Qt::Key_K, &act<&Actions::pathsBreakApartAction>)});
}

static void addSceneMenu(MainWindow& w, QMenu* const menu)
{
    const auto entries = addRows(
        w, menu, "MenuBar_Scene",
        {command("New Scene...", 0,
                 [](MainWindow& m) { SceneSettingsDialog::sNewSceneDialog(m.document(), &m); }),
         core("Delete Scene", 0, &act<&Actions::deleteSceneAction>), separator(),
         command("Add to Render Queue", 0, &MainWindow::addSceneToRenderQueue), separator(),
         core("Settings...", 0, &act<&Actions::sceneSettingsAction>)});
    // a job needs a scene
    QAction* const addToQueue = entries.at(2);
    // The signal below reports only later changes, so the starting state has to be set by hand.
    addToQueue->setEnabled(w.document().getActiveScene());
    // The entry is the context object, so the connection ends with it and the captured pointer is
    // not used after its deletion.
    QObject::connect(&w.document(), &Document::activeSceneSet, addToQueue,
                     [addToQueue](Canvas* const scene) { addToQueue->setEnabled(scene); });
}

// The menu creates and owns the entry. The checked argument of triggered is dropped, as the
// operation takes none.
QAction* MainWindow::addMenuEntry(QMenu* const menu, const QString& text,
                                  MainWindow* const receiver, void (MainWindow::*const operation)(),
                                  const QKeySequence& shortcut)
{
    QAction* const entry = menu->addAction(text);
    entry->setShortcut(shortcut);
    connect(entry, &QAction::triggered, receiver, operation);
    return entry;
}

// Each menu member is assigned before the call that fills it, and the order of the calls is the
// order on the bar.
void MainWindow::setupMenuBar()
{
    mMenuBar = new QMenuBar(this);
    connectAppFont(mMenuBar);
    const auto menu = [this](const char* const title) {
        return mMenuBar->addMenu(translated(title, "MenuBar"));
    };
    mFileMenu = menu("File");
    // Also sets mRecentMenu and mRevertEntry, which are passed by reference.
    addFileMenu(*this, mFileMenu, mRecentMenu, mRevertEntry);
    updateTitle();
    mEditMenu = menu("Edit");
    addEditMenu(*this, mEditMenu);
    mObjectMenu = menu("Object");
    addObjectMenu(*this, mObjectMenu);
    mPathMenu = menu("Path");
    addPathMenu(*this, mPathMenu);
    mSceneMenu = menu("Scene");
    addSceneMenu(*this, mSceneMenu);
    mViewMenu = menu("View");
    // Takes no menu argument but appends to mViewMenu, so it must come after the assignment above.
    setupViewMenu();
    QMenu* const help = menu("Help");
    addRows(*this, help, "MenuBar_Help",
            {command("License", 0, [](MainWindow& m) { KeloLicense::sToggle(&m); })});

    mMenuBar->addSeparator();
    // An action placed straight on the bar runs on a click instead of opening a menu.
    const auto support = mMenuBar->addAction(translated("Support kelo", "MenuBar"));
    connect(support, &QAction::triggered, this,
            []() { ModalHooks::sOpenUrl(QUrl(sSupportAddress)); });
    // The main window takes ownership of the bar.
    setMenuBar(mMenuBar);
    mMenuBar->setStyleSheet("QMenuBar { padding-top: 1px; }");
}

void MainWindow::setupViewMenu()
{
    const char* const context = "MenuBar_View";
    QMenu* const zoom = mViewMenu->addMenu(translated("Zoom", context));
    // Wraps a view operation into a run function. The focus target is looked up at each trigger,
    // not when the menu is built, so the zoom goes to the canvas that has the focus then. If the
    // target is not a CanvasWindow the cast gives null and nothing happens.
    const auto onCanvas = [](void (CanvasWindow::*operation)()) {
        return [operation](MainWindow&) {
            const auto target = KeyFocusTarget::KFT_sGetCurrentTarget();
            if (const auto canvas = dynamic_cast<CanvasWindow*>(target))
                (canvas->*operation)();
        };
    };
    const auto zooms = addRows(
        *this, zoom, "MenuBar_View_Zoom",
        {command("Zoom In", kKeypad + Qt::Key_Plus, onCanvas(&CanvasWindow::zoomInView)),
         command("Zoom Out", kKeypad + Qt::Key_Minus, onCanvas(&CanvasWindow::zoomOutView)),
         command("Fit to Canvas", kKeypad + Qt::Key_0, onCanvas(&CanvasWindow::fitCanvasToSize)),
         command("Reset Zoom", kKeypad + Qt::Key_1, onCanvas(&CanvasWindow::resetTransformation))});
    // The indexes follow the row order above; there are no separators to skip.
    mZoomInAction = zooms.at(0);
    mZoomOutAction = zooms.at(1);
    mFitViewAction = zooms.at(2);
    mResetZoomAction = zooms.at(3);

    setupFilteringMenu(mViewMenu->addMenu(translated("Filtering", context)));

    // Makes a checkable entry that passes its new state to a setter of Actions.
    const auto toggle = [this, context](const char* const text, const int shortcut,
                                        void (Actions::*set)(bool)) {
        const auto entry = mViewMenu->addAction(translated(text, context));
        entry->setShortcut(QKeySequence(shortcut));
        entry->setCheckable(true);
        // Checked before the connection is made, and setChecked emits toggled rather than
        // triggered anyway, so building the menu does not call the setter.
        entry->setChecked(true);
        connect(entry, &QAction::triggered, this,
                [&actions = mActions, set](const bool checked) { (actions.*set)(checked); });
        return entry;
    };
    mClipViewToCanvas = toggle("Clip to Scene", Qt::Key_C, &Actions::setClipToCanvas);
    mRasterEffectsVisible = toggle("Raster Effects", 0, &Actions::setRasterEffectsVisible);
    mPathEffectsVisible = toggle("Path Effects", 0, &Actions::setPathEffectsVisible);

    mPanelsMenu = mViewMenu->addMenu(translated("Docks", context));
    // Appends to mPanelsMenu, so the submenu has to be created first.
    setupDocksMenu();
}

// Offers five display filter choices. The check marks are managed by hand in the handler below,
// without an action group.
void MainWindow::setupFilteringMenu(QMenu* const menu)
{
    // May be null; then no entry starts out checked.
    kFilterSettings* const settings = kFilterSettings::sInstance;
    struct Choice
    {
        const char* text;
        // Tells which window member receives the created entry.
        QAction* MainWindow::*entry;
        int quality; // -1: dynamic
    };
    const Choice choices[] = {
        {"None", &MainWindow::mNoneQuality, int(kFilterQuality::none)},
        {"Low", &MainWindow::mLowQuality, int(kFilterQuality::low)},
        {"Medium", &MainWindow::mMediumQuality, int(kFilterQuality::medium)},
        {"High", &MainWindow::mHighQuality, int(kFilterQuality::high)},
        {"Dynamic", &MainWindow::mDynamicQuality, -1},
    };
    QList<QAction*> entries;
    for (const Choice& choice : choices) {
        QAction* const entry = menu->addAction(translated(choice.text, "MenuBar_View_Filtering"));
        entry->setCheckable(true);
        const bool dynamic = choice.quality == -1;
        // Dynamic display takes precedence over the stored filter: with smartDisplay set only
        // Dynamic is checked, even if displayFilter is medium; with it cleared, medium checks only
        // Medium.
        entry->setChecked(
            settings &&
            (dynamic ? settings->smartDisplay
                     : !settings->smartDisplay && int(settings->displayFilter) == choice.quality));
        this->*choice.entry = entry;
        entries << entry;
    }
    // A second loop is needed because each handler copies the list; connecting in the first loop
    // would capture a list that still lacks the later entries.
    for (int i = 0; i < entries.count(); i++) {
        QAction* const entry = entries.at(i);
        const int quality = choices[i].quality;
        connect(entry, &QAction::triggered, this, [this, entry, entries, quality]() {
            if (kFilterSettings* const s = kFilterSettings::sInstance) {
                // Choosing Dynamic sets the flag and leaves displayFilter as it was; a fixed
                // quality clears the flag and stores the filter.
                s->smartDisplay = quality == -1;
                if (quality != -1)
                    s->displayFilter = kFilterQuality(quality);
            }
            // Repaints so that the new filter shows; there may be no central widget yet.
            if (QWidget* const central = centralWidget())
                central->update();
            // the triggered entry keeps the check Qt's toggling gave it
            for (QAction* const other : entries) {
                // setChecked does not emit triggered, so the handlers of the other entries do not
                // run in turn.
                if (other != entry)
                    other->setChecked(false);
            }
        });
    }
}

// Ties each dock to a checkable entry in both directions. The dock members are read here, so the
// docks must have been created before.
void MainWindow::setupDocksMenu()
{
    struct DockEntry
    {
        const char* text;
        int shortcut;
        bool shown; // as the window builds the dock
        QAction* MainWindow::*entry;
        CloseSignalingDockWidget* MainWindow::*dock;
    };
    const DockEntry entries[] = {
        {"Selected Objects", Qt::Key_O, true, &MainWindow::mSelectedObjectsDockAct,
         &MainWindow::mSelectedObjectsDock},
        {"Files", Qt::Key_F, true, &MainWindow::mFilesDockAct, &MainWindow::mFilesDock},
        {"Timeline", Qt::Key_T, true, &MainWindow::mTimelineDockAct, &MainWindow::mTimelineDock},
        {"Fill and Stroke", kCtrl + Qt::Key_E, true, &MainWindow::mFillAndStrokeDockAct,
         &MainWindow::mFillStrokeSettingsDock},
        {"Paint Brush", kCtrl + Qt::Key_B, false, &MainWindow::mBrushSettingsDockAct,
         &MainWindow::mBrushSettingsDock},
        {"Align", Qt::Key_D, false, &MainWindow::mAlignDockAct, &MainWindow::mAlignDock},
    };
    // Shared by the dock rows and the bookmarks entry, which is no dock and is wired separately.
    const auto addEntry = [this](const char* const text, const int shortcut) {
        const auto entry = mPanelsMenu->addAction(translated(text, "MenuBar_View_Docks"));
        entry->setShortcut(QKeySequence(shortcut));
        entry->setCheckable(true);
        return entry;
    };
    for (const DockEntry& e : entries) {
        QAction* const entry = addEntry(e.text, e.shortcut);
        CloseSignalingDockWidget* const dock = this->*e.dock;
        // Set before the connections, so the starting check mark does not show or hide the dock.
        entry->setChecked(e.shown);
        // The dock updates the entry, and the entry below updates the dock. This does not loop,
        // because setChecked emits toggled only when the state changes.
        connect(dock, &CloseSignalingDockWidget::madeVisible, entry, &QAction::setChecked);
        connect(entry, &QAction::toggled, dock, &QWidget::setVisible);
        this->*e.entry = entry;
    }
    // Kept out of the table because its target is the central widget and not a
    // CloseSignalingDockWidget.
    mBrushColorBookmarksAct = addEntry("Brush/Color Bookmarks", Qt::Key_U);
    mBrushColorBookmarksAct->setChecked(true);
    connect(mBrushColorBookmarksAct, &QAction::toggled, mCentralWidget,
            &CentralWidget::setBookmarksVisible);
}

void MainWindow::newProject()
{
    // A refusal leaves the current project untouched; clearing comes only after this check.
    if (!askToDropProject())
        return;
    clearAll();
    SceneSettingsDialog::sNewSceneDialog(mDocument, this);
}

void MainWindow::exportSvg()
{
    const auto dialog = new ExportSvgDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

void MainWindow::addSceneToRenderQueue()
{
    Canvas* const scene = mDocument.getActiveScene();
    // The menu entry is disabled without a scene, but the function also guards itself, so a job is
    // never created for null.
    if (!scene)
        return;
    mRenderQueue->createJob(scene);
}
