#ifndef KEYSVIEW_H
#define KEYSVIEW_H

#include "GUI/ObjectTree/graphselection.h"
#include "GUI/keyfocustarget.h"
#include "framerange.h"
#include "keysgesture.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class Animator;
class BoxScrollWidget;
class BoxSingleWidget;
class Canvas;
class Document;
class DopesheetMode;
class GraphAnimator;
class GraphMode;
class Key;
class QrealPoint;
class KeysClipboard;
class KeysViewDuplicate;
class KeysViewMode;
class TimelineHighlightWidget;
class TimelineMovable;

// A frame axis over the rows a tree list shows, in one of two modes: the dopesheet (the rows'
// keys and visibility ranges) or the graph (the value curves of the animators chosen for it).
// The view keeps the axis's geometry and scrolling, the frame under the cursor, the rows, the
// key selection, the grab and the key commands both modes share; its current mode answers
// presses, drags, releases, its own keys and painting. Rows, keys and animators belong to
// others; every change goes through animator operations that record their own undo entries.
// GUI thread.
class KeysView : public QWidget, public KeyFocusTarget, public GraphSelection
{
    Q_OBJECT
public:
    KeysView(Document& document, BoxScrollWidget* rows, QWidget* parent = nullptr);
    ~KeysView() override;

    void setCurrentScene(Canvas* scene);
    Canvas* currentScene() const;
    BoxScrollWidget* rows() const { return mBoxesListWidget; }
    void setFramesRange(const FrameRange& range);
    void setViewedVerticalRange(int top, int bottom);
    // the rows' content y at the view's top
    int viewedTop() const { return mViewedTop; }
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
    // a widget position in view coordinates (x less half a row)
    QPoint viewPos(const QPointF& pos) const;

    void getKeysInRect(QRectF frameRect, qreal pixelsPerFrame, QList<Key*>& keys) const;
    void addKeyToSelection(Key* key);
    void removeKeyFromSelection(Key* key);
    void clearKeySelection();
    // forgets the animators without touching their keys
    void clearKeySelectionList();
    void deleteSelectedKeys();
    const QList<Animator*>& selectedKeysAnimators() const { return mSelectedKeysAnimators; }
    // end the press under way, keeping or undoing what it did
    void cancelTransform();
    void finishTransform();
    // Ends a key transform under way: kept (recorded, keys sharing a frame merged) only when
    // it changed something, otherwise undone, so that it records nothing.
    void endKeysTransform(bool keep);
    void handleMouseMove(const QPoint& pos, Qt::MouseButtons buttons);
    // ends the document's action after an edit
    void finishAction();

    Key* getKeyAtPos(int x, int y) const;
    TimelineMovable* getMovableAtPos(int x, int y) const;
    bool isPressed() const { return mGesture.pressed; }
    bool isScalingKeys() const { return mGesture.scalingKeys; }
    bool isSelecting() const { return mGesture.selecting; }
    const QRectF& selectionRect() const { return mGesture.selectionRect; }
    const ValueInput& valueInput() const { return mGesture.valueInput; }
    bool isAutoScrolling() const { return mScrollTimer.isActive(); }

    // Graph view, switched by the timeline pane; the animation dock holds the actions below.
    // Switching during a key transform cancels it.
    void setGraphViewed(bool viewed);
    bool graphViewed() const;
    bool graphIsSelectedForGraph(GraphAnimator* animator) const override;
    int graphGetAnimatorId(GraphAnimator* animator) const override;
    static QColor sGetAnimatorColor(int i);
    QColor graphAnimatorColor(int id) const override { return sGetAnimatorColor(id); }
    void graphAddViewedAnimator(GraphAnimator* animator) override;
    void graphRemoveViewedAnimator(GraphAnimator* animator) override;
    void graphUpdateVisible();
    void graphMakeSegmentsLinearAction();
    void graphMakeSegmentsSmoothAction();
    void graphSetSmoothCtrlAction();
    void graphSetSymmetricCtrlAction();
    void graphSetCornerCtrlAction();
    void graphResetValueScaleAndMinShownAction();
    void graphSetValueLinesDisabled(bool disabled);
    void graphSetOnlySelectedVisible(bool onlySelected);
    const QList<GraphAnimator*>& graphAnimators() const;
    qreal graphPixelsPerValue() const;
    qreal graphMinShownValue() const;
    qreal graphValueIncrement() const;
    bool graphValueLinesVisible() const;
    bool graphOnlySelectedVisible() const;
    // (value, frame) to view coordinates (x already less h / 2)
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
    void press(QMouseEvent* event);
    void release(QMouseEvent* event);
    void applyMove(const QPoint& pos);
    void startKeyboardTransform(TransformMode mode);
    void endPress();
    void grabInput();
    void ungrab();
    void scrollBy(int frames);
    void updateAutoScroll(int x);
    void stopAutoScroll();
    // a copy of the selected keys, as the clipboard would hold it
    std::shared_ptr<KeysClipboard> copySelectedKeys() const;
    void pasteSelecting(const KeysClipboard& clipboard, int frame, bool merge);
    void startDuplicate();
    // the selected keys one frame on, as one step
    void nudgeSelectedKeys(int frames);
    bool handleKeyCommand(QKeyEvent* event);
    void paintGrid(QPainter& p) const;

    KeysGesture mGesture;
    QPoint mLastMovePos;
    QTimer mScrollTimer;
    TimelineHighlightWidget* mHighlighter = nullptr;
    int mViewedTop = 0;
    // whose actions, active scene and keys clipboard the view uses
    Document& mDocument;
    BoxScrollWidget* const mBoxesListWidget;
    qreal mPixelsPerFrame = 0;
    QPointF mMiddlePressPos;
    QPointer<Canvas> mCurrentScene;
    QMetaObject::Connection mSceneSelectionConnection;
    QMetaObject::Connection mSceneDestroyedConnection;
    QList<Animator*> mSelectedKeysAnimators;
    int mMinViewedFrame = 0;
    int mMaxViewedFrame = 50;
    int mSavedMinViewedFrame = 0;
    int mSavedMaxViewedFrame = 0;

    // the copies of a Shift+D until its move ends
    std::unique_ptr<KeysViewDuplicate> mDuplicate;
    const std::unique_ptr<DopesheetMode> mDopesheet;
    const std::unique_ptr<GraphMode> mGraph;
    KeysViewMode* mMode;
};

#endif // KEYSVIEW_H
