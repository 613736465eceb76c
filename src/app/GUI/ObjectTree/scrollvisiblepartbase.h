#ifndef SCROLLVISIBLEPARTBASE_H
#define SCROLLVISIBLEPARTBASE_H

#include <QList>
#include <QWidget>

class MinimalScrollWidget;

// The part of a list over the viewport: as many rows as fit it, rebound to other items as
// the list scrolls. Changes reported while the event loop is busy are merged into one posted
// update, height before content.
class ScrollVisiblePartBase : public QWidget
{
public:
    explicit ScrollVisiblePartBase(MinimalScrollWidget* list);

    // a new row, child of this part
    virtual QWidget* createNewSingleWidget() = 0;
    // binds the rows to the items from the visible top
    virtual void updateVisibleWidgetsContent() = 0;

    // rebinds at once
    void setVisibleTop(int top);
    void setVisibleHeight(int height);
    int getVisibleTop() const { return mVisibleTop; }
    int getVisibleHeight() const { return mVisibleHeight; }

    void fitRowCount();
    void updateRowWidths();

    void planContentUpdate();
    void planHeightUpdate();
    void planFullUpdate();
    void refreshListHeight();
    void refreshHeightAndContent();

    const QList<QWidget*>& rows() const { return mSingleWidgets; }
    MinimalScrollWidget* parentList() const { return mParentWidget; }

protected:
    bool event(QEvent* event) override;

private:
    void postUpdate();

    bool mUpdatePosted = false;
    bool mContentUpdatePlanned = false;
    bool mHeightUpdatePlanned = false;
    int mVisibleTop = 0;
    int mVisibleHeight = 0;
    MinimalScrollWidget* const mParentWidget;
    QList<QWidget*> mSingleWidgets;
};

#endif // SCROLLVISIBLEPARTBASE_H
