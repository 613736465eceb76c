#ifndef KEYSVIEW_H
#define KEYSVIEW_H

#include "GUI/keyfocustarget.h"
#include "framerange.h"
#include "valueinput.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class Animator;
class BoxScrollWidget;
class BoxSingleWidget;
class Canvas;
class Key;
class KeysClipboard;
class StdSelfRef;
class TimelineMovable;

// The keys and visibility ranges of the rows a tree list shows, over a frame axis: keys are
// selected by click or rubber band, moved, scaled, copied, pasted and deleted; ranges are
// dragged. Rows, keys and animators belong to others; every change goes through animator
// operations that record their own undo entries.
class KeysView : public QWidget, public KeyFocusTarget
{
    Q_OBJECT
public:
    KeysView(BoxScrollWidget* rows, QWidget* parent = nullptr);
    ~KeysView() override;

    void setCurrentScene(Canvas* scene);
    Canvas* currentScene() const;
    void setFramesRange(const FrameRange& range);
    void setViewedVerticalRange(int top, int bottom);
    int getMinViewedFrame() const { return mMinViewedFrame; }
    int getMaxViewedFrame() const { return mMaxViewedFrame; }
    qreal getPixelsPerFrame() const { return mPixelsPerFrame; }
    // positive and finite: the axis has room for the range
    bool hasFrameGeometry() const;
    // the x of a frame's centre and the frame of an x, in view coordinates
    qreal frameToX(qreal frame) const;
    qreal xToFrame(qreal x) const;

    void getKeysInRect(QRectF frameRect, qreal pixelsPerFrame, QList<Key*>& keys) const;
    void addKeyToSelection(Key* key);
    void removeKeyFromSelection(Key* key);
    void clearKeySelection();
    // forgets the animators without touching their keys
    void clearKeySelectionList();
    const QList<Animator*>& selectedKeysAnimators() const { return mSelectedKeysAnimators; }
    void cancelTransform();
    void finishTransform();
    void handleMouseMove(const QPoint& pos, Qt::MouseButtons buttons);

    Key* getKeyAtPos(int x, int y) const;
    TimelineMovable* getMovableAtPos(int x, int y) const;
    bool isPressed() const { return mPressed; }
    bool isMovingKeys() const { return mMovingKeys; }
    bool isScalingKeys() const { return mScalingKeys; }
    bool isSelecting() const { return mSelecting; }
    const QRectF& selectionRect() const { return mSelectionRect; }
    const ValueInput& valueInput() const { return mValueInput; }
    bool isAutoScrolling() const { return mScrollTimer.isActive(); }

    bool KFT_keyPressEvent(QKeyEvent* event) override;
    void KFT_setFocus() override;
    void KFT_clearFocus() override;

signals:
    void changedViewedFrames(FrameRange range);
    void wheelEventSignal(QWheelEvent* event);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // runs fn; a failure is reported once, the grab released and the action ended
    void guarded(const std::function<void()>& fn);
    void updatePixelsPerFrame();
    BoxSingleWidget* rowAt(int y) const;
    QPoint viewPos(const QPointF& pos) const;
    Key* lastPressedKey() const;
    Key* hoveredKey() const;
    void setHoveredKey(Key* key);
    void clearHovered();
    void updateHovered(const QPoint& pos);
    void press(QMouseEvent* event);
    void release(QMouseEvent* event);
    void pressKey(Key* key, bool shift);
    void showRangeMenu(TimelineMovable* movable, const QPoint& globalPos);
    void applyMove(const QPoint& pos, Qt::MouseButtons buttons);
    void moveMovable(int inc, bool shift);
    void startKeyboardTransform(TransformMode mode);
    void finishAction();
    void endPress();
    void grabInput();
    void ungrab();
    void scrollBy(int frames);
    void updateAutoScroll(int x);
    void stopAutoScroll();
    // a copy of the selected keys, as the clipboard would hold it
    std::shared_ptr<KeysClipboard> copySelectedKeys() const;
    void pasteSelecting(const KeysClipboard& clipboard, int frame, bool merge);
    bool handleKeyCommand(QKeyEvent* event);
    void paintGrid(QPainter& p) const;
    void paintKeys(QPainter& p);

    ValueInput mValueInput;
    QPoint mLastMovePos;
    QTimer mScrollTimer;
    QPointer<TimelineMovable> mHoveredMovable;
    std::weak_ptr<StdSelfRef> mHoveredKey;
    bool mPressed = false;
    int mViewedTop = 0;
    BoxScrollWidget* const mBoxesListWidget;
    QRectF mSelectionRect;
    bool mSelecting = false;
    qreal mPixelsPerFrame = 0;
    QPointF mMiddlePressPos;
    QPointer<TimelineMovable> mLastPressedMovable;
    std::weak_ptr<StdSelfRef> mLastPressedKey;
    bool mFirstMove = false;
    qreal mMoveDFrame = 0;
    QPoint mPressPos;
    bool mMovingKeys = false;
    bool mScalingKeys = false;
    bool mMovingRect = false;
    QPointer<Canvas> mCurrentScene;
    QMetaObject::Connection mSceneSelectionConnection;
    QList<Animator*> mSelectedKeysAnimators;
    int mMinViewedFrame = 0;
    int mMaxViewedFrame = 50;
    int mSavedMinViewedFrame = 0;
    int mSavedMaxViewedFrame = 0;
};

#endif // KEYSVIEW_H
