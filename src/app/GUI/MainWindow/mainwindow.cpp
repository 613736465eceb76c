/*
 * Assembles the main window around a Document and keeps the two in step. The constructor connects
 * document signals first, then creates the render queue and brush contexts, the docks that use
 * them, and the central widget that shows the layout handler's canvas stack; that order matters,
 * as each step uses objects of the earlier ones. Changes reported by the document, its scenes or
 * the render queue end in setFileChangedSinceSaving, which drives the title. Widgets report edits
 * back to the document or its active scene, and clearAll returns everything to the state without a
 * project.
 */
#include "mainwindow.h"

#include "Boxes/textbox.h"
#include "GUI/BrushWidgets/brushselectionwidget.h"
#include "GUI/ColorWidgets/paintcolorwidget.h"
#include "GUI/Dialogs/dialogsinterfaceimpl.h"
#include "GUI/ObjectTree/boxscrollwidget.h"
#include "GUI/ObjectTree/boxsinglewidget.h"
#include "GUI/ObjectTree/filesourcelist.h"
#include "GUI/RenderQueue/renderwidget.h"
#include "GUI/Timeline/timelinedockwidget.h"
#include "GUI/alignwidget.h"
#include "GUI/centralwidget.h"
#include "GUI/closesignalingdockwidget.h"
#include "GUI/fontswidget.h"
#include "GUI/kkeyfilter.h"
#include "GUI/scrollarea.h"
#include "GUI/stylesheet.h"
#include "GUI/usagewidget.h"
#include "GUI/welcomedialog.h"
#include "Paint/brushescontext.h"
#include "Paint/simplebrushwrapper.h"
#include "Private/Tasks/taskscheduler.h"
#include "Private/ksettings.h"
#include "Render/renderhandler.h"
#include "Render/renderqueue.h"
#include "bookmarkedbrushes.h"
#include "bookmarkedcolors.h"
#include "canvas.h"
#include "document.h"
#include "exceptions.h"
#include "fillstrokesettings.h"
#include "importers.h"
#include "layouthandler.h"
#include "sizesetter.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextStream>

// Set by the constructor and cleared by the destructor, so it is null whenever no main window
// exists.
MainWindow* MainWindow::sInstance = nullptr;

namespace {

// an imported project loads into whichever window is the main one at the time
ProjectLoader loaderInto(void (MainWindow::*load)(const QString&))
{
    // Captures the member function but no window. An importer used after the window is gone
    // therefore throws instead of calling into a deleted object.
    return [load](const QString& path) {
        MainWindow* const window = MainWindow::sGetInstance();
        if (!window)
            RuntimeThrow("Projects are imported into the main window's project");
        (window->*load)(path);
    };
}

} // namespace

