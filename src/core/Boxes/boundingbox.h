#ifndef BOUNDINGBOX_H
#define BOUNDINGBOX_H

#include "Animators/qrealaction.h"
#include "BlendEffects/delayedblendfuncs.h"
#include "Graphics/kblendmode.h"
#include "Graphics/kfilterquality.h"
#include "Graphics/kpath.h"
#include "Graphics/kstrokestyle.h"
#include "MovablePoints/normalsegment.h"
#include "Private/Tasks/hardwaresupport.h"
#include "Segments/qcubicsegment1d.h"
#include "kboxorsound.h"
#include "rendercontainer.h"
#include "renderdatahandler.h"
#include "renderdataspare.h"

#include <QMatrix>
#include <QPainter>
#include <QPointer>

class BasicTransformAnimator;
class kCanvas;
struct ChildRenderData;
class BlendEffectCollection;
class DomEleTask;
class MovablePoint;
class OutlineSettingsAnimator;
class PaintSettingsAnimator;
class PaintSettingsApplier;
class PathEffect;
class RasterEffect;
class RasterEffectCollection;
class SmartVectorPath;
class BoxTransformAnimator;
class BrushSettingsAnimator;
class qCubicSegment1DAnimator;
struct kFontStyle;
#include <memory>

class BoxRenderData;

class CustomProperties;
class SimpleBrushWrapper;
class SvgExporter;
class TransformEffectCollection;

// The kind of a box as files store it.
enum class kBoxType : qint32
{
    vectorPath = 0,
    circle = 1,
    image = 2,
    rectangle = 3,
    text = 4,
    layer = 5,
    canvas = 6,
    internalLink = 7,
    internalLinkGroup = 8,
    internalLinkCanvas = 9,
    svgLink = 10,
    video = 11,
    imageSequence = 12,
    paint = 13,
    group = 14,
    custom = 15,
    deprecated0 = 16,
    nullObject = 17
};

// A visible object of a scene. Identified by a document id for as long as the
// program runs, and by a write id within one save, which links between boxes
// are stored as.
class BoundingBox : public kBoxOrSound
{
    Q_OBJECT
    // a render data let go of lends its memory to the box's spare
    friend class BoxRenderData;

public:
    // one step of an interactive edit of a brush curve
    using SegAction = ValueAction<qCubicSegment1D>;

    BoundingBox(const QString& name, kBoxType type);
    ~BoundingBox() override;

