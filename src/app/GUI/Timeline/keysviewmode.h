#ifndef KEYSVIEWMODE_H
#define KEYSVIEWMODE_H

#include <QList>
#include <QtGlobal>

#include <memory>

class Animator;
struct KeysGesture;
class KeysView;
class QKeyEvent;
class QPainter;
class QPoint;
class QPointF;
class QWheelEvent;
class StdSelfRef;

// what a weak reference to a key or point still holds, or null
template <class T> T* lockedAs(const std::weak_ptr<StdSelfRef>& weak)
{
    const auto held = weak.lock();
    return static_cast<T*>(held.get());
}

// What one mode of the keys view does with the input the view hands it. The view keeps the
// frame axis, the rows, the key selection, the grab, scrolling and the commands both modes
// share, and asks its current mode for the rest. Positions are in view coordinates, x
// already less half a row. GUI thread.
class KeysViewMode
{
public:
    KeysViewMode(KeysView& view, KeysGesture& gesture) : mView(view), mGesture(gesture) {}
    virtual ~KeysViewMode() = default;

    // false while the mode has no geometry to place a press on
    virtual bool acceptsPress() const;
    // a left press, the gesture's press position already set
    virtual void press(const QPoint& pos, bool shift) = 0;
    // a press of another button that cancelled no transform
    virtual void otherPress(const QPoint& pos, const QPoint& globalPos);
    virtual void middlePress(const QPointF& pos);
    virtual void middleMove(const QPointF& pos);
    // a drag step: the frames moved since the press, a typed value already applied
    virtual void drag(const QPoint& pos, qreal frames) = 0;
    // the release that ends a press
    virtual void release(Qt::MouseButton button, bool shift) = 0;
    // the pointer over the view with nothing pressed
    virtual void hover(const QPoint& pos) = 0;
    // the pointer left the view or the view left this mode
    virtual void clearHover() = 0;
    virtual void wheel(QWheelEvent* event) = 0;
    // a key the view's shared commands left, with keys selected; true when used
    virtual bool keyPress(QKeyEvent* event) = 0;
    // the key transform a drag or a key started: whether it left anything other than it
    // found it, and its end
    virtual bool keysTransformChanged() const = 0;
    virtual void finishKeysTransform() = 0;
    virtual void cancelKeysTransform() = 0;
    // Return or Escape during a press that moves no keys
    virtual void endDrag(bool keep);
    // the press ended; a failure abandons it
    virtual void endPress();
    virtual void abandonPress();
    // drawn before the frame grid, and over it
    virtual void paintUnderGrid(QPainter& p) const;
    virtual void paint(QPainter& p) = 0;
    // the view's size or frame range changed while this mode was shown
    virtual void resized();
    virtual void framesRangeChanged();

protected:
    // scales the selected keys of the animators about the scene's frame, by the drag's
    // distance from the press
    void scaleKeys(const QPoint& pos, const QList<Animator*>& animators);

    KeysView& mView;
    KeysGesture& mGesture;

private:
    Q_DISABLE_COPY(KeysViewMode)
};

#endif // KEYSVIEWMODE_H
