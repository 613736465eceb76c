/*
 * Builds the main window around one document and keeps it in step with that document. The
 * constructor connects the document's signals first, then creates the docks, the central widget,
 * the bars and the menus, in an order where later parts find the earlier ones ready. From then on
 * signals drive the title, the check marks of the view entries and the font controls. Closing the
 * window goes through closeProject, whose result decides whether the window may go, and a closed
 * project is emptied by clearAll.
 */
#include "mainwindow.h"

#include "Boxes/textbox.h"
#include "GUI/Dialogs/dialogsinterfaceimpl.h"
#include "GUI/centralwidget.h"
#include "GUI/closesignalingdockwidget.h"
#include "GUI/fontswidget.h"
#include "GUI/kkeyfilter.h"
#include "GUI/layouthandler.h"
#include "GUI/renderwidget.h"
#include "GUI/stylesheet.h"
#include "GUI/usagewidget.h"
#include "GUI/welcomedialog.h"
#include "Private/Tasks/taskscheduler.h"
#include "Private/ksettings.h"
#include "canvas.h"
#include "document.h"
#include "importers.h"
#include "sizesetter.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QStatusBar>
#include <QTextStream>

// Null until a window is constructed and again once it is being destroyed, so callers of
// sGetInstance must expect null.
MainWindow* MainWindow::sInstance = nullptr;

MainWindow::MainWindow(Document& document, Actions& actions, QWidget* const parent)
    : QMainWindow(parent), mDocument(document), mActions(actions)
{
    // Both filters get the same callback, so the keys they hand over end up in processKeyEvent of
    // this window.
    const auto route = [this](QKeyEvent* const event) { return processKeyEvent(event); };
    mNumberFilter = kKeyFilter::sCreateNumberFilter(this, route);
    mLineFilter = kKeyFilter::sCreateLineFilter(this, route);
    sInstance = this;
    // The cast gives null when there is no dialogs object as well as when it is of another class;
    // the step is then skipped.
    if (const auto dialogs = dynamic_cast<DialogsInterfaceImpl*>(DialogsInterface::instance()))
        dialogs->setMainWindow(this);
    if (ImportHandler::sInstance) {
        ImportHandler::sInstance->addImporter(std::make_shared<kXklImporter>());
        ImportHandler::sInstance->addImporter(std::make_shared<klImporter>());
        ImportHandler::sInstance->addImporter(std::make_shared<kSvgImporter>());
        ImportHandler::sInstance->addImporter(std::make_shared<kOraImporter>());
        ImportHandler::sInstance->addImporter(std::make_shared<kKraImporter>());
    }

    connect(&mDocument, &Document::klFilePathChanged, this, &MainWindow::updateTitle);
    connect(&mDocument, &Document::documentChanged, this,
            [this] { setFileChangedSinceSaving(true); });
    connect(&mDocument, &Document::activeSceneSet, this, &MainWindow::onActiveSceneSet);
    connect(&mDocument, &Document::currentBoxChanged, this, &MainWindow::onCurrentBoxChanged);
    connect(&mDocument, &Document::canvasModeSet, this, &MainWindow::onCanvasModeSet);
    connect(&mDocument, &Document::sceneCreated, this, &MainWindow::closeWelcomeDialog);

    setWindowIcon(QIcon(kSettings::sIconsDir() + "/kelo.png"));
    gSetApplicationStyleSheet(this);
    mDocument.setPath("");
    // Called directly too, so the title is set whether or not setPath reports a change.
    updateTitle();

    // The docks come before the central widget because setupDocks creates mLayoutHandler, whose
    // canvas stack the central widget is given.
    setupDocks();
    mCentralWidget = new CentralWidget(nullptr, mLayoutHandler->canvasStack(), nullptr);
    setCentralWidget(mCentralWidget);

    setupToolBar();
    setupStatusBar();
    setupMenuBar();
    connectToolBarActions();
    readRecentFiles();
    updateRecentMenu();

    mEventFilterDisabled = false;
    installEventFilter(this);
    openWelcomeDialog();
    showMaximized();
}

MainWindow::~MainWindow()
{
    // Cleared first, so that code run by the deletions below no longer finds this window.
    sInstance = nullptr;
    // the layouts go while the stacks showing them still exist
    delete mLayoutHandler;
    // taken out while the welcome page is shown
    if (mCentralWidget && !mCentralWidget->parent())
        delete mCentralWidget;
}

MainWindow* MainWindow::sGetInstance()
{
    return sInstance;
}

