/*
 * Builds a timeline pane, a top row of scene chooser, search field and settings menu above a
 * placeholder, and keeps the pane's scene, frame, viewed range and filters. The filter setters
 * store a value and then emit, and the menu checks and the Reset entry follow those signals,
 * whether a click or a file caused the change. The same state is saved and loaded in two forms, a
 * binary stream and an XML element. Both readers leave the scene to a task that runs when reading
 * is done, since it is looked up among the boxes read.
 */
#include "timelinewidget.h"

#include "GUI/fakemenubar.h"
#include "GUI/kkeyfilter.h"
#include "GUI/scenechooser.h"
#include "Private/ksettings.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "ReadWrite/runtimeidtowriteid.h"
#include "XML/xklreadboxeshandler.h"
#include "XML/xmlexporthelpers.h"
#include "canvas.h"
#include "document.h"
#include "exceptions.h"

#include <QDomElement>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>

#include <utility>
#include <vector>

namespace {

// Tree-list ids of panes are their own until the tree list hands out its ids.
int gNextListId = 1 << 20;

// Menu label and the filter value it sets.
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
        // No signal has reported the filter yet, so the entry with value 0 starts checked.
        action->setChecked(int(entry.second) == 0);
        const T value = entry.second;
        // A click on the entry already checked unchecks it first; the setter emits even for an
        // unchanged value, and the connection below checks it again. setChecked does not emit
        // triggered, so the two connections cannot loop.
        QObject::connect(action, &QAction::triggered, pane,
                         [pane, setter, value]() { (pane->*setter)(value); });
        QObject::connect(pane, changed, action,
                         [action, value](const T set) { action->setChecked(set == value); });
    }
}

// the box read with the write id, else the live box with the document id
Canvas* sceneFromIds(const kReadStream& src, const int writeId, const int documentId)
{
    // The document id is also tried when a write id is given but no box was read under it. The
    // result is null when neither finds a box.
    BoundingBox* box = writeId != -1 ? src.getBoxByReadId(writeId) : nullptr;
    if (!box && documentId != -1)
        box = BoundingBox::sGetBoxByDocumentId(documentId);
    return box ? box->toCanvas() : nullptr;
}

// Filters are stored as a short, whatever the size of the enum in memory; writeRaw must use the
// same type or everything read after it shifts.
template <typename T> void readRaw(kReadStream& src, T& value)
{
    short raw;
    src.read(&raw, sizeof(raw));
    value = T(raw);
}

template <typename T> void writeRaw(kWriteStream& dst, const T value)
{
    const short raw = short(value);
    dst.write(&raw, sizeof(raw));
}

// Refuses numbers from a file that are no filter value. The upper bounds rely on notAnimated and
// sound being the highest enumerators; a value added after them is rejected until the bound moves,
// here and in readStateXKL.
void checkFilters(const SWT_BoxRule rule, const SWT_Type type)
{
    if (int(rule) < 0 || int(rule) > int(SWT_BoxRule::notAnimated) || int(type) < 0 ||
        int(type) > int(SWT_Type::sound))
        RuntimeThrow("Invalid timeline filter " + QString::number(int(rule)) + " " +
                     QString::number(int(type)));
}

} // namespace

TimelineWidget::TimelineWidget(Document& document, QWidget* const menu, QWidget* const parent)
    : QWidget(parent), mDocument(document), mListId(gNextListId++)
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
    settingsBar->setContentsMargins(0, 0, 1, 0);

    mSearch = new QLineEdit(sceneBar);
    mSearch->setMinimumHeight(0);
    mSearch->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    // The filter may be null, and the field then works without it.
    if (kKeyFilter* const filter = kKeyFilter::sLineFilter())
        mSearch->installEventFilter(filter);
    mSearch->setStyleSheet("border-radius: 0;border: 0;");
    mSearch->setPlaceholderText("search");
    mSearch->setFocusPolicy(Qt::ClickFocus);
    // Also runs when applyRead sets the text, so the search rule follows a loaded file as it
    // follows typing.
    connect(mSearch, &QLineEdit::textChanged, this,
            [this](const QString& text) { mRules.fSearchString = text; });

    topRow->addWidget(sceneBar);
    topRow->addWidget(mSearch);
    topRow->addWidget(settingsBar);
    // The menu is optional. When given, it becomes a child of topLeft through setLayout below and
    // is destroyed with the pane.
    if (menu)
        topRow->addWidget(menu);
    const auto topLeft = new QWidget(this);
    topLeft->setLayout(topRow);
    grid->addWidget(topLeft, 0, 0);
    // where the tree list and the keys view will go
    grid->addWidget(new QWidget(this), 1, 0);
    // The lower row takes all the spare height, so the top row stays at its natural size.
    grid->setRowStretch(1, 1);

    // Connected before the active scene is chosen, so that a change reported by the next call
    // reaches the pane.
    connect(mSceneChooser, &SceneChooser::currentChanged, this, &TimelineWidget::setCurrentScene);
    mSceneChooser->setCurrentScene(document.getActiveScene());
}

