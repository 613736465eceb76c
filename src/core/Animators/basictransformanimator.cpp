/*
 * Combines a translation, a rotation and a scale, each with its own animator, into one matrix and
 * chains it to a parent transform. Three matrices are kept: the relative one from the own values,
 * the inherited one, which is the parent's total, and the total, which joins both. A change
 * rebuilds the relative matrix, then the total, and totalTransformChanged makes the transforms
 * below take over the new total in turn. Edits that count from a saved value need the matching
 * start method called first.
 */
#include "basictransformanimator.h"

#include "qpointfanimator.h"
#include "qrealanimator.h"

BasicTransformAnimator::BasicTransformAnimator()
    : StaticComplexAnimator(QStringLiteral("transform"))
{
    mPosAnimator = SelfRef::sCreate<QPointFAnimator>(QStringLiteral("translation"));
    mScaleAnimator = SelfRef::sCreate<QPointFAnimator>(QStringLiteral("scale"));
    // A scale of 1 leaves sizes alone, while the 0 of a default QPointF would collapse everything
    // to a point.
    mScaleAnimator->setBaseValue(QPointF(1, 1));
    mScaleAnimator->setPrefferedValueStep(0.05);
    mRotAnimator = SelfRef::sCreate<QrealAnimator>(QStringLiteral("rotation"));

    ca_addChild(mPosAnimator);
    ca_addChild(mRotAnimator);
    ca_addChild(mScaleAnimator);
}

void BasicTransformAnimator::prp_followCurrentFrameChange(const UpdateReason reason)
{
    updateRelativeTransform(reason);
}

iValueRange BasicTransformAnimator::prp_getIdenticalRelRange(const int relFrame) const
{
    const iValueRange own = StaticComplexAnimator::prp_getIdenticalRelRange(relFrame);
    if (!mParentTransform)
        return own;
    // The two transforms may count relative frames differently, so ranges are exchanged in
    // absolute frames. If relative frame 0 here is absolute frame 5, a parent range of 10 to 40
    // becomes 5 to 35, and with an own range of 0 to 20 the result is 5 to 20.
    const int absFrame = prp_relFrameToAbsFrame(relFrame);
    const int parentRelFrame = mParentTransform->prp_absFrameToRelFrame(absFrame);
    const iValueRange parentAbs = mParentTransform->prp_getIdenticalAbsRange(parentRelFrame);
    const iValueRange parent = prp_absRangeToRelRange(parentAbs);
    return own * parent;
}

void BasicTransformAnimator::reset()
{
    resetScale();
    resetTranslation();
    resetRotation();
}

bool BasicTransformAnimator::inheritedDependsOnFrame() const
{
    // Starts at the parent, so the own animators do not count, and stops at the first ancestor
    // that depends on the frame.
    for (auto parent = mParentTransform.data(); parent; parent = parent->mParentTransform.data()) {
        if (parent->relativeDependsOnFrame())
            return true;
    }
    return false;
}

QMatrix BasicTransformAnimator::getRelativeTransformAtFrame(const qreal relFrame, QMatrix*) const
{
    const QPointF pos = mPosAnimator->getEffectiveValue(relFrame);
    const QPointF scale = mScaleAnimator->getEffectiveValue(relFrame);
    // QMatrix applies the last call to a point first: scale, then rotate, then translate. With
    // position (10, 0), rotation 90 and scale 2, the point (1, 0) goes to (2, 0), (0, 2) and at
    // last (10, 2). The matrix pointer argument is not touched here and may be null.
    QMatrix matrix;
    matrix.translate(pos.x(), pos.y());
    matrix.rotate(mRotAnimator->getEffectiveValue(relFrame));
    matrix.scale(scale.x(), scale.y());
    return matrix;
}

QMatrix BasicTransformAnimator::getInheritedTransformAtFrame(const qreal relFrame) const
{
    if (!mParentTransform)
        return QMatrix();
    // Goes through the absolute frame, as the parent has its own relative frames. The parent's
    // total takes in its own parent, so the call climbs to the root.
    const qreal absFrame = prp_relFrameToAbsFrameF(relFrame);
    const qreal parentRelFrame = mParentTransform->prp_absFrameToRelFrameF(absFrame);
    return mParentTransform->getTotalTransformAtFrame(parentRelFrame);
}

QMatrix BasicTransformAnimator::getTotalTransformAtFrame(const qreal relFrame) const
{
    const QMatrix relative = getRelativeTransformAtFrame(relFrame, nullptr);
    if (!mParentTransform)
        return relative;
    // In a QMatrix product the left side acts on a point first, so the own transform comes before
    // the parent's. updateTotalTransform keeps the same order.
    return relative * getInheritedTransformAtFrame(relFrame);
}

