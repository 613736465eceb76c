/*
 * Carries single paint changes to the fill or stroke of a box. The applier runs its settings in
 * turn; each picks the side by its target, and its subclass then calls the matching setter of that
 * side's animator.
 */
#include "paintsettingsapplier.h"

#include "Boxes/boundingbox.h"
#include "Segments/matrixdecomposition.h"
#include "gradient.h"
#include "outlinesettingsanimator.h"

void PaintSetting::apply(BoundingBox* const box) const
{
    PaintSettingsAnimator* const settings =
        mTarget == FILL ? box->getFillSettings() : box->getStrokeSettings();
    if (settings)
        applyToPS(settings);
}

void ColorPaintSetting::applyToPS(PaintSettingsAnimator* const target) const
{
    mSetting.apply(target->getColorAnimator());
}

GradientPaintSetting::GradientPaintSetting(Target target, Gradient* const gradient)
    : PaintSetting(target), mGradient(gradient)
{
}

void GradientPaintSetting::applyToPS(PaintSettingsAnimator* const target) const
{
    target->setGradient(mGradient.data());
}

void GradientTypePaintSetting::applyToPS(PaintSettingsAnimator* const target) const
{
    target->setGradientType(mType);
}

void GradientPtsPosSetting::applyToPS(PaintSettingsAnimator* const target) const
{
    target->setGradientPointsPos(mStart, mEnd);
}

void GradientTransformSetting::applyToPS(PaintSettingsAnimator* const target) const
{
    target->setGradientTransform(MatrixDecomposition::decompose(mTransform));
}

void PaintTypePaintSetting::applyToPS(PaintSettingsAnimator* const target) const
{
    target->setPaintType(mType);
}

void PaintSettingsApplier::apply(BoundingBox* const box) const
{
    // Order matters: a type setting that moves a paint away from gradient also drops its gradient,
    // so a gradient set earlier in the list would be lost again.
    for (const auto& setting : mSettings)
        setting->apply(box);
}
