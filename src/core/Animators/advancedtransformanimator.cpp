/*
 * Adds pivot, shear and opacity to the position, rotation and scale of the base class and turns
 * all but opacity into one matrix per frame. For a given frame the animators are sampled first,
 * then the box's effects may change the numbers and supply a further matrix, and only then is the
 * result composed. Pivot and position are tied together: a pivot edit that keeps the box in place
 * also shifts the position, so the start and finish calls for the pivot deal with both.
 */
#include "advancedtransformanimator.h"

#include "Boxes/boundingbox.h"

#include "Segments/matrixdecomposition.h"
#include "qpointfanimator.h"
#include "qrealanimator.h"
#include "transformvalues.h"

AdvancedTransformAnimator::AdvancedTransformAnimator()
{
    mPivotAnimator = SelfRef::sCreate<QPointFAnimator>(QStringLiteral("pivot"));
    mShearAnimator = SelfRef::sCreate<QPointFAnimator>(QStringLiteral("shear"));
    mShearAnimator->setValuesRange(-100, 100);
    mShearAnimator->setPrefferedValueStep(0.1);
    mOpacityAnimator = SelfRef::sCreate<QrealAnimator>(100, 0, 100, 5, QStringLiteral("opacity"));
    mOpacityAnimator->graphFixMinMaxValues();

    ca_addChild(mShearAnimator);
    ca_addChild(mPivotAnimator);
    ca_addChild(mOpacityAnimator);
}

void AdvancedTransformAnimator::reset()
{
    BasicTransformAnimator::reset();
    resetShear();
    resetPivot();
}

QMatrix AdvancedTransformAnimator::getRelativeTransformAtFrame(const qreal relFrame,
                                                               QMatrix* postTransform) const
{
    const QPointF pivot = mPivotAnimator->getEffectiveValue(relFrame);
    const QPointF pos = mPosAnimator->getEffectiveValue(relFrame);
    const QPointF scale = mScaleAnimator->getEffectiveValue(relFrame);
    const QPointF shear = mShearAnimator->getEffectiveValue(relFrame);
    // Copied into locals that the effects can overwrite; the animators keep their own values.
    qreal pivotX = pivot.x();
    qreal pivotY = pivot.y();
    qreal posX = pos.x();
    qreal posY = pos.y();
    qreal rot = mRotAnimator->getEffectiveValue(relFrame);
    qreal scaleX = scale.x();
    qreal scaleY = scale.y();
    qreal shearX = shear.x();
    qreal shearY = shear.y();
    QMatrix post;
    applyTransformEffects(relFrame, pivotX, pivotY, posX, posY, rot, scaleX, scaleY, shearX, shearY,
                          post);
    if (postTransform)
        *postTransform = post;
    // QMatrix products apply the left factor first, so post acts on the already transformed point:
    // with a scale of 2 and a post move of 10, x = 1 becomes 2 and then 12. The matrix handed out
    // through postTransform is already included here.
    return valuesToMatrix(pivotX, pivotY, posX, posY, rot, scaleX, scaleY, shearX, shearY) * post;
}

void AdvancedTransformAnimator::setPivot(const qreal x, const qreal y)
{
    mPivotAnimator->setBaseValue(QPointF(x, y));
}

void AdvancedTransformAnimator::setShear(const qreal x, const qreal y)
{
    mShearAnimator->setBaseValue(QPointF(x, y));
}

void AdvancedTransformAnimator::setOpacity(const qreal opacity)
{
    mOpacityAnimator->setCurrentBaseValue(opacity);
}

void AdvancedTransformAnimator::resetShear()
{
    mShearAnimator->setBaseValue(QPointF(0, 0));
}

void AdvancedTransformAnimator::resetPivot()
{
    mPivotAnimator->setBaseValue(QPointF(0, 0));
}

void AdvancedTransformAnimator::resetRotScaleShear()
{
    resetRotation();
    resetScale();
    resetShear();
}

QPointF AdvancedTransformAnimator::getPivot() const
{
    return mPivotAnimator->getEffectiveValue();
}

QPointF AdvancedTransformAnimator::getPivot(const qreal relFrame) const
{
    return mPivotAnimator->getEffectiveValue(relFrame);
}

qreal AdvancedTransformAnimator::getPivotX() const
{
    return mPivotAnimator->getEffectiveXValue();
}

qreal AdvancedTransformAnimator::getPivotY() const
{
    return mPivotAnimator->getEffectiveYValue();
}

qreal AdvancedTransformAnimator::getOpacity() const
{
    return mOpacityAnimator->getEffectiveValue();
}

qreal AdvancedTransformAnimator::getOpacity(const qreal relFrame) const
{
    return mOpacityAnimator->getEffectiveValue(relFrame);
}

QPointF AdvancedTransformAnimator::getPivotAbs() const
{
    return mapRelPosToAbs(getPivot());
}

QPointF AdvancedTransformAnimator::getPivotAbs(const qreal relFrame) const
{
    return mapRelPosToAbs(getPivot(relFrame));
}