QPointF BasicTransformAnimator::mapAbsPosToRel(const QPointF& absPos) const
{
    // A scale of 0 on either axis leaves no inverse; Qt then returns the identity matrix and the
    // point comes back unchanged.
    return mTotalTransform.inverted().map(absPos);
}

QPointF BasicTransformAnimator::mapRelPosToAbs(const QPointF& relPos) const
{
    return mTotalTransform.map(relPos);
}

kPoint BasicTransformAnimator::mapAbsPosToRel(const kPoint& absPos) const
{
    return kPoint::fromQPointF(mapAbsPosToRel(absPos.toQPointF()));
}

kPoint BasicTransformAnimator::mapRelPosToAbs(const kPoint& relPos) const
{
    return kPoint::fromQPointF(mapRelPosToAbs(relPos.toQPointF()));
}

QPointF BasicTransformAnimator::mapFromParent(const QPointF& parentRelPos) const
{
    if (!mParentTransform)
        return parentRelPos;
    // From the parent's coordinates to absolute ones, then into this transform's own.
    return mapAbsPosToRel(mParentTransform->mapRelPosToAbs(parentRelPos));
}

bool BasicTransformAnimator::rotationFlipped() const
{
    // An inherited scale of (-1, 1) gives -1 and so true; (-1, -1) gives 1 and so false.
    return mInheritedTransform.m11() * mInheritedTransform.m22() < 0;
}

qreal BasicTransformAnimator::dx() const
{
    return mPosAnimator->getEffectiveXValue();
}

qreal BasicTransformAnimator::dy() const
{
    return mPosAnimator->getEffectiveYValue();
}

qreal BasicTransformAnimator::rot() const
{
    return mRotAnimator->getEffectiveValue();
}

qreal BasicTransformAnimator::xScale() const
{
    return mScaleAnimator->getEffectiveXValue();
}

qreal BasicTransformAnimator::yScale() const
{
    return mScaleAnimator->getEffectiveYValue();
}

QPointF BasicTransformAnimator::pos() const
{
    return mPosAnimator->getEffectiveValue();
}

void BasicTransformAnimator::setParentTransformAnimator(BasicTransformAnimator* parent)
{
    // The old parent is disconnected first, or its changes would still trigger updates here. The
    // new one must be stored before the calls below, which depend on it. A null parent makes the
    // inherited matrix the identity.
    mParentTransformConn.clear();
    mParentTransform = parent;
    anim_updateNeedsFrame();
    if (parent)
        mParentTransformConn << connect(parent, &BasicTransformAnimator::totalTransformChanged,
                                        this, &BasicTransformAnimator::updateInheritedTransform);
    updateInheritedTransform(UpdateReason::userChange);
}

void BasicTransformAnimator::updateRelativeTransform(const UpdateReason reason)
{
    mRelTransform = getRelativeTransformAtFrame(anim_getCurrentRelFrame(), &mPostTransform);
    updateTotalTransform(reason);
}

void BasicTransformAnimator::updateInheritedTransform(const UpdateReason reason)
{
    // Reads the parent's stored total, which is current because updateTotalTransform sets it
    // before emitting. The own total is renewed before inheritedTransformChanged goes out, so
    // receivers find both matrices up to date.
    mInheritedTransform = mParentTransform ? mParentTransform->getTotalTransform() : QMatrix();
    updateTotalTransform(reason);
    emit inheritedTransformChanged(reason);
}

void BasicTransformAnimator::updateTotalTransform(const UpdateReason reason)
{
    mTotalTransform = mParentTransform ? mRelTransform * mInheritedTransform : mRelTransform;
    // Runs before the signal, so this object has followed its new total before the transforms
    // below react to it.
    followTotalTransformChange(reason);
    emit totalTransformChanged(reason);
}

void BasicTransformAnimator::setPosition(const qreal x, const qreal y)
{
    mPosAnimator->setBaseValue(QPointF(x, y));
}

void BasicTransformAnimator::setRelativePos(const QPointF& pos)
{
    mPosAnimator->setBaseValue(pos);
}

void BasicTransformAnimator::setScale(const qreal sx, const qreal sy)
{
    mScaleAnimator->setBaseValue(QPointF(sx, sy));
}

void BasicTransformAnimator::setRotation(const qreal degrees)
{
    mRotAnimator->setCurrentBaseValue(degrees);
}

void BasicTransformAnimator::translate(const qreal dx, const qreal dy)
{
    mPosAnimator->incBaseValues(dx, dy);
}

