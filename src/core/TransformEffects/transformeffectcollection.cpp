#include "transformeffectcollection.h"

// the first version whose files hold transform effect lists
static constexpr int sFirstListVersion = 24;

qsptr<TransformEffect> createTransformEffectForType(const TransformEffectType type)
{
    const int code = int(type);
    if (code < int(TransformEffectType::track) || code > int(TransformEffectType::parent))
        RuntimeThrow("Invalid transform effect type '" + std::to_string(code) + "'");
    RuntimeThrow("Transform effect type '" + std::to_string(code) + "' is not available");
}

qsptr<TransformEffect> readIdCreateTransformEffect(kReadStream& src)
{
    return createTransformEffectForType(TransformEffectType(kEffect::sReadCode(src)));
}

qsptr<TransformEffect> readIdCreateTransformEffectXKL(const QDomElement& ele)
{
    return createTransformEffectForType(TransformEffectType(kEffect::sReadCodeXKL(ele)));
}

void writeTransformEffectType(TransformEffect* effect, kWriteStream& dst)
{
    effect->writeIdentifier(dst);
}

void writeTransformEffectTypeXKL(TransformEffect* effect, QDomElement& ele)
{
    effect->writeIdentifierXKL(ele);
}

TransformEffectCollection::TransformEffectCollection() : DynamicComplexAnimator("transform effects")
{
}

void TransformEffectCollection::applyEffects(qreal relFrame, qreal& pivotX, qreal& pivotY,
                                             qreal& posX, qreal& posY, qreal& rot, qreal& scaleX,
                                             qreal& scaleY, qreal& shearX, qreal& shearY,
                                             QMatrix& postTransform, BoundingBox* box) const
{
    const int count = ca_getNumberOfChildren();
    for (int i = 0; i < count; i++) {
        const auto effect = ca_getChildAt<TransformEffect>(i);
        if (!effect->isVisible())
            continue;
        effect->applyEffect(relFrame, pivotX, pivotY, posX, posY, rot, scaleX, scaleY, shearX,
                            shearY, postTransform, box);
    }
}

void TransformEffectCollection::prp_readProperty(kReadStream& src)
{
    if (src.klFileVersion() < sFirstListVersion)
        return;
    DynamicComplexAnimator::prp_readProperty(src);
}

void TransformEffectCollection::prp_readProperty_impl(kReadStream& src)
{
    DynamicComplexAnimator::prp_readProperty_impl(src);
    // a flag the first version with these lists wrote and nothing uses
    if (src.klFileVersion() == sFirstListVersion) {
        bool unused;
        src >> unused;
    }
}
