/*
 * Implements what boxes share: identity, saving and loading, blend, transform and raster effects,
 * stroke edits, tree filtering and menus. A box builds its property tree in the constructor and
 * enters a static list that it leaves in its destructor. Saving hands out write ids on demand,
 * which stand for the boxes in the file until sClearWriteBoxes takes them back. The blend mode and
 * the blend effects switch follow one path: return if nothing changes, record undo with the old
 * value, change it, then mark the influenced frames. Stroke and fill edits do nothing for a box
 * that has none.
 */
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

// Plain pointers that own nothing: the constructor adds each box and the destructor takes it out,
// so the list holds just the living ones.
QList<BoundingBox*> BoundingBox::sDocumentBoxes;
// Counts up only, so the id of a destroyed box is not given to a later one and a stale id finds
// nothing.
int BoundingBox::sNextDocumentId = 0;
// Boxes given a write id since the last sClearWriteBoxes; the count below starts again at 0 when
// this list is emptied.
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
    // Custom properties and blend effects start hidden; for blend effects, being visible is also
    // what switches them on, see blendEffectsEnabled.
    mCustomProperties->SWT_setVisible(false);
    // The transform effects hang under the transform animator rather than the box itself, next to
    // the values they change.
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
    // Cut before anything else, so that the animator cannot call back into a box half destroyed.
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
    // Starting or ending recording can move the box from one of these lists to the other, so both
    // filters are refreshed.
    SWT_scheduleContentUpdate(SWT_BoxRule::animated);
    SWT_scheduleContentUpdate(SWT_BoxRule::notAnimated);
}

// Looks through the living boxes one by one; null for an id whose box is gone or never was.
BoundingBox* BoundingBox::sGetBoxByDocumentId(int documentId)
{
    for (const auto box : sDocumentBoxes) {
        if (box->mDocumentId == documentId)
            return box;
    }
    return nullptr;
}

// A negative id means none yet. The first box asked gets 0, the next 1, and asking again gives the
// same number, so a box referred to before it is written keeps one id throughout the save.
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

// To be run between saves, not during one: a box asked again afterwards gets a new number, which
// need not match what has been written.
void BoundingBox::sClearWriteBoxes()
{
    for (const auto box : sBoxesWithWriteIds)
        box->clearWriteId();
    sBoxesWithWriteIds.clear();
    sNextWriteId = 0;
}

void BoundingBox::writeIdentifier(kWriteStream& dst) const
{
    // Kept out of writeBoundingBox's record: readBoundingBox does not expect the type, so whoever
    // reads the box must take these bytes separately.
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
    // Two rows are enough for any depth: cur is the level being walked, next the one being
    // gathered, and they swap after each pass. Only as many entries of a row as its count says are
    // set.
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

// The record is the property tree, then the id, then the blend mode as a 32-bit number.
// readBoundingBox takes them in this order, so a change here needs one there, with a check of the
// file version for older files.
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
    // Files up to version 9 hold the name as a separate string behind the properties; leaving it
    // unread would shift every read after it.
    if (src.klFileVersion() <= 9) {
        QString name;
        src >> name;
        prp_setName(name);
    }
    int readId;
    src >> readId;
    qint32 mode;
    src.read(&mode, sizeof(mode));
    // Checked before the cast, so that no number outside the enumeration reaches mBlendMode; the
    // throw also keeps the box from being registered below.
    if (mode < 0 || mode > int(kBlendMode::kLastMode))
        RuntimeThrow("Invalid blend mode " + std::to_string(mode));
    mBlendMode = kBlendMode(mode);
    // The id is handed to the stream and not kept: mWriteId is untouched, and a later save numbers
    // the box on its own.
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
    // A plain pointer, because a shared one held by the task's own dependent would keep the task
    // alive in a circle.
    DomEleTask* const eleTask = task.get();
    // the element handle, not the caller's variable: the task may finish later
    task->addDependent(
        {[self, eleTask, range, exporter, parent]() mutable {
             if (!self || !exporter)
                 return;
             QDomElement& ele = eleTask->element();
             // Each step builds on the one before: visibility is set on the box's element, the
             // transformation takes that element, and the effects take the transformed one. What
             // comes out last joins the parent.
             SvgExportHelpers::assignVisibility(*exporter, ele, range);
             const auto transformed = self->mTransformAnimator->saveSVG(*exporter, range, ele);
             // what the view leaves out, renders and the export leave out too
             const Canvas* const scene = self->getParentScene();
             const bool effects = !scene || scene->getRasterEffectsVisible();
             parent.appendChild(effects ? self->mRasterEffectCollection->saveEffectsSVG(
                                              *exporter, range, transformed)
                                        : transformed);
         },
         nullptr});
    // saveSVG comes after the dependent is attached and before the task is queued, so a subclass
    // can still make the task wait for other work, as AnimationBox does for its frames.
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
    // index goes on by reference, so the collection may move the caller's count; with blend
    // effects off it stays unchanged.
    if (blendEffectsEnabled())
        mBlendEffectCollection->detachedBlendSetup(this, canvas, quality, index, delayed);
}

// effects and properties

void BoundingBox::setBlendModeSk(const kBlendMode mode)
{
    if (mode == mBlendMode)
        return;
    // Recorded while mBlendMode still holds the old mode. Undo and redo come back through this
    // setter, so the frames are marked and the signal is sent then as well.
    prp_addValueUndoRedo("Set Blend Mode", mBlendMode, mode,
                         [this](kBlendMode m) { setBlendModeSk(m); });
    mBlendMode = mode;
    prp_afterWholeInfluenceRangeChanged();
    emit blendModeChanged(mode);
}