void BasicTransformAnimator::startPosTransform()
{
    // Call this before moveByAbs and the two methods with a pivot, which work from the saved
    // position. Those two also need the rotation or the scale started.
    mPosAnimator->prp_startTransform();
}

void BasicTransformAnimator::startRotTransform()
{
    mRotAnimator->prp_startTransform();
}

void BasicTransformAnimator::startScaleTransform()
{
    mScaleAnimator->prp_startTransform();
}

void BasicTransformAnimator::moveRelativeToSavedValue(const qreal dx, const qreal dy)
{
    mPosAnimator->incSavedValueToCurrentValue(dx, dy);
}

void BasicTransformAnimator::scale(const qreal sx, const qreal sy)
{
    mScaleAnimator->multSavedValueToCurrentValue(sx, sy);
}

void BasicTransformAnimator::moveByAbs(const QPointF& d)
{
    const QPointF saved = mPosAnimator->getSavedValue();
    // The own rotation and scale are left out, because the position is applied after them. With a
    // parent scale of 2, an identity mPostTransform, a saved position (10, 0) and d (4, 0), the
    // absolute point goes from (20, 0) to (24, 0) and the new position is (12, 0).
    const QMatrix m = mPostTransform * mInheritedTransform;
    const QPointF a = m.map(saved);
    mPosAnimator->setBaseValue(m.inverted().map(a + d));
}

void BasicTransformAnimator::rotateRelativeToSavedValue(const qreal degrees)
{
    const qreal saved = mRotAnimator->getSavedBaseValue();
    // Counts from the saved angle, so repeated calls in one drag do not add up: from 30, calls
    // with 10 and then 15 end at 45. Under a mirrored parent a turn looks reversed, hence the
    // minus.
    mRotAnimator->setCurrentBaseValue(rotationFlipped() ? saved - degrees : saved + degrees);
}

void BasicTransformAnimator::rotateRelativeToSavedValue(const qreal degrees, const QPointF& pivot)
{
    const QPointF savedPos = mPosAnimator->getSavedValue();
    // Mapping (0, 0) takes the saved position relative to the pivot, turns it and moves it back.
    // With pivot (5, 0), saved position (10, 0) and 90 degrees, the offset (5, 0) becomes (0, 5)
    // and the position (5, 5).
    QMatrix matrix;
    matrix.translate(pivot.x(), pivot.y());
    matrix.rotate(degrees);
    matrix.translate(savedPos.x() - pivot.x(), savedPos.y() - pivot.y());
    mRotAnimator->setCurrentBaseValue(mRotAnimator->getSavedBaseValue() + degrees);
    mPosAnimator->setBaseValue(matrix.map(QPointF(0, 0)));
}

void BasicTransformAnimator::scaleRelativeToSavedValue(const qreal sx, const qreal sy,
                                                       const QPointF& pivot)
{
    const QPointF savedPos = mPosAnimator->getSavedValue();
    const qreal rotation = mRotAnimator->getEffectiveValue();
    // The scale acts along the object's own axes, so the offset from the pivot is turned back by
    // the rotation, scaled and turned again. With rotation 90, sx 2, sy 1 and the pivot at the
    // origin, a saved position (0, 10) becomes (10, 0), (20, 0) and then (0, 20).
    QMatrix matrix;
    matrix.translate(pivot.x(), pivot.y());
    matrix.rotate(rotation);
    matrix.scale(sx, sy);
    matrix.rotate(-rotation);
    matrix.translate(savedPos.x() - pivot.x(), savedPos.y() - pivot.y());
    mScaleAnimator->multSavedValueToCurrentValue(sx, sy);
    mPosAnimator->setBaseValue(matrix.map(QPointF(0, 0)));
}

void BasicTransformAnimator::resetTranslation()
{
    // Setting the value between start and finish makes the reset a complete transform of its own;
    // the other two resets do the same.
    mPosAnimator->prp_startTransform();
    mPosAnimator->setBaseValue(QPointF(0, 0));
    mPosAnimator->prp_finishTransform();
}

void BasicTransformAnimator::resetRotation()
{
    mRotAnimator->prp_startTransform();
    mRotAnimator->setCurrentBaseValue(0);
    mRotAnimator->prp_finishTransform();
}

void BasicTransformAnimator::resetScale()
{
    mScaleAnimator->prp_startTransform();
    // The neutral scale is 1, not 0 as for the position and the rotation.
    mScaleAnimator->setBaseValue(QPointF(1, 1));
    mScaleAnimator->prp_finishTransform();
}
