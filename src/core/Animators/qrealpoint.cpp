/*
 * Implements one draggable graph point as a thin front for its key: position and value are not
 * stored here but read from and written to the key, with the point type choosing the key itself,
 * c0 or c1. Edits arrive as absolute positions or as offsets from the saved position. After a
 * handle moves, the key is told which handle it was, so that it can update its handles.
 */
#include "qrealpoint.h"

#include "graphdrawing.h"
#include "graphkey.h"

#include <QPainter>
#include <cmath>

QrealPoint::QrealPoint(QrealPointType type, GraphKey* parentKey, qreal radius)
    : mType(type), mParentKey(parentKey), mRadius(radius)
{
}

qreal QrealPoint::getRelFrame() const
{
    if (mType == QrealPointType::keyPt)
        return mParentKey->getRelFrame();
    if (mType == QrealPointType::c0Pt)
        return mParentKey->getC0Frame();
    return mParentKey->getC1Frame();
}

void QrealPoint::setRelFrame(qreal frame)
{
    if (mType == QrealPointType::keyPt) {
        // Only the key point is rounded before it is set; handles pass their frame on as given.
        mParentKey->setRelFrameAndUpdateParentAnimator(Key::sRoundHalfUp(frame));
    } else if (mType == QrealPointType::c0Pt)
        mParentKey->setC0Frame(frame);
    else
        mParentKey->setC1Frame(frame);
}

qreal QrealPoint::getAbsFrame() const
{
    return mParentKey->relFrameToAbsFrameF(getRelFrame());
}

void QrealPoint::setAbsFrame(qreal frame)
{
    // Goes through setRelFrame, so an absolute frame given to a key point is rounded too, after
    // the conversion.
    setRelFrame(mParentKey->absFrameToRelFrameF(frame));
}

qreal QrealPoint::getValue() const
{
    if (mType == QrealPointType::keyPt)
        return mParentKey->getValueForGraph();
    if (mType == QrealPointType::c0Pt)
        return mParentKey->getC0Value();
    return mParentKey->getC1Value();
}

void QrealPoint::setValue(qreal value)
{
    if (mType == QrealPointType::keyPt)
        mParentKey->setValueForGraph(value);
    else if (mType == QrealPointType::c0Pt)
        mParentKey->setC0Value(value);
    else
        mParentKey->setC1Value(value);
}

bool QrealPoint::isSelected() const
{
    // The key owns its selection, so the point's own flag counts for handles alone.
    if (mType == QrealPointType::keyPt)
        return mParentKey->isSelected();
    return mIsSelected;
}

bool QrealPoint::isEnabled() const
{
    if (mType == QrealPointType::keyPt)
        return true;
    if (mType == QrealPointType::c0Pt)
        return mParentKey->getC0Enabled();
    return mParentKey->getC1Enabled();
}

QPointF QrealPoint::getSavedFrameAndValue() const
{
    const QPointF key = mParentKey->getKeyPoint();
    if (mType == QrealPointType::keyPt)
        return key;
    if (mType == QrealPointType::c0Pt)
        return mParentKey->getC0Clamped().getClampedSavedValue(key);
    return mParentKey->getC1Clamped().getClampedSavedValue(key);
}

void QrealPoint::startTransform()
{
    // The transform is opened on the whole key whichever point is dragged, so a handle drag and a
    // key drag start and end alike.
    mParentKey->startFrameAndValueTransform();
}

void QrealPoint::finishTransform()
{
    mParentKey->finishFrameAndValueTransform();
}

void QrealPoint::setFrameAndValue(qreal relFrame, qreal value, qreal pixelsPerFrame,
                                  qreal pixelsPerValue)
{
    // Frame and value are both set before updateCtrlFromCtrl runs, so it works from the handle's
    // finished position.
    setRelFrame(relFrame);
    setValue(value);
    if (!isKeyPoint())
        mParentKey->updateCtrlFromCtrl(mType, pixelsPerFrame, pixelsPerValue);
}

void QrealPoint::moveTo(qreal absFrame, qreal value, qreal pixelsPerFrame, qreal pixelsPerValue)
{
    setAbsFrame(absFrame);
    setValue(value);
    if (!isKeyPoint())
        mParentKey->updateCtrlFromCtrl(mType, pixelsPerFrame, pixelsPerValue);
}

void QrealPoint::moveBy(qreal frameInc, qreal valueInc, qreal pixelsPerFrame, qreal pixelsPerValue)
{
    // The key applies the increments itself, so the handle code below is skipped.
    if (isKeyPoint()) {
        mParentKey->changeFrameAndValueBy(QPointF(frameInc, valueInc));
        return;
    }
    // Handle offsets count from the saved position, not the current one, so the caller passes the
    // total since the drag began. With a saved frame of 10, increments of 3 and then 5 give 13 and
    // then 15, not 18.
    const QPointF saved = getSavedFrameAndValue();
    if (isC0Pt()) {
        mParentKey->setC0FrameVar(saved.x() + frameInc);
        mParentKey->setC0ValueVar(saved.y() + valueInc);
    } else {
        mParentKey->setC1FrameVar(saved.x() + frameInc);
        mParentKey->setC1ValueVar(saved.y() + valueInc);
    }
    mParentKey->updateCtrlFromCtrl(mType, pixelsPerFrame, pixelsPerValue);
}

bool QrealPoint::isNear(qreal absFrame, qreal value, qreal pixelsPerFrame,
                        qreal pixelsPerValue) const
{
    // Distances are compared in pixels within a square, edge included. With radius 5 and 4 pixels
    // per frame, 1 frame away is 4 pixels and hits, 1.5 frames is 6 and misses. Both scales must
    // be positive, as a negative one would pass at any distance.
    return std::abs(getAbsFrame() - absFrame) * pixelsPerFrame <= mRadius &&
           std::abs(getValue() - value) * pixelsPerValue <= mRadius;
}

void QrealPoint::draw(QPainter* p, const QColor& paintColor)
{
    // Read before resetTransform, which would leave only the identity to read. The point is then
    // drawn without the view's scaling, and drawPoint gets the transform to place it.
    const QTransform toDevice = p->worldTransform();
    p->save();
    p->resetTransform();
    GraphDrawing::drawPoint(p, *this, paintColor, toDevice);
    p->restore();
}
