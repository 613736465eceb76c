/*
 * Builds one timeline pane, with the list of boxes on the left, their keys on the right and frame
 * bars above and below the keys, and keeps these parts on the same scene, rows and frames. The
 * list holds the filters and the lower frame bar holds the viewed window, so both are read back
 * from there and not stored twice. Changes of scene go through setCurrentScene and changes of the
 * window through setViewedFrameRange, which pass them on to the parts. The state functions at the
 * end save and restore a pane in the binary and the XML format, with the scene looked up only when
 * reading is done.
 */
#include "timelinewidget.h"

#include "GUI/ObjectTree/boxscroller.h"
#include "GUI/ObjectTree/boxscrollwidget.h"
#include "GUI/ObjectTree/timelinehighlightwidget.h"
#include "GUI/fakemenubar.h"
#include "GUI/kkeyfilter.h"
#include "GUI/scenechooser.h"
#include "GUI/scrollarea.h"
#include "Private/ksettings.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "ReadWrite/runtimeidtowriteid.h"
#include "XML/xklreadboxeshandler.h"
#include "XML/xmlexporthelpers.h"
#include "animationdockwidget.h"
#include "canvas.h"
#include "changewidthwidget.h"
#include "document.h"
#include "exceptions.h"
#include "framescrollbar.h"
#include "keysview.h"
#include "sizesetter.h"

#include <QDomElement>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <utility>
#include <vector>

namespace {

// Menu label and filter value of each entry, in the order the submenu shows them.
template <typename T> using FilterEntries = std::vector<std::pair<QString, T>>;

// A submenu of checkable entries that set one filter; the checks follow the filter's
// signal, so a value set from anywhere shows.
template <typename T, typename Setter, typename Signal>
void addFilterMenu(TimelineWidget* pane, QMenu* menu, const QString& title,
                   const FilterEntries<T>& entries, Setter setter, Signal changed)
{
    QMenu* const sub = menu->addMenu(title);
    for (const auto& entry : entries) {
        QAction* const action = sub->addAction(entry.first);
        action->setCheckable(true);
        // The menu is built before the list exists, so the filter in force cannot be asked for;
        // the entry whose value is 0 starts checked.
        action->setChecked(int(entry.second) == 0);
        const T value = entry.second;
        // This uses triggered and not toggled: setChecked below raises toggled but not triggered,
        // so showing a filter never sets it again.
        QObject::connect(action, &QAction::triggered, pane,
                         [pane, setter, value]() { (pane->*setter)(value); });
        // This makes the entries exclusive without an action group. Clicking an entry that is
        // already checked unchecks it at first, and the signal that follows checks it again, so
        // the setters must emit even when the value stays the same.
        QObject::connect(pane, changed, action,
                         [action, value](const T set) { action->setChecked(set == value); });
    }
}

// the box read with the write id, else the live box with the document id
Canvas* sceneFromIds(const kReadStream& src, const int writeId, const int documentId)
{
    // An id of -1 stands for no scene in both lookups. If neither finds a box the result is null,
    // which setCurrentScene accepts.
    BoundingBox* box = writeId != -1 ? src.getBoxByReadId(writeId) : nullptr;
    if (!box && documentId != -1)
        box = BoundingBox::sGetBoxByDocumentId(documentId);
    return box ? box->toCanvas() : nullptr;
}

// Takes two bytes and converts them without a range check, so readState passes the rule and type
// through checkFilters before it uses them. The width must stay equal to the one in writeRaw, or
// the rest of the stream is read out of step.
template <typename T> void readRaw(kReadStream& src, T& value)
{
    short raw;
    src.read(&raw, sizeof(raw));
    value = T(raw);
}

// The enum is narrowed to a short whatever its own size, so values have to fit 16 bits.
template <typename T> void writeRaw(kWriteStream& dst, const T value)
{
    const short raw = short(value);
    dst.write(&raw, sizeof(raw));
}

// Compares numbers and not names: notAnimated and sound serve as the upper ends. An enumerator
// placed after either of them would be refused here until the bound is moved, and readStateXKL
// uses the same two bounds.
void checkFilters(const SWT_BoxRule rule, const SWT_Type type)
{
    if (int(rule) < 0 || int(rule) > int(SWT_BoxRule::notAnimated) || int(type) < 0 ||
        int(type) > int(SWT_Type::sound))
        RuntimeThrow("Invalid timeline filter " + QString::number(int(rule)) + " " +
                     QString::number(int(type)));
}

} // namespace

