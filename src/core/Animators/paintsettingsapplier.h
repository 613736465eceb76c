#ifndef PAINTSETTINGSAPPLIER_H
#define PAINTSETTINGSAPPLIER_H

#include "colorsetting.h"
#include "painttype.h"
#include "transformvalues.h"

#include <QList>
#include <QMatrix>
#include <QPointF>
#include <QPointer>

#include <memory>

class BoundingBox;
class Gradient;
class PaintSettingsAnimator;

// One change of a box's fill or stroke, built by the paint editors and the
// importers and applied to every box they act on.
class PaintSetting
{
public:
    enum Target
    {
        FILL = 0,
        OUTLINE = 1
    };

    explicit PaintSetting(Target target) : mTarget(target) {}
    virtual ~PaintSetting() = default;

    virtual void applyToPS(PaintSettingsAnimator* target) const = 0;

    Target getTarget() const { return mTarget; }
    // to the box's fill or stroke; a box without them is left alone
    void apply(BoundingBox* box) const;

private:
    const Target mTarget;
};

class ColorPaintSetting : public PaintSetting
{
public:
    ColorPaintSetting(Target target, const ColorSetting& setting)
        : PaintSetting(target), mSetting(setting)
    {
    }
    void applyToPS(PaintSettingsAnimator* target) const override;

private:
    const ColorSetting mSetting;
};

class GradientPaintSetting : public PaintSetting
{
public:
    GradientPaintSetting(Target target, Gradient* gradient);
    void applyToPS(PaintSettingsAnimator* target) const override;

private:
    // null once the gradient is gone: the paint then loses its gradient
    const QPointer<Gradient> mGradient;
};

class GradientTypePaintSetting : public PaintSetting
{
public:
    GradientTypePaintSetting(Target target, GradientType type) : PaintSetting(target), mType(type)
    {
    }
    void applyToPS(PaintSettingsAnimator* target) const override;

private:
    const GradientType mType;
};

class GradientPtsPosSetting : public PaintSetting
{
public:
    GradientPtsPosSetting(Target target, const QPointF& start, const QPointF& end)
        : PaintSetting(target), mStart(start), mEnd(end)
    {
    }
    void applyToPS(PaintSettingsAnimator* target) const override;

private:
    const QPointF mStart;
    const QPointF mEnd;
};

class GradientTransformSetting : public PaintSetting
{
public:
    GradientTransformSetting(Target target, const QMatrix& transform)
        : PaintSetting(target), mTransform(transform)
    {
    }
    void applyToPS(PaintSettingsAnimator* target) const override;

private:
    const QMatrix mTransform;
};

class PaintTypePaintSetting : public PaintSetting
{
public:
    PaintTypePaintSetting(Target target, PaintType type) : PaintSetting(target), mType(type) {}
    void applyToPS(PaintSettingsAnimator* target) const override;

private:
    const PaintType mType;
};

// Paint settings applied whole, in order, to each box an edit acts on.
class PaintSettingsApplier
{
public:
    PaintSettingsApplier& operator<<(const std::shared_ptr<PaintSetting>& setting)
    {
        mSettings << setting;
        return *this;
    }
    void apply(BoundingBox* box) const;
    bool isEmpty() const { return mSettings.isEmpty(); }

private:
    QList<std::shared_ptr<PaintSetting>> mSettings;
};

#endif // PAINTSETTINGSAPPLIER_H
