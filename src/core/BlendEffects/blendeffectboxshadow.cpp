/*
 * Keeps a list row in step with a box and one of its blend effects. The name follows the box,
 * while visibility runs both ways between the row and the effect. Both are held by weak pointers,
 * so the row can outlive them; it is then hidden or draws nothing once the box is gone.
 */
#include "blendeffectboxshadow.h"

#include "Boxes/boundingbox.h"
#include "blendeffect.h"
#include "swt_rulescollection.h"

BlendEffectBoxShadow::BlendEffectBoxShadow(BoundingBox* const box, BlendEffect* const effect)
    : kBoxOrSound(box->prp_getName()), mBox(box), mEffect(effect)
{
    connect(box, &Property::prp_nameChanged, this, &Property::prp_setName);
    // the row's switch is the effect's: switching the row records the effect's
    // step only, which stays valid after the row is rebuilt away
    setVisible(effect->isVisible());
    connect(effect, &kEffect::effectVisibilityChanged, this, &kBoxOrSound::setVisible);
    connect(this, &kBoxOrSound::visibilityChanged, effect, &kEffect::setVisible);
}

BoundingBox* BlendEffectBoxShadow::getBox() const
{
    return mBox.data();
}

BlendEffect* BlendEffectBoxShadow::getEffect() const
{
    return mEffect.data();
}

qsptr<BlendEffectBoxShadow> BlendEffectBoxShadow::createLink() const
{
    // Needs both objects alive, because the constructor reads the box's name and the effect's
    // visibility.
    return SelfRef::sCreate<BlendEffectBoxShadow>(mBox.data(), mEffect.data());
}

bool BlendEffectBoxShadow::SWT_shouldBeVisible(const SWT_RulesCollection& rules,
                                               const bool parentSatisfies,
                                               const bool parentMainTarget) const
{
    // The row never shows in a list of selected boxes; under other rules the box itself decides.
    if (rules.fRule == SWT_BoxRule::selected || !mBox)
        return false;
    return mBox->SWT_shouldBeVisible(rules, parentSatisfies, parentMainTarget);
}

void BlendEffectBoxShadow::prp_drawTimelineControls(QPainter* const p, const qreal pixelsPerFrame,
                                                    const iValueRange& absFrameRange,
                                                    const int rowHeight)
{
    if (mBox)
        mBox->drawDurationRectangle(p, pixelsPerFrame, absFrameRange, rowHeight);
}