// The order of building matters. The search field connects to the list, the keys column needs the
// list and its scroll area, and setCurrentScene touches all of them, so the scene chooser is
// connected after they exist.
TimelineWidget::TimelineWidget(Document& document, QWidget* const menu, QWidget* const parent)
    : QWidget(parent), mDocument(document)
{
    const auto grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    const auto topRow = new QHBoxLayout;
    topRow->setSpacing(0);
    topRow->setContentsMargins(0, 0, 0, 0);

    const auto sceneBar = new FakeMenuBar(this);
    sceneBar->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    mSceneChooser = new SceneChooser(document, true, sceneBar);
    sceneBar->addMenu(mSceneChooser);

    const auto settingsBar = new FakeMenuBar(this);
    settingsBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    settingsBar->setStyleSheet("QMenuBar::item { padding: 1px 0px; }");
    mSettingsMenu =
        settingsBar->addMenu(QIcon(kSettings::sIconsDir() + "/settings_dots.png"), "Settings");
    setupSettingsMenu();
    mGraphAction =
        settingsBar->addAction(QIcon(kSettings::sIconsDir() + "/graphDisabled.png"), "Graph");
    mGraphAction->setCheckable(true);
    // the icon alone does not say where it leads
    mGraphAction->setToolTip("Graph View: the values of the keys as curves");
    connect(mGraphAction, &QAction::toggled, this, &TimelineWidget::setGraphEnabled);
    settingsBar->setContentsMargins(0, 0, 1, 0);

    mSearch = new QLineEdit(sceneBar);
    mSearch->setMinimumHeight(0);
    mSearch->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    // The shared line filter may be absent; the field then works without it.
    if (kKeyFilter* const filter = kKeyFilter::sLineFilter())
        mSearch->installEventFilter(filter);
    mSearch->setStyleSheet("border-radius: 0;border: 0;");
    mSearch->setPlaceholderText("search");
    mSearch->setFocusPolicy(Qt::ClickFocus);

    topRow->addWidget(sceneBar);
    topRow->addWidget(mSearch);
    topRow->addWidget(settingsBar);
    if (menu)
        topRow->addWidget(menu);
    // The row is wrapped in a widget of its own so that setBoxesListWidth can give it the same
    // fixed width as the list below.
    mTopLeft = new QWidget(this);
    mTopLeft->setLayout(topRow);
    grid->addWidget(mTopLeft, 0, 0);
    buildList(document, grid);
    connect(mSearch, &QLineEdit::textChanged, mBoxesList, &ScrollWidget::setCurrentSearchText);
    buildKeysColumn(grid);
    grid->setRowStretch(1, 1);

    connect(mSceneChooser, &SceneChooser::currentChanged, this, &TimelineWidget::setCurrentScene);
    mSceneChooser->setCurrentScene(document.getActiveScene());

    // The handle is no part of the grid. It is created last and raised so that it lies above the
    // other children and can be grabbed.
    mWidthHandle = new ChangeWidthWidget(this);
    mWidthHandle->show();
    mWidthHandle->updatePos();
    mWidthHandle->raise();
    connect(mWidthHandle, &ChangeWidthWidget::widthSet, this, &TimelineWidget::setBoxesListWidth);
    // The starting width is applied by hand, as the connection above only carries later changes.
    setBoxesListWidth(mWidthHandle->getCurrentWidth());
}

void TimelineWidget::buildList(Document& document, QGridLayout* const grid)
{
    mBoxesListScrollArea = new ScrollArea(this);
    mBoxesList = new BoxScrollWidget(document, mBoxesListScrollArea);
    mBoxesList->setCurrentRule(SWT_BoxRule::all);
    // There is no scene yet; setCurrentScene puts the real target in later, according to the
    // filter.
    mBoxesList->setCurrentTarget(nullptr, SWT_Target::canvas);
    mBoxesListScrollArea->setWidget(mBoxesList);
    grid->addWidget(mBoxesListScrollArea, 1, 0);
    mBoxesList->connectToArea();
    connect(mBoxesListScrollArea->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &TimelineWidget::syncVerticalScroll);
    // The width is twenty size units, for instance 400 pixels at a size of 20. setBoxesListWidth
    // fixes the width of the same area, so whichever ran last decides.
    kSizesUI::widget.add(mBoxesListScrollArea, [this](const int size) {
        mBoxesListScrollArea->setFixedWidth(20 * size);
    });
}