void TimelineWidget::setupSettingsMenu()
{
    // The value type is named explicitly because it cannot be deduced from a braced list.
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
    // Goes through the setters rather than writing the rules, so the menu checks follow. The
    // search text is left alone.
    connect(mResetAction, &QAction::triggered, this, [this]() {
        setBoxRule(SWT_BoxRule::all);
        setTarget(SWT_Target::canvas);
        setType(SWT_Type::all);
    });
    connect(this, &TimelineWidget::boxRuleChanged, this, &TimelineWidget::updateResetEnabled);
    connect(this, &TimelineWidget::targetChanged, this, &TimelineWidget::updateResetEnabled);
    connect(this, &TimelineWidget::typeChanged, this, &TimelineWidget::updateResetEnabled);
}

// Reset is offered while at least one of the three filters differs from what it would set; the
// search text does not count.
void TimelineWidget::updateResetEnabled()
{
    mResetAction->setEnabled(mRules.fRule != SWT_BoxRule::all ||
                             mRules.fTarget != SWT_Target::canvas || mRules.fType != SWT_Type::all);
}

void TimelineWidget::setCurrentScene(Canvas* const scene)
{
    if (scene == mCurrentScene)
        return;
    // Without this, frame changes of the scene being left would still overwrite mFrame.
    if (mCurrentScene)
        disconnect(mCurrentScene, nullptr, this, nullptr);
    // Stored before the chooser is told: if the chooser reports the change back, the call finds
    // the same scene and returns at once.
    mCurrentScene = scene;
    mSceneChooser->setCurrentScene(scene);
    if (!scene)
        return;
    // the viewed window starts at the scene's frame, keeping its length, within the scene
    const iValueRange sceneRange = scene->getFrameRange();
    const int span = mViewedRange.span();
    mFrame = scene->getCurrentFrame();
    // With a span of 100 in a scene of 0 to 299, frame 250 gives min(250, 200) = 200, so 200 to
    // 299 is shown. In a scene of 0 to 49, frame 10 gives -50, which the next line raises to 0;
    // the window then reaches past the scene's end to 99.
    int first = qMin(mFrame, sceneRange.max - span + 1);
    first = qMax(first, sceneRange.min);
    setViewedFrameRange({first, first + span - 1});
    // Only the frame follows the scene; the viewed range stays where it is.
    connect(scene, &Canvas::currentFrameChanged, this, [this](const int frame) { mFrame = frame; });
}

void TimelineWidget::setBoxRule(const SWT_BoxRule rule)
{
    // Stored before emitting, because updateResetEnabled reads the rules when the signal arrives.
    mRules.fRule = rule;
    emit boxRuleChanged(rule);
}

void TimelineWidget::setType(const SWT_Type type)
{
    mRules.fType = type;
    emit typeChanged(type);
}

void TimelineWidget::setTarget(const SWT_Target target)
{
    // checkFilters does not cover the target, so a number from a file is sifted here: one that
    // matches none of these leaves the stored target as it was.
    if (target == SWT_Target::canvas || target == SWT_Target::group || target == SWT_Target::all)
        mRules.fTarget = target;
    emit targetChanged(target);
}

// Stores the range as given; keeping it within the scene is up to the caller.
void TimelineWidget::setViewedFrameRange(const FrameRange& range)
{
    mViewedRange = range;
}

QString TimelineWidget::getSearchText() const
{
    return mSearch->text();
}

void TimelineWidget::applyRead(const int frame, const FrameRange& viewed, const QString& search)
{
    mSearch->setText(search);
    mFrame = frame;
    setViewedFrameRange(viewed);
}

