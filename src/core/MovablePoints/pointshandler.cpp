/*
 * Holds shared ownership of a set of handles and passes them the common transform, hit tests,
 * selection and drawing. Selection is kept as a second list of plain pointers, so a removed point
 * must leave it as well. The handler does not select points itself: the two methods that gather
 * points for selection hand candidates to the caller's function.
 */
#include "pointshandler.h"

#include "movablepoint.h"

#include "Animators/basictransformanimator.h"

BasicTransformAnimator* PointsHandler::transform() const
{
    return mTransform;
}

void PointsHandler::setTransform(BasicTransformAnimator* transform)
{
    if (transform == mTransform)
        return;
    // Points keep the transform themselves, so each has to be told; insertPt does the same for
    // later ones.
    for (const auto& pt : mPts)
        pt->setTransform(transform);
    mTransform = transform;
}

void PointsHandler::insertPt(const int index, const std::shared_ptr<MovablePoint>& pt)
{
    pt->setTransform(mTransform);
    mPts.insert(index, pt);
}

void PointsHandler::remove(const std::shared_ptr<MovablePoint>& pt)
{
    if (pt->isSelected())
        removeFromSelection(pt.get());
    mPts.removeOne(pt);
}

void PointsHandler::removeLast()
{
    if (mPts.isEmpty())
        return;
    remove(mPts.last());
}

void PointsHandler::clear()
{
    mPts.clear();
    mSelectedPts.clear();
}

MovablePoint* PointsHandler::getPointAtAbsPos(const QPointF& absPos, const CanvasMode mode,
                                              const qreal invScale) const
{
    for (int i = mPts.count() - 1; i >= 0; i--) {
        if (const auto pt = mPts.at(i)->getPointAtAbsPos(absPos, mode, invScale))
            return pt;
    }
    return nullptr;
}

void PointsHandler::addAllPointsToSelection(const std::function<void(MovablePoint*)>& select,
                                            const CanvasMode mode) const
{
    for (const auto& pt : mPts) {
        if (!pt->isSelected() && pt->isVisible(mode) && pt->selectionEnabled())
            select(pt.get());
    }
}

void PointsHandler::addInRectForSelection(const QRectF& absRect,
                                          const std::function<void(MovablePoint*)>& select,
                                          const CanvasMode mode) const
{
    for (const auto& pt : mPts) {
        // An already selected point is skipped whole; for the others the point itself decides what
        // the rectangle catches.
        if (pt->selectionEnabled() && !pt->isSelected() && pt->isVisible(mode))
            pt->rectPointsSelection(absRect, mode, select);
    }
}

void PointsHandler::drawPoints(kCanvas* canvas, const float invScale, const bool keyOnCurrentFrame,
                               const CanvasMode mode, const bool ctrlPressed) const
{
    // Index 0 is drawn last and so lies on top of the others.
    for (int i = mPts.count() - 1; i >= 0; i--) {
        const auto& pt = mPts.at(i);
        if (pt->isVisible(mode))
            pt->drawSk(canvas, mode, invScale, keyOnCurrentFrame, ctrlPressed);
    }
}
