#include "boundingbox.h"

#include "Animators/boxtransformanimator.h"
#include "Animators/brushsettingsanimator.h"
#include "Animators/coloranimator.h"
#include "Animators/customproperties.h"
#include "Animators/outlinesettingsanimator.h"
#include "Animators/paintsettingsapplier.h"
#include "Animators/qcubicsegment1danimator.h"
#include "Animators/qpointfanimator.h"
#include "Animators/qrealanimator.h"
#include "BlendEffects/blendeffectcollection.h"
#include "Graphics/kcanvas.h"
#include "MovablePoints/pathpointshandler.h"
#include "MovablePoints/pointshandler.h"
#include "Private/Tasks/domeletask.h"
#include "Private/Tasks/failurereports.h"
#include "RasterEffects/rastereffectcollection.h"
#include "RasterEffects/rastereffectmenucreator.h"
#include "ReadWrite/kprefetch.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "Segments/matrixdecomposition.h"
#include "Timeline/durationrectangle.h"
#include "TransformEffects/transformeffectcollection.h"
#include "XML/xklexporter.h"
#include "XML/xklimporter.h"
#include "XML/xklreadboxeshandler.h"
#include "XML/xmlexporthelpers.h"
#include "boxrenderdata.h"
#include "canvas.h"
#include "containerbox.h"
#include "dialogsinterface.h"
#include "propertyclipboard.h"
#include "propertynamedialog.h"
#include "simplemath.h"
#include "sizesetter.h"
#include "skia/skiahelpers.h"
#include "skia/skqtconversions.h"
#include "svgexporter.h"
#include "svgexporthelpers.h"
#include "typemenu.h"

#include <QDomElement>

#include <cmath>

QList<BoundingBox*> BoundingBox::sDocumentBoxes;
int BoundingBox::sNextDocumentId = 0;
QList<const BoundingBox*> BoundingBox::sBoxesWithWriteIds;
int BoundingBox::sNextWriteId = 0;

BoundingBox::BoundingBox(const QString& name, const kBoxType type)
    : kBoxOrSound(name), mDocumentId(sNextDocumentId++), mType(type),
      mCustomProperties(SelfRef::sCreate<CustomProperties>()),
      mBlendEffectCollection(SelfRef::sCreate<BlendEffectCollection>()),
      mTransformEffectCollection(SelfRef::sCreate<TransformEffectCollection>()),
      mTransformAnimator(SelfRef::sCreate<BoxTransformAnimator>()),
      mRasterEffectCollection(SelfRef::sCreate<RasterEffectCollection>())
{
    sDocumentBoxes << this;
    ca_addChild(mCustomProperties);
    mCustomProperties->SWT_setVisible(false);
    mTransformAnimator->ca_addChild(mTransformEffectCollection);
    ca_addChild(mBlendEffectCollection);
    mBlendEffectCollection->SWT_setVisible(false);
    ca_addChild(mTransformAnimator);
    // shown in the tree views while it holds effects
    ca_addChild(mRasterEffectCollection);

    connect(mTransformAnimator->getPivotAnimator(), &Property::prp_currentFrameChanged, this,
            &BoundingBox::requestGlobalPivotUpdateIfSelected);
    // the container sets itself as the property parent when it takes the box in
    connect(this, &Property::prp_parentChanged, this, [this]() { clearParent(); });
    connect(mBlendEffectCollection.get(), &Property::prp_currentFrameChanged, this,
            &BoundingBox::blendEffectChanged);
    // told directly: every frame step of a moving box passes here
    mTransformAnimator->setOwnerBox(this);
}

BoundingBox::~BoundingBox()
{
    mTransformAnimator->setOwnerBox(nullptr);
    // a box destroyed without leaving its parent first, as inside a destroyed group
    notifySelectionOwner(SelectionNotice::destroyed);
    sDocumentBoxes.removeOne(this);
    // a box gone during a save must not be reached through the list
    sBoxesWithWriteIds.removeOne(this);
    FailureReports::forget(this);
}

BasicTransformAnimator* BoundingBox::getTransformAnimator() const
{
    return mTransformAnimator.get();
}

void BoundingBox::ca_childIsRecordingChanged()
{
    kBoxOrSound::ca_childIsRecordingChanged();
    SWT_scheduleContentUpdate(SWT_BoxRule::animated);
    SWT_scheduleContentUpdate(SWT_BoxRule::notAnimated);
}

BoundingBox* BoundingBox::sGetBoxByDocumentId(int documentId)
{
    for (const auto box : sDocumentBoxes) {
        if (box->mDocumentId == documentId)
            return box;
    }
    return nullptr;
}

int BoundingBox::getWriteId() const
{
    if (mWriteId < 0)
        assignWriteId();
    return mWriteId;
}

int BoundingBox::assignWriteId() const
{
    mWriteId = sNextWriteId++;
    sBoxesWithWriteIds << this;
    return mWriteId;
}

void BoundingBox::sClearWriteBoxes()
{
    for (const auto box : sBoxesWithWriteIds)
        box->clearWriteId();
    sBoxesWithWriteIds.clear();
    sNextWriteId = 0;
}

void BoundingBox::writeIdentifier(kWriteStream& dst) const
{
    const qint32 type = qint32(mType);
    dst.write(&type, sizeof(type));
}

// A box's properties lie apart on the heap, and a depth-first write waits for
// each in turn. Walked level by level first, the loads of a level overlap, and
// the write then finds the leading lines of each property, which hold what its
// record reads, at hand.
static void gPrefetchPropertyTree(const Property* const root)
{
    constexpr int maxWidth = 256;
    constexpr std::size_t leadingBytes = 6 * 64;
    const Property* levels[2][maxWidth];
    int counts[2] = {1, 0};
    levels[0][0] = root;
    for (int cur = 0; counts[cur] > 0; cur = 1 - cur) {
        const int next = 1 - cur;
        counts[next] = 0;
        for (int i = 0; i < counts[cur]; i++) {
            const auto complex = levels[cur][i]->toComplexAnimator();
            if (!complex)
                continue;
            for (const auto& child : complex->ca_getChildren()) {
                kPrefetch(child.get(), leadingBytes);
                // a wider level is only fetched as it is written
                if (counts[next] < maxWidth)
                    levels[next][counts[next]++] = child.get();
            }
        }
    }
}

