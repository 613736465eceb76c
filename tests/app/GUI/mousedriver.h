#ifndef MOUSEDRIVER_H
#define MOUSEDRIVER_H

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace kelotest {

// Mouse events sent straight to a widget with the buttons held between press and release,
// as the window system delivers them during a drag (QTest's widget moves carry no buttons).
class MouseDriver
{
public:
    explicit MouseDriver(QWidget* widget) : mWidget(widget) {}

    void press(const QPoint& pos, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        mButtons |= button;
        send(QEvent::MouseButtonPress, pos, button, modifiers);
    }
    void move(const QPoint& pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        send(QEvent::MouseMove, pos, Qt::NoButton, modifiers);
    }
    void release(const QPoint& pos, Qt::MouseButton button = Qt::LeftButton,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        mButtons &= ~Qt::MouseButtons(button);
        send(QEvent::MouseButtonRelease, pos, button, modifiers);
    }
    void click(const QPoint& pos, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        press(pos, button, modifiers);
        release(pos, button, modifiers);
    }
    void doubleClick(const QPoint& pos)
    {
        click(pos);
        send(QEvent::MouseButtonDblClick, pos, Qt::LeftButton, Qt::NoModifier);
        release(pos);
    }
    // angle in eighths of a degree, 120 a notch; false when the widget passed the step on
    bool wheel(const QPoint& pos, const QPoint& angle,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWheelEvent event(QPointF(pos), QPointF(mWidget->mapToGlobal(pos)), QPoint(), angle,
                          mButtons, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(mWidget, &event);
        return event.isAccepted();
    }

private:
    void send(QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
              Qt::KeyboardModifiers modifiers)
    {
        QMouseEvent event(type, pos, mWidget->mapToGlobal(pos), button,
                          type == QEvent::MouseButtonPress ? mButtons | button : mButtons,
                          modifiers);
        QApplication::sendEvent(mWidget, &event);
    }

    QWidget* mWidget;
    Qt::MouseButtons mButtons;
};

} // namespace kelotest

#endif // MOUSEDRIVER_H