MainWindow::MainWindow(Document& document, Actions& actions, QWidget* const parent)
    : QMainWindow(parent), mDocument(document), mActions(actions)
{
    // Keys that the number and line filters pass on take the same path as those arriving in
    // keyPressEvent.
    const auto route = [this](QKeyEvent* const event) { return processKeyEvent(event); };
    mNumberFilter = kKeyFilter::sCreateNumberFilter(this, route);
    mLineFilter = kKeyFilter::sCreateLineFilter(this, route);
    // Set early, so that code run by the later construction steps can already find the window.
    sInstance = this;
    // The cast gives null for no dialogs object or one of another kind, and the window then does
    // without this link.
    if (const auto dialogs = dynamic_cast<DialogsInterfaceImpl*>(DialogsInterface::instance()))
        dialogs->setMainWindow(this, mDocument);
    if (ImportHandler::sInstance) {
        ImportHandler::sInstance->addImporter(
            std::make_shared<kXklImporter>(loaderInto(&MainWindow::loadXklFile)));
        ImportHandler::sInstance->addImporter(
            std::make_shared<klImporter>(loaderInto(&MainWindow::loadKLFile)));
        ImportHandler::sInstance->addImporter(std::make_shared<kSvgImporter>());
        ImportHandler::sInstance->addImporter(std::make_shared<kOraImporter>());
        ImportHandler::sInstance->addImporter(std::make_shared<kKraImporter>());
    }

    connect(&mDocument, &Document::klFilePathChanged, this, &MainWindow::updateTitle);
    connect(&mDocument, &Document::documentChanged, this,
            [this] { setFileChangedSinceSaving(true); });
    // Bookmarks and scenes are saved with the project: closing must not lose them without
    // asking. A scene's changes reach the document only while a view shows it; its name is
    // followed whether shown or not.
    const auto changed = [this] { setFileChangedSinceSaving(true); };
    connect(&mDocument, &Document::bookmarkColorAdded, this, changed);
    connect(&mDocument, &Document::bookmarkColorRemoved, this, changed);
    connect(&mDocument, &Document::bookmarkBrushAdded, this, changed);
    connect(&mDocument, &Document::bookmarkBrushRemoved, this, changed);
    connect(&mDocument, &Document::sceneCreated, this, [this, changed](Canvas* const scene) {
        connect(scene, &Property::prp_nameChanged, this, changed);
        changed();
    });
    connect(&mDocument, qOverload<Canvas*>(&Document::sceneRemoved), this, changed);
    connect(&mDocument, &Document::activeSceneSet, this, &MainWindow::onActiveSceneSet);
    connect(&mDocument, &Document::currentBoxChanged, this, &MainWindow::onCurrentBoxChanged);
    connect(&mDocument, &Document::canvasModeSet, this, &MainWindow::onCanvasModeSet);
    // Slots run in the order they were connected. LayoutHandler connects to the same signal later,
    // in setupDocks, so the welcome page is dealt with before the new scene's layout is made and
    // shown.
    connect(&mDocument, &Document::sceneCreated, this, &MainWindow::closeWelcomeDialog);

    setWindowIcon(QIcon(kSettings::sIconsDir() + "/kelo.png"));
    gSetApplicationStyleSheet(this);
    mDocument.setPath("");
    updateTitle();

    // Loaded before setupDocks creates the first tree list, and released again in the destructor.
    BoxSingleWidget::loadStaticPixmaps();
    // Needed before setupDocks, which hands the queue to the timeline dock as a bare pointer; the
    // window keeps the ownership.
    mRenderQueue = std::make_unique<RenderQueue>(RenderHandler::sInstance);
    // the jobs are saved with the project too
    connect(mRenderQueue.get(), &RenderQueue::edited, this, changed);
    // Both contexts must exist before setupDocks, which dereferences the paint one for the brush
    // dock; setDefaultBrush and the brush strip use it too.
    BrushSelectionWidget::sPaintContext = BrushSelectionWidget::sCreateNewContext();
    BrushSelectionWidget::sOutlineContext = BrushSelectionWidget::sCreateNewContext();
    setupDocks();
    setDefaultBrush();
    const auto brushStrip =
        new BookmarkedBrushes(true, 64, BrushSelectionWidget::sPaintContext.get(), this);
    const auto colorStrip = new BookmarkedColors(true, 64, this);
    // The layout handler was created in setupDocks. Handing over its canvas stack here gives that
    // stack a place in the window.
    mCentralWidget = new CentralWidget(brushStrip, mLayoutHandler->canvasStack(), colorStrip);
    setCentralWidget(mCentralWidget);

    setupToolBar();
    setupStatusBar();
    setupMenuBar();
    connectToolBarActions();
    readRecentFiles();
    updateRecentMenu();

    // The window starts filtering its own events only now, with the docks, bars and central widget
    // in place.
    mEventFilterDisabled = false;
    installEventFilter(this);
    openWelcomeDialog();
    showMaximized();
}

MainWindow::~MainWindow()
{
    // Cleared first, so that nothing run during the teardown finds a window that is half gone.
    sInstance = nullptr;
    // the layouts go while the stacks showing them still exist
    delete mLayoutHandler;
    // taken out while the welcome page is shown
    if (mCentralWidget && !mCentralWidget->parent())
        delete mCentralWidget;
    // a row painting later finds no icon and draws none
    BoxSingleWidget::clearStaticPixmaps();
}