void BoundingBox::writeBoundingBox(kWriteStream& dst) const
{
    const int writeId = getWriteId();
    gPrefetchPropertyTree(this);
    prp_writeProperty(dst);
    dst << writeId;
    const qint32 mode = qint32(mBlendMode);
    dst.write(&mode, sizeof(mode));
}

void BoundingBox::readBoundingBox(kReadStream& src)
{
    prp_readProperty(src);
    if (src.klFileVersion() <= 9) {
        QString name;
        src >> name;
        prp_setName(name);
    }
    int readId;
    src >> readId;
    qint32 mode;
    src.read(&mode, sizeof(mode));
    if (mode < 0 || mode > int(kBlendMode::kLastMode))
        RuntimeThrow("Invalid blend mode " + std::to_string(mode));
    mBlendMode = kBlendMode(mode);
    src.addReadBox(readId, this);
}

std::shared_ptr<DomEleTask> BoundingBox::saveSVGWithTransform(SvgExporter& exp, QDomElement& parent,
                                                              const iValueRange& absRange) const
{
    const iValueRange range = absRange * prp_absInfluenceRange();
    const auto task = StdSelfRef::sCreate<DomEleTask>(exp, range);
    exp.addNextTask(task);
    const QPointer<const BoundingBox> self(this);
    // a canceled export may be gone before its tasks finish
    const QPointer<SvgExporter> exporter(&exp);
    DomEleTask* const eleTask = task.get();
    // the element handle, not the caller's variable: the task may finish later
    task->addDependent({[self, eleTask, range, exporter, parent]() mutable {
                            if (!self || !exporter)
                                return;
                            QDomElement& ele = eleTask->element();
                            SvgExportHelpers::assignVisibility(*exporter, ele, range);
                            const auto transformed =
                                self->mTransformAnimator->saveSVG(*exporter, range, ele);
                            const auto withEffects = self->mRasterEffectCollection->saveEffectsSVG(
                                *exporter, range, transformed);
                            parent.appendChild(withEffects);
                        },
                        nullptr});
    saveSVG(exp, eleTask);
    task->queTask();
    return task;
}

QDomElement BoundingBox::prp_writePropertyXKL_impl(const XklExporter& exp) const
{
    auto ele = kBoxOrSound::prp_writePropertyXKL_impl(exp);
    ele.setAttribute("id", getWriteId());
    return ele;
}

void BoundingBox::prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp)
{
    const int readId = XmlExportHelpers::stringToInt(ele.attribute("id"));
    imp.getXklHandler().addReadBox(readId, this);
    kBoxOrSound::prp_readPropertyXKL_impl(ele, imp);
}

qreal BoundingBox::getOpacity(const qreal relFrame) const
{
    return mTransformAnimator->getOpacity(relFrame);
}

void BoundingBox::blendSetup(ChildRenderData& data, const int index, const qreal relFrame,
                             QList<ChildRenderData>& delayed) const
{
    if (blendEffectsEnabled())
        mBlendEffectCollection->blendSetup(data, index, relFrame, delayed);
}

void BoundingBox::detachedBlendSetup(kCanvas* const canvas, const kFilterQuality quality,
                                     int& index, QList<DelayedDrawFunc>& delayed) const
{
    if (blendEffectsEnabled())
        mBlendEffectCollection->detachedBlendSetup(this, canvas, quality, index, delayed);
}

// transform

const QMatrix& BoundingBox::getTotalTransform() const
{
    return mTransformAnimator->getTotalTransform();
}

QMatrix BoundingBox::getRelativeTransformAtCurrentFrame() const
{
    return getRelativeTransformAtFrame(anim_getCurrentRelFrame());
}

// the matrices of the current frame are kept by the transform, and hold at
// every frame where nothing in them is animated; other frames are computed.
// The current frame is tested first: whether a transform depends on frames
// walks its children and parents.
QMatrix BoundingBox::getRelativeTransformAtFrame(const qreal relFrame) const
{
    if (isZero6Dec(relFrame - anim_getCurrentRelFrame()) ||
        !mTransformAnimator->relativeDependsOnFrame())
        return mTransformAnimator->getRelativeTransform();
    return mTransformAnimator->getRelativeTransformAtFrame(relFrame);
}

QMatrix BoundingBox::getInheritedTransformAtFrame(const qreal relFrame) const
{
    if (isZero6Dec(relFrame - anim_getCurrentRelFrame()) ||
        !mTransformAnimator->inheritedDependsOnFrame())
        return mTransformAnimator->getInheritedTransform();
    return mTransformAnimator->getInheritedTransformAtFrame(relFrame);
}

QMatrix BoundingBox::getTotalTransformAtFrame(const qreal relFrame) const
{
    if (isZero6Dec(relFrame - anim_getCurrentRelFrame()) ||
        !mTransformAnimator->totalDependsOnFrame())
        return mTransformAnimator->getTotalTransform();
    return mTransformAnimator->getTotalTransformAtFrame(relFrame);
}

QPointF BoundingBox::mapAbsPosToRel(const QPointF& absPos)
{
    return mTransformAnimator->mapAbsPosToRel(absPos);
}

QPointF BoundingBox::mapRelPosToAbs(const QPointF& relPos) const
{
    return mTransformAnimator->mapRelPosToAbs(relPos);
}

QPointF BoundingBox::getAbsolutePos() const
{
    const QMatrix& total = getTotalTransform();
    return {total.dx(), total.dy()};
}

void BoundingBox::setRelativePos(const QPointF& relPos)
{
    mTransformAnimator->setPosition(relPos.x(), relPos.y());
}

void BoundingBox::setAbsolutePos(const QPointF& pos)
{
    if (!mParentTransform)
        RuntimeThrow("'" + prp_getName() + "' has no parent transform");
    setRelativePos(mParentTransform->mapAbsPosToRel(pos));
}

