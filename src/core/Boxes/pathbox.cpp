/*
 * Produces the paths of a vector box and decides how much of the last render can be reused.
 * Changes set outdated flags; planPaths turns these flags and the frame distance into a plan, and
 * setupPaths fills the render data from the caches, by computing, or by queuing an effects task.
 * The finished render comes back through updateCurrentPreviewDataFromRenderData, which refills the
 * caches and clears the flags. The rest converts the box to plain vector paths, copies its paint
 * and effects to other boxes, and exports its paint to SVG.
 */
#include "pathbox.h"

#include "Animators/boxtransformanimator.h"
#include "Animators/brushsettingsanimator.h"
#include "Animators/fillsettingsanimator.h"
#include "Animators/outlinesettingsanimator.h"
#include "Animators/qrealanimator.h"
#include "BlendEffects/blendeffectcollection.h"
#include "Paint/simplebrushwrapper.h"
#include "PathEffects/patheffectcollection.h"
#include "PathEffects/patheffectstask.h"
#include "Private/ksettings.h"
#include "RasterEffects/rastereffectcollection.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "canvas.h"
#include "containerbox.h"
#include "pathboxrenderdata.h"
#include "propertyclipboard.h"
#include "simplemath.h"
#include "skia/skqtconversions.h"
#include "smartvectorpath.h"

#include <cmath>

PathBox::PathBox(const QString& name, const kBoxType type)
    : BoxWithPathEffects(name, type), mFillSettings(SelfRef::sCreate<FillSettingsAnimator>(this)),
      mStrokeSettings(SelfRef::sCreate<OutlineSettingsAnimator>(this))
{
    mStrokeSettings->setPaintType(PaintType::flat);
    mStrokeSettings->setCurrentColor(Qt::black);
    insertShapeChild(mFillSettings);
    insertShapeChild(mStrokeSettings);
    // Raster effects are moved to the last index, behind the children just inserted.
    ca_moveChildInList(getRasterEffectCollection(), ca_getNumberOfChildren() - 1);

    connect(this, &kBoxOrSound::parentChanged, this,
            [this]() { setPathsOutdated(UpdateReason::userChange); });
    // Base effects change what is built on the shape, not the shape itself, so the edit path stays
    // valid here.
    connect(getPathEffectsAnimators(), &Property::prp_currentFrameChanged, this,
            &PathBox::setBaseEffectsOutdated);
    connect(getFillPathEffectsAnimators(), &Property::prp_currentFrameChanged, this,
            &PathBox::setFillPathOutdated);
    connect(getOutlineBasePathEffectsAnimators(), &Property::prp_currentFrameChanged, this,
            &PathBox::setOutlinePathOutdated);
    connect(getOutlinePathEffectsAnimators(), &Property::prp_currentFrameChanged, this,
            &PathBox::setOutlinePathOutdated);
    // The width goes into the stroked outline, so a change to it makes the outline stale while the
    // fill path stays good.
    connect(mStrokeSettings->getLineWidthAnimator(), &Property::prp_currentFrameChanged, this,
            &PathBox::setOutlinePathOutdated);
    mStrokeSettings->setBrushChangedHandler(
        this, [this](SimpleBrushWrapper* const brush) { emit brushChanged(brush); });
}

PathBox::~PathBox() = default;

void PathBox::insertShapeChild(const qsptr<Property>& child)
{
    ca_prependChild(getPathEffectsAnimators(), child);
}

std::shared_ptr<BoxRenderData> PathBox::createRenderData()
{
    return BoxRenderData::sCreate<PathBoxRenderData>(renderDataSpare(), this);
}

// Shows an edited shape at once by putting it in the edit, base and fill caches without running
// effects. The outline caches and the other three flags stay as they are. Clearing mPathsOutdated
// lets planPaths take the stored edit path even when mEditPathOutdated is still set.
void PathBox::refreshShownEditPath(const kPath& editPath)
{
    mEditPath = editPath;
    mPath = editPath;
    mFillPath = editPath;
    mPathsOutdated = false;
}

void PathBox::setPathsOutdated(const UpdateReason reason)
{
    // Set first, because the call below goes on to plan the update. With both flags up, planPaths
    // computes the shape afresh; with mPathsOutdated alone, it only runs the base effects again.
    mEditPathOutdated = true;
    setBaseEffectsOutdated(reason);
}

