/*
 * Shows the external files announced by FilesHandler and keeps track of which are selected. Its
 * signals add and remove entries in mList, and the rows on screen are reused for whichever entries
 * are scrolled into view. Selection is stored twice, as a flag in the entry and as a pointer in
 * mSelectedList, and the two must change together. A drop only asks FilesHandler for a handler;
 * the row follows from the addedCacheHandler signal. Menu choices and drops end with editFinished.
 */
#include "filesourcelist.h"

#include "FileCacheHandlers/filecachehandler.h"
#include "FileCacheHandlers/fileshandler.h"
#include "FileCacheHandlers/videofilehandler.h"
#include "Sound/soundfilehandler.h"
#include "fileextensions.h"
#include "filesourcewidget.h"
#include "modalhooks.h"
#include "sizesetter.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>

FileCacheHandlerAbstraction::FileCacheHandlerAbstraction(FileCacheHandler* const handler,
                                                         FileSourceListVisibleWidget* const list)
    : mHandler(handler), mList(list)
{
}

// The early return matters because addToSelected appends without looking for duplicates. Selecting
// an entry twice would otherwise list it twice, and one removal would leave a stale pointer
// behind.
void FileCacheHandlerAbstraction::setSelected(const bool selected)
{
    if (selected == mSelected)
        return;
    mSelected = selected;
    if (selected)
        mList->addToSelected(this);
    else
        mList->removeFromSelected(this);
    mList->update();
}

FileSourceListVisibleWidget::FileSourceListVisibleWidget(MinimalScrollWidget* const parent)
    : ScrollVisiblePartBase(parent)
{
    // a class of its own keeps the style sheet's plain-widget background
    setAttribute(Qt::WA_StyledBackground);
    // The connections are made only here, so FilesHandler must exist before this widget is built.
    // Without it, entries come only from direct calls to addCacheHandler.
    if (FilesHandler* const files = FilesHandler::sInstance) {
        connect(files, &FilesHandler::addedCacheHandler, this,
                [this](FileCacheHandler* handler) { addCacheHandler(handler); });
        connect(files, &FilesHandler::removedCacheHandler, this,
                [this](FileCacheHandler* handler) { removeCacheHandler(handler); });
    }
}

QWidget* FileSourceListVisibleWidget::createNewSingleWidget()
{
    return new FileSourceWidget(this);
}

void FileSourceListVisibleWidget::updateVisibleWidgetsContent()
{
    const int h = kSizesUI::widget.get();
    // The index of the first entry in view: with rows of 20 and a visible top of 60, entries 0 to
    // 2 are above and the first row shows entry 3. A row height of zero would divide by zero,
    // hence the test.
    int i = h > 0 ? getVisibleTop() / h : 0;
    for (QWidget* const widget : rows()) {
        const auto row = static_cast<FileSourceWidget*>(widget);
        if (i < mList.count()) {
            row->setTargetAbstraction(mList.at(i++).get());
            row->show();
        } else {
            // Rows left over past the end of the list let go of their entry as well as hiding, so
            // none keeps showing or handling an old file.
            row->setTargetAbstraction(nullptr);
            row->hide();
        }
    }
}

void FileSourceListVisibleWidget::addCacheHandler(FileCacheHandler* const handler)
{
    // mList owns the entry; mSelectedList holds plain pointers to it, and rows hold guarded ones.
    mList << std::make_shared<FileCacheHandlerAbstraction>(handler, this);
    planFullUpdate();
}

void FileSourceListVisibleWidget::removeCacheHandler(FileCacheHandler* const handler)
{
    for (int i = 0; i < mList.count(); i++) {
        FileCacheHandlerAbstraction* const entry = mList.at(i).get();
        if (entry->handler() != handler)
            continue;
        // The pointer has to leave mSelectedList before removeAt drops the owning reference, or
        // the selection would point to a destroyed entry.
        if (entry->isSelected()) {
            mSelectedList.removeOne(entry);
            update();
        }
        mList.removeAt(i);
        planFullUpdate();
        // Stopping here means one entry is removed per call; the index would no longer fit the
        // shortened list.
        return;
    }
}

void FileSourceListVisibleWidget::addToSelected(FileCacheHandlerAbstraction* const entry)
{
    mSelectedList << entry;
}

void FileSourceListVisibleWidget::removeFromSelected(FileCacheHandlerAbstraction* const entry)
{
    mSelectedList.removeOne(entry);
}

void FileSourceListVisibleWidget::clearSelected()
{
    // setSelectedValue changes the flag alone. setSelected would call removeFromSelected and alter
    // mSelectedList while this loop walks it.
    for (FileCacheHandlerAbstraction* const entry : mSelectedList)
        entry->setSelectedValue(false);
    mSelectedList.clear();
    update();
}