void BoundingBox::moveByAbs(const QPointF& by)
{
    mTransformAnimator->moveByAbs(by);
}

void BoundingBox::moveByRel(const QPointF& by)
{
    mTransformAnimator->moveRelativeToSavedValue(by.x(), by.y());
}

void BoundingBox::scale(const qreal scaleXBy, const qreal scaleYBy)
{
    mTransformAnimator->scale(scaleXBy, scaleYBy);
}

void BoundingBox::rotateBy(const qreal rot)
{
    mTransformAnimator->rotateRelativeToSavedValue(rot);
}

void BoundingBox::saveTransformPivotAbsPos(const QPointF& absPivot)
{
    const QPointF parentRel =
        mParentTransform ? mParentTransform->mapAbsPosToRel(absPivot) : absPivot;
    mSavedTransformPivot = parentRel - mTransformAnimator->getPivot();
}

void BoundingBox::rotateRelativeToSavedPivot(const qreal rot)
{
    mTransformAnimator->rotateRelativeToSavedValue(rot, mSavedTransformPivot);
}

void BoundingBox::scaleRelativeToSavedPivot(const qreal scaleXBy, const qreal scaleYBy)
{
    mTransformAnimator->scaleRelativeToSavedValue(scaleXBy, scaleYBy, mSavedTransformPivot);
}

void BoundingBox::startPosTransform()
{
    mTransformAnimator->startPosTransform();
}

void BoundingBox::startRotTransform()
{
    mTransformAnimator->startRotTransform();
}

void BoundingBox::startScaleTransform()
{
    mTransformAnimator->startScaleTransform();
}

void BoundingBox::startTransform()
{
    mTransformAnimator->prp_startTransform();
}

void BoundingBox::finishTransform()
{
    mTransformAnimator->prp_finishTransform();
}

void BoundingBox::cancelTransform()
{
    mTransformAnimator->prp_cancelTransform();
}

void BoundingBox::resetScale()
{
    mTransformAnimator->resetScale();
}

void BoundingBox::resetTranslation()
{
    mTransformAnimator->resetTranslation();
}

void BoundingBox::resetRotation()
{
    mTransformAnimator->resetRotation();
}

void BoundingBox::setOpacity(const qreal opacity)
{
    mTransformAnimator->setOpacity(opacity);
}

QPointF BoundingBox::getPivotRelPos(const qreal relFrame) const
{
    return mTransformAnimator->getPivot(relFrame);
}

QPointF BoundingBox::getPivotAbsPos() const
{
    return mTransformAnimator->getPivotAbs();
}

QPointF BoundingBox::getPivotAbsPos(const qreal relFrame) const
{
    return mTransformAnimator->getPivotAbs(relFrame);
}

void BoundingBox::startPivotTransform()
{
    mTransformAnimator->startPivotTransform();
}

void BoundingBox::finishPivotTransform()
{
    mTransformAnimator->finishPivotTransform();
}

void BoundingBox::setPivotRelPos(const QPointF& relPos)
{
    mTransformAnimator->setPivotFixedTransform(relPos);
    requestGlobalPivotUpdateIfSelected();
}

void BoundingBox::setPivotAbsPos(const QPointF& absPos)
{
    setPivotRelPos(mapAbsPosToRel(absPos));
}

QPointF BoundingBox::getRelCenterPosition()
{
    return mRelRect.center();
}

void BoundingBox::centerPivotPosition()
{
    mTransformAnimator->setPivotFixedTransform(getRelCenterPosition());
    requestGlobalPivotUpdateIfSelected();
}

void BoundingBox::centerPivotPositionAction()
{
    const auto pos = mTransformAnimator->getPosAnimator();
    const auto pivot = mTransformAnimator->getPivotAnimator();
    pos->prp_startTransform();
    pivot->prp_startTransform();
    centerPivotPosition();
    pos->prp_finishTransform();
    pivot->prp_finishTransform();
}

bool BoundingBox::isTransformationStatic() const
{
    return !mTransformAnimator->anim_isRecording();
}

bool BoundingBox::isAnimated() const
{
    return anim_isDescendantRecording();
}

void BoundingBox::setParentTransform(BasicTransformAnimator* const parent)
{
    if (parent == mParentTransform)
        return;
    mParentTransform = parent;
    mTransformAnimator->setParentTransformAnimator(parent);
}

BasicTransformAnimator* BoundingBox::getParentTransform() const
{
    return mParentTransform.data();
}

void BoundingBox::clearParent()
{
    const auto parent = getParent();
    setParentTransform(parent && parent->toBoundingBox() ? parent->getTransformAnimator()
                                                         : nullptr);
}

void BoundingBox::applyParentTransform()
{
    if (!mParentTransform)
        return;
    const QMatrix total =
        mTransformAnimator->getRelativeTransform() * mParentTransform->getRelativeTransform();
    const auto values =
        MatrixDecomposition::decomposePivoted(total, mTransformAnimator->getPivot());
    mTransformAnimator->startTransformSkipOpacity();
    mTransformAnimator->setValues(values);
    mTransformAnimator->prp_finishTransform();
}

void BoundingBox::requestGlobalPivotUpdateIfSelected()
{
    if (!isSelected())
        return;
    emit globalPivotInfluenced();
    notifySelectionOwner(SelectionNotice::pivotInfluenced);
}

void BoundingBox::requestGlobalFillStrokeUpdateIfSelected()
{
    if (!isSelected())
        return;
    emit fillStrokeSettingsChanged();
    notifySelectionOwner(SelectionNotice::paintSettingsChanged);
}

void BoundingBox::copyTransformationTo(BoundingBox* const box) const
{
    PropertyClipboard(mTransformAnimator.get()).paste(box->mTransformAnimator.get());
}

// effects and properties

void BoundingBox::setBlendModeSk(const kBlendMode mode)
{
    if (mode == mBlendMode)
        return;
    prp_addValueUndoRedo("Set Blend Mode", mBlendMode, mode,
                         [this](kBlendMode m) { setBlendModeSk(m); });
    mBlendMode = mode;
    prp_afterWholeInfluenceRangeChanged();
    emit blendModeChanged(mode);
}