void PathBox::setBaseEffectsOutdated(const UpdateReason reason)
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
    // Without a settings object the GPU counts as allowed. A brush stroke keeps the box on the CPU
    // whatever the setting says.
    const auto settings = kSettings::sInstance;
    const bool gpuAcc = settings ? settings->pathGpuAcc : true;
    if (!gpuAcc || mStrokeSettings->getPaintType() == PaintType::brush)
        return HardwareSupport::cpuOnly;
    return HardwareSupport::cpuPreffered;
}

// the reuse rules: what a render of relFrame can take from the shown frame's paths
PathBox::Plan PathBox::planPaths(const qreal relFrame) const
{
    const Plan fresh = {PathSource::fresh, Source::computed, Source::computed};
    const Plan baseEffectsAgain = {PathSource::cachedWithBaseEffects, Source::computed,
                                   Source::computed};
    // Both flags are needed. After refreshShownEditPath only mEditPathOutdated may be left, and
    // the edit path stored there is current and can be reused.
    if (mPathsOutdated && mEditPathOutdated)
        return fresh;
    const auto reusedUnless = [](const bool changed) {
        return changed ? Source::computed : Source::reused;
    };
    if (isZero4Dec(relFrame - mPathsFrame)) {
        if (mPathsOutdated)
            return baseEffectsAgain;
        // On the same frame no keys need comparing; the flags alone tell which of the two paths to
        // redo.
        return {PathSource::cache, reusedUnless(mFillPathOutdated),
                reusedUnless(mOutlinePathOutdated)};
    }
    // whole frames, so that keys between the two frames are seen
    const int lo = static_cast<int>(std::floor(qMin(relFrame, mPathsFrame)));
    // A render of frame 12.3 against paths from 10.6 compares frames 10 to 13.
    const int hi = static_cast<int>(std::ceil(qMax(relFrame, mPathsFrame)));
    const OwnFrameDependence own = ownFrameDependence();
    // The cheap own.shape test comes first, so a shape without frame-dependent parts is not
    // compared at all.
    if (own.shape && differenceInEditPathBetweenFrames(lo, hi))
        return fresh;
    // keyed base effects flag the paths at every frame step of a shape that never moves
    if (mPathsOutdated)
        return baseEffectsAgain;
    const quint8 roles = rolesDifferingBetweenFrames(lo, hi, own.roles);
    // Fill and outline both start from the path after base effects, so a difference here makes
    // both stale, and the finer checks below no longer matter.
    if (roles & gRoleBit(PathEffectRole::base))
        return baseEffectsAgain;
    // Three things can change the outline alone: its flag, an effect in either outline list, or
    // the line width. A stroke keyed only in colour passes the last test and keeps its outline.
    const bool outlineChanged = mOutlinePathOutdated || (roles & sOutlineRoles) ||
                                (own.stroke && lineWidthDiffersBetweenFrames(lo, hi));
    const bool fillChanged = mFillPathOutdated || (roles & gRoleBit(PathEffectRole::fill));
    return {PathSource::cache, reusedUnless(fillChanged), reusedUnless(outlineChanged)};
}

// Read off the children that frame steps visit, by their addresses alone: a
// box whose only keys move it or change its paint asks none of its parts.
PathBox::OwnFrameDependence PathBox::ownFrameDependence() const
{
    OwnFrameDependence own;
    for (const Animator* const child : ca_getFrameChildren()) {
        if (child == mStrokeSettings.get()) {
            own.stroke = true;
            continue;
        }
        // A negative role means that the child is not one of the path effect lists.
        const int role = roleOfList(child);
        if (role >= 0) {
            own.roles |= gRoleBit(static_cast<PathEffectRole>(role));
            continue;
        }
        // These children move, paint or composite the box without shaping its paths. Leaving one
        // out of this list costs only a needless comparison; adding one that does shape the path
        // would let planPaths reuse a stale one.
        const bool leavesPaths =
            child == mFillSettings.get() || child == getBoxTransformAnimator() ||
            child == getRasterEffectCollection() || child == getBlendEffectCollection();
        // anything else may be part of the shape
        if (!leavesPaths)
            own.shape = true;
    }
    return own;
}

