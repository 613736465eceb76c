#ifndef FILESOURCELIST_H
#define FILESOURCELIST_H

#include "GUI/scrollarea.h"
#include "minimalscrollwidget.h"
#include "scrollvisiblepartbase.h"

#include <QPointer>

#include <memory>

class FileCacheHandler;
class FileSourceListVisibleWidget;

// One listed file: its handler and whether the user selected it.
class FileCacheHandlerAbstraction : public QObject
{
public:
    FileCacheHandlerAbstraction(FileCacheHandler* handler, FileSourceListVisibleWidget* list);

    void setSelected(bool selected);
    bool isSelected() const { return mSelected; }
    void setSelectedValue(bool selected) { mSelected = selected; }
    FileCacheHandler* handler() const { return mHandler; }

private:
    FileCacheHandler* const mHandler;
    FileSourceListVisibleWidget* const mList;
    bool mSelected = false;
};

// The rows over the project's external files, with their selection and menu.
class FileSourceListVisibleWidget : public ScrollVisiblePartBase
{
    Q_OBJECT
public:
    explicit FileSourceListVisibleWidget(MinimalScrollWidget* parent);

    QWidget* createNewSingleWidget() override;
    void updateVisibleWidgetsContent() override;

    void addCacheHandler(FileCacheHandler* handler);
    void removeCacheHandler(FileCacheHandler* handler);
    void clearSelected();
    void showContextMenu(const QPoint& globalPos);
    // the menu's entries for the selection
    QStringList contextMenuEntries() const;

    void addToSelected(FileCacheHandlerAbstraction* entry);
    void removeFromSelected(FileCacheHandlerAbstraction* entry);
    const QList<FileCacheHandlerAbstraction*>& selected() const { return mSelectedList; }
    int entryCount() const { return mList.count(); }

signals:
    // a menu choice ran; the holder of the document ends the action
    void editFinished();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void runChoice(const QString& choice);

    QList<FileCacheHandlerAbstraction*> mSelectedList;
    QList<std::shared_ptr<FileCacheHandlerAbstraction>> mList;
};

// The tall list of the files dock.
class FileSourceListScrollWidget : public MinimalScrollWidget
{
public:
    explicit FileSourceListScrollWidget(ScrollArea* parent);

    void updateHeight() override;
    FileSourceListVisibleWidget* visiblePart() const;
};

// The "Files" dock's list: every external file the project uses, one row each; files and
// folders dropped on it are registered.
class FileSourceList : public ScrollArea
{
    Q_OBJECT
public:
    explicit FileSourceList(QWidget* parent = nullptr);

    FileSourceListScrollWidget* list() const { return mScrollWidget; }

signals:
    void doubleClicked();
    // a menu choice or a drop is over; the holder of the document ends the action
    void editFinished();

protected:
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    FileSourceListScrollWidget* const mScrollWidget;
};

#endif // FILESOURCELIST_H
