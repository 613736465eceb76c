#ifndef SEGMENT1DEDITOR_H
#define SEGMENT1DEDITOR_H

#include "Segments/qcubicsegment1d.h"
#include "conncontext.h"

#include <QPainterPath>
#include <QPointer>
#include <QWidget>

class qCubicSegment1DAnimator;

// The graph of one cubic curve over t from 0 to 1, its four values shown as points at
// t = 0, 1/3, 2/3 and 1 and dragged up and down; the wheel pans and, with Ctrl, zooms.
// Edits go straight into the bound animator; the owner groups them for undo.
class Segment1DEditor : public QWidget
{
    Q_OBJECT
public:
    Segment1DEditor(qreal minValue, qreal maxValue, QWidget* parent = nullptr);

    void setTarget(qCubicSegment1DAnimator* target);
    void updateFromTarget();
    void setCurrentSegment(const qCubicSegment1D& segment);
    const qCubicSegment1D& currentSegment() const { return mCurrentSegment; }
    void setMinMax(qreal min, qreal max);
    void setMargin(qreal margin);
    void setPointRadius(qreal radius);

    QPointF relPosToGlobal(const QPointF& relPos) const;
    QPointF globalPosToRelPos(const QPointF& pos) const;
    // 4 for none
    int pressedPoint() const { return mPressedPoint; }
    qreal verticalMargin() const { return mVerticalMargin; }
    qreal verticalShift() const { return mVerticalShift; }

signals:
    void editingCanceled();
    void editingStarted();
    void editingFinished();
    void segmentEdited(qCubicSegment1D);
    void segmentChanged(qCubicSegment1D);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void updatePath();
    void updateDimensions();
    qreal valueSpan() const;
    QPointF pointRelPos(int index) const;
    void setPointValue(int index, qreal value);

    ConnContext mTargetConn;
    QPointer<qCubicSegment1DAnimator> mTarget;
    qCubicSegment1D mCurrentSegment;
    QPainterPath mPath;
    qreal mMinValue;
    qreal mMaxValue;
    int mPressedPoint = 4;
    QPointF mPressPos;
    QPointF mPressedPointRelPos;
    QPointF mPressRelPos;
    qreal mPointRadius = 3;
    qreal mMargin = 3;
    qreal mVerticalMargin = 6;
    qreal mVerticalShift = 0;
};

#endif // SEGMENT1DEDITOR_H
