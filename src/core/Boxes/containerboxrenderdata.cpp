#include "containerboxrenderdata.h"

#include "Graphics/kcanvas.h"
#include "Graphics/kpathops.h"
#include "Private/Tasks/cpupieces.h"
#include "Private/Tasks/taskscheduler.h"
#include "skia/skqtconversions.h"

namespace {

// Whether the entry's drawing can change a pixel of the device rectangle.
bool reaches(const BoxRenderData& data, const QTransform& toDevice, const QRect& device)
{
    QRect bounds;
    if (!data.boundsOnParentLayer(bounds))
        return true;
    if (bounds.isEmpty())
        return false;
    return toDevice.mapRect(QRectF(bounds)).toAlignedRect().intersects(device);
}

} // namespace

ContainerBoxRenderData::ContainerBoxRenderData(BoundingBox* box) : BoxRenderData(box)
{
    fDelayDataSet = true;
}

void ContainerBoxRenderData::transformRenderCanvas(kCanvas& canvas) const
{
    // the children's images are already in scene pixels at the resolution
    canvas.translate(-fGlobalRect.left(), -fGlobalRect.top());
}

void PathClipOp::applyTo(kCanvas& canvas) const
{
    if (fOp == Op::intersect) {
        canvas.clipPath(fPath);
        return;
    }
    // everything the canvas can still draw on, less the path
    const QRectF device(0, 0, canvas.width(), canvas.height());
    kPath all;
    all.addRect(toSkRect(canvas.totalMatrix().inverted().mapRect(device)));
    kPath outside;
    if (gPathOp(all, fPath, kPathOp::difference, &outside))
        canvas.clipPath(outside);
}

void ContainerBoxRenderData::setupRenderData()
{
    const auto scheduler = TaskScheduler::sInstance;
    if (!scheduler)
        return;
    const int cap = scheduler->cpuThreadsCap();
    const int threads = scheduler->cpuThreadCount();
    fDrawThreads = cap > 0 ? qBound(1, cap, threads) : threads;
}

int ContainerBoxRenderData::sBandCount(const QSize& size, const int threads)
{
    if (threads <= 1 || size.isEmpty())
        return 1;
    const qint64 area = qint64(size.width()) * size.height();
    const qint64 byArea = area / sMinBandArea;
    const int byRows = size.height() / sMinBandRows;
    return int(qBound(qint64(1), qMin(byArea, qint64(byRows)), qint64(threads * sBandsPerThread)));
}

void ContainerBoxRenderData::drawBitmap(QImage& bitmap)
{
    const int bands = sBandCount(bitmap.size(), fDrawThreads);
    // a band of another format would be drawn into a converted copy
    if (bands <= 1 || bitmap.format() != QImage::Format_ARGB32_Premultiplied)
        return BoxRenderData::drawBitmap(bitmap);
    const QColor erase = QColor::fromRgba(eraseColor());
    // taken once: bits() may detach, which the bands must not race for
    uchar* const bits = bitmap.bits();
    const int bytesPerLine = bitmap.bytesPerLine();
    const int width = bitmap.width();
    const int height = bitmap.height();
    CpuPieces::sRun(bands, fDrawThreads - 1, [&](const int i) {
        const int top = int(qint64(height) * i / bands);
        const int bottom = int(qint64(height) * (i + 1) / bands);
        QImage band(bits + qint64(top) * bytesPerLine, width, bottom - top, bytesPerLine,
                    QImage::Format_ARGB32_Premultiplied);
        band.fill(erase);
        kCanvas canvas(&band);
        canvas.translate(0, -top);
        transformRenderCanvas(canvas);
        drawSk(&canvas);
    });
}

void ContainerBoxRenderData::drawSk(kCanvas* canvas)
{
    const QRect device = toQRect(canvas->deviceClipBounds());
    const QTransform toDevice = canvas->totalMatrix();
    for (const auto& child : fChildrenRenderData) {
        if (!reaches(*child.fData, toDevice, device))
            continue;
        canvas->save();
        if (!child.fClips.isEmpty()) {
            const QTransform saved = canvas->totalMatrix();
            canvas->concat(toSkMatrix(fResolutionScale));
            for (const auto& op : child.fClips)
                op.applyTo(*canvas);
            canvas->setMatrix(saved);
        }
        child.fData->drawOnParentLayer(canvas);
        canvas->restore();
    }
}

void ContainerBoxRenderData::updateRelBoundingRect()
{
    fRelBoundingRect = QRectF();
    fOtherGlobalRects.clear();
    const QMatrix inv = fTotalTransform.inverted();
    for (const auto& child : fChildrenRenderData) {
        const BoxRenderData& data = *child.fData;
        const QRectF& rect = data.fRelBoundingRect;
        if (rect.width() <= 0 || rect.height() <= 0)
            continue;
        const QRectF mapped = (data.fTotalTransform * inv).mapRect(rect);
        fRelBoundingRect = fRelBoundingRect.isNull() ? mapped : fRelBoundingRect.united(mapped);
        const QRect& global = data.fGlobalRect;
        fOtherGlobalRects << QRectF(global.left(), global.top(), global.right() - global.left() + 1,
                                    global.bottom() - global.top() + 1);
    }
}
