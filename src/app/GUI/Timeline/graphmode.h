#ifndef GRAPHMODE_H
#define GRAPHMODE_H

#include "Segments/ctrlsmode.h"
#include "keysviewmode.h"

#include <QColor>
#include <QList>

#include <memory>

class ConnContext;
class GraphAnimator;
class QrealPoint;
class StdSelfRef;

// The keys view's value curves of the animators chosen for the graph, over the view's frame
// axis and a value axis of its own: keys and their controls are clicked, rubber-banded and
// dragged, and the animation dock's commands reshape the selected segments. The scene keeps
// which animators are chosen; this mode keeps those it shows, the value axis and what is
// hovered and pressed. GUI thread.
class GraphMode : public KeysViewMode
{
public:
    GraphMode(KeysView& view, KeysGesture& gesture);
    ~GraphMode() override;

    bool acceptsPress() const override;
    void press(const QPoint& pos, bool shift) override;
    void middlePress(const QPointF& pos) override;
    void middleMove(const QPointF& pos) override;
    void drag(const QPoint& pos, qreal frames) override;
    void release(Qt::MouseButton button, bool shift) override;
    void hover(const QPoint& pos) override;
    void clearHover() override;
    void wheel(QWheelEvent* event) override;
    bool keyPress(QKeyEvent* event) override;
    bool keysTransformChanged() const override;
    void finishKeysTransform() override;
    void cancelKeysTransform() override;
    void abandonPress() override;
    void paint(QPainter& p) override;
    void resized() override;
    void framesRangeChanged() override;

    static QColor sGetAnimatorColor(int i);
    bool isSelectedForGraph(GraphAnimator* animator) const;
    // the index among the shown animators, -1 when not shown
    int animatorId(GraphAnimator* animator) const { return mAnimators.indexOf(animator); }
    void addViewedAnimator(GraphAnimator* animator);
    void removeViewedAnimator(GraphAnimator* animator);
    // the shown animators again, from the scene's list and the filter
    void updateVisible();
    void setOnlySelectedVisible(bool onlySelected);
    void setValueLinesDisabled(bool disabled);
    void resetValueScaleAndMinShown();
    void makeSegmentsSmooth(bool smooth);
    void setCtrlsMode(CtrlsMode mode);

    const QList<GraphAnimator*>& animators() const { return mAnimators; }
    qreal pixelsPerValue() const { return mPixelsPerValUnit; }
    qreal minShownValue() const { return mMinShownVal; }
    qreal valueIncrement() const { return mValueInc; }
    bool valueLinesVisible() const { return mValueLinesVisible; }
    bool onlySelectedVisible() const { return mOnlySelected; }
    // view coordinates to (value, frame) and back
    void valueAndFrameFromPos(const QPointF& pos, qreal& value, qreal& frame) const;
    QPointF posFromValueAndFrame(qreal value, qreal frame) const;
    QrealPoint* pointAtPos(const QPointF& pos) const;

private:
    void addToViewedList(GraphAnimator* animator);
    // drops a shown animator from this list only: its scene keeps its own list
    void forgetAnimator(GraphAnimator* animator);
    bool passesFilter(GraphAnimator* animator) const;
    void updateDimensions();
    // a positive, finite value scale over a finite axis
    bool hasValueGeometry() const;
    QrealPoint* pressedPoint() const;
    QrealPoint* hoveredPoint() const;
    void setHoveredPoint(QrealPoint* point);
    void moveKeysOrPoint(qreal frames, const QPoint& pos);
    // a release with a pressed point; false when none is pressed
    bool releasePoint(bool shift);
    void selectInRect(bool shift);
    void deletePressed();
    bool hasSelectedKeys() const;
    void constrainAndFinish();
    void paintValueLines(QPainter& p) const;
    QList<Animator*> animatorList() const;

    QList<GraphAnimator*> mAnimators;
    // beside mAnimators, each animator's destroyed connection
    QList<std::shared_ptr<ConnContext>> mAnimatorsConnContexts;
    bool mOnlySelected = false;
    bool mValueLinesVisible = true;
    qreal mPixelsPerValUnit = 0;
    qreal mMinShownVal = 0;
    qreal mValueInc = 0;
    int mValuePrec = 2;
    std::weak_ptr<StdSelfRef> mHoveredPoint;
    std::weak_ptr<StdSelfRef> mPressedPoint;
    // the pressed control's bounds
    qreal mMinMoveFrame = 0;
    qreal mMaxMoveFrame = 0;
    qreal mMinMoveVal = 0;
    qreal mMaxMoveVal = 0;
    qreal mMiddlePressY = 0;
    qreal mSavedMinShownValue = 0;
    // the last drag step left a key or control elsewhere than the press found it
    bool mTransformChanged = false;
};

#endif // GRAPHMODE_H