MainWindow* MainWindow::sGetInstance()
{
    return sInstance;
}

// Dock contents that belong to later work are empty widgets until then.
void MainWindow::setupDocks()
{
    // Wraps a widget in a titled dock and adds it to the given side. The factors limit the width
    // in multiples of the interface size: 12 and 20 at a size of 20 allow 240 to 400 pixels. A
    // minimum factor of 0 leaves the width free.
    const auto addDock = [this](const char* title, Qt::DockWidgetArea area, QWidget* content,
                                int minFactor, int maxFactor) {
        // The title is looked up for translation in QMainWindow's context, with "Dock" telling it
        // apart from the same words used elsewhere.
        const auto dock = new CloseSignalingDockWidget(QMainWindow::tr(title, "Dock"), this);
        dock->setWidget(content);
        if (minFactor > 0) {
            kSizesUI::widget.add(dock, [dock, minFactor, maxFactor](const int size) {
                dock->setMinimumWidth(minFactor * size);
                dock->setMaximumWidth(maxFactor * size);
            });
        }
        addDockWidget(area, dock);
        return dock;
    };
    mFillStrokeSettings = new FillStrokeSettingsWidget(mDocument, this);
    // Created hidden, as it belongs to no dock; paintColorWidget() hands it to whoever shows it.
    mPaintColorWidget = new PaintColorWidget(this);
    mPaintColorWidget->hide();
    connect(mPaintColorWidget, &PaintColorWidget::colorChanged, &mDocument,
            &Document::setBrushColor);
    connect(mPaintColorWidget, &PaintColorWidget::editFinished, &mDocument,
            &Document::actionFinished);
    connect(mPaintColorWidget, &PaintColorWidget::editChanging, &mDocument,
            &Document::updateScenes);
    // The way back: a brush colour set from elsewhere is shown in the widget as well, so the two
    // do not drift apart.
    connect(&mDocument, &Document::brushColorChanged, mPaintColorWidget,
            &PaintColorWidget::setDisplayedColor);
    mFillStrokeSettingsDock =
        addDock("Fill and Stroke", Qt::RightDockWidgetArea, mFillStrokeSettings, 12, 20);

    // Must come before the timeline dock, whose constructor takes the handler's timeline stack.
    // From here on the handler also hears of created and removed scenes.
    mLayoutHandler = new LayoutHandler(mDocument, this);
    mTimelineDockWidget = new TimelineDockWidget(mDocument, mLayoutHandler->timelineStack(),
                                                 mRenderQueue.get(), this);
    connect(mTimelineDockWidget, &TimelineDockWidget::paintBrushDockToggleRequested, this,
            &MainWindow::togglePaintBrushDock);
    connect(mTimelineDockWidget, &TimelineDockWidget::fillStrokeDockToggleRequested, this,
            &MainWindow::toggleFillStrokeDock);
    connect(mTimelineDockWidget, &TimelineDockWidget::resolutionRequested, this,
            &MainWindow::setResolution);
    mRenderWidget = mTimelineDockWidget->getRenderWidget();
    mTimelineDock = addDock("Timeline", Qt::BottomDockWidgetArea, mTimelineDockWidget, 0, 0);
    // no title row: an empty title widget of no height. The dock sizes its title by the
    // widget's size hint, which a widget without a layout gives as -1: the empty layout
    // makes it 0.
    const auto noTitle = new QWidget(mTimelineDock);
    const auto noTitleLayout = new QHBoxLayout(noTitle);
    noTitleLayout->setContentsMargins(0, 0, 0, 0);
    noTitle->setFixedHeight(0);
    mTimelineDock->setTitleBarWidget(noTitle);

    mBrushSelectionWidget = new BrushSelectionWidget(*BrushSelectionWidget::sPaintContext, this);
    connect(mBrushSelectionWidget, &BrushSelectionWidget::currentBrushChanged, &mDocument,
            &Document::setBrush);
    mBrushSettingsDock =
        addDock("Brush Settings", Qt::LeftDockWidgetArea, mBrushSelectionWidget, 10, 20);
    // Hidden at the start, like the align dock below; togglePaintBrushDock brings it up.
    mBrushSettingsDock->hide();
    const auto align = new AlignWidget(this);
    connect(align, &AlignWidget::alignTriggered, this,
            [this](const Qt::Alignment alignment, const AlignPivot pivot,
                   const AlignRelativeTo relativeTo) {
                // The scene is asked for at each trigger, because the active one changes over
                // time. Without one the buttons do nothing, and no action is finished.
                Canvas* const scene = mDocument.getActiveScene();
                if (!scene)
                    return;
                scene->alignSelectedBoxes(alignment, pivot, relativeTo);
                mDocument.actionFinished();
            });
    mAlignDock = addDock("Align", Qt::RightDockWidgetArea, align, 0, 0);
    mAlignDock->hide();
    mSelectedObjectsDock =
        addDock("Selected Objects", Qt::LeftDockWidgetArea, newSelectedObjectsList(), 10, 20);
    const auto files = new FileSourceList(this);
    // A double click in the file list takes the same import path as the window's other imports
    // through importFile.
    connect(files, &FileSourceList::doubleClicked, this, &MainWindow::importFile);
    connect(files, &FileSourceList::editFinished, &mDocument, &Document::actionFinished);
    mFilesDock = addDock("Files", Qt::LeftDockWidgetArea, files, 10, 20);
}