// Must run after buildList, because the keys view is made for the list and borrows the scroll bar
// of its area.
void TimelineWidget::buildKeysColumn(QGridLayout* const grid)
{
    const auto keysColumn = new QVBoxLayout;
    keysColumn->setSpacing(0);
    keysColumn->setContentsMargins(0, 0, 0, 0);
    mKeysView = new KeysView(mDocument, mBoxesList, this);
    keysColumn->addWidget(mKeysView);
    grid->addLayout(keysColumn, 1, 1);
    // a row hovered in the list or in the keys view shows in both
    TimelineHighlightWidget* const listRows = mBoxesList->requestHighlighter();
    TimelineHighlightWidget* const keysRows = mKeysView->requestHighlighter();
    listRows->setOther(keysRows);
    keysRows->setOther(listRows);

    // the graph's commands at the bottom and the list's scroll bar at the keys view's right
    // edge
    mAnimationDock = new AnimationDockWidget(this, mKeysView);
    mAnimationDock->hide();
    // This layout sits on the keys view itself, so the graph's commands and the scroll bar lie
    // over the drawn keys and take no column of the grid.
    const auto keysViewLayout = new QHBoxLayout(mKeysView);
    keysViewLayout->setContentsMargins(0, 0, 0, 0);
    keysViewLayout->setAlignment(Qt::AlignRight);
    const auto dockColumn = new QVBoxLayout;
    dockColumn->setAlignment(Qt::AlignBottom);
    dockColumn->addWidget(mAnimationDock);
    keysViewLayout->addLayout(dockColumn);
    // The layout makes the bar a child of the keys view, but the area goes on scrolling by it. The
    // always-off policy keeps the area from showing it in its own frame, which is why the bar is
    // shown explicitly afterwards.
    QScrollBar* const bar = mBoxesListScrollArea->verticalScrollBar();
    keysViewLayout->addWidget(bar);
    mBoxesListScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bar->show();

    // A wheel turn over the keys scrolls the list's area; the keys view then follows through
    // syncVerticalScroll, so rows and keys cannot drift apart.
    connect(mKeysView, &KeysView::wheelEventSignal, mBoxesListScrollArea,
            &ScrollArea::callWheelEvent);
    connect(mKeysView, &KeysView::changedViewedFrames, this, &TimelineWidget::setViewedFrameRange);

    mFrameScrollBar = new FrameScrollBar(1, 1, false, false, this);
    mFrameScrollBar->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    grid->addWidget(mFrameScrollBar, 0, 1);
    // The start of this bar's range is the current frame, so only range.min is used. The scene
    // takes the frame and reports it back through currentFrameChanged. The action is finished even
    // when there is no scene.
    connect(mFrameScrollBar, &FrameScrollBar::triggeredFrameRangeChange, this,
            [this](const FrameRange& range) {
                if (Canvas* const scene = mSceneChooser->getCurrentScene())
                    scene->anim_setAbsFrame(range.min);
                mDocument.actionFinished();
            });

    mFrameRangeScrollBar = new FrameScrollBar(20, 200, true, true, this);
    // Whole-number division: a size of 20 gives 40 / 3, a minimum height of 13.
    kSizesUI::widget.add(mFrameRangeScrollBar, [this](const int size) {
        mFrameRangeScrollBar->setMinimumHeight(2 * size / 3);
    });
    connect(mFrameRangeScrollBar, &FrameScrollBar::triggeredFrameRangeChange, this,
            &TimelineWidget::setViewedFrameRange);
    keysColumn->addWidget(mFrameRangeScrollBar);
}

// Follows the toggled signal of mGraphAction and does not set its check, so a direct call would
// leave the button out of step with the view.
void TimelineWidget::setGraphEnabled(const bool enabled)
{
    mKeysView->setGraphViewed(enabled);
    mAnimationDock->setVisible(enabled);
    mGraphAction->setIcon(
        QIcon(kSettings::sIconsDir() + (enabled ? "/graphEnabled.png" : "/graphDisabled.png")));
}

// Keeps the list on whole rows. With rows of 20, a value of 47 is cut to 40 and set on the bar,
// whose signal calls this function again; 40 % 20 is 0, so that inner call moves the keys view and
// the outer one returns. The check of h also avoids a division by zero.
void TimelineWidget::syncVerticalScroll(int value)
{
    const int h = kSizesUI::widget.get();
    if (h > 0 && value % h != 0) {
        value -= value % h;
        mBoxesListScrollArea->verticalScrollBar()->setValue(value);
        return;
    }
    mKeysView->setViewedVerticalRange(value, value + mBoxesListScrollArea->height());
}