bool BoundingBox::blendEffectsEnabled() const
{
    return mBlendEffectCollection->SWT_isVisible();
}

bool BoundingBox::hasBlendEffects() const
{
    return mBlendEffectCollection->ca_hasChildren();
}

bool BoundingBox::hasTransformEffects() const
{
    return mTransformEffectCollection->ca_hasChildren();
}

void BoundingBox::setBlendEffectsVisible(const bool visible)
{
    if (blendEffectsEnabled() == visible)
        return;
    prp_addValueUndoRedo("Blend Effects", !visible, visible,
                         [this](bool v) { setBlendEffectsVisible(v); });
    setBlendEffectsTreeVisible(visible);
    if (const auto layer = getFirstParentLayer()) {
        if (visible)
            layer->addBoxWithBlendEffects(this);
        else
            layer->removeBoxWithBlendEffects(this);
    }
    prp_afterWholeInfluenceRangeChanged();
}

void BoundingBox::setBlendEffectsTreeVisible(const bool visible)
{
    mBlendEffectCollection->SWT_setVisible(visible);
}

ContainerBox* BoundingBox::getFirstParentLayer() const
{
    for (auto parent = getParent(); parent; parent = parent->getParent()) {
        const auto box = parent->toBoundingBox();
        if (box && box->isLayer())
            return box->toContainerBox();
    }
    return nullptr;
}

void BoundingBox::applyTransformEffects(const qreal relFrame, qreal& pivotX, qreal& pivotY,
                                        qreal& posX, qreal& posY, qreal& rot, qreal& scaleX,
                                        qreal& scaleY, qreal& shearX, qreal& shearY,
                                        QMatrix& postTransform)
{
    mTransformEffectCollection->applyEffects(relFrame, pivotX, pivotY, posX, posY, rot, scaleX,
                                             scaleY, shearX, shearY, postTransform, this);
}

void BoundingBox::addRasterEffect(const qsptr<RasterEffect>& effect)
{
    mRasterEffectCollection->addChild(effect);
}

void BoundingBox::removeRasterEffect(const qsptr<RasterEffect>& effect)
{
    mRasterEffectCollection->removeChild(effect);
}

void BoundingBox::clearRasterEffects()
{
    for (int i = mRasterEffectCollection->ca_getNumberOfChildren() - 1; i >= 0; i--)
        removeRasterEffect(mRasterEffectCollection->childAt(i));
}

void BoundingBox::setRasterEffectsEnabled(const bool enabled)
{
    mRasterEffectCollection->SWT_setDisabled(!enabled);
    mRasterEffectCollection->SWT_setVisible(enabled || mRasterEffectCollection->ca_hasChildren());
}

bool BoundingBox::getRasterEffectsEnabled() const
{
    return !mRasterEffectCollection->SWT_isDisabled();
}

void BoundingBox::copyRasterEffectsTo(BoundingBox* const box) const
{
    PropertyClipboard(mRasterEffectCollection.get()).paste(box->mRasterEffectCollection.get());
}

void BoundingBox::copyBoundingBoxDataTo(BoundingBox* const box) const
{
    copyTransformationTo(box);
    copyRasterEffectsTo(box);
}

void BoundingBox::setCustomPropertiesVisible(const bool visible)
{
    if (mCustomProperties->SWT_isVisible() == visible)
        return;
    prp_addValueUndoRedo("Custom Properties", !visible, visible,
                         [this](bool v) { setCustomPropertiesTreeVisible(v); });
    setCustomPropertiesTreeVisible(visible);
}

void BoundingBox::setCustomPropertiesTreeVisible(const bool visible)
{
    mCustomProperties->SWT_setVisible(visible);
}

// update planning and rendering

void BoundingBox::planUpdate(const UpdateReason reason)
{
    // a user change covers everything
    if (mUpdatePlanned && mPlannedReason == UpdateReason::userChange)
        return;
    if (!isVisibleAndInVisibleDurationRect())
        return;
    if (const auto parent = getParent() ? getParent()->toBoundingBox() : nullptr) {
        // the scene's walk reaches the box only through planned ancestors
        parent->planUpdate(reason);
    } else if (!toCanvas()) {
        return;
    }
    if (reason == UpdateReason::userChange) {
        mStateId++;
        mRenderDataHandler.clear();
    }
    mRenderContainer.setExpired(true);
    if (mUpdatePlanned) {
        mPlannedReason = qMax(mPlannedReason, reason);
    } else {
        mUpdatePlanned = true;
        mPlannedReason = reason;
    }
}

void BoundingBox::updateAllBoxes(const UpdateReason reason)
{
    planUpdate(reason);
}

void BoundingBox::afterTotalTransformChanged(const UpdateReason reason)
{
    updateDrawRenderContainerTransform();
    planUpdate(reason);
    requestGlobalPivotUpdateIfSelected();
}

void BoundingBox::anim_setAbsFrame(const int frame)
{
    const int oldRelFrame = anim_getCurrentRelFrame();
    kBoxOrSound::anim_setAbsFrame(frame);
    const int newRelFrame = anim_getCurrentRelFrame();
    // asked at the new frame, whose key neighbours the step has just looked up
    if (prp_differencesBetweenRelFrames(newRelFrame, oldRelFrame))
        planUpdate(UpdateReason::frameChange);
}

void BoundingBox::prp_afterChangedAbsRange(const iValueRange& range, const bool clip)
{
    kBoxOrSound::prp_afterChangedAbsRange(range, clip);
    const iValueRange changed = clip ? range * prp_absInfluenceRange() : range;
    const int frame = anim_getCurrentAbsFrame();
    if (changed.min <= frame && frame <= changed.max)
        planUpdate(UpdateReason::userChange);
}

void BoundingBox::queTasks()
{
    if (!mUpdatePlanned)
        return;
    mUpdatePlanned = false;
    if (!shouldScheduleUpdate())
        return;
    const qreal relFrame = anim_getCurrentRelFrame();
    if (hasCurrentRenderData(relFrame))
        return;
    queRender(relFrame, getInheritedTransformAtFrame(relFrame));
}

