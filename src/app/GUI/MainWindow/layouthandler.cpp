/*
 * Keeps the workspace's named layouts in one list and mirrors it, index for index, in the name
 * combo box and the canvas and timeline stacks. Insertions go through insertLayout and removals
 * through remove, so the four stay aligned; callers of insertLayout then correct the current index
 * and the custom count, which splits custom layouts from scene ones. Document signals add and
 * remove scene layouts, the name field feeds editName until finishNameEdit ends the edit, and the
 * project file reaches read, write and their XML twins through hooks. LayoutReadGuard snapshots
 * the list before a read and undoes an uncommitted one.
 */
#include "layouthandler.h"

#include "GUI/CanvasWindow/canvaswindow.h"
#include "GUI/editablecombobox.h"
#include "Private/projectfileio.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "XML/xmlexporthelpers.h"
#include "basewrappernode.h"
#include "canvas.h"
#include "canvaswrappernode.h"
#include "document.h"
#include "exceptions.h"
#include "sizesetter.h"
#include "widgetstacknode.h"

#include <QDomDocument>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

namespace {

// a name's count, then the types of the two roots' children
constexpr int kLeastLayoutRecord = 3 * sizeof(qint32);

// the canvas windows of a tree in the order their panes are shown, first child first
void collectCanvasWindows(WrapperNode* const node, QList<CanvasWindow*>& windows)
{
    // Depth first through the splits, so a pane on the left of a split whose second child is
    // itself split comes before both of that child's panes. A null node or one of another kind
    // fails both casts and adds nothing.
    if (const auto split = dynamic_cast<SplitWrapperNode*>(node)) {
        collectCanvasWindows(split->firstChild(), windows);
        collectCanvasWindows(split->secondChild(), windows);
    } else if (const auto pane = dynamic_cast<CanvasWrapperNode*>(node)) {
        windows << pane->canvasWindow();
    }
}

// Both buttons share this shape. The object name is what a style sheet can select them by, and the
// width comes from the size handed to the function registered with kSizesUI.
QPushButton* layoutButton(const QString& text, const QString& name, QWidget* parent)
{
    const auto button = new QPushButton(text, parent);
    button->setObjectName(name);
    kSizesUI::widget.add(button, [button](const int size) { button->setFixedWidth(size); });
    // Minimum in the vertical direction lets a button grow with the row it shares with the combo
    // box, while the width stays as set above.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
    return button;
}

} // namespace

// The combo box and the buttons are built as children of mComboWidget, so the class must go on
// declaring mComboWidget ahead of them: members are initialised in declaration order, whatever
// this list says. The stacks start without a parent and are held by QPointer, which turns null if
// the widget that later adopts them deletes them first.
LayoutHandler::LayoutHandler(Document& document, QWidget* const parent)
    : mDocument(document), mComboWidget(new QWidget(parent)),
      mComboBox(new EditableComboBox(mComboWidget)),
      mAddButton(layoutButton("+", "addCanvasButton", mComboWidget)),
      mRemoveButton(layoutButton("x", "removeCanvasButton", mComboWidget)),
      mCanvasStack(new QStackedWidget), mTimelineStack(new QStackedWidget)
{
    mComboWidget->setObjectName("transparentWidget");
    const auto layout = new QHBoxLayout(mComboWidget);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    mComboWidget->setContentsMargins(0, 0, 0, 0);
    mComboWidget->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);

    mComboBox->setObjectName("currentLayoutComboBox");
    mComboBox->setMinimumContentsLength(20);
    mComboBox->setLayoutDirection(Qt::RightToLeft);
    mComboBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Enter would otherwise add the edited text as an item of its own
    mComboBox->setInsertPolicy(QComboBox::NoInsert);
    // a name being typed is not another layout's: completing it to one would show a name the
    // layout does not get and set the field's text anew, dropping its editing history
    mComboBox->setCompleter(nullptr);
    layout->addWidget(mComboBox);
    layout->addWidget(mAddButton);
    layout->addWidget(mRemoveButton);

    // activated comes from a choice by the user and not from setCurrentIndex, so showCurrent can
    // move the combo box without calling back into setCurrent.
    connect(mComboBox, qOverload<int>(&QComboBox::activated), this, &LayoutHandler::setCurrent);
    // textEdited likewise stays silent when the text is set by code: setItemText does not begin a
    // name edit.
    connect(mComboBox->lineEdit(), &QLineEdit::textEdited, this, &LayoutHandler::editName);
    // before the combo box's own end of editing, which would show a layout the typed name
    // matches while the entry still has the old one
    connect(mComboBox->lineEdit(), &QLineEdit::returnPressed, this, &LayoutHandler::finishNameEdit);
    mComboBox->installEventFilter(this);
    connect(mAddButton, &QPushButton::pressed, this, &LayoutHandler::newEmpty);
    connect(mRemoveButton, &QPushButton::pressed, this, &LayoutHandler::removeCurrent);
    connect(&document, &Document::sceneCreated, this, &LayoutHandler::newForScene);
    connect(&document, qOverload<Canvas*>(&Document::sceneRemoved), this,
            &LayoutHandler::removeForScene);
}

