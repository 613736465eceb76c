#ifndef ARRAYWIDGET_H
#define ARRAYWIDGET_H

#include <QWidget>

class QBoxLayout;
class QPushButton;

// A sliding window over a list of widgets, moved one item at a time by its previous
// and next buttons. Holds at most a maximum count; inserting past it drops the last.
class ArrayWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ArrayWidget(Qt::Orientation orientation, QWidget* parent = nullptr);

    void setOrientation(Qt::Orientation orientation);
    void insertWidget(int index, QWidget* widget);
    void appendWidget(QWidget* widget) { insertWidget(mWidgets.count(), widget); }
    void prependWidget(QWidget* widget) { insertWidget(0, widget); }
    // deletes it; false when it is not an item
    bool removeWidget(QWidget* widget);
    void setMaximumCount(int count);
    void setFirstVisible(int index);

    const QList<QWidget*>& widgets() const { return mWidgets; }
    int firstVisible() const { return mFirstVisible; }
    QPushButton* prevButton() const { return mPrevButton; }
    QPushButton* nextButton() const { return mNextButton; }

public slots:
    void nextButtonPressed();
    void prevButtonPressed();

protected:
    virtual void widgetAdded(QWidget*) {}
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateShown();
    void updateIcons();

    int mWindowSize = 5;
    int mMaximumCount = 10;
    int mFirstVisible = 0;
    Qt::Orientation mOrientation = Qt::Horizontal;
    QList<QWidget*> mWidgets;
    QBoxLayout* mLayout = nullptr;
    QPushButton* mNextButton;
    QPushButton* mPrevButton;
};

#endif // ARRAYWIDGET_H