std::shared_ptr<BoxRenderData> BoundingBox::createRenderData(const qreal relFrame)
{
    const auto data = createRenderData();
    if (data)
        data->fRelFrame = relFrame;
    return data;
}

BoxRenderData* BoundingBox::updateCurrentRenderData(const qreal relFrame)
{
    const auto data = createRenderData(relFrame);
    if (!data)
        return nullptr;
    mRenderDataHandler.addItemAtRelFrame(data);
    return data.get();
}

std::shared_ptr<BoxRenderData> BoundingBox::queRender(const qreal relFrame,
                                                      const QMatrix& parentTransform)
{
    BoxRenderData* const created = updateCurrentRenderData(relFrame);
    if (!created)
        return nullptr;
    // held here: a dependency that fails during the set-up cancels the data,
    // which takes it out of the map, its only other owner
    const auto data = created->ref<BoxRenderData>();
    setupRenderData(relFrame, parentTransform, data.get(), getParentScene());
    // queued again at the next pass, as the cancel planned
    if (data->isCanceled())
        return nullptr;
    data->queTask();
    return data;
}

std::shared_ptr<BoxRenderData> BoundingBox::queExternalRender(const qreal relFrame,
                                                              const bool forceRasterize)
{
    const auto data = createRenderData(relFrame);
    if (!data)
        return nullptr;
    data->fForceRasterize = forceRasterize;
    data->fReportToBox = false;
    setupRenderData(relFrame, getInheritedTransformAtFrame(relFrame), data.get(), getParentScene());
    data->queTask();
    return data;
}

void BoundingBox::setupRenderData(const qreal relFrame, const QMatrix& parentTransform,
                                  BoxRenderData* const data, Canvas* const scene)
{
    setupWithoutRasterEffects(relFrame, parentTransform, data, scene);
    setupRasterEffects(relFrame, data, scene);
}

void BoundingBox::setupWithoutRasterEffects(const qreal relFrame, const QMatrix& parentTransform,
                                            BoxRenderData* const data, Canvas* const scene)
{
    if (!scene)
        return;
    data->fBoxStateId = mStateId;
    data->fRelFrame = relFrame;
    data->fRelTransform = getRelativeTransformAtFrame(relFrame);
    data->fParentTransform = parentTransform;
    data->fTotalTransform = data->fRelTransform * parentTransform;
    data->fResolution = scene->getResolution();
    data->fResolutionScale = QMatrix().scale(data->fResolution, data->fResolution);
    data->fOpacity = getOpacity(relFrame);
    data->fBaseMargin = QMargins(2, 2, 2, 2);
    data->fBlendMode = getBlendMode();
    data->fMaxBoundsRect = data->fResolutionScale.mapRect(maxBoundsInScene(scene)).toAlignedRect();
}

// a render may reach half a scene beyond each edge of the scene, and as far
// again as the effects of the containers around it need
QRectF BoundingBox::maxBoundsInScene(Canvas* const scene) const
{
    if (const auto parent = getParentGroup()) {
        const QRect bounds = parent->currentGlobalBounds();
        return QRectF(bounds.left(), bounds.top(), bounds.right() - bounds.left() + 1,
                      bounds.bottom() - bounds.top() + 1);
    }
    const int width = scene->getCanvasWidth();
    const int height = scene->getCanvasHeight();
    return QRectF(-(width / 2), -(height / 2), 2 * width, 2 * height);
}

void BoundingBox::setupRasterEffects(const qreal relFrame, BoxRenderData* const data,
                                     Canvas* const scene)
{
    // a nearly transparent box is not worth its effects
    if (!scene || data->fOpacity <= 0.001 || !scene->getRasterEffectsVisible())
        return;
    mRasterEffectCollection->addEffects(relFrame, data, 1);
}

void BoundingBox::renderDataFinished(BoxRenderData* const data)
{
    const bool current = data->fBoxStateId == mStateId;
    if (current)
        mRenderDataHandler.removeItemAtRelFrame(data->fRelFrame);
    const qreal relFrame = anim_getCurrentRelFrame();
    if (const auto shown = mRenderContainer.getSrcRenderData()) {
        const qreal newDist = qAbs(relFrame - data->fRelFrame);
        const qreal oldDist = qAbs(relFrame - shown->fRelFrame);
        // a newer state or a strictly nearer frame wins; on a tie the shown one stays
        if (!(oldDist > newDist || shown->fBoxStateId < data->fBoxStateId))
            return;
    }
    auto replaced = mRenderContainer.setSrcRenderData(data);
    // the next render is built in its memory when nothing else holds it
    mRenderDataSpare.keep(replaced);
    const bool expired = !isZero4Dec(data->fRelFrame - relFrame) || !current;
    mRenderContainer.setExpired(expired);
    // an out-of-date image follows the box's current place
    if (expired)
        updateDrawRenderContainerTransform();
}

void BoundingBox::renderDataCanceled(BoxRenderData* const data)
{
    if (!mRenderDataHandler.removeItemIfStored(data))
        return;
    if (isZero4Dec(data->fRelFrame - anim_getCurrentRelFrame()))
        planUpdate(UpdateReason::frameChange);
}

void BoundingBox::updateCurrentPreviewDataFromRenderData(BoxRenderData* const data)
{
    setRelBoundingRect(data->fRelBoundingRect);
}

void BoundingBox::setRelBoundingRect(const QRectF& rect)
{
    mRelRect = rect;
    mBoundingPath.reset();
    mBoundingPath.addRect(toSkRect(rect));
    if (mCenterPivotPlanned) {
        mCenterPivotPlanned = false;
        centerPivotPosition();
    }
}

bool BoundingBox::hasCurrentRenderData(const qreal relFrame) const
{
    if (mRenderDataHandler.getItemAtRelFrame(relFrame))
        return true;
    if (mRenderContainer.isExpired())
        return false;
    if (const auto shown = mRenderContainer.getSrcRenderData())
        return !diffsIncludingInherited(shown->fRelFrame, relFrame);
    return false;
}

