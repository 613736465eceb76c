#ifndef PAINTSETTINGSANIMATOR_H
#define PAINTSETTINGSANIMATOR_H

#include "complexanimator.h"
#include "painttype.h"

#include <QPointer>

class AdvancedTransformAnimator;
class BoundingBox;
class ColorAnimator;
class Gradient;
class GradientPoints;
class SvgExporter;
class UpdatePaintSettings;
struct TransformValues;

// The paint of one side of a box: nothing, a flat colour, one of the scene's
// gradients or (for strokes) a brush. Its children follow the paint type, so the
// tree views show only what the paint uses.
class PaintSettingsAnimator : public ComplexAnimator
{
public:
    PaintSettingsAnimator(const QString& name, BoundingBox* target);
    ~PaintSettingsAnimator() override;

    QDomElement prp_writePropertyXKL_impl(const XklExporter& exp) const override;
    void prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp) override;
    void prp_readProperty_impl(kReadStream& src) override;
    void prp_writeProperty_impl(kWriteStream& dst) const override;
    void prp_afterChangedAbsRange(const iValueRange& range, bool clip = true) override;

    virtual void showHideChildrenBeforeChaningPaintType(PaintType newType);
    // undoable
    virtual void setPaintType(PaintType type);
    virtual QDomElement writeBrushPaint(const XklExporter& exp) const;
    virtual void readBrushPaint(const QDomElement& ele, const XklImporter& imp);

    PaintType getPaintType() const { return mPaintType; }

    Gradient* getGradient() const;
    // undoable
    void setGradient(Gradient* gradient);
    void setGradientVar(Gradient* gradient);
    GradientType getGradientType() const { return mGradientType; }
    // undoable
    void setGradientType(GradientType type);

    // made on first use
    ColorAnimator* getColorAnimator() const;
    QColor getColor() const;
    QColor getColor(qreal relFrame) const;
    void setCurrentColor(const QColor& color);

    // made on first use
    GradientPoints* getGradientPoints() const;
    AdvancedTransformAnimator* getGradientTransformAnimator() const;
    QMatrix getGradientTransform(qreal relFrame) const;
    void setGradientTransform(const TransformValues& values);
    void applyTransform(const QMatrix& transform);
    void setGradientPointsPos(const QPointF& start, const QPointF& end);
    // the corners of the box's relative bounding rectangle
    void resetGradientPoints();
    void updateGradientPoint();

    // current values without keys
    void duplicatePaintSettingsNotAnim(PaintSettingsAnimator* source);
    void setupPaintSettings(qreal relFrame, UpdatePaintSettings& settings) const;
    void saveSVG(SvgExporter& exp, QDomElement& parent, const iValueRange& range,
                 const QString& attrName) const;

    BoundingBox* getTarget() const { return mTarget; }

protected:
    // While nothing below is keyed or scripted the values are the same at every
    // frame: they are read once and held until the next change below.
    bool valuesHold() const;
    virtual void holdValues() const;

private:
    // the gradient a read record refers to, looked up once the scene is read
    void scheduleGradientLookup(int rwId, int documentId);
    void saveGradientSVG(SvgExporter& exp, QDomElement& parent, const iValueRange& range,
                         const QString& attrName) const;

    GradientType mGradientType = GradientType::linear;
    PaintType mPaintType = PaintType::none;
    BoundingBox* const mTarget;
    // Most boxes never paint with a gradient: its points and transform are made
    // when something first asks for them, and until then files hold their first
    // values in their place.
    mutable QSharedPointer<GradientPoints> mGradientPoints;
    // only flat and brush paint use it: made when they first do or something asks
    mutable QSharedPointer<ColorAnimator> mColor;
    ConnContext mGradientConnections;
    QPointer<Gradient> mGradient;
    mutable QSharedPointer<AdvancedTransformAnimator> mGradientTransform;
    mutable bool mValuesHeld = false;
    mutable QColor mHeldColor;
};

#endif // PAINTSETTINGSANIMATOR_H