    BoundingBox* toBoundingBox() override { return this; }
    // links: a new link that shows this box, and what a link box shows
    virtual qsptr<BoundingBox> createLink(bool innerLink);
    virtual BoundingBox* getLinkTarget() const { return nullptr; }
    QDomElement prp_writePropertyXKL_impl(const XklExporter& exp) const override;
    void prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp) override;
    BasicTransformAnimator* getTransformAnimator() const override;
    void ca_childIsRecordingChanged() override;

    bool SWT_shouldBeVisible(const SWT_RulesCollection& rules, bool parentSatisfies,
                             bool parentMainTarget) const override;
    bool SWT_visibleOnlyIfParentDescendant() const override { return false; }
    bool SWT_dropSupport(const QMimeData* data) override;
    bool SWT_drop(const QMimeData* data) override;
    void prp_updateCanvasProps() override;
    void prp_setupTreeViewMenu(TypeMenu<Property>* menu) override;

    virtual bool isGroup() const { return false; }
    virtual bool isLayer() const { return false; }
    virtual QPointF getRelCenterPosition();
    virtual QMatrix getRelativeTransformAtCurrentFrame() const;
    virtual QMatrix getRelativeTransformAtFrame(qreal relFrame) const;
    virtual QMatrix getInheritedTransformAtFrame(qreal relFrame) const;
    virtual QMatrix getTotalTransformAtFrame(qreal relFrame) const;
    virtual QPointF mapAbsPosToRel(const QPointF& absPos);
    // the type, 4 bytes, which a container writes ahead of the box record
    virtual void writeIdentifier(kWriteStream& dst) const;
    // fills the task's element, at once or when what it waits for is done;
    // boxes that export nothing leave it empty
    virtual void saveSVG(SvgExporter& exp, DomEleTask* eleTask) const
    {
        Q_UNUSED(exp)
        Q_UNUSED(eleTask)
    }
    virtual void writeBoundingBox(kWriteStream& dst) const;
    virtual void readBoundingBox(kReadStream& src);
    // The box's element over the scene frames, once its task is done, with the
    // box's visibility, transform and raster effects, appended to parent.
    std::shared_ptr<DomEleTask> saveSVGWithTransform(SvgExporter& exp, QDomElement& parent,
                                                     const iValueRange& absRange) const;
    virtual kBlendMode getBlendMode() const { return mBlendMode; }
    virtual qreal getOpacity(qreal relFrame) const;
    virtual void blendSetup(ChildRenderData& data, int index, qreal relFrame,
                            QList<ChildRenderData>& delayed) const;
    virtual void detachedBlendSetup(kCanvas* canvas, kFilterQuality quality, int& index,
                                    QList<DelayedDrawFunc>& delayed) const;

    // canvas interaction, on the GUI thread
    virtual SmartVectorPath* objectToVectorPathBox() { return nullptr; }
    virtual SmartVectorPath* strokeToVectorPathBox() { return nullptr; }
    virtual void selectAndAddContainedPointsToList(const QRectF& absRect,
                                                   const std::function<void(MovablePoint*)>& adder,
                                                   CanvasMode mode);
    // the relative bounding rectangle holds the point rounded to whole units
    virtual bool relPointInsidePath(const QPointF& relPos) const;
    virtual void setFontSize(qreal size) { Q_UNUSED(size) }
    virtual void setFontFamilyAndStyle(const QString& family, const kFontStyle& style)
    {
        Q_UNUSED(family)
        Q_UNUSED(style)
    }
    virtual void setTextVAlignment(Qt::Alignment alignment) { Q_UNUSED(alignment) }
    virtual void setTextHAlignment(Qt::Alignment alignment) { Q_UNUSED(alignment) }
    virtual void drawHoveredSk(kCanvas* canvas, float invScale);
    virtual BoundingBox* getBoxAtFromAllDescendents(const QPointF& absPos);
    virtual void addPathEffect(const qsptr<PathEffect>& effect) { Q_UNUSED(effect) }
    virtual void addFillPathEffect(const qsptr<PathEffect>& effect) { Q_UNUSED(effect) }
    virtual void addOutlineBasePathEffect(const qsptr<PathEffect>& effect) { Q_UNUSED(effect) }
    virtual void addOutlinePathEffect(const qsptr<PathEffect>& effect) { Q_UNUSED(effect) }
    virtual void setupCanvasMenu(TypeMenu<Property>* menu);

    // fill and stroke: boxes with paint settings return theirs; the edits below
    // reach only the settings a box has
    virtual PaintSettingsAnimator* getFillSettings() const { return nullptr; }
    virtual OutlineSettingsAnimator* getStrokeSettings() const { return nullptr; }
    virtual void applyPaintSetting(const PaintSettingsApplier& setting);
    virtual void strokeWidthAction(const QrealAction& action);
    virtual void startSelectedStrokeColorTransform();
    virtual void startSelectedFillColorTransform();
    virtual void setStrokeBrush(SimpleBrushWrapper* brush);
    virtual void applyStrokeBrushWidthAction(const SegAction& action);
    virtual void applyStrokeBrushPressureAction(const SegAction& action);
    virtual void applyStrokeBrushSpacingAction(const SegAction& action);
    virtual void applyStrokeBrushTimeAction(const SegAction& action);
    virtual void setStrokeCapStyle(kStrokeStyle::Cap cap);
    virtual void setStrokeJoinStyle(kStrokeStyle::Join join);
    virtual void setOutlineCompositionMode(QPainter::CompositionMode mode);

    void drawAllCanvasControls(kCanvas* canvas, CanvasMode mode, float invScale, bool ctrlPressed);
    // the property drawn last wins
    MovablePoint* getPointAtAbsPos(const QPointF& absPos, CanvasMode mode, qreal invScale) const;
    // the segment of a path drawn last under the position; invalid when none
    NormalSegment getNormalSegment(const QPointF& absPos, qreal invScale) const;
    void selectAllCanvasPts(const std::function<void(MovablePoint*)>& adder, CanvasMode mode);
    bool absPointInsidePath(const QPointF& absPos);
    QRectF getAbsBoundingRect() const;
    bool isContainedIn(const QRectF& absRect) const;
    void drawHoveredPathSk(kCanvas* canvas, const kPath& path, float invScale);
    void drawBoundingRect(kCanvas* canvas, float invScale);
    // moves the box, as one undo step, by what takes geometry's edges or centre
    // onto those of to
    void alignGeometry(const QRectF& geometry, Qt::Alignment align, const QRectF& to);
    void alignGeometry(Qt::Alignment align, const QRectF& to);
    void alignPivot(Qt::Alignment align, const QRectF& to);
    const QList<Property*>& getCanvasProps() const { return mCanvasProps; }

    // update planning and rendering, on the GUI thread
    // a new, empty render data of the box's own kind; null for boxes that draw nothing
    virtual std::shared_ptr<BoxRenderData> createRenderData() { return nullptr; }
    // the properties whose animation moves the box's image
    virtual void getMotionBlurProperties(QList<Property*>& list) const;
    virtual void setupRenderData(qreal relFrame, const QMatrix& parentTransform,
                                 BoxRenderData* data, Canvas* scene);
    // a render of the box finished: shown when nearer the current frame or newer
    virtual void renderDataFinished(BoxRenderData* data);
    // the render's bounds are known
    virtual void updateCurrentPreviewDataFromRenderData(BoxRenderData* data);
    // a render was canceled from outside (queues cleared, a dependency canceled),
    // not by its own failure: its frame is queued again at the next pass
    virtual void renderDataCanceled(BoxRenderData* data);
    // the relative frames around relFrame over which the box looks the same
    virtual iValueRange getMotionBlurIdenticalRange(qreal relFrame, bool inheritedToo);
    virtual HardwareSupport hardwareSupport() const { return HardwareSupport::cpuPreffered; }
    virtual bool shouldScheduleUpdate() { return true; }
    // queues the planned render of the current frame
    virtual void queTasks();
    virtual void updateAllBoxes(UpdateReason reason);

    void anim_setAbsFrame(int frame) override;
    void prp_afterChangedAbsRange(const iValueRange& range, bool clip = true) override;

    void planUpdate(UpdateReason reason);
    void afterTotalTransformChanged(UpdateReason reason);
    std::shared_ptr<BoxRenderData> createRenderData(qreal relFrame);
    // a new render data kept in the box's map until it finishes
    BoxRenderData* updateCurrentRenderData(qreal relFrame);
    std::shared_ptr<BoxRenderData> queRender(qreal relFrame, const QMatrix& parentTransform);
    // for another frame: neither kept nor handed back to the box
    std::shared_ptr<BoxRenderData> queExternalRender(qreal relFrame, bool forceRasterize);
    void setRelBoundingRect(const QRectF& rect);
    const QRectF& getRelBoundingRect() const { return mRelRect; }
    const kPath& getRelBoundingPath() const { return mBoundingPath; }
    // whether a render for the frame is queued, or the shown one can stand for it
    bool hasCurrentRenderData(qreal relFrame) const;
    std::shared_ptr<BoxRenderData> getCurrentRenderData(qreal relFrame) const;
    bool diffsIncludingInherited(int relFrame1, int relFrame2) const;
    bool diffsIncludingInherited(qreal relFrame1, qreal relFrame2) const;
    void updateDrawRenderContainerTransform();
    // while raised, the shown image does not follow the box's moves
    void incReasonsNotToApplyUglyTransform() { mReasonsNotToApplyUglyTransform++; }
    void decReasonsNotToApplyUglyTransform() { mReasonsNotToApplyUglyTransform--; }
    void drawPixmapSk(kCanvas* canvas, kFilterQuality quality) const;
    // within a container's walk: a group joins it with its own boxes
    virtual void drawPixmapSk(kCanvas* canvas, kFilterQuality quality, int& drawId,
                              QList<DelayedDrawFunc>& delayed) const;
    void detachedBlendUISetup(int& drawId, QList<DelayedPlacementFunc>& delayed) const;
    // cleared while the paint tool paints on the box
    void setDrawnInScene(bool drawn) { mDrawnInScene = drawn; }
    bool isDrawnInScene() const { return mDrawnInScene; }
    uint getStateId() const { return mStateId; }
    bool isUpdatePlanned() const { return mUpdatePlanned; }
    UpdateReason getPlannedReason() const { return mPlannedReason; }
    const RenderContainer& getRenderContainer() const { return mRenderContainer; }
    const RenderDataHandler& getRenderDataHandler() const { return mRenderDataHandler; }

    // identity
    kBoxType getBoxType() const { return mType; }
    int getDocumentId() const { return mDocumentId; }
    static BoundingBox* sGetBoxByDocumentId(int documentId);
    // assigned on first request within a save
    int getWriteId() const;
    int assignWriteId() const;
    void clearWriteId() const { mWriteId = -1; }
    // ends a save: every box given a write id loses it, and ids start from 0 again
    static void sClearWriteBoxes();

    // transform
    BoxTransformAnimator* getBoxTransformAnimator() const { return mTransformAnimator.get(); }
    const QMatrix& getTotalTransform() const;
    QPointF mapRelPosToAbs(const QPointF& relPos) const;
    QPointF getAbsolutePos() const;
    void setRelativePos(const QPointF& relPos);
    // needs a parent transform
    void setAbsolutePos(const QPointF& pos);
    void moveByAbs(const QPointF& by);
    void moveByRel(const QPointF& by);
    void scale(qreal scaleBy) { scale(scaleBy, scaleBy); }
    void scale(qreal scaleXBy, qreal scaleYBy);
    void rotateBy(qreal rot);
    void saveTransformPivotAbsPos(const QPointF& absPivot);
    void rotateRelativeToSavedPivot(qreal rot);
    void scaleRelativeToSavedPivot(qreal scaleBy) { scaleRelativeToSavedPivot(scaleBy, scaleBy); }
    void scaleRelativeToSavedPivot(qreal scaleXBy, qreal scaleYBy);
    void startPosTransform();
    void startRotTransform();
    void startScaleTransform();
    void startTransform();
    void finishTransform();
    void cancelTransform();
    void resetScale();
    void resetTranslation();
    void resetRotation();
    void setOpacity(qreal opacity);
    QPointF getPivotRelPos(qreal relFrame) const;
    QPointF getPivotAbsPos() const;
    QPointF getPivotAbsPos(qreal relFrame) const;
    void startPivotTransform();
    void finishPivotTransform();
    // the box does not move
    void setPivotRelPos(const QPointF& relPos);
    void setPivotAbsPos(const QPointF& absPos);
    void centerPivotPosition();
    // one undo step
    void centerPivotPositionAction();
    // the pivot is centred as soon as the next bounding rectangle arrives
    void planCenterPivotPosition() { mCenterPivotPlanned = true; }
    bool isCenterPivotPlanned() const { return mCenterPivotPlanned; }
    bool isTransformationStatic() const;
    bool isAnimated() const;
    void setParentTransform(BasicTransformAnimator* parent);
    BasicTransformAnimator* getParentTransform() const;
    void clearParent();
    // keeps the box where it is on screen while its parent's transform is taken
    // into its own, as one undo step
    void applyParentTransform();
    void requestGlobalPivotUpdateIfSelected();
    void requestGlobalFillStrokeUpdateIfSelected();

    // effects and properties
    // undoable
    void setBlendModeSk(kBlendMode mode);
    BlendEffectCollection* getBlendEffectCollection() const { return mBlendEffectCollection.get(); }
    TransformEffectCollection* getTransformEffectCollection() const
    {
        return mTransformEffectCollection.get();
    }
    bool blendEffectsEnabled() const;
    bool hasBlendEffects() const;
    bool hasTransformEffects() const;
    // undoable; a layer above the box applies the box's blend effects while shown
    void setBlendEffectsVisible(bool visible);
    ContainerBox* getFirstParentLayer() const;
    void applyTransformEffects(qreal relFrame, qreal& pivotX, qreal& pivotY, qreal& posX,
                               qreal& posY, qreal& rot, qreal& scaleX, qreal& scaleY, qreal& shearX,
                               qreal& shearY, QMatrix& postTransform);

    RasterEffectCollection* getRasterEffectCollection() const
    {
        return mRasterEffectCollection.get();
    }
    // at the end of the list, undoably
    void addRasterEffect(const qsptr<RasterEffect>& effect);
    void removeRasterEffect(const qsptr<RasterEffect>& effect);
    void clearRasterEffects();
    // the raster effects can be switched off in the tree views
    void setRasterEffectsEnabled(bool enabled);
    bool getRasterEffectsEnabled() const;
    void copyRasterEffectsTo(BoundingBox* box) const;
    void copyBoundingBoxDataTo(BoundingBox* box) const;
    CustomProperties* getCustomProperties() const { return mCustomProperties.get(); }
    // undoable
    void setCustomPropertiesVisible(bool visible);
    void copyTransformationTo(BoundingBox* box) const;