std::shared_ptr<BoxRenderData> BoundingBox::getCurrentRenderData(const qreal relFrame) const
{
    if (const auto queued = mRenderDataHandler.getItemAtRelFrame(relFrame))
        return queued->ref<BoxRenderData>();
    if (mRenderContainer.isExpired())
        return nullptr;
    const auto shown = mRenderContainer.getSrcRenderData();
    if (!shown)
        return nullptr;
    // The shown render of this very frame and state serves as it is: finished
    // renders are never written again, so a copy would only cost an allocation.
    if (isZero4Dec(shown->fRelFrame - relFrame) && shown->fBoxStateId == mStateId)
        return shown->ref<BoxRenderData>();
    if (diffsIncludingInherited(shown->fRelFrame, relFrame))
        return nullptr;
    const auto copy = shown->makeCopy();
    if (copy)
        copy->fRelFrame = relFrame;
    return copy;
}

bool BoundingBox::diffsIncludingInherited(const int relFrame1, const int relFrame2) const
{
    const bool diffs = prp_differencesBetweenRelFrames(relFrame1, relFrame2);
    const auto parent = getParentGroup();
    if (diffs || !parent)
        return diffs;
    const int parentFrame1 = parent->prp_absFrameToRelFrame(prp_relFrameToAbsFrame(relFrame1));
    const int parentFrame2 = parent->prp_absFrameToRelFrame(prp_relFrameToAbsFrame(relFrame2));
    // not the parent's own differences: those include the other children's
    return parent->diffsAffectingContainedBoxes(parentFrame1, parentFrame2);
}

bool BoundingBox::diffsIncludingInherited(const qreal relFrame1, const qreal relFrame2) const
{
    const int first = int(std::floor(qMin(relFrame1, relFrame2)));
    const int last = int(std::ceil(qMax(relFrame1, relFrame2)));
    return diffsIncludingInherited(first, last);
}

void BoundingBox::updateDrawRenderContainerTransform()
{
    if (mReasonsNotToApplyUglyTransform > 0)
        return;
    mRenderContainer.updatePaintTransformGivenNewTotalTransform(
        getTotalTransformAtFrame(anim_getCurrentRelFrame()));
}

void BoundingBox::drawPixmapSk(kCanvas* const canvas, const kFilterQuality quality) const
{
    if (isZero4Dec(getOpacity(anim_getCurrentRelFrame())) || !mDrawnInScene)
        return;
    mRenderContainer.drawSk(canvas, quality);
}

void BoundingBox::drawPixmapSk(kCanvas* const canvas, const kFilterQuality quality, int& drawId,
                               QList<DelayedDrawFunc>& delayed) const
{
    Q_UNUSED(drawId)
    Q_UNUSED(delayed)
    canvas->save();
    if (blendEffectsEnabled())
        mBlendEffectCollection->drawBlendSetup(canvas);
    drawPixmapSk(canvas, quality);
    canvas->restore();
}

void BoundingBox::detachedBlendUISetup(int& drawId, QList<DelayedPlacementFunc>& delayed) const
{
    if (blendEffectsEnabled())
        mBlendEffectCollection->detachedBlendUISetup(drawId, delayed);
}

void BoundingBox::getMotionBlurProperties(QList<Property*>& list) const
{
    const auto transform = mTransformAnimator.get();
    list << transform->getScaleAnimator();
    list << transform->getPosAnimator();
    list << transform->getPivotAnimator();
    list << transform->getRotAnimator();
    list << transform->getShearAnimator();
}

iValueRange BoundingBox::getMotionBlurIdenticalRange(const qreal relFrame, const bool inheritedToo)
{
    iValueRange range = iValueRange::EMINMAX;
    if (!isVisible())
        return range;
    const auto rect = getDurationRectangle();
    if (isFrameFInDurationRect(relFrame)) {
        QList<Property*> props;
        getMotionBlurProperties(props);
        for (const auto prop : props) {
            if (!range.isValid() || range.isUnary())
                break;
            range = range * prop->prp_getIdenticalRelRange(int(relFrame));
        }
        if (rect)
            range = range * rect->getRelFrameRange();
    } else if (relFrame > rect->getMaxRelFrame()) {
        return {rect->getMaxRelFrame() + 1, iValueRange::EMAX};
    } else {
        return {iValueRange::EMIN, rect->getMinRelFrame() - 1};
    }
    const auto parent = getParent() ? getParent()->toBoundingBox() : nullptr;
    if (!inheritedToo || !parent || !range.isValid() || range.isUnary())
        return range;
    const qreal parentFrame = parent->prp_absFrameToRelFrameF(prp_relFrameToAbsFrameF(relFrame));
    // the parent answers in its own relative frames
    const auto parentRange = parent->getMotionBlurIdenticalRange(parentFrame, true);
    const auto inOwnFrames = prp_absRangeToRelRange(parent->prp_relRangeToAbsRange(parentRange));
    return range * inOwnFrames;
}

// canvas interaction

void BoundingBox::prp_updateCanvasProps()
{
    mCanvasProps.clear();
    ca_execOnDescendants([this](Property* prop) {
        if (prop->prp_drawingOnCanvasEnabled())
            mCanvasProps << prop;
    });
    if (prp_drawingOnCanvasEnabled())
        mCanvasProps << this;
    if (const auto scene = getParentScene())
        emit scene->requestUpdate();
}

void BoundingBox::drawAllCanvasControls(kCanvas* const canvas, const CanvasMode mode,
                                        const float invScale, const bool ctrlPressed)
{
    for (const auto prop : mCanvasProps)
        prop->prp_drawCanvasControls(canvas, mode, invScale, ctrlPressed);
}

MovablePoint* BoundingBox::getPointAtAbsPos(const QPointF& absPos, const CanvasMode mode,
                                            const qreal invScale) const
{
    for (int i = mCanvasProps.count() - 1; i >= 0; i--) {
        const auto& handler = mCanvasProps.at(i)->getPointsHandler();
        if (!handler)
            continue;
        if (const auto point = handler->getPointAtAbsPos(absPos, mode, invScale))
            return point;
    }
    return nullptr;
}