void AdvancedTransformAnimator::startShearTransform()
{
    mShearAnimator->prp_startTransform();
}

void AdvancedTransformAnimator::startOpacityTransform()
{
    mOpacityAnimator->prp_startTransform();
}

void AdvancedTransformAnimator::startPivotTransform()
{
    // setPivotFixedTransform may shift the position together with the pivot, so both are opened
    // for the edit. A recording position is left out here and takes its shift through
    // incAllBaseValues.
    if (!mPosAnimator->anim_isDescendantRecording())
        mPosAnimator->prp_startTransform();
    mPivotAnimator->prp_startTransform();
}

void AdvancedTransformAnimator::finishPivotTransform()
{
    // Repeats the test of startPivotTransform, so the position's recording state must not change
    // between the two calls, or a start and its finish no longer pair up.
    if (!mPosAnimator->anim_isDescendantRecording())
        mPosAnimator->prp_finishTransform();
    mPivotAnimator->prp_finishTransform();
}

void AdvancedTransformAnimator::startRotScaleShearTransform()
{
    startRotTransform();
    startScaleTransform();
    startShearTransform();
}

void AdvancedTransformAnimator::startTransformSkipOpacity()
{
    startPosTransform();
    startPivotTransform();
    startRotTransform();
    startScaleTransform();
    startShearTransform();
}

bool AdvancedTransformAnimator::posOrPivotRecording() const
{
    return mPosAnimator->anim_isDescendantRecording() ||
           mPivotAnimator->anim_isDescendantRecording();
}

bool AdvancedTransformAnimator::rotOrScaleOrPivotRecording() const
{
    return mRotAnimator->anim_isDescendantRecording() ||
           mScaleAnimator->anim_isDescendantRecording() ||
           mPivotAnimator->anim_isDescendantRecording();
}

// Takes the values as one complete set: the position is stored as given, with no shift to make up
// for the new pivot. Opacity is not part of it.
void AdvancedTransformAnimator::setValues(const TransformValues& values)
{
    setPivot(values.fPivotX, values.fPivotY);
    setPosition(values.fMoveX, values.fMoveY);
    setScale(values.fXScale, values.fYScale);
    setRotation(values.fRotation);
    setShear(values.fXShear, values.fYShear);
}

QMatrix AdvancedTransformAnimator::getRotScaleShearTransform() const
{
    const QPointF pivot = getPivot();
    const QPointF scale = mScaleAnimator->getEffectiveValue();
    const QPointF shear = mShearAnimator->getEffectiveValue();
    // The move is passed as 0, which leaves rotation, scale and shear about the pivot at their
    // current values; the box's effects are not applied here.
    return valuesToMatrix(pivot.x(), pivot.y(), 0, 0, rot(), scale.x(), scale.y(), shear.x(),
                          shear.y());
}

// Works out the move that gives the same matrix with the new pivot. If a scale of 2 acts about the
// pivot, taking that pivot from 0 to 10 on x would shift the box by -10, so the move has to grow
// by 10.
void AdvancedTransformAnimator::setPivotFixedTransform(const QPointF& newPivot)
{
    TransformValues values;
    values.fPivotX = getPivotX();
    values.fPivotY = getPivotY();
    values.fMoveX = dx();
    values.fMoveY = dy();
    values.fRotation = rot();
    values.fXScale = xScale();
    values.fYScale = yScale();
    values.fXShear = mShearAnimator->getEffectiveXValue();
    values.fYShear = mShearAnimator->getEffectiveYValue();
    const TransformValues kept = MatrixDecomposition::setPivotKeepTransform(values, newPivot);

    const bool posRecording = mPosAnimator->anim_isDescendantRecording();
    // A recording pivot is just set and the position stays untouched, so in this case the
    // transform is not held fixed.
    if (mPivotAnimator->anim_isDescendantRecording()) {
        mPivotAnimator->setBaseValue(newPivot);
        return;
    }
    // The position is changed by a difference, not set to the new move, so that one shift can be
    // added to all values of a recording position.
    const qreal moveX = kept.fMoveX - values.fMoveX;
    const qreal moveY = kept.fMoveY - values.fMoveY;
    if (posRecording)
        mPosAnimator->incAllBaseValues(moveX, moveY);
    else
        mPosAnimator->incBaseValuesWithoutCallingUpdater(moveX, moveY);
    // Together the two changes leave the current matrix as it was, so the pivot is set without
    // running the updater.
    mPivotAnimator->setBaseValueWithoutCallingUpdater(newPivot);
}

void AdvancedTransformAnimator::applyTransformEffects(qreal relFrame, qreal& pivotX, qreal& pivotY,
                                                      qreal& posX, qreal& posY, qreal& rot,
                                                      qreal& scaleX, qreal& scaleY, qreal& shearX,
                                                      qreal& shearY, QMatrix& postTransform) const
{
    // With no box above, the values and the matrix pass through unchanged.
    if (const auto box = firstBoxAbove())
        box->applyTransformEffects(relFrame, pivotX, pivotY, posX, posY, rot, scaleX, scaleY,
                                   shearX, shearY, postTransform);
}
