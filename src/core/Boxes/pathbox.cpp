#include "pathbox.h"

#include "Animators/brushsettingsanimator.h"
#include "Animators/fillsettingsanimator.h"
#include "Animators/outlinesettingsanimator.h"
#include "Animators/qrealanimator.h"
#include "Paint/simplebrushwrapper.h"
#include "Private/ksettings.h"
#include "RasterEffects/rastereffectcollection.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "canvas.h"
#include "pathboxrenderdata.h"
#include "simplemath.h"
#include "skia/skqtconversions.h"

#include <cmath>

PathBox::PathBox(const QString& name, const kBoxType type)
    : BoundingBox(name, type), mFillSettings(SelfRef::sCreate<FillSettingsAnimator>(this)),
      mStrokeSettings(SelfRef::sCreate<OutlineSettingsAnimator>(this))
{
    mStrokeSettings->setPaintType(PaintType::flat);
    mStrokeSettings->setCurrentColor(Qt::black);
    ca_addChild(mFillSettings);
    ca_addChild(mStrokeSettings);
    const auto rasterEffects = getRasterEffectCollection();
    ca_moveChildInList(rasterEffects, ca_getNumberOfChildren() - 1);

    connect(this, &kBoxOrSound::parentChanged, this,
            [this]() { setPathsOutdated(UpdateReason::userChange); });
    connect(mStrokeSettings->getLineWidthAnimator(), &Property::prp_currentFrameChanged, this,
            &PathBox::setOutlinePathOutdated);
    connect(mStrokeSettings->getBrushSettings(), &BrushSettingsAnimator::brushChanged, this,
            &PathBox::brushChanged);
}

PathBox::~PathBox() = default;

void PathBox::insertShapeChild(const qsptr<Property>& child)
{
    ca_prependChild(getRasterEffectCollection(), child);
}

std::shared_ptr<BoxRenderData> PathBox::createRenderData()
{
    return StdSelfRef::sCreate<PathBoxRenderData>(this);
}

void PathBox::setPathsOutdated(const UpdateReason reason)
{
    mPathsOutdated = true;
    planUpdate(reason);
}

void PathBox::setOutlinePathOutdated(const UpdateReason reason)
{
    mOutlinePathOutdated = true;
    planUpdate(reason);
}

void PathBox::setFillPathOutdated(const UpdateReason reason)
{
    mFillPathOutdated = true;
    planUpdate(reason);
}

HardwareSupport PathBox::hardwareSupport() const
{
    const auto settings = kSettings::sInstance;
    const bool gpuAcc = settings ? settings->pathGpuAcc : true;
    if (!gpuAcc || mStrokeSettings->getPaintType() == PaintType::brush)
        return HardwareSupport::cpuOnly;
    return HardwareSupport::cpuPreffered;
}

// the reuse rules: what a render of relFrame can take from the shown frame's paths
PathBox::Plan PathBox::planPaths(const qreal relFrame) const
{
    if (mPathsOutdated)
        return {PathSource::fresh, Source::computed, Source::computed};
    const auto reusedUnless = [](const bool changed) {
        return changed ? Source::computed : Source::reused;
    };
    if (isZero4Dec(relFrame - mPathsFrame)) {
        return {PathSource::cache, reusedUnless(mFillPathOutdated),
                reusedUnless(mOutlinePathOutdated)};
    }
    // whole frames, so that keys between the two frames are seen
    const int lo = static_cast<int>(std::floor(qMin(relFrame, mPathsFrame)));
    const int hi = static_cast<int>(std::ceil(qMax(relFrame, mPathsFrame)));
    if (differenceInEditPathBetweenFrames(lo, hi))
        return {PathSource::fresh, Source::computed, Source::computed};
    if (baseEffectsDiffer(lo, hi))
        return {PathSource::cachedWithBaseEffects, Source::computed, Source::computed};
    const bool outlineChanged =
        mOutlinePathOutdated || differenceInOutlinePathBetweenFrames(lo, hi);
    const bool fillChanged = mFillPathOutdated || fillEffectsDiffer(lo, hi);
    return {PathSource::cache, reusedUnless(fillChanged), reusedUnless(outlineChanged)};
}

void PathBox::setupRenderData(const qreal relFrame, const QMatrix& parentTransform,
                              BoxRenderData* const data, Canvas* const scene)
{
    if (!scene)
        return;
    BoundingBox::setupRenderData(relFrame, parentTransform, data, scene);
    const auto pathData = static_cast<PathBoxRenderData*>(data);
    const Plan plan = planPaths(pathData->fRelFrame);
    setupPaths(plan, relFrame, pathData, scene);
    if (plan.fill == Source::reused && plan.outline == Source::reused) {
        pathData->fRelBoundingRect = getRelBoundingRect();
        pathData->fRelBoundingRectSet = true;
    }
    setupPaintSettings(pathData, relFrame);
}