NormalSegment BoundingBox::getNormalSegment(const QPointF& absPos, const qreal invScale) const
{
    for (int i = mCanvasProps.count() - 1; i >= 0; i--) {
        const auto handler =
            dynamic_cast<PathPointsHandler*>(mCanvasProps.at(i)->getPointsHandler().get());
        if (!handler)
            continue;
        const auto segment = handler->getNormalSegment(absPos, invScale);
        if (segment.isValid())
            return segment;
    }
    return NormalSegment();
}

void BoundingBox::selectAndAddContainedPointsToList(const QRectF& absRect,
                                                    const std::function<void(MovablePoint*)>& adder,
                                                    const CanvasMode mode)
{
    for (const auto prop : mCanvasProps) {
        if (const auto& handler = prop->getPointsHandler())
            handler->addInRectForSelection(absRect, adder, mode);
    }
}

void BoundingBox::selectAllCanvasPts(const std::function<void(MovablePoint*)>& adder,
                                     const CanvasMode mode)
{
    for (const auto prop : mCanvasProps) {
        if (const auto& handler = prop->getPointsHandler())
            handler->addAllPointsToSelection(adder, mode);
    }
}

bool BoundingBox::relPointInsidePath(const QPointF& relPos) const
{
    return mRelRect.contains(QPointF(qRound(relPos.x()), qRound(relPos.y())));
}

bool BoundingBox::absPointInsidePath(const QPointF& absPos)
{
    return relPointInsidePath(mapAbsPosToRel(absPos));
}

BoundingBox* BoundingBox::getBoxAtFromAllDescendents(const QPointF& absPos)
{
    return absPointInsidePath(absPos) ? this : nullptr;
}

QRectF BoundingBox::getAbsBoundingRect() const
{
    return getTotalTransform().mapRect(mRelRect);
}

bool BoundingBox::isContainedIn(const QRectF& absRect) const
{
    return absRect.contains(getAbsBoundingRect());
}

void BoundingBox::drawHoveredSk(kCanvas* const canvas, const float invScale)
{
    drawHoveredPathSk(canvas, mBoundingPath, invScale);
}

void BoundingBox::drawHoveredPathSk(kCanvas* const canvas, const kPath& path, const float invScale)
{
    canvas->save();
    const kPath mapped = path.transformed(toSkMatrix(getTotalTransform()));
    kPaint paint;
    paint.setAntiAlias(true);
    paint.setStyle(kPaint::Style::stroke);
    paint.setStrokeWidth(2 * invScale);
    paint.setColor(QColor(0, 0, 0));
    canvas->drawPath(mapped, paint);
    paint.setStrokeWidth(invScale);
    paint.setColor(QColor(255, 0, 0));
    canvas->drawPath(mapped, paint);
    canvas->restore();
}

void BoundingBox::drawBoundingRect(kCanvas* const canvas, const float invScale)
{
    SkiaHelpers::drawOutlineOverlay(canvas, mBoundingPath, invScale,
                                    toSkMatrix(getTotalTransform()), true,
                                    kSizesUI::widget.get() * 0.25f, QColor(255, 255, 255));
}

void BoundingBox::alignGeometry(const QRectF& geometry, const Qt::Alignment align, const QRectF& to)
{
    QPointF by;
    if (align & Qt::AlignLeft)
        by.setX(to.left() - geometry.left());
    else if (align & Qt::AlignHCenter)
        by.setX(to.center().x() - geometry.center().x());
    else if (align & Qt::AlignRight)
        by.setX(to.right() - geometry.right());
    if (align & Qt::AlignTop)
        by.setY(to.top() - geometry.top());
    else if (align & Qt::AlignVCenter)
        by.setY(to.center().y() - geometry.center().y());
    else if (align & Qt::AlignBottom)
        by.setY(to.bottom() - geometry.bottom());
    if (by.isNull())
        return;
    startPosTransform();
    moveByAbs(by);
    finishTransform();
}

void BoundingBox::alignGeometry(const Qt::Alignment align, const QRectF& to)
{
    alignGeometry(getAbsBoundingRect(), align, to);
}

void BoundingBox::alignPivot(const Qt::Alignment align, const QRectF& to)
{
    alignGeometry(QRectF(getPivotAbsPos(), QSizeF(0, 0)), align, to);
}

// fill and stroke

void BoundingBox::applyPaintSetting(const PaintSettingsApplier& setting)
{
    setting.apply(this);
}

void BoundingBox::strokeWidthAction(const QrealAction& action)
{
    if (const auto stroke = getStrokeSettings())
        stroke->strokeWidthAction(action);
}

void BoundingBox::startSelectedStrokeColorTransform()
{
    if (const auto stroke = getStrokeSettings())
        stroke->getColorAnimator()->prp_startTransform();
}

void BoundingBox::startSelectedFillColorTransform()
{
    if (const auto fill = getFillSettings())
        fill->getColorAnimator()->prp_startTransform();
}

void BoundingBox::setStrokeBrush(SimpleBrushWrapper* const brush)
{
    const auto stroke = getStrokeSettings();
    if (!stroke)
        return;
    stroke->getBrushSettings()->setBrush(brush);
    requestGlobalFillStrokeUpdateIfSelected();
}

void BoundingBox::applyStrokeBrushAction(qCubicSegment1DAnimator* (BrushSettingsAnimator::*curve)()
                                             const,
                                         const SegAction& action)
{
    if (const auto stroke = getStrokeSettings())
        (stroke->getBrushSettings()->*curve)()->applyAction(action);
}

void BoundingBox::applyStrokeBrushWidthAction(const SegAction& action)
{
    applyStrokeBrushAction(&BrushSettingsAnimator::getWidthAnimator, action);
}

void BoundingBox::applyStrokeBrushPressureAction(const SegAction& action)
{
    applyStrokeBrushAction(&BrushSettingsAnimator::getPressureAnimator, action);
}

void BoundingBox::applyStrokeBrushSpacingAction(const SegAction& action)
{
    applyStrokeBrushAction(&BrushSettingsAnimator::getSpacingAnimator, action);
}

