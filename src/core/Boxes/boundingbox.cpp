#include "boundingbox.h"

#include "Animators/boxtransformanimator.h"
#include "Animators/customproperties.h"
#include "Animators/qpointfanimator.h"
#include "BlendEffects/blendeffectcollection.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "Segments/matrixdecomposition.h"
#include "TransformEffects/transformeffectcollection.h"
#include "XML/xklexporter.h"
#include "XML/xklimporter.h"
#include "XML/xklreadboxeshandler.h"
#include "XML/xmlexporthelpers.h"
#include "propertyclipboard.h"
#include "simplemath.h"

#include <QDomElement>

QList<BoundingBox*> BoundingBox::sDocumentBoxes;
int BoundingBox::sNextDocumentId = 0;
QList<const BoundingBox*> BoundingBox::sBoxesWithWriteIds;
int BoundingBox::sNextWriteId = 0;

BoundingBox::BoundingBox(const QString& name, const kBoxType type)
    : kBoxOrSound(name), mDocumentId(sNextDocumentId++), mType(type),
      mCustomProperties(SelfRef::sCreate<CustomProperties>()),
      mBlendEffectCollection(SelfRef::sCreate<BlendEffectCollection>()),
      mTransformEffectCollection(SelfRef::sCreate<TransformEffectCollection>()),
      mTransformAnimator(SelfRef::sCreate<BoxTransformAnimator>())
{
    sDocumentBoxes << this;
    ca_addChild(mCustomProperties);
    mCustomProperties->SWT_setVisible(false);
    mTransformAnimator->ca_addChild(mTransformEffectCollection);
    ca_addChild(mBlendEffectCollection);
    mBlendEffectCollection->SWT_setVisible(false);
    ca_addChild(mTransformAnimator);

    connect(mTransformAnimator->getPivotAnimator(), &Property::prp_currentFrameChanged, this,
            &BoundingBox::requestGlobalPivotUpdateIfSelected);
    // the container sets itself as the property parent when it takes the box in
    connect(this, &Property::prp_parentChanged, this, [this]() { clearParent(); });
    connect(mBlendEffectCollection.get(), &Property::prp_currentFrameChanged, this,
            &BoundingBox::blendEffectChanged);
}

BoundingBox::~BoundingBox()
{
    sDocumentBoxes.removeOne(this);
    // a box gone during a save must not be reached through the list
    sBoxesWithWriteIds.removeOne(this);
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

void BoundingBox::writeBoundingBox(kWriteStream& dst) const
{
    const int writeId = getWriteId();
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

// the matrices of the current frame are kept by the transform; other frames
// are computed
QMatrix BoundingBox::getRelativeTransformAtFrame(const qreal relFrame) const
{
    if (isZero6Dec(relFrame - anim_getCurrentRelFrame()))
        return mTransformAnimator->getRelativeTransform();
    return mTransformAnimator->getRelativeTransformAtFrame(relFrame);
}

QMatrix BoundingBox::getInheritedTransformAtFrame(const qreal relFrame) const
{
    if (isZero6Dec(relFrame - anim_getCurrentRelFrame()))
        return mTransformAnimator->getInheritedTransform();
    return mTransformAnimator->getInheritedTransformAtFrame(relFrame);
}

QMatrix BoundingBox::getTotalTransformAtFrame(const qreal relFrame) const
{
    if (isZero6Dec(relFrame - anim_getCurrentRelFrame()))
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
    if (isSelected())
        emit globalPivotInfluenced();
}

void BoundingBox::requestGlobalFillStrokeUpdateIfSelected()
{
    if (isSelected())
        emit fillStrokeSettingsChanged();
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