bool PathBox::lineWidthDiffersBetweenFrames(const int frame1, const int frame2) const
{
    return mStrokeSettings->getLineWidthAnimator()->prp_differencesBetweenRelFrames(frame1, frame2);
}

void PathBox::setupRenderData(const qreal relFrame, const QMatrix& parentTransform,
                              BoxRenderData* const data, Canvas* const scene)
{
    if (!scene)
        return;
    BoundingBox::setupRenderData(relFrame, parentTransform, data, scene);
    // The cast relies on createRenderData: a subclass that overrides it must still return data
    // derived from PathBoxRenderData.
    const auto pathData = static_cast<PathBoxRenderData*>(data);
    // Planned with the data's own fRelFrame, which later becomes mPathsFrame, so that the next
    // render compares like with like. The base call above has to come first.
    const Plan plan = planPaths(pathData->fRelFrame);
    setupPaths(plan, relFrame, pathData, scene);
    // Bounds follow from the fill and outline paths. If both are reused, the shown bounds still
    // hold and need not be computed; if either is new, the flag is left alone.
    if (plan.fill == Source::reused && plan.outline == Source::reused) {
        pathData->fRelBoundingRect = getRelBoundingRect();
        pathData->fRelBoundingRectSet = true;
    }
    // Paint is read for each render even when the paths are reused, since colours may be keyed
    // while the shape stands still.
    setupPaintSettings(pathData, relFrame);
}

void PathBox::setupPaths(const Plan& plan, const qreal relFrame, PathBoxRenderData* const data,
                         Canvas* const scene)
{
    // The four lists are on loan: they end up either moved into the effects task or handed back
    // through keepSpareCallers.
    PathEffectCallerList base = takeSpareCallers(PathEffectRole::base);
    PathEffectCallerList fill = takeSpareCallers(PathEffectRole::fill);
    PathEffectCallerList outlineBase = takeSpareCallers(PathEffectRole::outlineBase);
    PathEffectCallerList outline = takeSpareCallers(PathEffectRole::outline);
    if (plan.path == PathSource::cache) {
        data->editPath = mEditPath;
        data->path = mPath;
    } else {
        // With cachedWithBaseEffects only the shape is taken from the cache. The path starts as a
        // copy of it, and any base effects collected here are applied later by the task.
        data->editPath = plan.path == PathSource::fresh ? getRelativePath(relFrame) : mEditPath;
        collectEffects(PathEffectRole::base, relFrame, scene, base);
        data->path = data->editPath;
    }

    // A plan that reruns base effects has both fill and outline computed, so a reused fill or
    // outline never meets a base path still waiting for its effects.
    if (plan.fill == Source::computed) {
        collectEffects(PathEffectRole::fill, relFrame, scene, fill);
        // While base effects are pending, data->path is not final, so the fill path is left for
        // the task to derive.
        if (base.isEmpty() && fill.isEmpty())
            data->fillPath = data->path;
    } else {
        data->fillPath = mFillPath;
    }

    if (plan.outline == Source::computed) {
        // The stroker must be filled in before gStrokePath below, and before the task, which
        // strokes the path itself when base or outline base effects are waiting.
        setupStrokerSettings(data, relFrame);
        collectEffects(PathEffectRole::outlineBase, relFrame, scene, outlineBase);
        collectEffects(PathEffectRole::outline, relFrame, scene, outline);
        // outline effects alone still leave the stroking here, on the GUI thread
        if (base.isEmpty() && outlineBase.isEmpty()) {
            data->outlineBasePath = data->path;
            data->outlinePath = gStrokePath(data->outlineBasePath, data->stroker);
        }
    } else {
        data->outlineBasePath = mOutlineBasePath;
        data->outlinePath = mOutlinePath;
    }

    // One task runs whatever was collected. With a single outline effect, fill and stroked outline
    // are already set above, and the task only alters the outline; with a base effect, it has to
    // derive all three.
    if (!base.isEmpty() || !fill.isEmpty() || !outlineBase.isEmpty() || !outline.isEmpty()) {
        data->quePathEffectsTask(std::move(base), std::move(fill), std::move(outlineBase),
                                 std::move(outline));
        return;
    }
    // No effects were collected, so the paths are complete already and the empty lists can serve
    // the next render.
    keepSpareCallers(base, fill, outlineBase, outline);
}

