#ifndef DOPESHEETMODE_H
#define DOPESHEETMODE_H

#include "keysviewmode.h"

#include <QPointer>

#include <memory>

class Key;
class StdSelfRef;
class TimelineMovable;

// The keys view's rows of keys and visibility ranges: keys are clicked, rubber-banded, moved
// and scaled; ranges and their ends are dragged, and a range's menu opens on a right press.
// The keys and ranges belong to the rows' animators; this mode holds what is hovered and
// what was pressed. GUI thread.
class DopesheetMode : public KeysViewMode
{
public:
    using KeysViewMode::KeysViewMode;

    void press(const QPoint& pos, bool shift) override;
    void otherPress(const QPoint& pos, const QPoint& globalPos) override;
    void drag(const QPoint& pos, qreal frames) override;
    void release(Qt::MouseButton button, bool shift) override;
    void hover(const QPoint& pos) override;
    void clearHover() override;
    void wheel(QWheelEvent* event) override;
    bool keyPress(QKeyEvent* event) override;
    bool keysTransformChanged() const override;
    void finishKeysTransform() override;
    void cancelKeysTransform() override;
    void endDrag(bool keep) override;
    void endPress() override;
    void paintUnderGrid(QPainter& p) const override;
    void paint(QPainter& p) override;

private:
    Key* lastPressedKey() const;
    Key* hoveredKey() const;
    void setHoveredKey(Key* key);
    void setHoveredMovable(TimelineMovable* movable);
    void pressKey(Key* key, bool shift);
    void showRangeMenu(TimelineMovable* movable, const QPoint& globalPos);
    void moveRange(int frames, bool shift);
    void selectInRect(bool shift);
    void deleteSelectedKeys();

    std::weak_ptr<StdSelfRef> mHoveredKey;
    QPointer<TimelineMovable> mHoveredMovable;
    std::weak_ptr<StdSelfRef> mLastPressedKey;
    QPointer<TimelineMovable> mLastPressedMovable;
    bool mMovingRange = false;
    // the whole frames moved so far, so that a drag step moves by whole frames
    qreal mMoveDFrame = 0;
};

#endif // DOPESHEETMODE_H