void TimelineWidget::writeState(kWriteStream& dst)
{
    dst.widgetIds().assign(mListId);
    // The write id finds the scene among boxes read from the same stream, the document id finds
    // one that is already live. Both are -1 without a scene.
    dst << (mCurrentScene ? mCurrentScene->getWriteId() : -1)
        << (mCurrentScene ? mCurrentScene->getDocumentId() : -1) << mSearch->text()
        << mListScrollPos << mFrame << mViewedRange.min << mViewedRange.max;
    // readState must read these three in the same order: rule, type, target.
    writeRaw(dst, mRules.fRule);
    writeRaw(dst, mRules.fType);
    writeRaw(dst, mRules.fTarget);
}

void TimelineWidget::readState(kReadStream& src)
{
    src.widgetIds().assign(mListId);
    int writeId;
    int documentId;
    QString search;
    int frame;
    FrameRange viewed;
    // All but the scroll position go into locals first, so a bad filter throws before the search,
    // frame and range are touched.
    src >> writeId >> documentId >> search >> mListScrollPos >> frame >> viewed.min >> viewed.max;
    // files of version 6 and older end the record here
    if (src.klFileVersion() > 6) {
        // For older files this block is skipped and the pane keeps the filters it has.
        SWT_BoxRule rule;
        SWT_Type type;
        SWT_Target target;
        readRaw(src, rule);
        readRaw(src, type);
        readRaw(src, target);
        checkFilters(rule, type);
        setBoxRule(rule);
        setType(type);
        setTarget(target);
    }
    const QPointer<TimelineWidget> pane(this);
    // The pane may be deleted before the task runs, hence the guarded pointer; the ids are
    // captured by value because the locals are gone by then.
    src.addReadStreamDoneTask([pane, writeId, documentId](kReadStream& stream) {
        if (pane)
            pane->setCurrentScene(sceneFromIds(stream, writeId, documentId));
    });
    // A later setCurrentScene takes frame and start from the scene itself but keeps the length of
    // this window.
    applyRead(frame, viewed, search);
}

void TimelineWidget::writeStateXKL(QDomElement& element, QDomDocument&, RuntimeIdToWriteId& ids)
{
    ids.assign(mListId);
    // Minimum and maximum parted by one space, such as "0 99", which is what readStateXKL splits
    // on.
    element.setAttribute("frameRange",
                         QString("%1 %2").arg(mViewedRange.min).arg(mViewedRange.max));
    element.setAttribute("frame", mFrame);
    element.setAttribute("sceneId", mCurrentScene ? mCurrentScene->getWriteId() : -1);
    element.setAttribute("objRule", int(mRules.fRule));
    element.setAttribute("objType", int(mRules.fType));
    element.setAttribute("objTarget", int(mRules.fTarget));
    element.setAttribute("search", mSearch->text());
}

void TimelineWidget::readStateXKL(XklReadBoxesHandler& handler, const QDomElement& element,
                                  RuntimeIdToWriteId& ids)
{
    ids.assign(mListId);
    const QString rangeText = element.attribute("frameRange");
    // Empty parts are kept so that the count is strict: a missing attribute gives one part and a
    // double space three, and both are refused.
    const QStringList parts = rangeText.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (parts.count() != 2)
        RuntimeThrow("Invalid frame range value " + rangeText);
    const FrameRange viewed{XmlExportHelpers::stringToInt(parts.at(0)),
                            XmlExportHelpers::stringToInt(parts.at(1))};
    const int frame = XmlExportHelpers::stringToInt(element.attribute("frame"));
    const QString search = element.attribute("search");
    const int sceneId = XmlExportHelpers::stringToInt(element.attribute("sceneId"));
    const QPointer<TimelineWidget> pane(this);
    // Unlike the binary form there is no document id to fall back on: an id without a box leaves
    // the pane with no scene.
    handler.addXklImporterDoneTask([pane, sceneId](const XklReadBoxesHandler& done) {
        BoundingBox* const box = done.getBoxByReadId(sceneId);
        if (pane)
            pane->setCurrentScene(box ? box->toCanvas() : nullptr);
    });
    using XmlExportHelpers::stringToEnum;
    setBoxRule(
        stringToEnum<SWT_BoxRule>(element.attribute("objRule"), 0, int(SWT_BoxRule::notAnimated)));
    setType(stringToEnum<SWT_Type>(element.attribute("objType"), 0, int(SWT_Type::sound)));
    // Converted without a range, since setTarget itself ignores values it does not know.
    setTarget(SWT_Target(XmlExportHelpers::stringToInt(element.attribute("objTarget"))));
    applyRead(frame, viewed, search);
}