LayoutHandler::~LayoutHandler()
{
    // the field's focus leaving as it goes has no edit to end
    mNameEdited.reset();
    // what nobody took in is still ours
    const std::initializer_list<QWidget*> widgets{mCanvasStack, mTimelineStack, mComboWidget};
    for (QWidget* const widget : widgets)
        if (widget && !widget->parent())
            delete widget;
}

// Builds a layout that is in no list yet. Its two roots get an owner when insertLayout puts them
// in the stacks, so what is made here has to be inserted. A null scene makes a custom layout.
std::shared_ptr<LayoutData> LayoutHandler::makeLayout(const QString& name,
                                                      Canvas* const scene) const
{
    const auto layout = std::make_shared<LayoutData>(name, scene);
    layout->fCanvas = new CanvasBaseWrapperNode;
    layout->fTimeline = new TimelineBaseWrapperNode;
    layout->fCanvas->reset(scene);
    layout->fTimeline->reset(scene);
    return layout;
}

// Puts the layout at the same index in all four containers and leaves mCurrentIndex and
// mCustomCount alone. The caller must move both to match, since a layout inserted at or before the
// current one shifts it by one place.
void LayoutHandler::insertLayout(const int index, const std::shared_ptr<LayoutData>& layout)
{
    mCanvasStack->insertWidget(index, layout->fCanvas);
    mTimelineStack->insertWidget(index, layout->fTimeline);
    mLayouts.insert(index, layout);
    mComboBox->insertItem(index, layout->fName);
}

std::shared_ptr<LayoutData> LayoutHandler::insertCustom(const QString& name)
{
    const auto layout = makeLayout(name, nullptr);
    insertLayout(0, layout);
    // Everything moves back one place: with layout 2 current, the same layout is now at 3. With
    // none current, -1 has to stay -1.
    if (mCurrentIndex != -1)
        mCurrentIndex++;
    mCustomCount++;
    return layout;
}

bool LayoutHandler::eventFilter(QObject* const watched, QEvent* const event)
{
    // the field holds the focus through its combo box; seen here before the field hears of it
    if (watched == mComboBox && event->type() == QEvent::FocusOut)
        finishNameEdit();
    // The base filter returns false, so the combo box still handles the focus change itself.
    return QObject::eventFilter(watched, event);
}

// Ends a name edit first, even when the index stays the same, so choosing the current entry again
// also records the typed name. Passing -1 is allowed and means that no layout is current.
void LayoutHandler::setCurrent(const int index)
{
    finishNameEdit();
    if (index == mCurrentIndex)
        return;
    mCurrentIndex = index;
    showCurrent();
}

void LayoutHandler::showCurrent()
{
    mComboBox->setCurrentIndex(mCurrentIndex);
    mCanvasStack->setCurrentIndex(mCurrentIndex);
    mTimelineStack->setCurrentIndex(mCurrentIndex);
}

