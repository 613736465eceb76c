#ifndef OUTLINESETTINGSANIMATOR_H
#define OUTLINESETTINGSANIMATOR_H

#include "Graphics/kstrokestyle.h"
#include "paintsettingsanimator.h"
#include "qrealaction.h"

#include <QPainter>

#include <functional>

class BrushSettingsAnimator;
class QrealAnimator;
class SimpleBrushWrapper;
class UpdateStrokeSettings;

// The stroke of a path box: its paint, width, cap and join, and for brush paint
// the brush that paints along the outline.
class OutlineSettingsAnimator : public PaintSettingsAnimator
{
public:
    explicit OutlineSettingsAnimator(BoundingBox* target);

    QDomElement prp_writePropertyXKL_impl(const XklExporter& exp) const override;
    void prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp) override;
    void prp_readProperty_impl(kReadStream& src) override;
    void prp_writeProperty_impl(kWriteStream& dst) const override;
    void showHideChildrenBeforeChaningPaintType(PaintType newType) override;
    void setPaintType(PaintType type) override;
    QDomElement writeBrushPaint(const XklExporter& exp) const override;
    void readBrushPaint(const QDomElement& ele, const XklImporter& imp) override;

    QrealAnimator* getLineWidthAnimator() const { return mLineWidth.get(); }
    QrealAnimator* getStrokeWidthAnimator() const { return mLineWidth.get(); }
    // made on first use
    BrushSettingsAnimator* getBrushSettings() const;
    // Runs with each brush the brush settings take, once they are made.
    void setBrushChangedHandler(QObject* context,
                                const std::function<void(SimpleBrushWrapper*)>& handler);
    qreal getCurrentStrokeWidth() const;
    void setCurrentStrokeWidth(qreal width);
    void strokeWidthAction(const QrealAction& action);
    bool nonZeroLineWidth() const;

    kStrokeStyle::Cap getCapStyle() const { return mCapStyle; }
    // undoable
    void setCapStyle(kStrokeStyle::Cap cap);
    kStrokeStyle::Join getJoinStyle() const { return mJoinStyle; }
    // undoable
    void setJoinStyle(kStrokeStyle::Join join);
    QPainter::CompositionMode getOutlineCompositionMode() const { return mOutlineCompositionMode; }
    void setOutlineCompositionMode(QPainter::CompositionMode mode)
    {
        mOutlineCompositionMode = mode;
    }

    void setStrokerSettingsSk(kStrokeStyle* stroker) const;
    void setStrokerSettingsForRelFrameSk(qreal relFrame, kStrokeStyle* stroker) const;
    void setupStrokeSettings(qreal relFrame, UpdateStrokeSettings& settings) const;
    // paint, then width; cap, join and brush stay
    void duplicateStrokeSettingsNotAnim(OutlineSettingsAnimator* source);
    void saveSVG(SvgExporter& exp, QDomElement& parent, const iValueRange& range,
                 bool asFill) const;

protected:
    void holdValues() const override;

private:
    qreal widthAt(qreal relFrame) const;

    kStrokeStyle::Cap mCapStyle = kStrokeStyle::Cap::round;
    kStrokeStyle::Join mJoinStyle = kStrokeStyle::Join::round;
    QPainter::CompositionMode mOutlineCompositionMode = QPainter::CompositionMode_Source;
    // Made when the paint first needs a brush or something asks for it; until
    // then files hold its first values in its place.
    mutable QSharedPointer<BrushSettingsAnimator> mBrushSettings;
    QPointer<QObject> mBrushChangedContext;
    std::function<void(SimpleBrushWrapper*)> mBrushChanged;
    const QSharedPointer<QrealAnimator> mLineWidth;
    mutable qreal mHeldWidth = 0;
};

#endif // OUTLINESETTINGSANIMATOR_H
