#ifndef FILESOURCEWIDGET_H
#define FILESOURCEWIDGET_H

#include <QPointer>
#include <QWidget>

class FileCacheHandlerAbstraction;
class FileSourceListVisibleWidget;

// One row of the files dock: the file's name, grey when selected, red when missing; it
// drags out as a file address.
class FileSourceWidget : public QWidget
{
public:
    explicit FileSourceWidget(FileSourceListVisibleWidget* parent);

    void setTargetAbstraction(FileCacheHandlerAbstraction* entry);
    FileCacheHandlerAbstraction* targetAbstraction() const { return mTarget; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    FileSourceListVisibleWidget* const mParent;
    bool mFileNameOnly = true;
    QPointer<FileCacheHandlerAbstraction> mTarget;
    int mPressX = 0;
    int mPressY = 0;
};

#endif // FILESOURCEWIDGET_H