void LayoutHandler::renameCurrent(const QString& name)
{
    editName(name);
    finishNameEdit();
}

// Runs for each text typed. The first one for a layout opens the edit and keeps the old name;
// later ones find mNameEdited already set and leave that name alone, so going from "A" through
// "AB" to "ABC" still has "A" to undo to.
void LayoutHandler::editName(const QString& name)
{
    if (mCurrentIndex == -1)
        return;
    const std::shared_ptr<LayoutData> layout = mLayouts.at(mCurrentIndex);
    if (layout != mNameEdited) {
        finishNameEdit();
        // Set before the scene is renamed below: a name signal from the scene leads through rename
        // to setName, which must already know that the field is being edited to leave its text
        // alone.
        mNameEdited = layout;
        mNameBeforeEdit = layout->fName;
    }
    // the scene's views follow as the user types; its step is recorded when the edit ends
    if (layout->fScene)
        layout->fScene->prp_setName(name);
    setName(mCurrentIndex, name);
}

void LayoutHandler::finishNameEdit()
{
    if (!mNameEdited)
        return;
    // The edit is closed before anything else happens, so a call that comes back here during the
    // steps below finds none and returns. The local pointer keeps the layout alive meanwhile.
    const auto layout = std::move(mNameEdited);
    mNameEdited.reset();
    const int index = mLayouts.indexOf(layout);
    if (index == -1)
        return;
    mComboBox->setItemText(index, layout->fName);
    Canvas* const scene = layout->fScene;
    // A custom layout has no undo step for its name, and a text typed back to what it was is no
    // change.
    if (!scene || layout->fName == mNameBeforeEdit)
        return;
    // The scene already has the new name from editName, so this records just the pair of names and
    // how to set either one.
    scene->prp_addValueUndoRedo(QString("Rename"), mNameBeforeEdit, layout->fName,
                                [scene](const QString& name) { scene->prp_setName(name); });
    mDocument.actionFinished();
}

// Also reached when a scene's name changes elsewhere: the connection made in newForScene passes
// the scene's own new name here to bring the entry up to date.
void LayoutHandler::rename(const int index, const QString& name)
{
    if (Canvas* const scene = mLayouts.at(index)->fScene)
        scene->prp_setNameAction(name);
    setName(index, name);
}

// Changes the layout and its entry but not the scene. Reading and LayoutReadGuard use it directly
// for that reason; rename and editName see to the scene themselves.
void LayoutHandler::setName(const int index, const QString& name)
{
    const auto& layout = mLayouts.at(index);
    layout->fName = name;
    // Setting the current entry's text sets the field's, which drops its editing history: the
    // entry takes the name the user types when the edit ends.
    if (layout == mNameEdited && mComboBox->lineEdit()->text() == name)
        return;
    mComboBox->setItemText(index, name);
}

void LayoutHandler::newEmpty()
{
    // The name is built before insertCustom raises the count, so the first custom layout is
    // "Layout 0". The new layout sits at index 0, which is why that index is then made current.
    insertCustom("Layout " + QString::number(mCustomCount));
    setCurrent(0);
}

void LayoutHandler::removeCurrent()
{
    if (mCurrentIndex == -1)
        return;
    const auto& layout = mLayouts.at(mCurrentIndex);
    // A scene layout goes with its scene, through removeForScene, so here it is emptied instead of
    // removed.
    if (!layout->fScene)
        return remove(mCurrentIndex);
    layout->fCanvas->reset(layout->fScene);
    layout->fTimeline->reset(layout->fScene);
    // The index has not changed, so setCurrent would return without doing anything.
    showCurrent();
}

