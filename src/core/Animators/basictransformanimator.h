#ifndef BASICTRANSFORMANIMATOR_H
#define BASICTRANSFORMANIMATOR_H

#include "Graphics/kpoint.h"
#include "staticcomplexanimator.h"

#include <QMatrix>
#include <QPointer>

class QPointFAnimator;
class QrealAnimator;

// Placement of an object: translation, rotation and scale turned into a matrix.
// Keeps the matrices of the current frame and follows the parent object's
// transform, so a change runs down the whole object tree.
class BasicTransformAnimator : public StaticComplexAnimator
{
    Q_OBJECT
public:
    BasicTransformAnimator();

    iValueRange prp_getIdenticalRelRange(int relFrame) const override;

    virtual void reset();
    // postTransform receives what transform effects add; the basic form has none
    virtual QMatrix getRelativeTransformAtFrame(qreal relFrame,
                                                QMatrix* postTransform = nullptr) const;
    virtual QMatrix getInheritedTransformAtFrame(qreal relFrame) const;
    virtual QMatrix getTotalTransformAtFrame(qreal relFrame) const;

    // the kept matrices hold at every frame while these are false
    bool relativeDependsOnFrame() const { return StaticComplexAnimator::anim_dependsOnFrame(); }
    bool inheritedDependsOnFrame() const;
    bool totalDependsOnFrame() const
    {
        return relativeDependsOnFrame() || inheritedDependsOnFrame();
    }

    const QMatrix& getRelativeTransform() const { return mRelTransform; }
    const QMatrix& getInheritedTransform() const { return mInheritedTransform; }
    const QMatrix& getTotalTransform() const { return mTotalTransform; }
    const QMatrix& getPostTransform() const { return mPostTransform; }

    QPointF mapAbsPosToRel(const QPointF& absPos) const;
    QPointF mapRelPosToAbs(const QPointF& relPos) const;
    kPoint mapAbsPosToRel(const kPoint& absPos) const;
    kPoint mapRelPosToAbs(const kPoint& relPos) const;
    QPointF mapFromParent(const QPointF& parentRelPos) const;
    // the parent mirrors one axis, so screen rotations run the other way
    bool rotationFlipped() const;

    qreal dx() const;
    qreal dy() const;
    qreal rot() const;
    qreal xScale() const;
    qreal yScale() const;
    QPointF pos() const;

    QPointFAnimator* getPosAnimator() const { return mPosAnimator.get(); }
    QPointFAnimator* getScaleAnimator() const { return mScaleAnimator.get(); }
    QrealAnimator* getRotAnimator() const { return mRotAnimator.get(); }
    BasicTransformAnimator* getParentTransformAnimator() const { return mParentTransform; }

    void setParentTransformAnimator(BasicTransformAnimator* parent);
    void updateRelativeTransform(UpdateReason reason);
    void updateInheritedTransform(UpdateReason reason);
    void updateTotalTransform(UpdateReason reason);

    void setPosition(qreal x, qreal y);
    void setRelativePos(const QPointF& pos);
    void setScale(qreal sx, qreal sy);
    void setRotation(qreal degrees);
    void translate(qreal dx, qreal dy);

    void startPosTransform();
    void startRotTransform();
    void startScaleTransform();
    void moveRelativeToSavedValue(qreal dx, qreal dy);
    void scale(qreal sx, qreal sy);
    // d is a scene-space offset since the start of the position transform
    void moveByAbs(const QPointF& d);
    void rotateRelativeToSavedValue(qreal degrees);
    void rotateRelativeToSavedValue(qreal degrees, const QPointF& pivot);
    void scaleRelativeToSavedValue(qreal sx, qreal sy, const QPointF& pivot);

    void resetTranslation();
    void resetRotation();
    void resetScale();
signals:
    void totalTransformChanged(UpdateReason);
    void inheritedTransformChanged(UpdateReason);

protected:
    void prp_followCurrentFrameChange(UpdateReason reason) override;
    // the owner's own update, ahead of the receivers of totalTransformChanged
    virtual void followTotalTransformChange(UpdateReason) {}
    // the inherited transform can change by frame
    bool anim_dependsOnFrame() const override
    {
        return mParentTransform || StaticComplexAnimator::anim_dependsOnFrame();
    }

    QMatrix mRelTransform;
    QMatrix mPostTransform;
    QMatrix mInheritedTransform;
    QMatrix mTotalTransform;

    ConnContext mParentTransformConn;
    QPointer<BasicTransformAnimator> mParentTransform;

    qsptr<QPointFAnimator> mPosAnimator;
    qsptr<QPointFAnimator> mScaleAnimator;
    qsptr<QrealAnimator> mRotAnimator;
};

#endif // BASICTRANSFORMANIMATOR_H
