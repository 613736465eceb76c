#ifndef BOXRENDERDATA_H
#define BOXRENDERDATA_H

#include "Graphics/kblendmode.h"
#include "Graphics/kfilterquality.h"
#include "Private/Tasks/ktask.h"
#include "RasterEffects/effectsrenderer.h"
#include "renderdataspare.h"
#include "smartPointers/stdpointer.h"

#include <QImage>
#include <QMargins>
#include <QMatrix>
#include <QPointer>
#include <QRect>

#include <memory>
#include <new>
#include <typeinfo>

class BoundingBox;
class kCanvas;
class kPaint;

// The snapshot of one box at one relative frame, and the task that draws it.
// Everything it draws was copied into it on the GUI thread: the worker threads
// read the render data only, never the box. Each kind of box derives its own,
// supplying drawSk and updateRelBoundingRect.
class BoxRenderData : public kTask
{
    friend class EffectsRenderer;
    friend class EffectSubTaskSpawner_priv;
    friend class RenderDataSpare;

public:
    // box may be null: the data then never reports to a box.
    explicit BoxRenderData(BoundingBox* box);
    ~BoxRenderData() override;

    // Made so, a render data's memory can serve its box's next one once nothing
    // holds it any more: built in the spare's memory when that held a T.
    template <class T, typename... Args>
    static std::shared_ptr<T> sCreate(RenderDataSpare& spare, Args&&... args)
    {
        void* const memory = spare.take(typeid(T));
        if (!memory)
            return sOwn(new T(std::forward<Args>(args)...));
        T* data;
        try {
            data = new (memory) T(std::forward<Args>(args)...);
        } catch (...) {
            ::operator delete(memory);
            throw;
        }
        return sOwn(data);
    }

    HardwareSupport hardwareSupport() const override;
    void processGpu(QOpenGLFunctions_3_3_Core* gl, SwitchableContext& context) override;
    void process() override;
    bool nextStep() override;

    // Draws the snapshot in the box's units on a canvas that transformRenderCanvas
    // has set up; worker or GUI thread, reading only this data.
    virtual void drawSk(kCanvas* canvas) = 0;
    // Fills fRelBoundingRect from the snapshot.
    virtual void updateRelBoundingRect() = 0;
    // GUI thread, when an executor was chosen.
    virtual void setupRenderData() {}
    virtual void transformRenderCanvas(kCanvas& canvas) const;
    // Makes this fresh data a finished copy of source.
    virtual void copyFrom(BoxRenderData* source);
    virtual void updateGlobalRect();
    // What the image is cleared with before drawing; transparent by default.
    virtual QRgb eraseColor() const { return 0; }
    // The caller saves and restores the canvas around it.
    virtual void drawOnParentLayer(kCanvas* canvas, kPaint& paint);
    // The global pixels drawOnParentLayer may change, once this data is finished;
    // false when it may change pixels anywhere.
    virtual bool boundsOnParentLayer(QRect& bounds) const;
    virtual QPointF getCenterPosition() { return fRelBoundingRect.center(); }

    void drawOnParentLayer(kCanvas* canvas);
    // Once only: computes the bounds and tells the box about them.
    void dataSet();
    void setBaseGlobalRect(const QRectF& rect);

    // A finished copy made by the box, or null once the box is gone.
    std::shared_ptr<BoxRenderData> makeCopy();
    // A spare image from the pool, else a deep copy of the result.
    QImage requestImageCopy();

    EffectsRenderer& effectsRenderer() { return mEffectsRenderer; }
    const EffectsRenderer& effectsRenderer() const { return mEffectsRenderer; }
    // 0 while the box itself is drawn, 1 once its raster effects run.
    int step() const { return mStep; }
    // Ended by a failure of its own steps.
    bool failed() const { return mFailed; }
    bool dataSetDone() const { return mDataSetDone; }
    BoundingBox* parentBox() const;
    // a link draws its target's kind of data and takes the reports itself
    void setParentBox(BoundingBox* box);
    BoxRenderData* copySource() const { return mCopySource.get(); }
    const QList<QImage>& imageCopies() const { return mImageCopies; }

    // Hands a render data whose steps ran off the scheduler's queues (the
    // pieces of a CPU effect) back as the scheduler's own reports are.
    static void sStepsFinished(const std::shared_ptr<BoxRenderData>& data);

    bool fForceRasterize = false;
    uint fBoxStateId = 0;
    QMatrix fResolutionScale;
    QMatrix fScaledTransform;
    QMatrix fParentTransform;
    QMatrix fRelTransform;
    QMatrix fTotalTransform;
    QMatrix fRenderTransform;
    bool fRelBoundingRectSet = false;
    QRectF fRelBoundingRect;
    // Inclusive bounds: the image is right - left + 1 pixels wide.
    QRect fGlobalRect;
    QList<QRectF> fOtherGlobalRects;
    QRect fMaxBoundsRect;
    QMargins fBaseMargin;
    // Percent, 0 to 100.
    qreal fOpacity = 1;
    qreal fResolution = 1;
    qreal fRelFrame = 0;
    // Receives this data's global rectangle when this data finishes.
    StdPointer<BoxRenderData> fMotionBlurTarget;
    kBlendMode fBlendMode = kBlendMode::kSrcOver;
    kFilterQuality fFilterQuality;
    bool fAntialias = false;
    bool fUseRenderTransform = false;
    bool fReportToBox = true;
    // Identity only, never followed: a linking box puts itself here.
    const BoundingBox* fBoxIdentifier;
    QImage fRenderedImage;
    QImage fBitmap;
    // afterQued must not run dataSet(): the subclass waits for its source first.
    bool fDelayDataSet = false;

protected:
    // Draws the snapshot into the image of the global rectangle, on the thread
    // that processes this data: cleared with eraseColor, then drawSk.
    virtual void drawBitmap(QImage& bitmap);

    void queTaskNow() override;
    void afterQued() override;
    void beforeProcessing(const Hardware hardware) override;
    // Canceled from outside, the box must render the frame again at the next
    // pass; a render that failed by itself stays where it is, so its failure is
    // not repeated at every pass.
    void afterCanceled() override;
    void afterProcessing() override;
    bool handleException() override;

private:
    template <class T> static std::shared_ptr<T> sOwn(T* const data)
    {
        return data->template iniRef<T>(&sRelease);
    }
    static void sRelease(BoxRenderData* data);
    static bool sReleasable(const std::shared_ptr<BoxRenderData>& data);

    bool emptyRender() const;
    void drawOnCpu();

    QPointer<BoundingBox> mParentBox;
    // The last reference leaves the object to a spare that destroys it itself.
    bool mKeepMemory = false;
    bool mDataSetDone = false;
    bool mFailed = false;
    int mStep = 0;
    EffectsRenderer mEffectsRenderer;
    StdPointer<BoxRenderData> mCopySource;
    QList<QImage> mImageCopies;
};

#endif // BOXRENDERDATA_H
