#include "rastereffect.h"

#include "ReadWrite/kwritestream.h"
#include "kmimedata.h"
#include "rastereffectcollection.h"

#include <QDomElement>

namespace {

// A preference that would invalidate rendered frames when switched is held to
// the one hardware it starts on.
HardwareSupport initialInstanceSupport(HardwareSupport declared, bool interchangeable)
{
    if (interchangeable)
        return declared;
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
    if (mHwSupport == HardwareSupport::cpuOnly || mHwSupport == HardwareSupport::gpuOnly)
        return;
    if (mInstHwSupport != HardwareSupport::cpuOnly) {
        mInstHwSupport = mInstHwSupport == HardwareSupport::gpuOnly ? HardwareSupport::cpuOnly
                                                                    : HardwareSupport::gpuOnly;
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