QStringList FileSourceListVisibleWidget::contextMenuEntries() const
{
    QStringList entries{"Reload"};
    // Replacing needs exactly one selected file; with three selected the menu offers only Reload
    // and Delete.
    if (mSelectedList.count() == 1)
        entries << "Replace...";
    return entries << "Delete";
}

void FileSourceListVisibleWidget::showContextMenu(const QPoint& globalPos)
{
    QMenu menu(this);
    for (const QString& entry : contextMenuEntries()) {
        if (entry == "Delete")
            menu.addSeparator();
        menu.addAction(entry);
    }
    const QAction* const chosen = ModalHooks::sExecMenu(&menu, globalPos);
    // A menu closed without a choice gives null, and then no action is ended.
    if (!chosen)
        return;
    // The choice is passed on by its text, so the strings in contextMenuEntries and runChoice must
    // stay the same.
    runChoice(chosen->text());
    emit editFinished();
}

void FileSourceListVisibleWidget::runChoice(const QString& choice)
{
    // a deletion removes its entry from the selection while this runs: walk a copy, and
    // skip entries that are gone
    QList<QPointer<FileCacheHandlerAbstraction>> selection;
    for (FileCacheHandlerAbstraction* const entry : mSelectedList)
        selection << entry;
    if (choice == "Replace...") {
        if (!selection.isEmpty() && selection.first())
            selection.first()->handler()->replace();
        return;
    }
    for (const auto& entry : selection) {
        if (!entry)
            continue;
        if (choice == "Reload")
            entry->handler()->reloadAction();
        else if (choice == "Delete")
            entry->handler()->deleteAction();
    }
}

void FileSourceListVisibleWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QPen(QColor(40, 40, 40), 1, Qt::SolidLine));
    const int h = kSizesUI::widget.get();
    // Draws a line under each full row: for a height of 60 and rows of 20 at 20 and 40, as 60 is
    // past the last pixel. Testing h keeps a zero row height from looping forever.
    for (int y = h; h > 0 && y <= height() - 1; y += h)
        p.drawLine(0, y, width(), y);
}

FileSourceListScrollWidget::FileSourceListScrollWidget(ScrollArea* const parent)
    : MinimalScrollWidget(new FileSourceListVisibleWidget(this), parent)
{
    updateHeight();
}

FileSourceListVisibleWidget* FileSourceListScrollWidget::visiblePart() const
{
    // The cast holds because the constructor passes a FileSourceListVisibleWidget to the base.
    return static_cast<FileSourceListVisibleWidget*>(visiblePartBase());
}

void FileSourceListScrollWidget::updateHeight()
{
    const int h = kSizesUI::widget.get();
    // Half a row of space is kept below the last file: four files at 20 pixels give 90, and an
    // empty list 10.
    setFixedHeight(int((visiblePart()->entryCount() + 0.5) * h));
}

FileSourceList::FileSourceList(QWidget* const parent)
    : ScrollArea(parent), mScrollWidget(new FileSourceListScrollWidget(this))
{
    setWidget(mScrollWidget);
    mScrollWidget->connectToArea();
    connect(mScrollWidget->visiblePart(), &FileSourceListVisibleWidget::editFinished, this,
            &FileSourceList::editFinished);
    // One scroll step is one row, and it follows later changes of the row size.
    kSizesUI::widget.add(this,
                         [this](const int size) { verticalScrollBar()->setSingleStep(size); });
    // drops on the rows travel up to the viewport, which hands them to this area
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
}

void FileSourceList::mouseDoubleClickEvent(QMouseEvent*)
{
    emit doubleClicked();
}

void FileSourceList::dragEnterEvent(QDragEnterEvent* const event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void FileSourceList::dragMoveEvent(QDragMoveEvent* const event)
{
    event->acceptProposedAction();
}

// Registers a dropped file by its kind; kinds without a handler here are skipped like
// unknown ones.
static void registerDropped(const QString& path)
{
    FilesHandler* const files = FilesHandler::sInstance;
    if (!files || QFileInfo(path).isDir())
        return;
    const QString suffix = QFileInfo(path).suffix();
    // The suffix is what follows the last dot, so "a.b.mp4" gives "mp4". Video is tested first and
    // wins if a suffix counts as both. The returned handler is not needed; the call is made to
    // have the file registered.
    if (isVideoExt(suffix))
        files->getFileHandler<VideoFileHandler>(path);
    else if (isSoundExt(suffix))
        files->getFileHandler<SoundFileHandler>(path);
}

void FileSourceList::dropEvent(QDropEvent* const event)
{
    if (event->mimeData()->hasUrls()) {
        for (const QUrl& url : event->mimeData()->urls()) {
            // Addresses that are not local files are passed over, and the remaining ones in the
            // same drop are still handled.
            if (url.isLocalFile())
                registerDropped(url.toLocalFile());
        }
        event->acceptProposedAction();
    }
    // Sent for every drop, even one that registered nothing.
    emit editFinished();
}
