#ifndef CLOSABLECONTAINER_H
#define CLOSABLECONTAINER_H

#include <QWidget>

class QCheckBox;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

// A label row over content that an arrow button folds away; optionally with a check box in
// front. Starts folded.
class ClosableContainer : public QWidget
{
public:
    explicit ClosableContainer(QWidget* parent = nullptr);

    void setLabelWidget(QWidget* widget);
    void addContentWidget(QWidget* widget);
    void setContentVisible(bool visible);
    bool contentVisible() const;

    void setCheckable(bool checkable);
    void setChecked(bool checked);
    // true without a check box
    bool isChecked() const;
    QCheckBox* checkBox() const { return mCheckBox; }

private:
    QHBoxLayout* mMainLayout;
    QVBoxLayout* mVLayout;
    QWidget* mLabelWidget = nullptr;
    QWidget* mContentWidget;
    QVBoxLayout* mContentLayout;
    QList<QWidget*> mContents;
    QPushButton* mContentArrow;
    QCheckBox* mCheckBox = nullptr;
};

#endif // CLOSABLECONTAINER_H