void PathBox::addPathEffects(const qreal relFrame, Canvas* const scene, PathEffectCallerList& base,
                             PathEffectCallerList& fill, PathEffectCallerList& outlineBase,
                             PathEffectCallerList& outline)
{
    collectEffects(PathEffectRole::base, relFrame, scene, base);
    collectEffects(PathEffectRole::fill, relFrame, scene, fill);
    collectEffects(PathEffectRole::outlineBase, relFrame, scene, outlineBase);
    collectEffects(PathEffectRole::outline, relFrame, scene, outline);
}

void PathBox::collectEffects(const PathEffectRole role, const qreal relFrame, Canvas* const scene,
                             PathEffectCallerList& list) const
{
    // Without a scene, or with path effects hidden there, the list stays empty, and setupPaths
    // then treats the box as one without effects.
    if (scene && scene->getPathEffectsVisible())
        addEffects(role, relFrame, list, 1);
}

bool PathBox::differenceInOutlinePathBetweenFrames(const int frame1, const int frame2) const
{
    // The base class compares only what it knows of; the line width belongs to this class and is
    // checked here first.
    if (lineWidthDiffersBetweenFrames(frame1, frame2))
        return true;
    return BoxWithPathEffects::differenceInOutlinePathBetweenFrames(frame1, frame2);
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
    // The paint type is known only after setupStrokeSettings has filled the struct, and the brush
    // values are then added to the same struct.
    if (stroke.fPaintType == PaintType::brush)
        mStrokeSettings->getBrushSettings()->setupStrokeSettings(relFrame, stroke);
}

void PathBox::updateCurrentPreviewDataFromRenderData(BoxRenderData* const data)
{
    // Data of another kind leaves the cached paths and flags alone and goes only to the base.
    if (const auto pathData = dynamic_cast<PathBoxRenderData*>(data)) {
        // The frame is stored along with its paths, because planPaths measures every later render
        // against it.
        mPathsFrame = pathData->fRelFrame;
        mEditPath = pathData->editPath;
        mPath = pathData->path;
        mFillPath = pathData->fillPath;
        mOutlineBasePath = pathData->outlineBasePath;
        mOutlinePath = pathData->outlinePath;
        // All five paths now come from one render, reused parts included, so the four flags can be
        // cleared together.
        mPathsOutdated = false;
        mEditPathOutdated = false;
        mOutlinePathOutdated = false;
        mFillPathOutdated = false;
    }
    BoundingBox::updateCurrentPreviewDataFromRenderData(data);
}

kPath PathBox::getAbsolutePath() const
{
    // This is the shown path with its base effects. The overload taking a frame starts from
    // getRelativePath, which has none, so the two can differ even at the same frame.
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
    // A point outside the bounding path is turned away before the costlier tests on the real
    // paths.
    if (!getRelBoundingPath().contains(x, y))
        return false;
    // Both paths count whatever the paint, so a box drawn without fill can still be hit in its
    // interior.
    return mFillPath.contains(x, y) || mOutlinePath.contains(x, y);
}

void PathBox::drawHoveredSk(kCanvas* const canvas, const float invScale)
{
    drawHoveredPathSk(canvas, mPath, invScale);
}

// conversions

bool PathBox::shownPathsStale() const
{
    // A stale fill does not count, because the two methods relying on this test read only the edit
    // path and the outline.
    return mPathsOutdated || mOutlinePathOutdated ||
           !isZero4Dec(mPathsFrame - anim_getCurrentRelFrame());
}

kPath PathBox::currentEditPath() const
{
    if (!shownPathsStale())
        return mEditPath;
    // The caches belong to another frame or are outdated, so the shape is computed for the current
    // frame.
    return getRelativePath(anim_getCurrentRelFrame());
}