bool BoundingBox::blendEffectsEnabled() const
{
    // The collection's visibility in the tree doubles as the switch for the effects, so hiding the
    // row by itself also takes them out of renders.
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
    // The layer keeps track of its boxes with blend effects switched on, so it must hear of both
    // directions; outside a layer there is nobody to tell.
    if (const auto layer = getFirstParentLayer()) {
        if (visible)
            layer->addBoxWithBlendEffects(this);
        else
            layer->removeBoxWithBlendEffects(this);
    }
    prp_afterWholeInfluenceRangeChanged();
}

// Switches without undo, without telling the layer and without marking frames;
// setBlendEffectsVisible does all three.
void BoundingBox::setBlendEffectsTreeVisible(const bool visible)
{
    mBlendEffectCollection->SWT_setVisible(visible);
}

ContainerBox* BoundingBox::getFirstParentLayer() const
{
    // The search starts at the parent, so a layer asked about itself answers the one around it.
    // Parents that are not layers are passed over, and null means no layer encloses the box.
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
    // From the last to the first, since each removal moves the later ones down: with three effects
    // the indices are 2, 1, 0.
    for (int i = mRasterEffectCollection->ca_getNumberOfChildren() - 1; i >= 0; i--)
        removeRasterEffect(mRasterEffectCollection->childAt(i));
}

void BoundingBox::setRasterEffectsEnabled(const bool enabled)
{
    mRasterEffectCollection->SWT_setDisabled(!enabled);
    // Switched off, the row stays in sight while it holds effects, so they can be seen and
    // switched on again; an empty one disappears.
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
    // The blend mode, blend effects and custom properties are not asked for here. The paint boxes
    // made from an animation get their transformation and raster effects this way.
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

// curve points to the getter of one brush curve, so the four actions below share the stroke check
// and differ only in the curve they name.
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
    // Under this rule the parent alone decides below, so own plays no part.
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
    // A parent that is the main target does not pull its children in; any other one that satisfies
    // the rule does.
    const bool byParent = !parentMainTarget && parentSatisfies;
    bool passes;
    if (rule == SWT_BoxRule::all) {
        passes = parentSatisfies;
    } else if (rules.fAlwaysShowChildren) {
        passes = own || byParent;
    } else {
        // Without fAlwaysShowChildren, a visible or unlocked box also needs a parent that
        // satisfies the rule. Hidden and locked go the other way and take in boxes because of
        // their parent: a visible box in a hidden group shows under hidden. Selected, animated and
        // not animated look at the box alone.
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
    // scene commands: each acts on the selected boxes once, as one undo step
    if (Canvas* const scene = menu->getScene()) {
        menu->connectAction(scene, menu->addAction("Create Link"),
                            [scene]() { scene->createLinkBoxForSelected(); });
        menu->connectAction(scene, menu->addAction("Center Pivot"),
                            [scene]() { scene->centerPivotForSelected(); });
    }
    RasterEffectMenuCreator::addEffects<BoundingBox>(menu->addMenu("Raster Effects"),
                                                     &BoundingBox::addRasterEffect);
}

void BoundingBox::prp_setupTreeViewMenu(TypeMenu<Property>* const menu)
{
    if (menu->hasActionsForType<BoundingBox>())
        return;
    menu->addedActionsForType<BoundingBox>();
    QWidget* const parentWidget = menu->getParentWidget();
    // names are unique in a scene: one name fits one box
    menu->addActionForOpenedOn<BoundingBox>(this, "Rename", [parentWidget](BoundingBox* box) {
        PropertyNameDialog::sRenameBox(box, parentWidget);
    });
    menu->addSeparator();
    // The check mark shows this box's state, and a click brings each chosen box to the same new
    // state; those already there return early.
    menu->addCheckableAction<BoundingBox>(
        "Custom Properties", mCustomProperties->SWT_isVisible(),
        [](BoundingBox* box, bool checked) { box->setCustomPropertiesVisible(checked); });
    menu->addCheckableAction<BoundingBox>(
        "Blend Effects", blendEffectsEnabled(),
        [](BoundingBox* box, bool checked) { box->setBlendEffectsVisible(checked); });
    menu->addSeparator();
    const auto range = menu->addCheckableAction<BoundingBox>(
        "Visibility Range", hasDurationRectangle(), [](BoundingBox* box, bool checked) {
            // Looked at per box: the action is enabled by this box's range alone, and others
            // chosen with it may be locked or already in the wanted state.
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
    // the dialog shows this box's range; what it sets goes to every selected box with one
    menu->connectListAction<BoundingBox>(this, settings, [this](const QList<BoundingBox*>& boxes) {
        // Asked for at the click, as the range may have been taken away since the menu was built.
        DurationRectangle* const shown = getDurationRectangle();
        if (!shown)
            return;
        // This box's range comes first and is not added twice when boxes holds this box too; boxes
        // without a range are left out.
        QList<DurationRectangle*> ranges{shown};
        for (BoundingBox* const box : boxes) {
            DurationRectangle* const range = box->getDurationRectangle();
            if (range && !ranges.contains(range))
                ranges << range;
        }
        DialogsInterface::instance()->showDurationSettingsDialog(ranges);
    });
    menu->addSeparator();
    setupCanvasMenu(menu->addMenu("Actions"));
}
