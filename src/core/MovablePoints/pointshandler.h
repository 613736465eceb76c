#ifndef POINTSHANDLER_H
#define POINTSHANDLER_H

#include "canvasmode.h"
#include "smartPointers/stdselfref.h"

#include <QList>
#include <QPointer>
#include <QRectF>

#include <functional>

class BasicTransformAnimator;
class MovablePoint;
class kCanvas;

// The canvas handles of one property and the transform they map through.
// Drawing and hit tests walk the list from last to first, selections from first
// to last.
class PointsHandler : public StdSelfRef
{
public:
    PointsHandler() = default;

    BasicTransformAnimator* transform() const;
    int count() const { return mPts.count(); }
    bool isEmpty() const { return mPts.isEmpty(); }
    MovablePoint* getPointAt(int index) const { return mPts.at(index).get(); }

    void setTransform(BasicTransformAnimator* transform);
    void insertPt(int index, const std::shared_ptr<MovablePoint>& pt);
    void appendPt(const std::shared_ptr<MovablePoint>& pt) { insertPt(count(), pt); }
    void move(int from, int to) { mPts.move(from, to); }
    void remove(const std::shared_ptr<MovablePoint>& pt);
    void removeLast();
    void clear();

    void addToSelection(MovablePoint* pt) { mSelectedPts.append(pt); }
    void removeFromSelection(MovablePoint* pt) { mSelectedPts.removeOne(pt); }
    void clearSelection() { mSelectedPts.clear(); }

    MovablePoint* getPointAtAbsPos(const QPointF& absPos, CanvasMode mode, qreal invScale) const;
    void addAllPointsToSelection(const std::function<void(MovablePoint*)>& select,
                                 CanvasMode mode) const;
    void addInRectForSelection(const QRectF& absRect,
                               const std::function<void(MovablePoint*)>& select,
                               CanvasMode mode) const;
    void drawPoints(kCanvas* canvas, float invScale, bool keyOnCurrentFrame, CanvasMode mode,
                    bool ctrlPressed) const;

private:
    // not owned; reads as none once the transform is gone
    QPointer<BasicTransformAnimator> mTransform;
    QList<MovablePoint*> mSelectedPts;
    QList<std::shared_ptr<MovablePoint>> mPts;
};

#endif // POINTSHANDLER_H
