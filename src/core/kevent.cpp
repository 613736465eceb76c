/*
 * Fills the event structs by passing the shared values down a chain: a key event builds on a mouse
 * event, which builds on kEvent. The constructors that take a Qt event read it out while they run
 * and keep no pointer to it, so the structs may outlive it. The widget pointer, by contrast, is
 * stored as given and not owned.
 */
#include "kevent.h"

#include <QKeyEvent>
#include <QMouseEvent>

// In the initialisers the names in parentheses mean the parameters, not the members. The two
// callbacks are moved from, so code added to the body would have to use this->releaseMouse and
// this->grabMouse to reach the stored ones.
kEvent::kEvent(const QPointF& pos, const QPointF& lastPos, const QPointF& lastPressPos,
               bool mouseGrabbing, double scale, const QPoint& globalPos, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers, const unsigned long& timestamp,
               std::function<void()> releaseMouse, std::function<void()> grabMouse, QWidget* widget)
    : pos(pos), lastPos(lastPos), lastPressPos(lastPressPos), mouseGrabbing(mouseGrabbing),
      scale(scale), globalPos(globalPos), buttons(buttons), modifiers(modifiers),
      timestamp(timestamp), releaseMouse(std::move(releaseMouse)), grabMouse(std::move(grabMouse)),
      widget(widget)
{
}

kMouseEvent::kMouseEvent(bool synthesized, const QPointF& pos, const QPointF& lastPos,
                         const QPointF& lastPressPos, bool mouseGrabbing, double scale,
                         const QPoint& globalPos, Qt::MouseButton button, Qt::MouseButtons buttons,
                         Qt::KeyboardModifiers modifiers, const unsigned long& timestamp,
                         std::function<void()> releaseMouse, std::function<void()> grabMouse,
                         QWidget* widget)
    : kEvent(pos, lastPos, lastPressPos, mouseGrabbing, scale, globalPos, buttons, modifiers,
             timestamp, std::move(releaseMouse), std::move(grabMouse), widget),
      synthesized(synthesized), button(button)
{
}

// Takes everything it can from e, which must not be null, and leaves the rest to the constructor
// above. The screen position is rounded to the nearest pixel: 10.6 becomes 11, where a plain cast
// would give 10.
kMouseEvent::kMouseEvent(const QPointF& pos, const QPointF& lastPos, const QPointF& lastPressPos,
                         bool mouseGrabbing, double scale, const QMouseEvent* e,
                         std::function<void()> releaseMouse, std::function<void()> grabMouse,
                         QWidget* widget)
    : kMouseEvent(e->source() != Qt::MouseEventNotSynthesized, pos, lastPos, lastPressPos,
                  mouseGrabbing, scale,
                  QPoint(qRound(e->screenPos().x()), qRound(e->screenPos().y())), e->button(),
                  e->buttons(), e->modifiers(), e->timestamp(), std::move(releaseMouse),
                  std::move(grabMouse), widget)
{
}

// A key event has no pointer data, so the caller supplies the positions and held buttons, while
// modifiers and timestamp come from e. No button caused the event, hence Qt::NoButton, and it
// counts as synthesized.
kKeyEvent::kKeyEvent(const QPointF& pos, const QPointF& lastPos, const QPointF& lastPressPos,
                     bool mouseGrabbing, double scale, const QPoint& globalPos,
                     Qt::MouseButtons buttons, const QKeyEvent* e,
                     std::function<void()> releaseMouse, std::function<void()> grabMouse,
                     QWidget* widget)
    : kMouseEvent(true, pos, lastPos, lastPressPos, mouseGrabbing, scale, globalPos, Qt::NoButton,
                  buttons, e->modifiers(), e->timestamp(), std::move(releaseMouse),
                  std::move(grabMouse), widget),
      autorepeat(e->isAutoRepeat()), type(e->type()), key(e->key())
{
}