void LayoutHandler::newForScene(Canvas* const scene)
{
    // Index mCustomCount is the first place behind the custom layouts. With two custom layouts and
    // layout 3 current, the new one takes place 2 and the current one becomes 4, before setCurrent
    // moves on to 2.
    insertLayout(mCustomCount, makeLayout(scene->prp_getName(), scene));
    if (mCurrentIndex >= mCustomCount)
        mCurrentIndex++;
    connect(scene, &Property::prp_nameChanged, this, [this, scene]() {
        // Looked up at the time of the signal: other layouts may have come and gone since the
        // connection was made, so an index captured here would be stale.
        const int index = sceneLayoutIndex(scene);
        if (index != -1)
            rename(index, scene->prp_getName());
    });
    setCurrent(mCustomCount);
}

// Starts behind the custom layouts, whose scene is null. Gives -1 for a scene without a layout,
// which callers check before using the index.
int LayoutHandler::sceneLayoutIndex(Canvas* const scene) const
{
    for (int i = mCustomCount; i < mLayouts.count(); i++)
        if (mLayouts.at(i)->fScene == scene)
            return i;
    return -1;
}

void LayoutHandler::removeForScene(Canvas* const scene)
{
    const int index = sceneLayoutIndex(scene);
    if (index != -1)
        remove(index);
    // Ends the name connection made in newForScene, so later signals of the scene no longer reach
    // this handler.
    disconnect(scene, nullptr, this, nullptr);
}

// Takes the layout out of the list, the combo box and both stacks, then settles the current index.
// The count is corrected first, while the index still tells a custom layout from a scene one.
void LayoutHandler::remove(const int index)
{
    if (index < mCustomCount)
        mCustomCount--;
    // Holds the record until the end of the call. A LayoutReadGuard may hold it longer, with root
    // pointers whose widgets are deleted below, so such a record serves for comparing identity and
    // not for reaching its trees.
    const auto layout = mLayouts.takeAt(index);
    // Dropped, not finished: a layout on its way out gets no undo step for its name.
    if (layout == mNameEdited)
        mNameEdited.reset();
    mComboBox->removeItem(index);
    mCanvasStack->removeWidget(layout->fCanvas);
    mTimelineStack->removeWidget(layout->fTimeline);
    // out of the stacks' layouts but still their children: the trees go with the layout
    delete layout->fCanvas;
    delete layout->fTimeline;
    if (index == mCurrentIndex) {
        // Without this, removing the current layout 0 would call setCurrent(0) and return early,
        // leaving the next layout unshown.
        mCurrentIndex = -1;
        if (mLayouts.isEmpty())
            return;
        // Prefers the layout before the removed one. Removing 2 of three gives 1; removing 0 of
        // three gives 0, the layout that moved up into its place.
        setCurrent(qMin(qMax(index - 1, 0), mLayouts.count() - 1));
    } else if (index < mCurrentIndex) {
        mCurrentIndex--;
    }
}

// Removing from the front brings both counters down by itself: custom layouts lower mCustomCount,
// and the last removal leaves mCurrentIndex at -1.
void LayoutHandler::clear()
{
    while (!mLayouts.isEmpty())
        remove(0);
}

// With no index current, the next setCurrent to a real layout does its full work, even for the
// index that was current before.
void LayoutHandler::clearCurrent()
{
    finishNameEdit();
    if (mCurrentIndex == -1)
        return;
    mCurrentIndex = -1;
    showCurrent();
}

// Writes the custom count and records, the scene count and records, then the current index; read
// takes them in the same order, so the two must change together. A name still being typed is
// already in fName and is written as typed.
void LayoutHandler::write(kWriteStream& dst) const
{
    const auto writeLayout = [&dst](const LayoutData& layout) {
        dst << layout.fName;
        layout.fCanvas->writeData(dst);
        layout.fTimeline->writeData(dst);
    };
    dst << mCustomCount;
    for (int i = mCustomCount - 1; i >= 0; i--)
        writeLayout(*mLayouts.at(i));
    dst << int(mLayouts.count() - mCustomCount);
    for (int i = mCustomCount; i < mLayouts.count(); i++)
        writeLayout(*mLayouts.at(i));
    dst << mCurrentIndex;
}

