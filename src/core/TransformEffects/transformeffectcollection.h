#ifndef TRANSFORMEFFECTCOLLECTION_H
#define TRANSFORMEFFECTCOLLECTION_H

#include "Animators/dynamiccomplexanimator.h"
#include "transformeffect.h"

// Kinds are created from their stored codes; a code of a kind this build lacks
// fails with an error naming it, so a list reader skips just that effect.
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

    void applyEffects(qreal relFrame, qreal& pivotX, qreal& pivotY, qreal& posX, qreal& posY,
                      qreal& rot, qreal& scaleX, qreal& scaleY, qreal& shearX, qreal& shearY,
                      QMatrix& postTransform, BoundingBox* box) const;

    void prp_readProperty(kReadStream& src) override;
    void prp_readProperty_impl(kReadStream& src) override;
};

#endif // TRANSFORMEFFECTCOLLECTION_H
