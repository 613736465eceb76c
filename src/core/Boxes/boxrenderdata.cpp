/*
 * Carries the snapshot of a box through its rendering. Once queued, the data computes its bounds
 * and tells its box; processing then derives the global pixel rectangle, draws into an image of
 * that size and, in a second step, runs the raster effects on a CPU worker or on the GPU thread.
 * The finished image is later painted on the parent layer with the stored opacity and blend mode.
 * The stages share fGlobalRect, fRenderedImage and the step counter, so the rectangle must be set
 * before anything is drawn. Released data offers its memory to its box for the next render.
 */
#include "boxrenderdata.h"

#include "Private/Tasks/failurereports.h"

#include "CacheHandlers/imagepool.h"
#include "Graphics/kcanvas.h"
#include "Private/Tasks/gputaskexecutor.h"
#include "Private/Tasks/taskscheduler.h"
#include "Private/kfiltersettings.h"
#include "boundingbox.h"
#include "simplemath.h"
#include "skia/skiahelpers.h"
#include "skia/skqtconversions.h"

#include <QCoreApplication>
#include <QThread>

#include <cmath>

namespace {

kFilterQuality gCurrentRenderFilter()
{
    const auto settings = kFilterSettings::sInstance;
    return settings ? settings->currentRenderFilter : kFilterQuality::high;
}

// Skia's outward rounding, saturated where a float can still tell the values apart.
int roundOutEdge(float value, bool up)
{
    // The limit is 2^31 - 128, the largest float below 2^31, so the conversion to int cannot
    // overflow. An edge at 10.2 becomes 10 when rounded down and 11 when rounded up.
    constexpr double limit = 2147483520.;
    const double rounded = up ? std::ceil(double(value)) : std::floor(double(value));
    return int(qBound(-limit, rounded, limit));
}

// a worker must not reach the box, which the GUI thread may be destroying
bool onGuiThread()
{
    const auto app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// With these modes a fully transparent source pixel makes the result transparent too, so they
// affect the parent even where the image does not reach. drawOnParentLayer does that clearing by
// hand, and boundsOnParentLayer gives no bounds for them.
bool clearsOutsideImage(kBlendMode mode)
{
    switch (mode) {
    case kBlendMode::kSrcIn:
    case kBlendMode::kDstIn:
    case kBlendMode::kSrcOut:
    case kBlendMode::kDstATop:
    case kBlendMode::kModulate:
        return true;
    default:
        return false;
    }
}

} // namespace

BoxRenderData::BoxRenderData(BoundingBox* box)
    : fFilterQuality(gCurrentRenderFilter()), fBoxIdentifier(box), mParentBox(box)
{
}

BoxRenderData::~BoxRenderData() = default;

void BoxRenderData::sRelease(BoxRenderData* const data)
{
    if (data->mKeepMemory)
        return;
    // Let go of on the GUI thread, where its box lives, the data lends its memory to
    // the box's next one, finished or not: frames stepped or canceled drop many.
    if (onGuiThread()) {
        // True means that the spare has taken the data over; deleting it here as well would
        // destroy it twice.
        if (const auto box = data->parentBox(); box && box->mRenderDataSpare.keepReleased(data))
            return;
    }
    delete data;
}

bool BoxRenderData::sReleasable(const std::shared_ptr<BoxRenderData>& data)
{
    // Looks at the deleter stored in the shared pointer. std::get_deleter gives null when the
    // deleter has another type, so data that was not wrapped by sOwn is told apart without
    // touching the object.
    const auto deleter = std::get_deleter<void (*)(BoxRenderData*)>(data);
    return deleter && *deleter == &sRelease;
}

void BoxRenderData::setParentBox(BoundingBox* const box)
{
    mParentBox = box;
}

BoundingBox* BoxRenderData::parentBox() const
{
    return mParentBox.data();
}

void BoxRenderData::queTaskNow()
{
    // Queued on the CPU side whatever its support: the scheduler's lists send it
    // to the GPU when it may go there.
    TaskScheduler::sInstance->queCpuTask(ref<kTask>());
}

void BoxRenderData::afterQued()
{
    // With fDelayDataSet set, the bounds are left to a later dataSet call, at the latest the one
    // in beforeProcessing.
    if (!mDataSetDone && !fDelayDataSet)
        dataSet();
}

void BoxRenderData::beforeProcessing(const Hardware hardware)
{
    Q_UNUSED(hardware)
    setupRenderData();
    // a data drawn directly finished in its set-up
    if (getState() > PROCESSING)
        return;
    if (!mDataSetDone)
        dataSet();
    // A box without visible opacity is finished here, before an image is allocated for it.
    if (isZero4Dec(fOpacity))
        finishedProcessing();
}

void BoxRenderData::dataSet()
{
    if (mDataSetDone)
        return;
    // Set before the calls below, so that a dataSet reached again from the bounds computation or
    // from the box returns at once.
    mDataSetDone = true;
    if (!fRelBoundingRectSet) {
        fRelBoundingRectSet = true;
        updateRelBoundingRect();
    }
    if (const auto box = parentBox(); box && fReportToBox)
        box->updateCurrentPreviewDataFromRenderData(this);
}

// While the box itself is drawn, the box decides where that happens; in the effects step the next
// effect decides. Data whose box is gone can still be scheduled, with a preference for the CPU.
HardwareSupport BoxRenderData::hardwareSupport() const
{
    if (mStep == 1 && mEffectsRenderer.hasEffects())
        return mEffectsRenderer.nextHardwareSupport();
    if (const auto box = parentBox())
        return box->hardwareSupport();
    return HardwareSupport::cpuPreffered;
}

// An empty render makes no image. nextStep and drawOnParentLayer both take a null fRenderedImage
// as nothing to do.
bool BoxRenderData::emptyRender() const
{
    return isZero4Dec(fOpacity) || fGlobalRect.isEmpty();
}

void BoxRenderData::drawOnCpu()
{
    const int width = fGlobalRect.width();
    const int height = fGlobalRect.height();
    fBitmap = ImagePool::sMakeImage(width, height);
    if (fBitmap.isNull())
        RuntimeThrow("Could not allocate a " + std::to_string(width) + " x " +
                     std::to_string(height) + " image");
    drawBitmap(fBitmap);
    fRenderedImage = SkiaHelpers::transferDataToSkImage(fBitmap);
}

void BoxRenderData::drawBitmap(QImage& bitmap)
{
    bitmap.fill(QColor::fromRgba(eraseColor()));
    kCanvas canvas(&bitmap);
    transformRenderCanvas(canvas);
    drawSk(&canvas);
}

void BoxRenderData::process()
{
    // In the second step the image is already drawn and nextStep has started the CPU effects
    // itself; drawing here again would replace their input.
    if (mStep == 1)
        return;
    // Comes first because emptyRender tests fGlobalRect and drawOnCpu takes the image size from
    // it.
    updateGlobalRect();
    if (emptyRender())
        return;
    drawOnCpu();
}

void BoxRenderData::processGpu(QOpenGLFunctions_3_3_Core* gl, SwitchableContext& context)
{
    if (mStep == 1)
        return mEffectsRenderer.processGpu(gl, context, this);
    updateGlobalRect();
    if (emptyRender())
        return;
    // The same drawing as on a CPU worker, so both give the same pixels; the
    // image goes to the GPU only for effects that run there.
    drawOnCpu();
    // Starts the effects during the same visit to the GPU thread; otherwise they would wait until
    // nextStep queues the task there again.
    if (mEffectsRenderer.hasEffects() &&
        mEffectsRenderer.nextHardwareSupport() != HardwareSupport::cpuOnly)
        mEffectsRenderer.processGpu(gl, context, this);
}

// Returns true when the effects were started or queued, and false when there is nothing more to
// run. A null image ends the render even if there are effects, since they would have no input.
bool BoxRenderData::nextStep()
{
    // A failed step ends the render: the failure cancels it when it is back.
    if (unhandledException())
        return false;
    if (!mEffectsRenderer.hasEffects() || fRenderedImage.isNull())
        return false;
    // Set before the task is handed on, because process, processGpu and hardwareSupport choose
    // their branch by it.
    mStep = 1;
    const auto support = mEffectsRenderer.nextHardwareSupport();
    const bool gpu = TaskScheduler::sGpuAvailable();
    // An effect that is cpuOnly goes to the CPU in any case, and one that merely prefers a side
    // goes there when no GPU is available. What remains either has a GPU to run on or is gpuOnly
    // without one, which throws below.
    if (support == HardwareSupport::cpuOnly || (!gpu && support != HardwareSupport::gpuOnly)) {
        mEffectsRenderer.processCpu(this);
        return true;
    }
    if (!gpu)
        RuntimeThrow("A raster effect runs on the GPU only and there is no GPU thread");
    GpuTaskExecutor::sAddTask(ref<kTask>());
    return true;
}

void BoxRenderData::transformRenderCanvas(kCanvas& canvas) const
{
    // Skia applies the matrix added last to the points first: a point is scaled into global pixels
    // and then shifted to the image's corner. With fGlobalRect starting at 30, a point mapped to
    // 42 lands in column 12.
    canvas.translate(-fGlobalRect.left(), -fGlobalRect.top());
    canvas.concat(toSkMatrix(fScaledTransform));
}

void BoxRenderData::updateGlobalRect()
{
    // Qt applies the left matrix first, so the box's own transform comes before the resolution.
    // The margin is added after the mapping and is therefore in output pixels: a box from 0 to 100
    // at scale 0.5 with a margin of 10 spans -10 to 60.
    fScaledTransform = fTotalTransform * fResolutionScale;
    QRectF rect = fScaledTransform.mapRect(fRelBoundingRect);
    for (const auto& other : qAsConst(fOtherGlobalRects))
        rect = rect.united(other);
    rect.adjust(-fBaseMargin.left(), -fBaseMargin.top(), fBaseMargin.right(), fBaseMargin.bottom());
    setBaseGlobalRect(rect);
}

void BoxRenderData::setBaseGlobalRect(const QRectF& rect)
{
    // QRect's right and bottom are inclusive, hence the added 1: bounds from 0 to 1919 are 1920
    // pixels wide. Without it the last column and row would be cut off.
    const QRectF maxBounds(fMaxBoundsRect.left(), fMaxBoundsRect.top(),
                           fMaxBoundsRect.right() - fMaxBoundsRect.left() + 1,
                           fMaxBoundsRect.bottom() - fMaxBoundsRect.top() + 1);
    // A box wholly outside the bounds gives an empty intersection here, with all edges at 0.
    const kRect bounds = toSkRect(rect.intersected(maxBounds));
    kIRect pixels(roundOutEdge(bounds.left, false), roundOutEdge(bounds.top, false),
                  roundOutEdge(bounds.right, true), roundOutEdge(bounds.bottom, true));
    if (mEffectsRenderer.hasEffects())
        mEffectsRenderer.setBaseGlobalRect(pixels, toSkIRect(fMaxBoundsRect));
    fGlobalRect = toQRect(pixels);
}

void BoxRenderData::drawOnParentLayer(kCanvas* canvas)
{
    kPaint paint;
    // The filter matters only when the finished image is resampled by the render transform;
    // otherwise it is drawn pixel for pixel at whole offsets.
    if (fUseRenderTransform)
        paint.setFilterQuality(fFilterQuality);
    drawOnParentLayer(canvas, paint);
}

void BoxRenderData::drawOnParentLayer(kCanvas* canvas, kPaint& paint)
{
    if (isZero4Dec(fOpacity) || fRenderedImage.isNull())
        return;
    if (fUseRenderTransform)
        canvas->concat(toSkMatrix(fRenderTransform));
    const int left = fGlobalRect.left();
    const int top = fGlobalRect.top();
    if (clearsOutsideImage(fBlendMode)) {
        // These modes clear the parent wherever the image has no pixels; the
        // image's own edge keeps one pixel of what lies below.
        const QRectF inner(left + 1, top + 1, fRenderedImage.width() - 2,
                           fRenderedImage.height() - 2);
        // The whole canvas, mapped back into the units now in force. Uniting it with inner keeps
        // inner fully inside, which the even-odd path relies on: a part sticking out would be
        // covered once and so be cleared.
        const QRectF all = canvas->totalMatrix()
                               .inverted()
                               .mapRect(QRectF(0, 0, canvas->width(), canvas->height()))
                               .united(inner);
        // Under the even-odd rule the area covered by both rectangles drops out, leaving
        // everything except inner. For an image of 100 x 50 at (10, 20), inner starts at (11, 21)
        // and measures 98 x 48.
        kPath outside;
        outside.setFillType(kPath::FillType::evenOdd);
        outside.addRect(toSkRect(all));
        outside.addRect(toSkRect(inner));
        canvas->save();
        canvas->clipPath(outside);
        canvas->clear(Qt::transparent);
        canvas->restore();
    }
    // Percent is rounded to one of the 256 alpha levels first: 20 gives 51 and so 0.2, and 100
    // gives 255 and so 1.
    paint.setAlphaf(qRound(fOpacity * 2.55) / 255.f);
    paint.setBlendMode(fBlendMode);
    paint.setAntiAlias(fAntialias);
    canvas->drawImage(fRenderedImage, left, top, &paint);
}

bool BoxRenderData::boundsOnParentLayer(QRect& bounds) const
{
    if (isZero4Dec(fOpacity) || fRenderedImage.isNull()) {
        bounds = QRect();
        return true;
    }
    // The render transform moves the image away from fGlobalRect, and the clearing modes reach
    // beyond it, so neither case can be described by the image's rectangle.
    if (fUseRenderTransform || clearsOutsideImage(fBlendMode))
        return false;
    bounds = QRect(fGlobalRect.topLeft(), fRenderedImage.size());
    return true;
}

void BoxRenderData::afterProcessing()
{
    // The target unites these rectangles with its own in updateGlobalRect, so this data has to
    // finish before the target computes its bounds.
    if (const auto target = fMotionBlurTarget.get()) {
        target->fOtherGlobalRects << QRectF(fGlobalRect.left(), fGlobalRect.top(),
                                            fGlobalRect.width(), fGlobalRect.height());
    }
    if (const auto box = parentBox(); box && fReportToBox)
        return box->renderDataFinished(this);
    // A copy that does not report to a box gives its image back to its source, where
    // requestImageCopy can hand it out again without a deep copy.
    if (const auto source = mCopySource.get())
        source->mImageCopies << fRenderedImage;
}

bool BoxRenderData::handleException()
{
    // Set ahead of cancel so that afterCanceled can tell this failure from a cancel that came from
    // outside.
    mFailed = true;
    // a box failing on every frame of a playing scene shows its failure once, until
    // the box changes
    const auto failure = takeException();
    if (const auto box = parentBox())
        FailureReports::report(box, fBoxStateId, failure);
    else
        FailureReports::report(this, 0, failure);
    cancel();
    return true;
}

void BoxRenderData::afterCanceled()
{
    if (mFailed)
        return;
    if (const auto box = parentBox(); box && fReportToBox)
        box->renderDataCanceled(this);
}

std::shared_ptr<BoxRenderData> BoxRenderData::makeCopy()
{
    const auto box = parentBox();
    if (!box)
        return nullptr;
    // The box makes the object, so the copy has the class that belongs to this kind of box, and
    // the virtual copyFrom can fill in that class's own fields.
    const auto copy = box->createRenderData();
    if (copy)
        copy->copyFrom(this);
    return copy;
}

void BoxRenderData::copyFrom(BoxRenderData* source)
{
    mCopySource = source;
    fRelTransform = source->fRelTransform;
    fParentTransform = source->fParentTransform;
    fTotalTransform = source->fTotalTransform;
    fScaledTransform = source->fScaledTransform;
    fRelFrame = source->fRelFrame;
    fRelBoundingRect = source->fRelBoundingRect;
    fRenderTransform = source->fRenderTransform;
    fAntialias = source->fAntialias;
    fUseRenderTransform = source->fUseRenderTransform;
    fGlobalRect = source->fGlobalRect;
    fBlendMode = source->fBlendMode;
    fOpacity = source->fOpacity;
    fResolution = source->fResolution;
    fResolutionScale = source->fResolutionScale;
    // May take an image out of the source's pool, so copying changes the source.
    fRenderedImage = source->requestImageCopy();
    setState(FINISHED);
    // Keeps a later dataSet from computing the bounds again over the copied rectangle.
    fRelBoundingRectSet = true;
    fBoxStateId = source->fBoxStateId;
}

QImage BoxRenderData::requestImageCopy()
{
    if (mImageCopies.isEmpty())
        return SkiaHelpers::makeCopy(fRenderedImage);
    return mImageCopies.takeLast();
}

// Without a scheduler the data is finished directly, so the caller needs no check of its own.
void BoxRenderData::sStepsFinished(const std::shared_ptr<BoxRenderData>& data)
{
    if (const auto scheduler = TaskScheduler::sInstance)
        scheduler->afterStepsFinished(data);
    else
        data->finishedProcessing();
}
