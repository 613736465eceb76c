#ifndef BOXESLISTACTIONBUTTON_H
#define BOXESLISTACTIONBUTTON_H

#include <QWidget>

// A square button of the interface's widget size that reports presses and
// tracks hovering; subclasses paint it.
class BoxesListActionButton : public QWidget
{
    Q_OBJECT
public:
    explicit BoxesListActionButton(QWidget* parent = nullptr);

    bool isHovered() const { return mHover; }
signals:
    void pressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool mHover = false;
};

#endif // BOXESLISTACTIONBUTTON_H