// Written out by hand: a dock added in setupDocks has to be listed here too, or users of this list
// will pass it over.
QList<CloseSignalingDockWidget*> MainWindow::docks() const
{
    return {mFillStrokeSettingsDock, mTimelineDock, mBrushSettingsDock, mAlignDock,
            mSelectedObjectsDock,    mFilesDock};
}

void MainWindow::setupStatusBar()
{
    mUsageWidget = new UsageWidget(this);
    setStatusBar(mUsageWidget);
}

// A file that is absent or cannot be opened leaves the list as it is, which is the normal case on
// a first start. Otherwise there is one path per line, kept in the file's order, with empty lines
// skipped.
void MainWindow::readRecentFiles()
{
    QFile file(kSettings::sSettingsDir() + "/recent");
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream stream(&file);
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        if (!line.isEmpty())
            mRecentFiles << line;
    }
}

void MainWindow::setFileChangedSinceSaving(const bool changed)
{
    // Nearly every document signal ends up here, so the title is rebuilt only when the state
    // really flips.
    if (changed == mChangedSinceSaving)
        return;
    mChangedSinceSaving = changed;
    updateTitle();
}

// Takes the window back to having no project. The order counts: rendering and queued tasks stop
// before the scenes go, and the views let go of their targets before the document is cleared.
void MainWindow::clearAll()
{
    // a render of the project stops before its scenes go
    mTimelineDockWidget->clearAll();
    TaskScheduler::sClearTasks();
    // The list must not go on pointing at a group that the next lines remove.
    mSelectedObjectsList->setMainTarget(nullptr);
    mRecoveredFrom.clear();
    mDocument.clear();
    // the jobs and scenes just dropped are no change of a project
    setFileChangedSinceSaving(false);
    // Called on its own because the line above returns without touching the title when nothing had
    // changed since saving.
    updateTitle();
    mFillStrokeSettings->clearAll();
    // Takes the layouts that are still left, custom ones included, which belong to no scene and so
    // do not go with one.
    mLayoutHandler->clear();
    if (FilesHandler::sInstance)
        FilesHandler::sInstance->clear();
    openWelcomeDialog();
}

void MainWindow::setResolution(const qreal resolution)
{
    // Without an active scene the request is dropped, and no action is finished.
    const auto scene = mDocument.getActiveScene();
    if (!scene)
        return;
    scene->setResolution(resolution);
    mDocument.actionFinished();
}

void MainWindow::toggleFillStrokeDock()
{
    // Goes through the action where there is one, so that its checked state changes along with the
    // request. Without it the dock is switched directly.
    if (mFillAndStrokeDockAct)
        mFillAndStrokeDockAct->toggle();
    else
        mFillStrokeSettingsDock->setVisible(!mFillStrokeSettingsDock->isVisible());
}

