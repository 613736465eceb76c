/*
 * Holds the base behaviour of a raster effect: its stored type code, its choice of hardware, its
 * menu entry, its SVG filter wrapping, and the guarded step that turns it into a caller for one
 * frame. Rendering goes through frameCaller, which asks the virtual skipAtZeroInfluence first and
 * makeFrameCaller after it, and turns an exception from either into a null caller. The declared
 * hardware support stays fixed, while the instance's own setting starts from it and moves with
 * each switch.
 */
#include "rastereffect.h"

#include "Boxes/containerbox.h"
#include "ReadWrite/kwritestream.h"
#include "kmimedata.h"
#include "rastereffectcaller.h"
#include "rastereffectcollection.h"
#include "simplemath.h"
#include "svgexporter.h"

#include <QDomElement>

#include <cmath>

namespace {

// A preference that would invalidate rendered frames when switched is held to
// the one hardware it starts on.
HardwareSupport initialInstanceSupport(HardwareSupport declared, bool interchangeable)
{
    if (interchangeable)
        return declared;
    // With interchangeable false, gpuPreffered starts as gpuOnly and cpuPreffered as cpuOnly; the
    // remaining values pass through unchanged.
    switch (declared) {
    case HardwareSupport::cpuPreffered:
        return HardwareSupport::cpuOnly;
    case HardwareSupport::gpuPreffered:
        return HardwareSupport::gpuOnly;
    default:
        return declared;
    }
}

} // namespace

RasterEffect::RasterEffect(const QString& name, HardwareSupport hwSupport, bool hwInterchangeable,
                           RasterEffectType type)
    : kEffect(name), mType(type), mHwSupport(hwSupport), mHwInterchangeable(hwInterchangeable),
      mInstHwSupport(initialInstanceSupport(hwSupport, hwInterchangeable))
{
}

void RasterEffect::writeIdentifier(kWriteStream& dst) const
{
    // The width is part of the file format: readIdCreateRasterEffect reads a qint16 back, so
    // another size here would shift everything that follows in the stream.
    const qint16 type = qint16(mType);
    dst.write(&type, sizeof(type));
}

void RasterEffect::writeIdentifierXKL(QDomElement& ele) const
{
    ele.setAttribute("type", int(mType));
}

QMimeData* RasterEffect::SWT_createMimeData()
{
    return new kMimeData(QList<QObject*>{this});
}

void RasterEffect::prp_setupTreeViewMenu(TypeMenu<Property>* menu)
{
    // The menu is marked before its entry is added, so a second call with the same menu adds
    // nothing.
    if (menu->hasActionsForType<RasterEffect>())
        return;
    menu->addedActionsForType<RasterEffect>();
    kEffect::prp_setupTreeViewMenu(menu);
    const auto remove = menu->addAction("Delete Effect(s)");
    menu->connectAction<RasterEffect>(this, remove, [](RasterEffect* effect) {
        if (const auto list = dynamic_cast<RasterEffectCollection*>(effect->getParent()))
            list->removeChild(effect->ref<RasterEffect>());
    });
}

void RasterEffect::switchInstanceHwSupport()
{
    // An effect declared for one hardware has nothing to switch to, and no signal is sent.
    if (mHwSupport == HardwareSupport::cpuOnly || mHwSupport == HardwareSupport::gpuOnly)
        return;
    // An interchangeable gpuPreffered effect cycles gpuPreffered, gpuOnly, cpuOnly and back to
    // gpuPreffered. One that is not interchangeable has no preferred state and alternates between
    // gpuOnly and cpuOnly.
    if (mInstHwSupport != HardwareSupport::cpuOnly) {
        mInstHwSupport = mInstHwSupport == HardwareSupport::gpuOnly ? HardwareSupport::cpuOnly
                                                                    : HardwareSupport::gpuOnly;
        // Frames rendered on the other hardware stay valid only for an interchangeable effect;
        // otherwise the whole range has to render again.
        if (!mHwInterchangeable)
            prp_afterWholeInfluenceRangeChanged();
    } else if (mHwInterchangeable) {
        mInstHwSupport = mHwSupport;
    } else {
        mInstHwSupport = HardwareSupport::gpuOnly;
        prp_afterWholeInfluenceRangeChanged();
    }
    emit hardwareSupportChanged();
}

stdsptr<RasterEffectCaller> RasterEffect::frameCaller(const qreal relFrame, const qreal resolution,
                                                      const qreal influence,
                                                      BoxRenderData* const data) const
{
    try {
        // Both conditions are needed: an effect that still acts at zero influence says so through
        // skipAtZeroInfluence and goes on to make its caller.
        if (isZero4Dec(influence) && skipAtZeroInfluence(relFrame))
            return nullptr;
        const auto caller = makeFrameCaller(relFrame, resolution, influence, data);
        // The caller does not touch the effect later, so it takes the name now for the errors of
        // checkImageSide.
        if (caller)
            caller->setEffectName(prp_getName());
        return caller;
    } catch (...) {
        // The flag is not reset, so an effect failing in a thousand frames is reported once in its
        // lifetime. It is mutable because this method is const.
        if (!mFailureReported) {
            mFailureReported = true;
            try {
                // Thrown while the first exception is still being handled and caught on the spot,
                // so the report names the effect and the render goes on.
                RuntimeThrow("The raster effect '" + prp_getName() +
                             "' is left out of the frames it fails in");
            } catch (const std::exception& e) {
                gPrintExceptionCritical(e);
            }
        }
        return nullptr;
    }
}

BoundingBox* RasterEffect::owningBox() const
{
    for (auto parent = getParent(); parent; parent = parent->getParent()) {
        if (const auto box = parent->toBoundingBox())
            return box;
    }
    return nullptr;
}

qreal RasterEffect::svgLengthScale() const
{
    const auto box = owningBox();
    const auto group = box ? box->getParentGroup() : nullptr;
    if (!group)
        return 1;
    // the axis's length, not m11 alone: a turned group has m11 0, a mirrored one < 0
    const QMatrix& m = group->getTotalTransform();
    // A group turned by 90 degrees and scaled by 2 has m11 0 and m12 of size 2, which gives length
    // 2 and a result of 0.5. A group collapsed to length 0 gets 1 instead of a division by zero.
    const qreal length = std::hypot(m.m11(), m.m12());
    return length > 0 ? 1 / length : 1;
}

QDomElement RasterEffect::wrapInFilterSVG(SvgExporter& exporter, const QDomElement& primitive,
                                          const QDomElement& child) const
{
    const QString id = exporter.defId("filter", this);
    auto filter = exporter.createElement("filter");
    filter.setAttribute("id", id);
    // With this value the filter's region is measured in user space, not as fractions of the
    // element's bounding box.
    filter.setAttribute("filterUnits", "userSpaceOnUse");
    filter.appendChild(primitive);
    exporter.defs().appendChild(filter);
    auto result = exporter.createElement("g");
    result.setAttribute("filter", "url(#" + id + ")");
    // Appending moves child out of any parent it had, so the returned group has to take its place
    // in the document.
    result.appendChild(child);
    return result;
}