void BoundingBox::applyStrokeBrushTimeAction(const SegAction& action)
{
    applyStrokeBrushAction(&BrushSettingsAnimator::getTimeAnimator, action);
}

void BoundingBox::setStrokeCapStyle(const kStrokeStyle::Cap cap)
{
    changeStrokeStyle([cap](OutlineSettingsAnimator* stroke) { stroke->setCapStyle(cap); });
}

void BoundingBox::setStrokeJoinStyle(const kStrokeStyle::Join join)
{
    changeStrokeStyle([join](OutlineSettingsAnimator* stroke) { stroke->setJoinStyle(join); });
}

void BoundingBox::setOutlineCompositionMode(const QPainter::CompositionMode mode)
{
    changeStrokeStyle(
        [mode](OutlineSettingsAnimator* stroke) { stroke->setOutlineCompositionMode(mode); });
}

// the style is not animated: every frame of the box changes with it
void BoundingBox::changeStrokeStyle(const std::function<void(OutlineSettingsAnimator*)>& change)
{
    const auto stroke = getStrokeSettings();
    if (!stroke)
        return;
    change(stroke);
    prp_afterWholeInfluenceRangeChanged();
    planUpdate(UpdateReason::userChange);
}

// the tree views' filter: the rule's own test, then what the parent row decides
bool BoundingBox::SWT_shouldBeVisible(const SWT_RulesCollection& rules, const bool parentSatisfies,
                                      const bool parentMainTarget) const
{
    if (rules.fType == SWT_Type::sound)
        return false;
    const bool visible = isVisible();
    const bool locked = isLocked();
    const bool animated = isAnimated();
    const auto rule = rules.fRule;
    bool own;
    switch (rule) {
    case SWT_BoxRule::all:
        own = false;
        break;
    case SWT_BoxRule::selected:
        own = isSelected();
        break;
    case SWT_BoxRule::visible:
        own = visible;
        break;
    case SWT_BoxRule::hidden:
        own = !visible;
        break;
    case SWT_BoxRule::locked:
        own = locked;
        break;
    case SWT_BoxRule::unlocked:
        own = !locked;
        break;
    case SWT_BoxRule::animated:
        own = animated;
        break;
    case SWT_BoxRule::notAnimated:
        own = !animated;
        break;
    default:
        return false;
    }
    const bool byParent = !parentMainTarget && parentSatisfies;
    bool passes;
    if (rule == SWT_BoxRule::all) {
        passes = parentSatisfies;
    } else if (rules.fAlwaysShowChildren) {
        passes = own || byParent;
    } else {
        switch (rule) {
        case SWT_BoxRule::visible:
            passes = parentSatisfies && visible;
            break;
        case SWT_BoxRule::hidden:
        case SWT_BoxRule::locked:
            passes = own || byParent;
            break;
        case SWT_BoxRule::unlocked:
            passes = !locked && parentSatisfies;
            break;
        default:
            passes = own;
            break;
        }
    }
    if (!passes)
        return false;
    return rules.fSearchString.isEmpty() ||
           prp_getName().contains(rules.fSearchString, Qt::CaseSensitive);
}

bool BoundingBox::SWT_dropSupport(const QMimeData* const data)
{
    return mRasterEffectCollection->SWT_dropSupport(data);
}

bool BoundingBox::SWT_drop(const QMimeData* const data)
{
    if (!SWT_dropSupport(data))
        return false;
    return mRasterEffectCollection->SWT_drop(data);
}

void BoundingBox::setupCanvasMenu(TypeMenu<Property>* const menu)
{
    if (menu->hasActionsForType<BoundingBox>())
        return;
    menu->addedActionsForType<BoundingBox>();
    menu->getQMenu()->addSection("Box");
    // a scene command: it acts on the selection once, whichever box built the entry
    if (Canvas* const scene = menu->getScene()) {
        const auto link = menu->addAction("Create Link");
        connect(link, &QAction::triggered, scene, &Canvas::createLinkBoxForSelected);
        const auto center = menu->addAction("Center Pivot");
        connect(center, &QAction::triggered, scene, &Canvas::centerPivotForSelected);
    }
    RasterEffectMenuCreator::addEffects<BoundingBox>(menu->addMenu("Raster Effects"),
                                                     &BoundingBox::addRasterEffect);
}

void BoundingBox::prp_setupTreeViewMenu(TypeMenu<Property>* const menu)
{
    if (menu->hasActionsForType<BoundingBox>())
        return;
    menu->addedActionsForType<BoundingBox>();
    const auto rename = menu->addAction("Rename");
    QWidget* const parentWidget = menu->getParentWidget();
    menu->connectAction<BoundingBox>(this, rename, [parentWidget](BoundingBox* box) {
        PropertyNameDialog::sRenameBox(box, parentWidget);
    });
    menu->addSeparator();
    menu->addCheckableAction<BoundingBox>(
        "Custom Properties", mCustomProperties->SWT_isVisible(),
        [](BoundingBox* box, bool checked) { box->setCustomPropertiesVisible(checked); });
    menu->addCheckableAction<BoundingBox>(
        "Blend Effects", blendEffectsEnabled(),
        [](BoundingBox* box, bool checked) { box->setBlendEffectsVisible(checked); });
    menu->addSeparator();
    const auto range = menu->addCheckableAction<BoundingBox>(
        "Visibility Range", hasDurationRectangle(), [](BoundingBox* box, bool checked) {
            if (box->durationRectangleLocked() || checked == box->hasDurationRectangle())
                return;
            if (checked)
                box->createDurationRectangle();
            else
                box->setDurationRectangle(nullptr, false);
        });
    range->setEnabled(!durationRectangleLocked());
    const auto settings = menu->addAction("Visibility Range Settings...");
    settings->setEnabled(hasDurationRectangle());
    menu->connectAction<BoundingBox>(this, settings, [](BoundingBox* box) {
        if (const auto rect = box->getDurationRectangle())
            DialogsInterface::instance()->showDurationSettingsDialog(rect);
    });
    menu->addSeparator();
    setupCanvasMenu(menu->addMenu("Actions"));
}
