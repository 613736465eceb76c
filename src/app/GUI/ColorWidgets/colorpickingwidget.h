#ifndef COLORPICKINGWIDGET_H
#define COLORPICKINGWIDGET_H

#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>

class QScreen;

// Covers the screen with an image of it taken at opening, shows the colour under the
// pointer beside it and reports a left click's colour. Any other way out closes it
// without a colour; it deletes itself when closed.
class ColorPickingWidget : public QWidget
{
    Q_OBJECT
public:
    ColorPickingWidget(QScreen* screen, QWidget* parent = nullptr);

    // a picker over the main window's screen whose colour goes to picked while owner lives
    static ColorPickingWidget* sPickOnMainScreen(QWidget* owner,
                                                 const std::function<void(QColor)>& picked);

    QColor pickedColor() const { return mCurrentColor; }

signals:
    void colorSelected(QColor);
    // after a picked colour; the holder of the document ends the action
    void editFinished();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void pickAt(const QPoint& pos);

    QImage mScreenshot;
    QColor mCurrentColor;
    int mCursorX = 0;
    int mCursorY = 0;
};

#endif // COLORPICKINGWIDGET_H
