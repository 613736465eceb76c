#ifndef BOUNDINGBOX_H
#define BOUNDINGBOX_H

#include "BlendEffects/blendeffect.h"
#include "Graphics/kblendmode.h"
#include "Private/Tasks/hardwaresupport.h"
#include "kboxorsound.h"

#include <QMatrix>
#include <QPointer>

class BasicTransformAnimator;
class BlendEffectCollection;
class BoxTransformAnimator;
#include <memory>

class BoxRenderData;

class CustomProperties;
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
public:
    BoundingBox(const QString& name, kBoxType type);
    ~BoundingBox() override;

    BoundingBox* toBoundingBox() override { return this; }
    QDomElement prp_writePropertyXKL_impl(const XklExporter& exp) const override;
    void prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp) override;
    BasicTransformAnimator* getTransformAnimator() const override;
    void ca_childIsRecordingChanged() override;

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
    virtual void writeBoundingBox(kWriteStream& dst) const;
    virtual void readBoundingBox(kReadStream& src);
    virtual kBlendMode getBlendMode() const { return mBlendMode; }
    virtual qreal getOpacity(qreal relFrame) const;
    virtual void blendSetup(ChildRenderData& data, int index, qreal relFrame,
                            QList<ChildRenderData>& delayed) const;
    virtual void detachedBlendSetup(kCanvas* canvas, kFilterQuality quality, int& index,
                                    QList<DelayedDrawFunc>& delayed) const;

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
    // What render data call of their box, on the GUI thread.
    virtual std::shared_ptr<BoxRenderData> createRenderData() { return nullptr; }
    virtual HardwareSupport hardwareSupport() const { return HardwareSupport::cpuPreffered; }
    // A render of this box finished: the box takes it.
    virtual void renderDataFinished(BoxRenderData* renderData) { Q_UNUSED(renderData) }
    // The render's bounds are known.
    virtual void updateCurrentPreviewDataFromRenderData(BoxRenderData* renderData)
    {
        Q_UNUSED(renderData)
    }
    // A render was canceled from outside (queues cleared, a dependency canceled),
    // not by its own failure: its frame must be rendered again at the next pass,
    // so it may not stay in the box's render data map.
    virtual void renderDataCanceled(BoxRenderData* renderData) { Q_UNUSED(renderData) }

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

private:
    void setCustomPropertiesTreeVisible(bool visible);
    void setBlendEffectsTreeVisible(bool visible);

    static QList<BoundingBox*> sDocumentBoxes;
    static int sNextDocumentId;
    static QList<const BoundingBox*> sBoxesWithWriteIds;
    static int sNextWriteId;

    const int mDocumentId;
    kBoxType mType;
    const qsptr<CustomProperties> mCustomProperties;
    const qsptr<BlendEffectCollection> mBlendEffectCollection;
    const qsptr<TransformEffectCollection> mTransformEffectCollection;
    const qsptr<BoxTransformAnimator> mTransformAnimator;
    kBlendMode mBlendMode = kBlendMode::kSrcOver;
    mutable int mWriteId = -1;
    bool mCenterPivotPlanned = false;
    QPointF mSavedTransformPivot;
    QPointer<BasicTransformAnimator> mParentTransform;
    QRectF mRelRect;
};

#endif // BOUNDINGBOX_H
