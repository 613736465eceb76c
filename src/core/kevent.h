#ifndef KEVENT_H
#define KEVENT_H

#include <QPoint>
#include <QPointF>

#include <functional>

class QKeyEvent;
class QMouseEvent;
class QWidget;

// A pointer event in scene coordinates, with what the scene needs of the view that sent
// it: its zoom, its mouse grab and the widget to parent menus on.
struct kEvent
{
    kEvent(const QPointF& pos, const QPointF& lastPos, const QPointF& lastPressPos,
           bool mouseGrabbing, double scale, const QPoint& globalPos, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers modifiers, const unsigned long& timestamp,
           std::function<void()> releaseMouse, std::function<void()> grabMouse, QWidget* widget);

    QPointF pos;
    QPointF lastPos;
    QPointF lastPressPos;
    bool mouseGrabbing;
    // Scene to view; 1 / scale turns screen distances into scene units.
    double scale;
    QPoint globalPos;
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
    unsigned long timestamp;
    std::function<void()> releaseMouse;
    std::function<void()> grabMouse;
    QWidget* widget;
};

struct kMouseEvent : public kEvent
{
    kMouseEvent(bool synthesized, const QPointF& pos, const QPointF& lastPos,
                const QPointF& lastPressPos, bool mouseGrabbing, double scale,
                const QPoint& globalPos, Qt::MouseButton button, Qt::MouseButtons buttons,
                Qt::KeyboardModifiers modifiers, const unsigned long& timestamp,
                std::function<void()> releaseMouse, std::function<void()> grabMouse,
                QWidget* widget);
    kMouseEvent(const QPointF& pos, const QPointF& lastPos, const QPointF& lastPressPos,
                bool mouseGrabbing, double scale, const QMouseEvent* e,
                std::function<void()> releaseMouse, std::function<void()> grabMouse,
                QWidget* widget);

    // Qt made the event from another device's input.
    bool synthesized;
    Qt::MouseButton button;
};

// A key event handed to the scene's keyboard handlers, which may pass it on as a mouse
// event where a transform must be applied again.
struct kKeyEvent : public kMouseEvent
{
    kKeyEvent(const QPointF& pos, const QPointF& lastPos, const QPointF& lastPressPos,
              bool mouseGrabbing, double scale, const QPoint& globalPos, Qt::MouseButtons buttons,
              const QKeyEvent* e, std::function<void()> releaseMouse,
              std::function<void()> grabMouse, QWidget* widget);

    bool autorepeat;
    int type;
    int key;
};

#endif // KEVENT_H
