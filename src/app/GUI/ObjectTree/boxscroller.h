#ifndef BOXSCROLLER_H
#define BOXSCROLLER_H

#include "scrollwidgetvisiblepart.h"

#include <QTimer>

class Canvas;
class GraphSelection;
class QMimeData;
class ScrollWidget;
class SWT_Abstraction;
class TimelineHighlightWidget;

// The visible part of the object tree: its rows, the separators between them, and drops of
// boxes, effects and files on rows, with scrolling by itself near its edges.
class BoxScroller : public ScrollWidgetVisiblePart
{
    Q_OBJECT
public:
    enum class DropType
    {
        none,
        on,
        into
    };
    struct DropTarget
    {
        SWT_Abstraction* fTargetParent = nullptr;
        int fTargetId = 0;
        DropType fDropType = DropType::none;

        bool isValid() const { return fTargetParent && fDropType != DropType::none; }
    };

    explicit BoxScroller(ScrollWidget* parent);

    QWidget* createNewSingleWidget() override;

    Canvas* getCurrentScene() const { return mCurrentScene; }
    void setCurrentScene(Canvas* scene) { mCurrentScene = scene; }
    GraphSelection* getKeysView() const { return mKeysView; }
    void setKeysView(GraphSelection* keysView) { mKeysView = keysView; }
    // the row overlay, made on the first call, under the rows; a row the pointer enters is
    // its hovered row
    TimelineHighlightWidget* requestHighlighter();

    // the target the pointer at the list's y points at; the indicator set with it
    DropTarget getClosestDropTarget(int y);
    const DropTarget& currentDropTarget() const { return mCurrentDropTarget; }
    const QRect& dropIndicator() const { return mCurrentDragRect; }
    bool isAutoScrolling() const { return mScrollTimer.isActive(); }

signals:
    // a row's edit or a drop is over; the holder of the document ends the action
    void editFinished();
    // a drag changed a value; the holder of the document redraws the scenes
    void editChanging();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool tryDropInto(SWT_Abstraction* abstraction, int index, DropTarget& result) const;
    bool tryOn(SWT_Abstraction* abstraction, QWidget* row, DropTarget& result);
    bool tryIntoParent(SWT_Abstraction* abstraction, QWidget* row, bool below, DropTarget& result);
    void updateDropTarget();
    void stopScrolling();
    void scrollUp();
    void scrollDown();
    void autoScrollFor(int y);
    void clearDrag();

    TimelineHighlightWidget* mHighlighter = nullptr;
    Canvas* mCurrentScene = nullptr;
    QRect mCurrentDragRect;
    int mLastDragMoveY = 0;
    QTimer mScrollTimer;
    GraphSelection* mKeysView = nullptr;
    const QMimeData* mCurrentMimeData = nullptr;
    DropTarget mCurrentDropTarget;
};

#endif // BOXSCROLLER_H