// An open project guard holds the layouts that were there when it opened, so a scene layout
// missing from its list was made since. Without such a guard they all count.
int LayoutHandler::readSceneLayouts() const
{
    int count = 0;
    for (int i = mCustomCount; i < mLayouts.count(); i++) {
        if (!mProjectRead || !mProjectRead->mLayouts.contains(mLayouts.at(i)))
            count++;
    }
    return count;
}

void LayoutHandler::checkSceneLayouts(const int stored) const
{
    // records beyond the read's own scenes would overwrite the open project's layouts
    const int existing = readSceneLayouts();
    if (stored > existing)
        RuntimeThrow("The layouts name " + QString::number(stored) + " scene layouts, but " +
                     QString::number(existing) + " scenes have one");
}

// Translates an index of the stored list into one of the present list. With two stored custom
// layouts and one there before, stored 3, the second scene layout, becomes 4, because the older
// custom layout now sits between at 2. Stored custom indexes need no shift, as those layouts went
// to the front.
void LayoutHandler::applyReadCurrent(int stored, const int storedCustomCount,
                                     const int customCountBefore)
{
    // No layout was current when this was written; the reader's clearCurrent stands.
    if (stored == -1)
        return;
    // scene layouts sit behind the custom layouts that were there before
    if (stored >= storedCustomCount)
        stored += customCountBefore;
    if (stored < 0 || stored >= mLayouts.count())
        RuntimeThrow("The current layout " + QString::number(stored) + " names no layout of " +
                     QString::number(mLayouts.count()));
    setCurrent(stored);
}

void LayoutHandler::read(kReadStream& src)
{
    clearCurrent();
    // Taken before the loop, since insertCustom raises mCustomCount with each record.
    const int customCountBefore = mCustomCount;
    const int n = src.readCount(kLeastLayoutRecord, "custom layout");
    for (int i = 0; i < n; i++) {
        QString name;
        src >> name;
        const auto layout = insertCustom(name);
        layout->fCanvas->readData(src);
        layout->fTimeline->readData(src);
    }
    const int m = src.readCount(kLeastLayoutRecord, "scene layout");
    // Checked before the first scene record is applied, as the loop below indexes mLayouts by the
    // stored count.
    checkSceneLayouts(m);
    for (int i = 0; i < m; i++) {
        QString name;
        src >> name;
        // Scenes created later have their layouts nearer the front, so counting from mCustomCount
        // reaches those made during a project read before the older ones. setName leaves the
        // scene's own name untouched.
        setName(mCustomCount + i, name);
        const auto& layout = mLayouts.at(mCustomCount + i);
        layout->fCanvas->readData(src);
        layout->fTimeline->readData(src);
    }
    int current;
    src >> current;
    applyReadCurrent(current, n, customCountBefore);
}

QDomDocument LayoutHandler::writeXKL(RuntimeIdToWriteId& ids) const
{
    QDomDocument doc;
    QDomElement layouts = doc.createElement("Layouts");
    const auto writeLayout = [&](const QString& tag, const LayoutData& layout) {
        QDomElement ele = doc.createElement(tag);
        ele.setAttribute("name", layout.fName);
        ele.appendChild(writeWrapperNodeXKL(layout.fCanvas, doc, ids));
        ele.appendChild(writeWrapperNodeXKL(layout.fTimeline, doc, ids));
        layouts.appendChild(ele);
    };
    // Same order as in write, because readXKL also inserts each custom layout at the front.
    for (int i = mCustomCount - 1; i >= 0; i--)
        writeLayout("CustomLayout", *mLayouts.at(i));
    for (int i = mCustomCount; i < mLayouts.count(); i++)
        writeLayout("SceneLayout", *mLayouts.at(i));
    layouts.setAttribute("currentId", mCurrentIndex);
    doc.appendChild(layouts);
    return doc;
}