void TimelineWidget::setBoxesListWidth(const int width)
{
    mTopLeft->setFixedWidth(width);
    mBoxesListScrollArea->setFixedWidth(width);
}

int TimelineWidget::listId() const
{
    return mBoxesList->getId();
}

SWT_RulesCollection TimelineWidget::getRules() const
{
    return mBoxesList->getCurrentRulesCollection();
}

// Runs before the list is created, so nothing here may touch mBoxesList directly; the setters are
// only called once an entry is triggered.
void TimelineWidget::setupSettingsMenu()
{
    addFilterMenu<SWT_BoxRule>(this, mSettingsMenu, "State",
                               {{"All", SWT_BoxRule::all},
                                {"Selected", SWT_BoxRule::selected},
                                {"Animated", SWT_BoxRule::animated},
                                {"Not Animated", SWT_BoxRule::notAnimated},
                                {"Visible", SWT_BoxRule::visible},
                                {"Hidden", SWT_BoxRule::hidden},
                                {"Unlocked", SWT_BoxRule::unlocked},
                                {"Locked", SWT_BoxRule::locked}},
                               &TimelineWidget::setBoxRule, &TimelineWidget::boxRuleChanged);
    // setTarget also handles SWT_Target::all, which has no entry here. When that target is set,
    // both entries are unchecked.
    addFilterMenu<SWT_Target>(
        this, mSettingsMenu, "Target",
        {{"Current Scene", SWT_Target::canvas}, {"Current Group", SWT_Target::group}},
        &TimelineWidget::setTarget, &TimelineWidget::targetChanged);
    addFilterMenu<SWT_Type>(
        this, mSettingsMenu, "Type",
        {{"All", SWT_Type::all}, {"Sound", SWT_Type::sound}, {"Graphics", SWT_Type::graphics}},
        &TimelineWidget::setType, &TimelineWidget::typeChanged);
    mSettingsMenu->addSeparator();
    mResetAction = mSettingsMenu->addAction("Reset");
    // Reset goes through the ordinary setters, so their signals update the submenus and this entry
    // too.
    connect(mResetAction, &QAction::triggered, this, [this]() {
        setBoxRule(SWT_BoxRule::all);
        setTarget(SWT_Target::canvas);
        setType(SWT_Type::all);
    });
    connect(this, &TimelineWidget::boxRuleChanged, this, &TimelineWidget::updateResetEnabled);
    connect(this, &TimelineWidget::targetChanged, this, &TimelineWidget::updateResetEnabled);
    connect(this, &TimelineWidget::typeChanged, this, &TimelineWidget::updateResetEnabled);
}

// Reads the filters from the list and ignores the signal's value, so each setter has to change the
// list before it emits.
void TimelineWidget::updateResetEnabled()
{
    const SWT_RulesCollection rules = getRules();
    mResetAction->setEnabled(rules.fRule != SWT_BoxRule::all ||
                             rules.fTarget != SWT_Target::canvas || rules.fType != SWT_Type::all);
}

void TimelineWidget::setCurrentScene(Canvas* const scene)
{
    // This also ends the echo from the scene chooser: mCurrentScene is stored before the chooser
    // is told, so a call coming back from it returns here.
    if (scene == mCurrentScene)
        return;
    // The connections made below have two receivers, the frame bar and this pane, and both must be
    // cut. Otherwise the old scene would go on moving the bar, and coming back to it would connect
    // everything twice.
    if (mCurrentScene) {
        disconnect(mCurrentScene, nullptr, mFrameScrollBar, nullptr);
        disconnect(mCurrentScene, nullptr, this, nullptr);
    }
    mCurrentScene = scene;
    mSceneChooser->setCurrentScene(scene);
    mFrameScrollBar->setCurrentCanvas(scene);
    mBoxesList->setCurrentScene(scene);
    mKeysView->setCurrentScene(scene);
    // The parts have been told that there is no scene by now; the frame ranges stay as they were.
    if (!scene)
        return;
    setCanvasFrameRange(scene->getFrameRange());
    // the viewed window starts at the scene's frame, keeping its length, within the scene
    mFrameScrollBar->setFirstViewedFrame(scene->getCurrentFrame());
    mFrameRangeScrollBar->setFirstViewedFrame(scene->getCurrentFrame());
    // The lower bar's window has just moved, and the upper bar and the keys view learn of it only
    // through this call.
    setViewedFrameRange(mFrameRangeScrollBar->getViewedRange());
    connect(scene, &Canvas::currentFrameChanged, mFrameScrollBar,
            &FrameScrollBar::setFirstViewedFrame);
    connect(scene, &Canvas::newFrameRange, this, &TimelineWidget::setCanvasFrameRange);
    // The list may still point at the old scene or its group, so the target is set anew. With
    // SWT_Target::all it is the document, which does not change with the scene.
    const SWT_Target target = getRules().fTarget;
    if (target == SWT_Target::canvas)
        mBoxesList->setCurrentTarget(scene, SWT_Target::canvas);
    else if (target == SWT_Target::group)
        mBoxesList->setCurrentTarget(scene->getCurrentGroup(), SWT_Target::group);
    connect(scene, &Canvas::currentContainerSet, this, [this](ContainerBox* const group) {
        mBoxesList->updateCurrentTarget(group, SWT_Target::group);
    });
    connect(scene, &Canvas::requestUpdate, this, [this]() {
        mFrameScrollBar->update();
        mBoxesList->repaintVisiblePart();
        update();
    });
}

