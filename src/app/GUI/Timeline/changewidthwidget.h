#ifndef CHANGEWIDTHWIDGET_H
#define CHANGEWIDTHWIDGET_H

#include <QWidget>

// A vertical handle dragged sideways to set the width of the pane on its left.
class ChangeWidthWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ChangeWidthWidget(QWidget* parent = nullptr);

    // at the current width minus 5, at the top
    void updatePos();
    int getCurrentWidth() const { return mCurrentWidth; }

signals:
    void widthSet(int width);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void enterEvent(QEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    bool mHover = false;
    bool mPressed = false;
    int mCurrentWidth = 400;
    int mPressX = 0;
};

#endif // CHANGEWIDTHWIDGET_H