// Follows the same steps as read: custom layouts first, then the count check, the scene layouts
// and the current index. The element and attribute names must match those written by writeXKL.
void LayoutHandler::readXKL(const QDomDocument& doc, XklReadBoxesHandler& handler,
                            RuntimeIdToWriteId& ids)
{
    const QDomElement layouts = doc.firstChildElement("Layouts");
    clearCurrent();
    const int customCountBefore = mCustomCount;
    const auto readRoots = [&](const LayoutData& layout, const QDomElement& ele) {
        layout.fCanvas->readDataXKL(handler, ele.firstChildElement("CanvasLayout"), ids);
        layout.fTimeline->readDataXKL(handler, ele.firstChildElement("TimelineLayout"), ids);
    };
    const QDomNodeList customs = layouts.elementsByTagName("CustomLayout");
    for (int i = 0; i < customs.count(); i++) {
        const QDomElement ele = customs.at(i).toElement();
        readRoots(*insertCustom(ele.attribute("name")), ele);
    }
    const QDomNodeList scenes = layouts.elementsByTagName("SceneLayout");
    checkSceneLayouts(scenes.count());
    for (int i = 0; i < scenes.count(); i++) {
        const QDomElement ele = scenes.at(i).toElement();
        setName(mCustomCount + i, ele.attribute("name"));
        readRoots(*mLayouts.at(mCustomCount + i), ele);
    }
    const int current = XmlExportHelpers::stringToInt(layouts.attribute("currentId"));
    applyReadCurrent(current, customs.count(), customCountBefore);
}

// The hooks capture this handler by bare pointer, so they may be called only while it lives.
void LayoutHandler::setProjectFileHooks(ProjectFileHooks& hooks)
{
    hooks.writeLayouts = [this](kWriteStream& dst) { write(dst); };
    hooks.readLayouts = [this](kReadStream& src) { read(src); };
    hooks.writeLayoutsXKL = [this](RuntimeIdToWriteId& ids) { return writeXKL(ids); };
    hooks.readLayoutsXKL = [this](const QDomDocument& doc, XklReadBoxesHandler& handler,
                                  RuntimeIdToWriteId& ids) { readXKL(doc, handler, ids); };
}

void LayoutHandler::focusCurrentCanvas()
{
    if (mCurrentIndex == -1)
        return;
    QList<CanvasWindow*> windows;
    collectCanvasWindows(mLayouts.at(mCurrentIndex)->fCanvas->child(), windows);
    for (CanvasWindow* const window : windows) {
        // hidden ones take the keys when they are shown
        if (!window->isVisible())
            continue;
        KeyFocusTarget::KFT_sSetCurrentTarget(window);
        window->KFT_setFocus();
    }
}

// value() gives a null pointer for index -1, so mCurrent is null when no layout is current. A
// project guard also registers itself with the handler and remembers the one before it, which lets
// guards nest.
LayoutReadGuard::LayoutReadGuard(LayoutHandler& handler, const Span span)
    : mHandler(handler), mSpan(span), mOuter(handler.mProjectRead), mLayouts(handler.mLayouts),
      mCurrent(handler.mLayouts.value(handler.mCurrentIndex))
{
    for (const auto& layout : mLayouts)
        mNames << layout->fName;
    if (span == Span::project)
        handler.mProjectRead = this;
}

LayoutReadGuard::~LayoutReadGuard()
{
    // Restored even after a commit, so the handler is not left pointing at a guard that is gone.
    if (mSpan == Span::project)
        mHandler.mProjectRead = mOuter;
    if (mCommitted)
        return;
    auto& layouts = mHandler.mLayouts;
    // Backwards, because each removal shifts the layouts behind it. Afterwards the list holds only
    // layouts from the snapshot, so the index lookup for the names below cannot fail.
    for (int i = layouts.count() - 1; i >= 0; i--)
        if (!mLayouts.contains(layouts.at(i)))
            mHandler.remove(i);
    for (int i = 0; i < layouts.count(); i++)
        mHandler.setName(i, mNames.at(mLayouts.indexOf(layouts.at(i))));
    // Forces setCurrent to show the layout again even if its index is the one already current. A
    // remembered layout that has since been removed gives -1, and none stays current.
    mHandler.clearCurrent();
    if (mCurrent)
        mHandler.setCurrent(layouts.indexOf(mCurrent));
}