// Emits even for an unchanged rule; the filter menu relies on that to restore the check of an
// entry clicked twice. The same holds for setType and setTarget.
void TimelineWidget::setBoxRule(const SWT_BoxRule rule)
{
    mBoxesList->setCurrentRule(rule);
    emit boxRuleChanged(rule);
}

void TimelineWidget::setType(const SWT_Type type)
{
    mBoxesList->setCurrentType(type);
    emit typeChanged(type);
}

void TimelineWidget::setTarget(const SWT_Target target)
{
    // Without a scene the target is null; the filter kind is still kept, and setCurrentScene uses
    // it to fill in the target later.
    if (target == SWT_Target::canvas)
        mBoxesList->setCurrentTarget(mCurrentScene, target);
    else if (target == SWT_Target::group)
        mBoxesList->setCurrentTarget(mCurrentScene ? mCurrentScene->getCurrentGroup() : nullptr,
                                     target);
    else if (target == SWT_Target::all)
        mBoxesList->setCurrentTarget(&mDocument, target);
    emit targetChanged(target);
}

// The same range has two roles: it is the window marked within the lower bar, and the whole extent
// shown by the upper bar. Dragging the lower bar and changing the view in the keys both end here.
void TimelineWidget::setViewedFrameRange(const FrameRange& range)
{
    mFrameRangeScrollBar->setViewedFrameRange(range);
    mFrameScrollBar->setDisplayedFrameRange(range);
    mKeysView->setFramesRange(range);
}

FrameRange TimelineWidget::getViewedFrameRange() const
{
    return mFrameRangeScrollBar->getViewedRange();
}

int TimelineWidget::getFrame() const
{
    return mFrameScrollBar->getFirstViewedFrame();
}

// The lower bar gets the new extent first and its window is read back afterwards, so the upper bar
// and the keys view receive the window it holds by then.
void TimelineWidget::setCanvasFrameRange(const FrameRange& range)
{
    mFrameRangeScrollBar->setDisplayedFrameRange(range);
    setViewedFrameRange(mFrameRangeScrollBar->getViewedRange());
    mFrameScrollBar->setCanvasFrameRange(range);
    mFrameRangeScrollBar->setCanvasFrameRange(range);
}

QString TimelineWidget::getSearchText() const
{
    return mSearch->text();
}

// Setting the text also filters the list through textChanged. The frame goes to the bar alone and
// not to the scene. When setCurrentScene later brings in another scene, the window keeps its
// length but starts at that scene's frame: 10 to 60 becomes 30 to 80 for a scene at frame 30 that
// is long enough.
void TimelineWidget::applyRead(const int frame, const FrameRange& viewed, const QString& search)
{
    mSearch->setText(search);
    mFrameScrollBar->setFirstViewedFrame(frame);
    setViewedFrameRange(viewed);
}

// The order and types of the fields are the file format and must match readState. A new field
// needs a version check there, or older files can no longer be read.
void TimelineWidget::writeState(kWriteStream& dst)
{
    dst.widgetIds().assign(listId());
    const FrameRange viewed = getViewedFrameRange();
    const SWT_RulesCollection rules = getRules();
    // Both ids are stored because sceneFromIds tries the write id among the boxes read first and
    // falls back to the document id of a live box.
    dst << (mCurrentScene ? mCurrentScene->getWriteId() : -1)
        << (mCurrentScene ? mCurrentScene->getDocumentId() : -1) << mSearch->text()
        << mBoxesListScrollArea->verticalScrollBar()->value() << getFrame() << viewed.min
        << viewed.max;
    writeRaw(dst, rules.fRule);
    writeRaw(dst, rules.fType);
    writeRaw(dst, rules.fTarget);
}

