/*
 * Adds three animators of its own to the inherited placement and offers them as plain values, as
 * values at a given relative frame and as matrices. Edits come in by the setters and setValues,
 * while the start and finish methods bracket a drag. applyTransformEffects is const, yet it
 * changes the numbers and the matrix the caller passes by reference.
 */
#ifndef ADVANCEDTRANSFORMANIMATOR_H
#define ADVANCEDTRANSFORMANIMATOR_H

#include "basictransformanimator.h"

// The forward declaration is enough for a reference parameter; code that builds or reads the
// struct needs its full definition.
struct TransformValues;

// A box transform: the basic placement plus shear, a pivot and opacity.
class AdvancedTransformAnimator : public BasicTransformAnimator
{
    Q_OBJECT
public:
    AdvancedTransformAnimator();

    void reset() override;
    // postTransform may be left out, so an implementation has to check it for null before using
    // it.
    QMatrix getRelativeTransformAtFrame(qreal relFrame,
                                        QMatrix* postTransform = nullptr) const override;

    void setPivot(qreal x, qreal y);
    void setShear(qreal x, qreal y);
    void setOpacity(qreal opacity);
    void resetShear();
    void resetPivot();
    void resetRotScaleShear();

    QPointF getPivot() const;
    QPointF getPivot(qreal relFrame) const;
    qreal getPivotX() const;
    qreal getPivotY() const;
    qreal getOpacity() const;
    qreal getOpacity(qreal relFrame) const;
    QPointF getPivotAbs() const;
    QPointF getPivotAbs(qreal relFrame) const;

    void startShearTransform();
    void startOpacityTransform();
    void startPivotTransform();
    void finishPivotTransform();
    void startRotScaleShearTransform();
    void startTransformSkipOpacity();
    bool posOrPivotRecording() const;
    bool rotOrScaleOrPivotRecording() const;

    void setValues(const TransformValues& values);
    QMatrix getRotScaleShearTransform() const;
    // Moves the pivot and compensates the translation, so the object stays put.
    void setPivotFixedTransform(const QPointF& newPivot);

    // Lets the owning box's transform effects change the values and the post matrix.
    void applyTransformEffects(qreal relFrame, qreal& pivotX, qreal& pivotY, qreal& posX,
                               qreal& posY, qreal& rot, qreal& scaleX, qreal& scaleY, qreal& shearX,
                               qreal& shearY, QMatrix& postTransform) const;

    // These raw pointers pass on no ownership, so they must not be kept beyond the life of this
    // object.
    QPointFAnimator* getPivotAnimator() const { return mPivotAnimator.get(); }
    QPointFAnimator* getShearAnimator() const { return mShearAnimator.get(); }
    QrealAnimator* getOpacityAnimator() const { return mOpacityAnimator.get(); }

private:
    qsptr<QPointFAnimator> mPivotAnimator;
    qsptr<QPointFAnimator> mShearAnimator;
    qsptr<QrealAnimator> mOpacityAnimator;
};

#endif // ADVANCEDTRANSFORMANIMATOR_H