void PathBox::setupPaths(const Plan& plan, const qreal relFrame, PathBoxRenderData* const data,
                         Canvas* const scene)
{
    PathEffectCallers base;
    PathEffectCallers fill;
    PathEffectCallers outlineBase;
    PathEffectCallers outline;
    if (plan.path == PathSource::cache) {
        data->editPath = mEditPath;
        data->path = mPath;
    } else {
        data->editPath = plan.path == PathSource::fresh ? getRelativePath(relFrame) : mEditPath;
        addBaseEffects(relFrame, scene, base);
        data->path = data->editPath;
    }

    if (plan.fill == Source::computed) {
        addFillEffects(relFrame, scene, fill);
        if (base.isEmpty() && fill.isEmpty())
            data->fillPath = data->path;
    } else {
        data->fillPath = mFillPath;
    }

    if (plan.outline == Source::computed) {
        setupStrokerSettings(data, relFrame);
        addOutlineBaseEffects(relFrame, scene, outlineBase);
        addOutlineEffects(relFrame, scene, outline);
        // outline effects alone still leave the stroking here, on the GUI thread
        if (base.isEmpty() && outlineBase.isEmpty()) {
            data->outlineBasePath = data->path;
            data->outlinePath = gStrokePath(data->outlineBasePath, data->stroker);
        }
    } else {
        data->outlineBasePath = mOutlineBasePath;
        data->outlinePath = mOutlinePath;
    }

    if (!base.isEmpty() || !fill.isEmpty() || !outlineBase.isEmpty() || !outline.isEmpty())
        queEffectsTask(data, std::move(base), std::move(fill), std::move(outlineBase),
                       std::move(outline));
}

void PathBox::queEffectsTask(PathBoxRenderData* const data, PathEffectCallers&& base,
                             PathEffectCallers&& fill, PathEffectCallers&& outlineBase,
                             PathEffectCallers&& outline)
{
    Q_UNUSED(data)
    Q_UNUSED(base)
    Q_UNUSED(fill)
    Q_UNUSED(outlineBase)
    Q_UNUSED(outline)
    Q_ASSERT(false);
}

void PathBox::addPathEffects(const qreal relFrame, Canvas* const scene, PathEffectCallers& base,
                             PathEffectCallers& fill, PathEffectCallers& outlineBase,
                             PathEffectCallers& outline)
{
    addBaseEffects(relFrame, scene, base);
    addFillEffects(relFrame, scene, fill);
    addOutlineBaseEffects(relFrame, scene, outlineBase);
    addOutlineEffects(relFrame, scene, outline);
}

void PathBox::addBaseEffects(const qreal relFrame, Canvas* const scene,
                             PathEffectCallers& list) const
{
    Q_UNUSED(relFrame)
    Q_UNUSED(scene)
    Q_UNUSED(list)
}

void PathBox::addFillEffects(const qreal relFrame, Canvas* const scene,
                             PathEffectCallers& list) const
{
    Q_UNUSED(relFrame)
    Q_UNUSED(scene)
    Q_UNUSED(list)
}

void PathBox::addOutlineBaseEffects(const qreal relFrame, Canvas* const scene,
                                    PathEffectCallers& list) const
{
    Q_UNUSED(relFrame)
    Q_UNUSED(scene)
    Q_UNUSED(list)
}

void PathBox::addOutlineEffects(const qreal relFrame, Canvas* const scene,
                                PathEffectCallers& list) const
{
    Q_UNUSED(relFrame)
    Q_UNUSED(scene)
    Q_UNUSED(list)
}

bool PathBox::baseEffectsDiffer(const int frame1, const int frame2) const
{
    Q_UNUSED(frame1)
    Q_UNUSED(frame2)
    return false;
}

bool PathBox::fillEffectsDiffer(const int frame1, const int frame2) const
{
    Q_UNUSED(frame1)
    Q_UNUSED(frame2)
    return false;
}

bool PathBox::outlineEffectsDiffer(const int frame1, const int frame2) const
{
    Q_UNUSED(frame1)
    Q_UNUSED(frame2)
    return false;
}

bool PathBox::differenceInOutlinePathBetweenFrames(const int frame1, const int frame2) const
{
    if (mStrokeSettings->getLineWidthAnimator()->prp_differencesBetweenRelFrames(frame1, frame2))
        return true;
    return outlineEffectsDiffer(frame1, frame2);
}

