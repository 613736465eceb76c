#ifndef GRAPHKEY_H
#define GRAPHKEY_H

#include "Segments/ctrlsmode.h"
#include "clampedpoint.h"
#include "key.h"
#include "qrealpoint.h"

class QPainter;
class QColor;

// A key with two Bezier handles on the value-over-frame graph of its animator.
class GraphKey : public Key
{
protected:
    explicit GraphKey(Animator* parentAnimator);
    GraphKey(int relFrame, Animator* parentAnimator);

public:
    virtual void setValueForGraph(qreal value) = 0;
    virtual qreal getValueForGraph() const = 0;
    virtual void changeFrameAndValueBy(const QPointF& frameValueChange);

    void startFrameTransform() override;
    void cancelFrameTransform() override;
    void finishFrameTransform() override;
    void writeKey(kWriteStream& dst) override;
    void readKey(kReadStream& src) override;
    void scaleFrameAndUpdateParentAnimator(int pivotAbsFrame, qreal multiplier,
                                           bool useSavedFrame) override;
    void setRelFrame(int frame) override;

    qreal getC0Frame() const;
    qreal getC1Frame() const;
    qreal getC0Value() const;
    qreal getC1Value() const;
    // frame and value of a handle in one go, as the getters above give them
    QPointF getC0Point() const;
    QPointF getC1Point() const;
    qreal getC0AbsFrame() const;
    qreal getC1AbsFrame() const;
    bool getC0Enabled() const { return mC0Enabled; }
    bool getC1Enabled() const { return mC1Enabled; }
    CtrlsMode getCtrlsMode() const { return mCtrlsMode; }
    QPointF getKeyPoint() const { return {qreal(mRelFrame), getValueForGraph()}; }

    void setC0FrameVar(qreal frame) { mC0Clamped.setXValue(frame); }
    void setC1FrameVar(qreal frame) { mC1Clamped.setXValue(frame); }
    void setC0ValueVar(qreal value) { mC0Clamped.setYValue(value); }
    void setC1ValueVar(qreal value) { mC1Clamped.setYValue(value); }
    void setC0Frame(qreal frame);
    void setC1Frame(qreal frame);
    void setC0Value(qreal value);
    void setC1Value(qreal value);
    void setC0Enabled(bool enabled) { mC0Enabled = enabled; }
    void setC1Enabled(bool enabled) { mC1Enabled = enabled; }
    void setCtrlsMode(CtrlsMode mode) { mCtrlsMode = mode; }
    void setC0EnabledAction(bool enabled);
    void setC1EnabledAction(bool enabled);
    void setCtrlsModeAction(CtrlsMode mode);
    void constrainC0Value(qreal min, qreal max) { mC0Clamped.setYRange(min, max); }
    void constrainC1Value(qreal min, qreal max) { mC1Clamped.setYRange(min, max); }
    void constrainC0MinFrame(qreal minFrame) { mC0Clamped.setXRange(minFrame, mRelFrame); }
    void constrainC1MaxFrame(qreal maxFrame) { mC1Clamped.setXRange(mRelFrame, maxFrame); }

    qreal getPrevKeyValueForGraph() const;
    qreal getNextKeyValueForGraph() const;
    bool isInsideRect(const QRectF& valueFrameRect) const;

    void startFrameAndValueTransform();
    void finishFrameAndValueTransform();
    void cancelFrameAndValueTransform();
    void startCtrlPointsValueTransform();
    void finishCtrlPointsValueTransform();
    void cancelCtrlPointsValueTransform();

    void updateCtrlFromCtrl(QrealPointType type, qreal pixelsPerFrame, qreal pixelsPerValue);
    void makeC0C1Smooth();
    void guessCtrlsMode();
    QrealPoint* mousePress(qreal absFrame, qreal value, qreal pixelsPerFrame, qreal pixelsPerValue);
    void drawGraphKey(QPainter* p, const QColor& paintColor) const;

    QrealPoint* getKeyGraphPoint() const { return graphPoints().key.get(); }
    QrealPoint* getC0GraphPoint() const { return graphPoints().c0.get(); }
    QrealPoint* getC1GraphPoint() const { return graphPoints().c1.get(); }
    const ClampedPoint& getC0Clamped() const { return mC0Clamped; }
    const ClampedPoint& getC1Clamped() const { return mC1Clamped; }

protected:
    // Bytes of the graph part of a key record: the frame, then for each handle
    // its flag and, for x and y, the value, saved value, minimum and maximum.
    static constexpr int sGraphRecordSize = 4 + 2 * (1 + 8 * int(sizeof(qreal)));
    // Fills that record at `at`; returns its end.
    char* writeGraphRecord(char* at) const;
    // Takes that record from `at`, checking its frame; returns its end.
    const char* readGraphRecord(const char* at);
    // The record of files before version 3 keeps the value between the frame
    // and the handles.
    void readGraphKeyHandles(kReadStream& src);

private:
    bool mC0Enabled = false;
    bool mC1Enabled = false;
    bool mSavedC0Enabled = false;
    bool mSavedC1Enabled = false;
    CtrlsMode mCtrlsMode = CtrlsMode::symmetric;
    ClampedPoint mC0Clamped;
    ClampedPoint mC1Clamped;
    // The graph editor's points, made when first asked for: most keys never show there.
    struct GraphPoints
    {
        std::shared_ptr<QrealPoint> c0;
        std::shared_ptr<QrealPoint> key;
        std::shared_ptr<QrealPoint> c1;
    };
    GraphPoints& graphPoints() const;
    mutable std::unique_ptr<GraphPoints> mGraphPoints;
};

QPointF operator*(const QPointF& a, const QPointF& b);

#endif // GRAPHKEY_H