void MainWindow::togglePaintBrushDock()
{
    if (mBrushSettingsDockAct)
        mBrushSettingsDockAct->toggle();
    else
        mBrushSettingsDock->setVisible(!mBrushSettingsDock->isVisible());
}

// The selected boxes of the active scene's current group, through the tree list.
QWidget* MainWindow::newSelectedObjectsList()
{
    const auto area = new ScrollArea(this);
    // Starts with the rule but no target, so it has nothing to list until onActiveSceneSet gives
    // it a scene and that scene's current group.
    mSelectedObjectsList = new BoxScrollWidget(mDocument, area);
    mSelectedObjectsList->setCurrentRule(SWT_BoxRule::selected);
    mSelectedObjectsList->setCurrentTarget(nullptr, SWT_Target::group);
    area->setWidget(mSelectedObjectsList);
    // Called once the area holds the list, since the connection is to the area around it.
    mSelectedObjectsList->connectToArea();
    kSizesUI::widget.add(
        area, [area](const int size) { area->verticalScrollBar()->setSingleStep(size); });
    return area;
}

// Points the selection list at the new scene and copies the scene's view settings into the
// matching entries. With a null scene the list is emptied of its target and the entries keep their
// last state.
void MainWindow::onActiveSceneSet(Canvas* const scene)
{
    mSelectedObjectsList->setCurrentScene(scene);
    mSelectedObjectsList->setMainTarget(scene ? scene->getCurrentGroup() : nullptr);
    if (!scene)
        return;
    for (const auto& [entry, on] :
         {std::pair{mClipViewToCanvas, scene->getClipToCanvas()},
          std::pair{mRasterEffectsVisible, scene->getRasterEffectsVisible()},
          std::pair{mPathEffectsVisible, scene->getPathEffectsVisible()}}) {
        // An entry may not exist yet when a scene becomes active; the others are still brought up
        // to date.
        if (!entry)
            continue;
        // not triggered: the scene already has the value
        const QSignalBlocker blocker(entry);
        entry->setChecked(on);
    }
}

QWidget* MainWindow::paintColorWidget() const
{
    return mPaintColorWidget;
}

// The paint brush is set as the paint context's entry for the brush, the outline brush as the
// collection's brush itself. If the collection has no such brush, both are set to null.
void MainWindow::setDefaultBrush()
{
    SimpleBrushWrapper* const brush = BrushCollectionData::sFindBrush("deevad", "2B_pencil");
    const auto entry = brush ? BrushSelectionWidget::sPaintContext->brushWrapper(brush) : nullptr;
    mDocument.setBrush(entry);
    mDocument.setOutlineBrush(brush);
}

// The box may be null, when nothing is current. The cast then gives null as well, and the fonts
// widget keeps showing the last text's settings, as it does for a box that is not a text.
void MainWindow::onCurrentBoxChanged(BoundingBox* const box)
{
    mFillStrokeSettings->setCurrentBox(box);
    const auto text = dynamic_cast<TextBox*>(box);
    if (text && mFontsWidget)
        mFontsWidget->setDisplayedSettings(text->getFontFamily(), text->getFontStyle(),
                                           text->getFontSize());
}

// Caps the bar at the window's present width. Both the resize and the show handler call it before
// the base class handles the event, so the cap is already up to date by then.
void MainWindow::fitStatusBar()
{
    if (statusBar())
        statusBar()->setMaximumWidth(width());
}

void MainWindow::resizeEvent(QResizeEvent* const event)
{
    fitStatusBar();
    QMainWindow::resizeEvent(event);
}

void MainWindow::showEvent(QShowEvent* const event)
{
    fitStatusBar();
    QMainWindow::showEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* const event)
{
    // A false result means that the project stays open, so the event is refused and the window
    // with it stays. Otherwise the event keeps its default, accepted, and the window closes.
    if (!closeProject())
        event->ignore();
}

void MainWindow::keyPressEvent(QKeyEvent* const event)
{
    // The result matters to the key filters set up in the constructor, which share this route;
    // here it is not needed.
    processKeyEvent(event);
}
