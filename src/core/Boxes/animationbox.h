#ifndef ANIMATIONBOX_H
#define ANIMATIONBOX_H

#include "boundingbox.h"

class AnimationFrameHandler;
class FixedLenAnimationRect;
class IntFrameRemapping;

// The base of boxes that show one frame of a sequence per scene frame (a video, a folder
// of images). The source plays over round(|stretch| x frame count) frames, at least one,
// backwards for a negative stretch, its last frame throughout for a stretch of 0; or, with
// frame remapping on, the animated "frame" picks the source frame.
class AnimationBox : public BoundingBox
{
    Q_OBJECT
public:
    AnimationBox(const QString& name, kBoxType type);
    ~AnimationBox() override;

    // lets the user choose another source
    virtual void changeSourceFile() = 0;
    virtual void setStretch(qreal stretch);
    // the user's edit: one undo step
    void setStretchAction(qreal stretch);

    int klVersionNeeded() const override;
    void writeBoundingBox(kWriteStream& dst) const override;
    void readBoundingBox(kReadStream& src) override;
    QDomElement prp_writePropertyXKL_impl(const XklExporter& exp) const override;
    void prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp) override;
    void readBoxOrSoundXKL(XklReadBoxesHandler& boxReadHandler, ZipFileLoader& fileLoader,
                           const QString& path,
                           const RuntimeIdToWriteId& objectListIdConv) override;
    iValueRange prp_getIdenticalRelRange(int relFrame) const override;
    void anim_setAbsFrame(int absFrame) override;
    std::shared_ptr<BoxRenderData> createRenderData() override;
    void setupCanvasMenu(TypeMenu<Property>* menu) override;
    void setupRenderData(qreal relFrame, const QMatrix& parentTransform, BoxRenderData* data,
                         Canvas* scene) override;
    bool shouldScheduleUpdate() override { return mSource; }
    // a "use" element switching between the frames the box shows
    void saveSVG(SvgExporter& exp, DomEleTask* eleTask) const override;

    // the subclass calls animationDataChanged after it
    void setAnimationFramesHandler(const QSharedPointer<AnimationFrameHandler>& source);
    AnimationFrameHandler* getAnimationFramesHandler() const { return mSource.get(); }
    // after the source or its frame count changed
    void animationDataChanged();
    void updateAnimationRange();
    // the source frame at the relative frame, within the source's frames; needs a source
    int getAnimationFrameForRelFrame(qreal relFrame) const;
    FixedLenAnimationRect* getAnimationDurationRect() const { return mDurationRect.get(); }
    IntFrameRemapping* getFrameRemapping() const { return mFrameRemapping.get(); }
    qreal getStretch() const { return mStretch; }

    void reload();
    void enableFrameRemappingAction();
    void disableFrameRemappingAction();
    // For each box, a paint box with a key per copied scene frame, from the first up to, not
    // including, the last, every increment frames. Each joins its box's container once all of
    // them are copied, together, as one step; a box whose copy is cancelled gives none.
    static void sCreatePaintObjects(const QList<AnimationBox*>& boxes, int firstFrame,
                                    int lastFrame, int increment);

protected:
    qreal mStretch = 1;

private:
    int sourceFrameCount() const;

    QSharedPointer<AnimationFrameHandler> mSource;
    const qsptr<FixedLenAnimationRect> mDurationRect;
    const qsptr<IntFrameRemapping> mFrameRemapping;
};

#endif // ANIMATIONBOX_H
