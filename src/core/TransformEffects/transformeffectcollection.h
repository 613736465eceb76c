#ifndef TRANSFORMEFFECTCOLLECTION_H
#define TRANSFORMEFFECTCOLLECTION_H

#include "Animators/dynamiccomplexanimator.h"
#include "transformeffect.h"

// Kinds are created from their stored codes; any other code fails with an error
// naming it, so a list reader skips just that effect.
qsptr<TransformEffect> createTransformEffectForType(TransformEffectType type);
qsptr<TransformEffect> readIdCreateTransformEffect(kReadStream& src);
qsptr<TransformEffect> readIdCreateTransformEffectXKL(const QDomElement& ele);
void writeTransformEffectType(TransformEffect* effect, kWriteStream& dst);
void writeTransformEffectTypeXKL(TransformEffect* effect, QDomElement& ele);

// The ordered transform effects of a box, applied in list order whenever the
// box's transform at a frame is computed.
class TransformEffectCollection
    : public DynamicComplexAnimator<TransformEffect, writeTransformEffectType,
                                    readIdCreateTransformEffect, writeTransformEffectTypeXKL,
                                    readIdCreateTransformEffectXKL>
{
    Q_OBJECT
public:
    TransformEffectCollection();

    // A request for the box's transform made while its effects run, as a target leading
    // back to the box asks, is answered without the effects, so a loop ends.
    void applyEffects(qreal relFrame, qreal& pivotX, qreal& pivotY, qreal& posX, qreal& posY,
                      qreal& rot, qreal& scaleX, qreal& scaleY, qreal& shearX, qreal& shearY,
                      QMatrix& postTransform, BoundingBox* box) const;

    // tells the user once, after the computation that met the loop has ended
    void reportLoop() const;
    // a new target or a move may make a new loop, worth telling again
    void allowLoopReport() { mLoopReported = false; }

    void prp_readProperty(kReadStream& src) override;
    void prp_readProperty_impl(kReadStream& src) override;
    void prp_setupTreeViewMenu(TypeMenu<Property>* menu) override;

private:
    mutable bool mApplying = false;
    mutable bool mLoopReported = false;
};

#endif // TRANSFORMEFFECTCOLLECTION_H
