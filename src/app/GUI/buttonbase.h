#ifndef BUTTONBASE_H
#define BUTTONBASE_H

#include <QImage>
#include <QWidget>

// A square button drawn from an image its subclass holds, as large as the interface's
// button size; any mouse button presses it.
class ButtonBase : public QWidget
{
    Q_OBJECT
public:
    ButtonBase(const QString& toolTip, QWidget* parent = nullptr);

    // a null image shows nothing; the copy shares the subclass's pixels
    void setImage(const QImage& image);
    const QImage& image() const { return mImage; }

    // runs on every press, before pressed() is emitted
    virtual void click() {}

signals:
    void released();
    void pressed();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void enterEvent(QEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    bool mHover = false;
    QImage mImage;
};

#endif // BUTTONBASE_H
