#ifndef KEYSVIEW_H
#define KEYSVIEW_H

#include "GUI/keyfocustarget.h"
#include "Segments/ctrlsmode.h"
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
class ConnContext;
class GraphAnimator;
class Key;
class QrealPoint;
class KeysClipboard;
class StdSelfRef;
class TimelineHighlightWidget;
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
    // the row overlay over the view, made on the first call
    TimelineHighlightWidget* requestHighlighter();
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

    // Graph view: the value curves of the animators chosen for the graph over the same frame
    // axis, instead of the rows of keys. The timeline pane switches it; the animation dock
    // holds the actions below.
    void setGraphViewed(bool viewed);
    bool graphViewed() const { return mGraphViewed; }
    bool graphIsSelectedForGraph(GraphAnimator* animator) const;
    // the index among the shown animators, -1 when not shown
    int graphGetAnimatorId(GraphAnimator* animator) const;
    static QColor sGetAnimatorColor(int i);
    void graphAddViewedAnimator(GraphAnimator* animator);
    void graphRemoveViewedAnimator(GraphAnimator* animator);
    void graphUpdateVisible();
    void graphMakeSegmentsLinearAction();
    void graphMakeSegmentsSmoothAction();
    void graphSetSmoothCtrlAction();
    void graphSetSymmetricCtrlAction();
    void graphSetCornerCtrlAction();
    void graphResetValueScaleAndMinShownAction();
    void graphSetValueLinesDisabled(bool disabled);
    void graphSetOnlySelectedVisible(bool onlySelected);
    const QList<GraphAnimator*>& graphAnimators() const { return mGraphAnimators; }
    qreal graphPixelsPerValue() const { return mPixelsPerValUnit; }
    qreal graphMinShownValue() const { return mMinShownVal; }
    qreal graphValueIncrement() const { return mValueInc; }
    int graphValuePrecision() const { return mValuePrec; }
    bool graphValueLinesVisible() const { return mValueLinesVisible; }
    bool graphOnlySelectedVisible() const { return mGraphOnlySelected; }
    // view coordinates (x already less h / 2) to (value, frame) and back
    void graphGetValueAndFrameFromPos(const QPointF& pos, qreal& value, qreal& frame) const;
    QPointF graphPosFromValueAndFrame(qreal value, qreal frame) const;
    QrealPoint* graphGetPointAtPos(const QPointF& pos) const;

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

    void graphPaint(QPainter& p);
    void graphPaintValueLines(QPainter& p) const;
    void graphMousePress(const QPoint& pos);
    // a release with a pressed point; false when none is pressed
    bool graphMouseRelease(bool shift);
    void graphApplyMove(qreal frames, const QPoint& pos);
    void graphUpdateHovered(const QPoint& pos);
    void graphSetHoveredPoint(QrealPoint* point);
    void graphWheelEvent(QWheelEvent* event);
    void graphMiddlePress(const QPointF& pos);
    void graphMiddleMove(const QPointF& pos);
    void graphDeletePressed();
    void graphAddToViewedAnimatorList(GraphAnimator* animator);
    // drops a shown animator from the view's list only: its scene keeps its own list
    void graphForgetAnimator(GraphAnimator* animator);
    bool graphPassesFilter(GraphAnimator* animator) const;
    void graphResetValueScaleAndMinShown();
    void graphUpdateDimensions();
    void graphMakeSegmentsSmooth(bool smooth);
    void graphSetCtrlsModeAction(CtrlsMode mode);
    void graphConstrainAndFinish();
    void graphFinishTransform();
    void graphCancelTransform();
    // a positive, finite value scale over a finite axis
    bool graphHasValueGeometry() const;
    void deleteSelectedKeys();
    // the animators a key transform runs on
    QList<Animator*> keysTransformAnimators() const;
    QrealPoint* graphPressedPoint() const;
    QrealPoint* graphHoveredPoint() const;
    bool graphHasSelectedKeys() const;

    ValueInput mValueInput;
    QPoint mLastMovePos;
    QTimer mScrollTimer;
    QPointer<TimelineMovable> mHoveredMovable;
    TimelineHighlightWidget* mHighlighter = nullptr;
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
    QMetaObject::Connection mSceneDestroyedConnection;
    QList<Animator*> mSelectedKeysAnimators;
    int mMinViewedFrame = 0;
    int mMaxViewedFrame = 50;
    int mSavedMinViewedFrame = 0;
    int mSavedMaxViewedFrame = 0;

    bool mGraphViewed = false;
    QList<GraphAnimator*> mGraphAnimators;
    // beside mGraphAnimators, each animator's destroyed connection
    QList<std::shared_ptr<ConnContext>> mGraphAnimatorsConnContexts;
    bool mGraphOnlySelected = false;
    bool mValueLinesVisible = true;
    qreal mPixelsPerValUnit = 0;
    qreal mMinShownVal = 0;
    qreal mValueInc = 0;
    int mValuePrec = 2;
    std::weak_ptr<StdSelfRef> mHoveredPoint;
    std::weak_ptr<StdSelfRef> mGPressedPoint;
    qreal mMinMoveFrame = 0;
    qreal mMaxMoveFrame = 0;
    qreal mMinMoveVal = 0;
    qreal mMaxMoveVal = 0;
    qreal mSavedMinShownValue = 0;
};

#endif // KEYSVIEW_H
