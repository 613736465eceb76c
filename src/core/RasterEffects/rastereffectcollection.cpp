#include "rastereffectcollection.h"

#include "Boxes/boxrenderdata.h"
#include "ReadWrite/customidentifier.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "XML/xmlexporthelpers.h"
#include "rastereffectcaller.h"
#include "simplemath.h"

#include <cmath>

namespace {

qsptr<RasterEffect> createForCode(int code)
{
    if (const auto effect = createRasterEffectForNonCustomType(RasterEffectType(code)))
        return effect;
    if (code < int(RasterEffectType::BLUR) || code > int(RasterEffectType::BRIGHTNESS_CONTRAST))
        RuntimeThrow("Invalid RasterEffect type '" + std::to_string(code) + "'");
    RuntimeThrow("RasterEffect type '" + std::to_string(code) + "' is not available");
}

int roundUpToTens(int side)
{
    return int(std::ceil(side * 0.1) * 10);
}

} // namespace

qsptr<RasterEffect> createRasterEffectForNonCustomType(RasterEffectType type)
{
    Q_UNUSED(type)
    // No built-in kind is available yet.
    return nullptr;
}

qsptr<RasterEffect> readIdCreateRasterEffect(kReadStream& src)
{
    qint16 type;
    src.read(&type, sizeof(type));
    if (type == qint16(RasterEffectType::CUSTOM)) {
        // No plug-in effect is loaded: none can support the identifier.
        const auto id = CustomIdentifier::sRead(src);
        RuntimeThrow("Unrecognized CustomRasterEffect identifier " + id.toString().toStdString());
    }
    return createForCode(type);
}

qsptr<RasterEffect> readIdCreateRasterEffectXKL(const QDomElement& ele)
{
    const int type = XmlExportHelpers::stringToInt(ele.attribute("type"));
    if (type == int(RasterEffectType::CUSTOM)) {
        const auto id = CustomIdentifier::sReadXKL(ele);
        RuntimeThrow("Unrecognized CustomRasterEffect identifier " + id.toString().toStdString());
    }
    return createForCode(type);
}

void writeRasterEffectType(RasterEffect* effect, kWriteStream& dst)
{
    effect->writeIdentifier(dst);
}

void writeRasterEffectTypeXKL(RasterEffect* effect, QDomElement& ele)
{
    effect->writeIdentifierXKL(ele);
}

RasterEffectCollection::RasterEffectCollection() : DynamicComplexAnimator("raster effects")
{
    ca_setHiddenWhenEmpty(true);
    connect(this, &ComplexAnimator::ca_childAdded, this,
            &RasterEffectCollection::updateMaxForcedMargin);
    connect(this, &ComplexAnimator::ca_childRemoved, this,
            &RasterEffectCollection::updateMaxForcedMargin);
}

void RasterEffectCollection::addEffects(qreal relFrame, BoxRenderData* data, qreal influence) const
{
    const bool zero = isZero4Dec(influence);
    for (const auto& child : ca_getChildren()) {
        const auto effect = static_cast<RasterEffect*>(child.get());
        if (!effect->isVisible())
            continue;
        if (zero && effect->skipZeroInfluence(relFrame))
            continue;
        if (const auto caller =
                effect->getEffectCaller(relFrame, data->fResolution, influence, data))
            data->effectsRenderer().add(caller);
    }
}

QDomElement RasterEffectCollection::saveEffectsSVG(SvgExporter& exporter, const iValueRange& range,
                                                   const QDomElement& element) const
{
    Q_UNUSED(exporter)
    Q_UNUSED(range)
    // Only blur and shadow have an SVG form, and neither kind is available yet.
    return element;
}

void RasterEffectCollection::updateMaxForcedMargin()
{
    QMargins margin;
    for (const auto& child : ca_getChildren()) {
        const auto effect = static_cast<RasterEffect*>(child.get());
        if (!effect->forceMargin())
            continue;
        const QMargins m = effect->getMargin();
        margin.setLeft(qMax(margin.left(), m.left()));
        margin.setTop(qMax(margin.top(), m.top()));
        margin.setRight(qMax(margin.right(), m.right()));
        margin.setBottom(qMax(margin.bottom(), m.bottom()));
    }
    margin = QMargins(roundUpToTens(margin.left()), roundUpToTens(margin.top()),
                      roundUpToTens(margin.right()), roundUpToTens(margin.bottom()));
    const QMargins old = mMaxForcedMargin;
    mMaxForcedMargin = margin;
    // Containers only need to hear of more room; a smaller margin waits.
    if (margin.left() > old.left() || margin.top() > old.top() || margin.right() > old.right() ||
        margin.bottom() > old.bottom())
        emit forcedMarginChanged();
}
