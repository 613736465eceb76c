#ifndef FRAMESCROLLBAR_H
#define FRAMESCROLLBAR_H

#include "framerange.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class Canvas;

// A horizontal bar over a frame range with a handle: a span of frames (the viewed range,
// zoomed with the wheel) or one frame (the current frame, with the scene's caches behind
// its labels).
class FrameScrollBar : public QWidget
{
    Q_OBJECT
public:
    FrameScrollBar(int minSpan, int maxSpan, bool range, bool clamp, QWidget* parent = nullptr);

    // emit nothing
    bool setFirstViewedFrame(int firstFrame);
    void setFramesSpan(int span);
    // emit frameRangeChange
    void setViewedFrameRange(const FrameRange& range);
    void setDisplayedFrameRange(const FrameRange& range);
    void setCanvasFrameRange(const FrameRange& range);
    void setCurrentCanvas(Canvas* scene);

    int getFirstViewedFrame() const { return mFirstViewedFrame; }
    int getLastViewedFrame() const { return mFirstViewedFrame + mViewedFramesSpan; }
    FrameRange getViewedRange() const { return {mFirstViewedFrame, getLastViewedFrame()}; }
    int getMinFrame() const { return mFrameRange.min; }
    int getMaxFrame() const { return mFrameRange.max; }
    int labelIncrement() const { return mDrawFrameInc; }
    bool clamps() const { return mClamp; }
    bool displaysTime() const { return mDisplayTime; }
    // the frame count the width maps, and the pixels of one frame
    int frameCount() const;
    qreal pixelsPerFrame() const;
    bool hasFrameGeometry() const;
    qreal posToFrame(int x) const;

signals:
    void triggeredFrameRangeChange(FrameRange range);
    void frameRangeChange(FrameRange range);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void openMenu(const QPoint& globalPos);
    void paintLabels(QPainter& p, int a, qreal x0, qreal ppf) const;
    void clampFirst();

    bool mClamp;
    bool mDisplayTime = false;
    bool mRange;
    bool mPressed = false;
    int mSavedFirstFrame = 0;
    qreal mPressFrame = 0;
    int mFirstViewedFrame = 0;
    int mViewedFramesSpan = 50;
    int mDrawFrameInc = 20;
    FrameRange mFrameRange{0, 200};
    FrameRange mCanvasRange{0, 200};
    int mMinSpan;
    int mMaxSpan;
    QColor mHandleColor = QColor(100, 100, 100);
    QPointer<Canvas> mCurrentCanvas;
};

#endif // FRAMESCROLLBAR_H