// Dock contents that belong to later work are empty widgets until then.
void MainWindow::setupDocks()
{
    // Wraps content in a dock. A minFactor of 0 leaves the width free; otherwise both limits
    // follow the interface size, so factors 12 and 20 at a size of 20 keep the dock between 240
    // and 400 pixels wide.
    const auto addDock = [this](const char* title, Qt::DockWidgetArea area, QWidget* content,
                                int minFactor, int maxFactor) {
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
    mFillStrokeSettings = new QWidget(this);
    mPaintColorWidget = new QWidget(this);
    // It has neither a dock nor a layout, so as a plain child it would appear on top of the
    // window's content.
    mPaintColorWidget->hide();
    mFillStrokeSettingsDock =
        addDock("Fill and Stroke", Qt::RightDockWidgetArea, mFillStrokeSettings, 12, 20);

    mLayoutHandler = new LayoutHandler(mDocument, this);
    mTimelineDock =
        addDock("Timeline", Qt::BottomDockWidgetArea, mLayoutHandler->timelineStack(), 0, 0);
    // no title row: an empty title widget of no height
    const auto noTitle = new QWidget(mTimelineDock);
    noTitle->setFixedHeight(0);
    mTimelineDock->setTitleBarWidget(noTitle);

    mBrushSettingsDock =
        addDock("Brush Settings", Qt::LeftDockWidgetArea, new QWidget(this), 10, 20);
    mBrushSettingsDock->hide();
    mAlignDock = addDock("Align", Qt::RightDockWidgetArea, new QWidget(this), 0, 0);
    mAlignDock->hide();
    mSelectedObjectsDock =
        addDock("Selected Objects", Qt::LeftDockWidgetArea, new QWidget(this), 10, 20);
    mFilesDock = addDock("Files", Qt::LeftDockWidgetArea, new QWidget(this), 10, 20);
    mRenderWidget = new RenderWidget(this);
    mRenderDock = addDock("Render Queue", Qt::BottomDockWidgetArea, mRenderWidget, 0, 0);
    mRenderDock->hide();
}

// The render queue dock is not in the list, so callers that go through it do not touch that dock.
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

void MainWindow::readRecentFiles()
{
    QFile file(kSettings::sSettingsDir() + "/recent");
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream stream(&file);
    // Each line that is not empty becomes one entry, in the order of the file. Without a readable
    // file the list stays as it was.
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        if (!line.isEmpty())
            mRecentFiles << line;
    }
}

void MainWindow::setFileChangedSinceSaving(const bool changed)
{
    // Repeated change signals end here; the title is rebuilt only when the flag flips.
    if (changed == mChangedSinceSaving)
        return;
    mChangedSinceSaving = changed;
    updateTitle();
}

// Takes the window back to having no project. It uses the render widget and the layout handler
// without a check, so setupDocks must have run.
void MainWindow::clearAll()
{
    // a render of the project stops before its scenes go
    mRenderWidget->clearRenderQueue();
    TaskScheduler::sClearTasks();
    setFileChangedSinceSaving(false);
    mDocument.clear();
    mLayoutHandler->clear();
    if (FilesHandler::sInstance)
        FilesHandler::sInstance->clear();
    openWelcomeDialog();
}

void MainWindow::setResolution(const qreal resolution)
{
    const auto scene = mDocument.getActiveScene();
    // Without an active scene nothing happens, not even actionFinished.
    if (!scene)
        return;
    scene->setResolution(resolution);
    mDocument.actionFinished();
}

void MainWindow::toggleFillStrokeDock()
{
    // With a menu entry the call toggles only that entry; the dock is switched directly only while
    // the entry is null.
    if (mFillAndStrokeDockAct)
        mFillAndStrokeDockAct->toggle();
    else
        mFillStrokeSettingsDock->setVisible(!mFillStrokeSettingsDock->isVisible());
}

void MainWindow::togglePaintBrushDock()
{
    // The same choice between entry and dock as in toggleFillStrokeDock.
    if (mBrushSettingsDockAct)
        mBrushSettingsDockAct->toggle();
    else
        mBrushSettingsDock->setVisible(!mBrushSettingsDock->isVisible());
}

void MainWindow::onActiveSceneSet(Canvas* const scene)
{
    // Without a scene the entries keep the state of the last one.
    if (!scene)
        return;
    for (const auto& [entry, on] :
         {std::pair{mClipViewToCanvas, scene->getClipToCanvas()},
          std::pair{mRasterEffectsVisible, scene->getRasterEffectsVisible()},
          std::pair{mPathEffectsVisible, scene->getPathEffectsVisible()}}) {
        if (!entry)
            continue;
        // not triggered: the scene already has the value
        const QSignalBlocker blocker(entry);
        entry->setChecked(on);
    }
}

void MainWindow::onCurrentBoxChanged(BoundingBox* const box)
{
    // The cast gives null for no box and for a box that is not text; the font controls then keep
    // what they showed.
    const auto text = dynamic_cast<TextBox*>(box);
    if (text && mFontsWidget)
        mFontsWidget->setDisplayedSettings(text->getFontFamily(), text->getFontStyle(),
                                           text->getFontSize());
}

void MainWindow::fitStatusBar()
{
    // Caps the bar at the window's width, so its content cannot ask for more than the window has.
    if (statusBar())
        statusBar()->setMaximumWidth(width());
}

void MainWindow::resizeEvent(QResizeEvent* const event)
{
    // The window already has its new size when this event arrives, so width() is current here.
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
    // Ignoring the event keeps the window open. When closeProject returns true, the project has
    // already been cleared before the window goes.
    if (!closeProject())
        event->ignore();
}

void MainWindow::keyPressEvent(QKeyEvent* const event)
{
    // Keys that reach the window itself take the same path as those from the two key filters.
    processKeyEvent(event);
}
