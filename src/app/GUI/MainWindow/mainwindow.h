#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include "FileCacheHandlers/fileshandler.h"
#include "canvasmode.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QStringList>

#include <array>
#include <memory>

class ActionButton;
class Actions;
class BoundingBox;
class BoxScrollWidget;
class BrushSelectionWidget;
class Canvas;
class CentralWidget;
class CloseSignalingDockWidget;
class Document;
class FillStrokeSettingsWidget;
class FontsWidget;
class kKeyFilter;
class LayoutHandler;
class PaintColorWidget;
class RenderQueue;
class RenderWidget;
struct ProjectFileHooks;
class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class SwitchButton;
class TimelineDockWidget;
class UsageWidget;
class WelcomeDialog;

// The application's one top-level window: docks, toolbar, menus, status bar, the central
// area (or the welcome page while no scene exists), the project commands and the
// application-wide key routing. Its operations are spread over mainwindow*.cpp by concern.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // Builds the whole window and shows it maximized: registers the project, SVG and
    // OpenRaster importers with the import handler when there is one, and gives its render
    // queue the process's render handler (RenderHandler::sInstance).
    MainWindow(Document& document, Actions& actions, QWidget* parent = nullptr);
    ~MainWindow() override;

    static MainWindow* sGetInstance();

    // --- the window itself (mainwindow.cpp)
    void setFileChangedSinceSaving(bool changed);
    bool fileChangedSinceSaving() const { return mChangedSinceSaving; }
    // empties the project from the window and the document
    void clearAll();
    void setResolution(qreal resolution);
    UsageWidget* getUsageWidget() const { return mUsageWidget; }
    kKeyFilter* getNumberFilter() const { return mNumberFilter; }
    kKeyFilter* getLineFilter() const { return mLineFilter; }
    void toggleFillStrokeDock();
    void togglePaintBrushDock();

    void onActiveSceneSet(Canvas* scene);
    void onCurrentBoxChanged(BoundingBox* box);

    Document& document() const { return mDocument; }
    Actions& actions() const { return mActions; }
    LayoutHandler* layoutHandler() const { return mLayoutHandler; }
    // the timeline dock's render queue
    RenderWidget* renderWidget() const { return mRenderWidget; }
    // the project's render jobs; the panel shows them
    RenderQueue& renderQueue() const { return *mRenderQueue; }
    TimelineDockWidget* timelineDockWidget() const { return mTimelineDockWidget; }
    CentralWidget* centralArea() const { return mCentralWidget; }
    WelcomeDialog* welcomeDialog() const { return mWelcomeDialog; }
    // in the order of construction: "Fill and Stroke", "Timeline", "Brush Settings",
    // "Align", "Selected Objects", "Files"
    QList<CloseSignalingDockWidget*> docks() const;

    // --- project files (mainwindowfiles.cpp)
    void openFile(const QString& path);
    void openFileDialog();
    void revert();
    void save();
    void saveFile(const QString& path, bool setPath = true);
    void saveFileAs(bool setPath = true);
    void saveBackup();
    // true when the caller may go on: nothing unsaved, "Close without saving", or "Save"
    // and the project was written
    bool askForSaving();
    // true when no render of the project runs or the user chose to stop it; the caller
    // stops it
    bool askToStopRender();
    // both questions, before the project is closed or replaced
    bool askToDropProject();
    bool closeProject();
    void addRecentFile(const QString& path);
    void updateRecentMenu();
    void updateTitle();
    const QStringList& recentFiles() const { return mRecentFiles; }
    // The file an open read only in part while the project is its recovered copy, which
    // has no path of its own until saved; empty otherwise.
    const QString& recoveredFrom() const { return mRecoveredFrom; }
    // read into the open project, beside what it holds; throw on failure
    void loadKLFile(const QString& path);
    void loadXklFile(const QString& path);
    // throw on failure; the old file stays then
    void saveToFile(const QString& path);
    void saveToFileXKL(const QString& path);
    // the layouts' part of a project file and the archive's thumbnail
    ProjectFileHooks projectFileHooks();

    // --- importers' dialogs (mainwindowfiles.cpp)
    void importFile();
    void linkFile();
    void importImageSequence();

    // --- menu bar (mainwindowmenus.cpp)
    void setupMenuBar();
    QAction* addMenuEntry(QMenu* menu, const QString& text, MainWindow* receiver,
                          void (MainWindow::*operation)(), const QKeySequence& shortcut);
    void newProject();
    void exportSvg();
    void addSceneToRenderQueue();

    // --- toolbar (mainwindowtoolbar.cpp)
    void setupToolBar();
    void connectToolBarActions();
    void onCanvasModeSet(CanvasMode mode);

    // --- key routing, dim overlay, welcome page (mainwindowkeys.cpp)
    // true when something used the key
    bool processKeyEvent(QKeyEvent* event);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // F1 to F10 choose the tool mode; false for any other key
    static bool setCanvasModeByKey(Document& document, int key);
    void disableEventFilter();
    void enableEventFilter();
    void showDimOverlay();
    void hideDimOverlay();
    void openWelcomeDialog();
    void closeWelcomeDialog();
    // null while not shown
    QWidget* dimOverlay() const { return mDimOverlay; }
    // while construction runs and file dialogs are open
    bool keyRoutingSuspended() const { return mEventFilterDisabled; }

    // toolbar items, read by the views of the mode and by tests
    SwitchButton* modeButton(int mode) const { return mModeButtons.at(size_t(mode)); }
    const QList<QAction*>& nodeEntries() const { return mNodeEntries; }
    QAction* fontsEntry() const { return mFontsEntry; }
    QAction* newEmptyFrameEntry() const { return mNewEmptyFrameEntry; }
    FontsWidget* fontsWidget() const { return mFontsWidget; }
    QWidget* paintColorWidget() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setupStatusBar();
    void setupDocks();
    QWidget* newSelectedObjectsList();
    void readRecentFiles();
    void fitStatusBar();

    // the project's path, the folder of the file a recovered copy came from, or the home
    // folder for a project never saved
    QString dialogDirectory() const;
    // what the title and the save question call the project
    QString projectName() const;
    // the file Revert reads again; empty for a project never saved
    QString revertPath() const;
    void readInPlaceOfProject(const QString& path);
    // true when the project was written
    bool saveProject();
    bool saveProjectFile(const QString& path, bool setPath);
    bool saveProjectAs(bool setPath);
    // the chosen files, the key routing off while the dialog runs
    QStringList chooseFiles(const QString& title, const QString& filter);

    // the document's brush and outline brush: "2B_pencil" of the built-in collection
    void setDefaultBrush();

    static MainWindow* sInstance;

    kKeyFilter* mNumberFilter = nullptr;
    kKeyFilter* mLineFilter = nullptr;
    QStringList mRecentFiles;
    FilesHandler mFilesHandler;
    Document& mDocument;
    Actions& mActions;
    bool mChangedSinceSaving = false;
    QString mRecoveredFrom;
    bool mEventFilterDisabled = true;
    QWidget* mDimOverlay = nullptr;

    // docks and their contents
    CloseSignalingDockWidget* mFillStrokeSettingsDock = nullptr;
    CloseSignalingDockWidget* mTimelineDock = nullptr;
    CloseSignalingDockWidget* mBrushSettingsDock = nullptr;
    CloseSignalingDockWidget* mAlignDock = nullptr;
    CloseSignalingDockWidget* mSelectedObjectsDock = nullptr;
    BoxScrollWidget* mSelectedObjectsList = nullptr;
    CloseSignalingDockWidget* mFilesDock = nullptr;
    FillStrokeSettingsWidget* mFillStrokeSettings = nullptr;
    PaintColorWidget* mPaintColorWidget = nullptr;
    BrushSelectionWidget* mBrushSelectionWidget = nullptr;
    TimelineDockWidget* mTimelineDockWidget = nullptr;
    RenderWidget* mRenderWidget = nullptr;
    // before the panel that shows it; goes first, and the panel lets go of its entries
    std::unique_ptr<RenderQueue> mRenderQueue;
    LayoutHandler* mLayoutHandler = nullptr;

    CentralWidget* mCentralWidget = nullptr;
    WelcomeDialog* mWelcomeDialog = nullptr;
    UsageWidget* mUsageWidget = nullptr;

    // menu bar
    QMenuBar* mMenuBar = nullptr;
    QMenu* mFileMenu = nullptr;
    QMenu* mRecentMenu = nullptr;
    QAction* mRevertEntry = nullptr;
    QMenu* mEditMenu = nullptr;
    QMenu* mObjectMenu = nullptr;
    QMenu* mPathMenu = nullptr;
    QMenu* mSceneMenu = nullptr;
    QMenu* mViewMenu = nullptr;
    QMenu* mPanelsMenu = nullptr;
    QAction* mZoomInAction = nullptr;
    QAction* mZoomOutAction = nullptr;
    QAction* mFitViewAction = nullptr;
    QAction* mResetZoomAction = nullptr;
    QAction* mNoneQuality = nullptr;
    QAction* mLowQuality = nullptr;
    QAction* mMediumQuality = nullptr;
    QAction* mHighQuality = nullptr;
    QAction* mDynamicQuality = nullptr;
    QAction* mClipViewToCanvas = nullptr;
    QAction* mRasterEffectsVisible = nullptr;
    QAction* mPathEffectsVisible = nullptr;
    QAction* mSelectedObjectsDockAct = nullptr;
    QAction* mFilesDockAct = nullptr;
    QAction* mTimelineDockAct = nullptr;
    QAction* mFillAndStrokeDockAct = nullptr;
    QAction* mBrushSettingsDockAct = nullptr;
    QAction* mAlignDockAct = nullptr;
    QAction* mBrushColorBookmarksAct = nullptr;

    // toolbar
    QToolBar* mToolBar = nullptr;
    std::array<SwitchButton*, 10> mModeButtons{};
    // connect, disconnect, merge, new, symmetric, smooth, corner, segment line, curve
    std::array<ActionButton*, 9> mNodeButtons{};
    ActionButton* mNewEmptyFrameButton = nullptr;
    // the toolbar entries of the node and segment buttons and of their two separators
    QList<QAction*> mNodeEntries;
    QAction* mFontsEntry = nullptr;
    QAction* mNewEmptyFrameEntry = nullptr;
    FontsWidget* mFontsWidget = nullptr;

    // helpers of the menus, the toolbar and the key routing
    void setupViewMenu();
    void setupFilteringMenu(QMenu* menu);
    void setupDocksMenu();
    bool filterKeyPress(QKeyEvent* event);
    bool filterShortcutOverride(QKeyEvent* event);
    // the key the shortcut-override stage routed last, 0 for none: its press, which
    // follows when no shortcut consumed the key, is not routed again
    int mOverrideKey = 0;
    Qt::KeyboardModifiers mOverrideModifiers;
};

#endif // MAINWINDOW_H
