#ifndef RASTEREFFECT_H
#define RASTEREFFECT_H

#include "Boxes/keffect.h"
#include "Private/Tasks/hardwaresupport.h"
#include "smartPointers/stdselfref.h"

#include <QMargins>

class BoundingBox;
class BoxRenderData;
class RasterEffectCaller;
class SvgExporter;

// The kind of a raster effect as files store it (16 bits).
enum class RasterEffectType : qint16
{
    BLUR = 0,
    SHADOW = 1,
    CUSTOM = 2,
    CUSTOM_SHADER = 3,
    MOTION_BLUR = 4,
    OIL = 5,
    WIPE = 6,
    NOISE_FADE = 7,
    COLORIZE = 8,
    BRIGHTNESS_CONTRAST = 9
};

// An effect on a box's rendered bitmap. It does no pixel work itself: for each
// frame a box renders it hands over a caller holding its values at that frame.
class RasterEffect : public kEffect
{
    Q_OBJECT
protected:
    RasterEffect(const QString& name, HardwareSupport hwSupport, bool hwInterchangeable,
                 RasterEffectType type);

public:
    // The frame's work, or null when the effect changes nothing at the frame.
    virtual stdsptr<RasterEffectCaller> getEffectCaller(qreal relFrame, qreal resolution,
                                                        qreal influence,
                                                        BoxRenderData* data) const = 0;
    // Whether containers must keep room around the box at every frame.
    virtual bool forceMargin() const { return false; }
    virtual QMargins getMargin() const { return QMargins(); }

    void writeIdentifier(kWriteStream& dst) const override;
    void writeIdentifierXKL(QDomElement& ele) const override;
    QMimeData* SWT_createMimeData() override;
    void prp_setupTreeViewMenu(TypeMenu<Property>* menu) override;

    // The hardware button of the effect's row.
    void switchInstanceHwSupport();

    // The frame's caller as the effect list asks for it: null where the effect has
    // nothing to do, where it is left out at zero influence, or where it fails; a
    // failing effect is left out of that frame and reported once.
    stdsptr<RasterEffectCaller> frameCaller(qreal relFrame, qreal resolution, qreal influence,
                                            BoxRenderData* data) const;

    // The box the effect belongs to: its nearest ancestor that is a box, or null.
    BoundingBox* owningBox() const;
    // What turns the effect's pixel lengths into the SVG user space of the group that
    // holds its box: 1 over the length of that group's x axis, 1 without one.
    qreal svgLengthScale() const;
    // child in a new group referring to a new filter in the exporter's definitions that
    // holds the primitive, the filter named after this effect
    QDomElement wrapInFilterSVG(SvgExporter& exporter, const QDomElement& primitive,
                                const QDomElement& child) const;

    RasterEffectType getType() const { return mType; }
    HardwareSupport getHardwareSupport() const { return mHwSupport; }
    HardwareSupport instanceHwSupport() const { return mInstHwSupport; }
    bool hwInterchangeable() const { return mHwInterchangeable; }

signals:
    void hardwareSupportChanged();
    void forcedMarginChanged();

protected:
    // What frameCaller runs under its guard; plug-in effects wrap their calls here.
    virtual bool skipAtZeroInfluence(qreal relFrame) const { return skipZeroInfluence(relFrame); }
    virtual stdsptr<RasterEffectCaller> makeFrameCaller(qreal relFrame, qreal resolution,
                                                        qreal influence, BoxRenderData* data) const
    {
        return getEffectCaller(relFrame, resolution, influence, data);
    }

private:
    const RasterEffectType mType;
    const HardwareSupport mHwSupport;
    const bool mHwInterchangeable;
    HardwareSupport mInstHwSupport;
    mutable bool mFailureReported = false;
};

#endif // RASTEREFFECT_H
