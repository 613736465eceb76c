#ifndef BOOKMARKEDWIDGET_H
#define BOOKMARKEDWIDGET_H

#include <QList>
#include <QWidget>

class QPushButton;

// A row or column of equal square items that scrolls item by item with an arrow at each
// end when the items do not fit.
class BookmarkedWidget : public QWidget
{
public:
    BookmarkedWidget(bool vertical, int itemSize, QWidget* parent = nullptr);

    void addWidget(QWidget* widget);
    void removeWidget(QWidget* widget);
    QWidget* getWidget(int index) const { return mWidgets.at(index); }
    int count() const { return mWidgets.count(); }

    // as long as the items, within the strip's maximum length
    void updateSize();
    void updateLayout();

    QPushButton* upArrow() const { return mUpArrow; }
    QPushButton* downArrow() const { return mDownArrow; }
    int firstShown() const { return mFirstViewed; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    // sets the length of a widget along the strip and moves it there
    void place(QWidget* widget, int pos, int length);

    const bool mVertical;
    const int mSize;
    QPushButton* mUpArrow;
    QPushButton* mDownArrow;
    QList<QWidget*> mWidgets;
    int mFirstViewed = 0;
    int mLastViewed = -1;
};

#endif // BOOKMARKEDWIDGET_H