void PathBox::setupStrokerSettings(PathBoxRenderData* const data, const qreal relFrame) const
{
    mStrokeSettings->setStrokerSettingsForRelFrameSk(relFrame, &data->stroker);
}

void PathBox::setupPaintSettings(PathBoxRenderData* const data, const qreal relFrame) const
{
    mFillSettings->setupPaintSettings(relFrame, data->paintSettings);
    auto& stroke = data->strokeSettings;
    mStrokeSettings->setupStrokeSettings(relFrame, stroke);
    if (stroke.fPaintType == PaintType::brush)
        mStrokeSettings->getBrushSettings()->setupStrokeSettings(relFrame, stroke);
}

void PathBox::updateCurrentPreviewDataFromRenderData(BoxRenderData* const data)
{
    if (const auto pathData = dynamic_cast<PathBoxRenderData*>(data)) {
        mPathsFrame = pathData->fRelFrame;
        mEditPath = pathData->editPath;
        mPath = pathData->path;
        mFillPath = pathData->fillPath;
        mOutlineBasePath = pathData->outlineBasePath;
        mOutlinePath = pathData->outlinePath;
        mPathsOutdated = false;
        mOutlinePathOutdated = false;
        mFillPathOutdated = false;
    }
    BoundingBox::updateCurrentPreviewDataFromRenderData(data);
}

kPath PathBox::getAbsolutePath() const
{
    return mPath.transformed(toSkMatrix(getTotalTransform()));
}

kPath PathBox::getAbsolutePath(const qreal relFrame) const
{
    return getRelativePath(relFrame).transformed(toSkMatrix(getTotalTransformAtFrame(relFrame)));
}

kPath PathBox::getParentCoordinatesPath(const qreal relFrame) const
{
    return getRelativePath(relFrame).transformed(toSkMatrix(getRelativeTransformAtFrame(relFrame)));
}

bool PathBox::relPointInsidePath(const QPointF& relPos) const
{
    const float x = static_cast<float>(relPos.x());
    const float y = static_cast<float>(relPos.y());
    if (!getRelBoundingPath().contains(x, y))
        return false;
    return mFillPath.contains(x, y) || mOutlinePath.contains(x, y);
}

void PathBox::drawHoveredSk(kCanvas* const canvas, const float invScale)
{
    drawHoveredPathSk(canvas, mPath, invScale);
}

// paint copies

namespace {

void copyProperty(const Property* source, Property* target)
{
    const QByteArray bytes = kWriteStream::sWriteTabled(
        [source](kWriteStream& dst) { source->prp_writeProperty_impl(dst); });
    kReadStream::sReadTabled(bytes,
                             [target](kReadStream& src) { target->prp_readProperty_impl(src); });
}

} // namespace

void PathBox::duplicateFillSettingsFrom(FillSettingsAnimator* const source)
{
    if (!source)
        return mFillSettings->setPaintType(PaintType::none);
    copyProperty(source, mFillSettings.get());
}

void PathBox::duplicateStrokeSettingsFrom(OutlineSettingsAnimator* const source)
{
    if (!source)
        return mStrokeSettings->setPaintType(PaintType::none);
    copyProperty(source, mStrokeSettings.get());
}

void PathBox::duplicatePaintSettingsFrom(FillSettingsAnimator* const fill,
                                         OutlineSettingsAnimator* const outline)
{
    duplicateFillSettingsFrom(fill);
    duplicateStrokeSettingsFrom(outline);
}

void PathBox::duplicateFillSettingsNotAnimatedFrom(FillSettingsAnimator* const source)
{
    mFillSettings->duplicatePaintSettingsNotAnim(source);
}

void PathBox::duplicateStrokeSettingsNotAnimatedFrom(OutlineSettingsAnimator* const source)
{
    mStrokeSettings->duplicateStrokeSettingsNotAnim(source);
}

// SVG

void PathBox::saveFillSettingsSVG(SvgExporter& exp, QDomElement& ele,
                                  const iValueRange& range) const
{
    mFillSettings->saveSVG(exp, ele, range, "fill");
}

void PathBox::saveStrokeSettingsSVG(SvgExporter& exp, QDomElement& ele, const iValueRange& range,
                                    const bool asFill) const
{
    mStrokeSettings->saveSVG(exp, ele, range, asFill);
}

void PathBox::savePathBoxSVG(SvgExporter& exp, QDomElement& ele, const iValueRange& range) const
{
    saveFillSettingsSVG(exp, ele, range);
    saveStrokeSettingsSVG(exp, ele, range, false);
}