void TimelineWidget::readState(kReadStream& src)
{
    src.widgetIds().assign(listId());
    int writeId;
    int documentId;
    QString search;
    // read and not applied: the list scrolls to its rows as they come back
    int listScrollPos;
    int frame;
    FrameRange viewed;
    src >> writeId >> documentId >> search >> listScrollPos >> frame >> viewed.min >> viewed.max;
    // files of version 6 and older end the record here
    if (src.klFileVersion() > 6) {
        // For older files the pane keeps the filters it has.
        SWT_BoxRule rule;
        SWT_Type type;
        SWT_Target target;
        readRaw(src, rule);
        readRaw(src, type);
        readRaw(src, target);
        // Checked before the first setter, so a bad rule or type leaves all filters untouched.
        checkFilters(rule, type);
        setBoxRule(rule);
        setType(type);
        setTarget(target);
    }
    // The task runs after this function has returned, when the pane may already be deleted; the
    // guarded pointer is null then.
    const QPointer<TimelineWidget> pane(this);
    // The scene's box may not have been read yet at this point, so the lookup waits until the
    // stream is done.
    src.addReadStreamDoneTask([pane, writeId, documentId](kReadStream& stream) {
        if (pane)
            pane->setCurrentScene(sceneFromIds(stream, writeId, documentId));
    });
    applyRead(frame, viewed, search);
}

// Unlike the binary record, this one holds neither the document id nor the list's scroll position.
void TimelineWidget::writeStateXKL(QDomElement& element, QDomDocument&, RuntimeIdToWriteId& ids)
{
    ids.assign(listId());
    const FrameRange viewed = getViewedFrameRange();
    const SWT_RulesCollection rules = getRules();
    element.setAttribute("frameRange", QString("%1 %2").arg(viewed.min).arg(viewed.max));
    element.setAttribute("frame", getFrame());
    element.setAttribute("sceneId", mCurrentScene ? mCurrentScene->getWriteId() : -1);
    element.setAttribute("objRule", int(rules.fRule));
    element.setAttribute("objType", int(rules.fType));
    element.setAttribute("objTarget", int(rules.fTarget));
    element.setAttribute("search", mSearch->text());
}

void TimelineWidget::readStateXKL(XklReadBoxesHandler& handler, const QDomElement& element,
                                  RuntimeIdToWriteId& ids)
{
    ids.assign(listId());
    const QString rangeText = element.attribute("frameRange");
    // Empty parts are kept so that only one single space is accepted: "10 250" gives two parts, a
    // doubled space gives three, and a missing attribute gives one, which is refused as well.
    const QStringList parts = rangeText.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (parts.count() != 2)
        RuntimeThrow("Invalid frame range value " + rangeText);
    const FrameRange viewed{XmlExportHelpers::stringToInt(parts.at(0)),
                            XmlExportHelpers::stringToInt(parts.at(1))};
    const int frame = XmlExportHelpers::stringToInt(element.attribute("frame"));
    const QString search = element.attribute("search");
    const int sceneId = XmlExportHelpers::stringToInt(element.attribute("sceneId"));
    const QPointer<TimelineWidget> pane(this);
    // As in readState, the scene is looked up after the import and the pane may be gone by then.
    // There is no second id to try here, so a box that is not found leaves the pane without a
    // scene.
    handler.addXklImporterDoneTask([pane, sceneId](const XklReadBoxesHandler& done) {
        BoundingBox* const box = done.getBoxByReadId(sceneId);
        if (pane)
            pane->setCurrentScene(box ? box->toCanvas() : nullptr);
    });
    using XmlExportHelpers::stringToEnum;
    setBoxRule(
        stringToEnum<SWT_BoxRule>(element.attribute("objRule"), 0, int(SWT_BoxRule::notAnimated)));
    setType(stringToEnum<SWT_Type>(element.attribute("objType"), 0, int(SWT_Type::sound)));
    setTarget(SWT_Target(XmlExportHelpers::stringToInt(element.attribute("objTarget"))));
    applyRead(frame, viewed, search);
}