signals:
    void globalPivotInfluenced();
    void fillStrokeSettingsChanged();
    void blendModeChanged(kBlendMode);
    void blendEffectChanged();

protected:
    // promoting a group to a layer changes the kind
    void setBoxType(kBoxType type) { mType = type; }
    void setupWithoutRasterEffects(qreal relFrame, const QMatrix& parentTransform,
                                   BoxRenderData* data, Canvas* scene);
    void setupRasterEffects(qreal relFrame, BoxRenderData* data, Canvas* scene);
    // for boxes that keep finished renders their own way
    bool removeRenderDataAtRelFrame(qreal relFrame)
    {
        return mRenderDataHandler.removeItemAtRelFrame(relFrame);
    }
    // where createRenderData builds its data (BoxRenderData::sCreate)
    RenderDataSpare& renderDataSpare() { return mRenderDataSpare; }

private:
    QRectF maxBoundsInScene(Canvas* scene) const;
    void applyStrokeBrushAction(qCubicSegment1DAnimator* (BrushSettingsAnimator::*curve)() const,
                                const SegAction& action);
    void changeStrokeStyle(const std::function<void(OutlineSettingsAnimator*)>& change);
    void setCustomPropertiesTreeVisible(bool visible);
    void setBlendEffectsTreeVisible(bool visible);

    static QList<BoundingBox*> sDocumentBoxes;
    static int sNextDocumentId;
    static QList<const BoundingBox*> sBoxesWithWriteIds;
    static int sNextWriteId;

    uint mStateId = 0;
    int mReasonsNotToApplyUglyTransform = 0;
    const int mDocumentId;
    kBoxType mType;
    // before what holds render data, which may lend their memory to it as they go
    RenderDataSpare mRenderDataSpare;
    RenderDataHandler mRenderDataHandler;
    const qsptr<CustomProperties> mCustomProperties;
    const qsptr<BlendEffectCollection> mBlendEffectCollection;
    const qsptr<TransformEffectCollection> mTransformEffectCollection;
    const qsptr<BoxTransformAnimator> mTransformAnimator;
    const qsptr<RasterEffectCollection> mRasterEffectCollection;
    kBlendMode mBlendMode = kBlendMode::kSrcOver;
    mutable int mWriteId = -1;
    bool mDrawnInScene = true;
    bool mCenterPivotPlanned = false;
    bool mUpdatePlanned = false;
    UpdateReason mPlannedReason = UpdateReason::frameChange;
    QPointF mSavedTransformPivot;
    QRectF mRelRect;
    kPath mBoundingPath;
    QPointer<BasicTransformAnimator> mParentTransform;
    RenderContainer mRenderContainer;
    QList<Property*> mCanvasProps;
};

#endif // BOUNDINGBOX_H