kPath PathBox::currentOutlinePath() const
{
    if (!shownPathsStale())
        return mOutlinePath;
    const qreal relFrame = anim_getCurrentRelFrame();
    const auto scene = getParentScene();
    const bool effects = scene && scene->getPathEffectsVisible();
    // Repeats a render's steps at once, on this thread, in the same order: shape, base effects,
    // outline base effects, stroking, then outline effects. The order matters, since the first two
    // work on the centre line and the last on the stroked outline.
    kPath path = getRelativePath(relFrame);
    if (effects) {
        applyBasePathEffects(relFrame, path, 1);
        applyOutlineBaseEffects(relFrame, path, 1);
    }
    kStrokeStyle stroker;
    mStrokeSettings->setStrokerSettingsForRelFrameSk(relFrame, &stroker);
    kPath outline = gStrokePath(path, stroker);
    if (effects)
        applyOutlineEffects(relFrame, outline, 1);
    return outline;
}

qsptr<SmartVectorPath> PathBox::addVectorPathOnTop(const kPath& path)
{
    const auto box = SelfRef::sCreate<SmartVectorPath>();
    // The shape is loaded and the paint and effects copied before the box joins the parent, so it
    // enters the group complete.
    box->loadSkPath(path);
    copyPathBoxDataTo(box.get());
    if (const auto parent = getParentGroup())
        parent->addContained(box);
    return box;
}

SmartVectorPath* PathBox::objectToVectorPathBox()
{
    if (toSmartVectorPath())
        return nullptr;
    // The edit path is used, without effects, because the effects are copied to the new box; the
    // path after effects would have them applied twice.
    return addVectorPathOnTop(currentEditPath()).get();
}

SmartVectorPath* PathBox::strokeToVectorPathBox()
{
    const kPath outline = currentOutlinePath();
    // With nothing stroked there is no shape to convert, and the caller gets null.
    if (outline.isEmpty())
        return nullptr;
    return addVectorPathOnTop(outline).get();
}

// copies

namespace {

void pasteInto(const Property* source, Property* target)
{
    // The clipboard is a temporary that lives only for this call, so the user's own clipboard is
    // not involved.
    PropertyClipboard(source).paste(target);
}

} // namespace

void PathBox::copyPathBoxDataTo(PathBox* const target) const
{
    copyBoundingBoxDataTo(target);
    pasteInto(mFillSettings.get(), target->mFillSettings.get());
    pasteInto(mStrokeSettings.get(), target->mStrokeSettings.get());
    for (const auto role : {PathEffectRole::base, PathEffectRole::fill, PathEffectRole::outlineBase,
                            PathEffectRole::outline})
        pasteInto(getEffects(role), target->getEffects(role));
}

void PathBox::copyDataToOperationResult(PathBox* const target) const
{
    // Unlike copyPathBoxDataTo, this brings only the raster effects from the box-level data and
    // leaves out the base path effects; fill, stroke and the other three effect lists are copied
    // alike.
    copyRasterEffectsTo(target);
    pasteInto(mFillSettings.get(), target->mFillSettings.get());
    pasteInto(mStrokeSettings.get(), target->mStrokeSettings.get());
    for (const auto role :
         {PathEffectRole::fill, PathEffectRole::outlineBase, PathEffectRole::outline})
        pasteInto(getEffects(role), target->getEffects(role));
}

// paint copies

namespace {

void copyProperty(const Property* source, Property* target)
{
    // The copy goes through the saved form: the source is written to bytes and the target reads
    // them back. Whatever a project stores for the property therefore comes along, and source and
    // target must share the same record layout.
    const QByteArray bytes = kWriteStream::sWriteTabled(
        [source](kWriteStream& dst) { source->prp_writeProperty_impl(dst); });
    kReadStream::sReadTabled(bytes,
                             [target](kReadStream& src) { target->prp_readProperty_impl(src); });
}

} // namespace

void PathBox::duplicateFillSettingsFrom(FillSettingsAnimator* const source)
{
    // A null source stands for no paint, not for leaving the target unchanged.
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
    // Either argument may be null on its own: a null fill with a real outline gives a box that is
    // only stroked.
    duplicateFillSettingsFrom(fill);
    duplicateStrokeSettingsFrom(outline);
}

void PathBox::duplicateFillSettingsNotAnimatedFrom(FillSettingsAnimator* const source)
{
    // Passes the work to the animator's own copy in place of the byte copy, which would carry the
    // stored animation too.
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
    // Fill and stroke go onto the same element, so the stroke is saved as a stroke, with asFill
    // false.
    saveFillSettingsSVG(exp, ele, range);
    saveStrokeSettingsSVG(exp, ele, range, false);
}
