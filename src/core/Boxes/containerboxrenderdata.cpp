#include "containerboxrenderdata.h"

#include "Graphics/kcanvas.h"
#include "Graphics/kpathops.h"
#include "Private/Tasks/cpupieces.h"
#include "skia/skqtconversions.h"

namespace {

// Stands for an entry that may change pixels anywhere; still far from overflowing
// when moved by a canvas's translation.
const QRect gEverywhere(QPoint(-(1 << 29), -(1 << 29)), QPoint(1 << 29, 1 << 29));

QRect entryBounds(const BoxRenderData& data)
{
    QRect bounds;
    return data.boundsOnParentLayer(bounds) ? bounds : gEverywhere;
}

// Whether an entry of the global bounds can change a pixel of the device rectangle.
bool reaches(const QRect& bounds, const QTransform& toDevice, const QRect& device)
{
    if (bounds.isEmpty())
        return false;
    if (bounds == gEverywhere)
        return true;
    // bands and whole images move by whole pixels: no rounding to do
    const qreal dx = toDevice.dx();
    const qreal dy = toDevice.dy();
    if (toDevice.type() <= QTransform::TxTranslate && dx == int(dx) && dy == int(dy))
        return bounds.translated(int(dx), int(dy)).intersects(device);
    return toDevice.mapRect(QRectF(bounds)).toAlignedRect().intersects(device);
}

} // namespace

ContainerBoxRenderData::BandLimits ContainerBoxRenderData::sBandLimits;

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
    // everything the canvas can still draw on
    const QRectF device(0, 0, canvas.width(), canvas.height());
    applyTo(canvas, canvas.totalMatrix().inverted().mapRect(device));
}

void PathClipOp::applyTo(kCanvas& canvas, const QRectF& area) const
{
    if (fOp == Op::intersect) {
        canvas.clipPath(fPath);
        return;
    }
    kPath all;
    all.addRect(toSkRect(area));
    kPath outside;
    if (gPathOp(all, fPath, kPathOp::difference, &outside))
        canvas.clipPath(outside);
}

void ContainerBoxRenderData::setupRenderData()
{
    fDrawThreads = qMax(1, CpuPieces::sThreads());
}

QVector<int> ContainerBoxRenderData::sBandTops(const QSize& size, const int threads,
                                               const QVector<QRect>& reaches)
{
    const BandLimits& limits = sBandLimits;
    const int height = size.height();
    if (threads <= 1 || size.isEmpty())
        return {0};
    const QRect image(QPoint(0, 0), size);
    // the work of each row, summed from steps where entries start and end; an
    // entry's own cost counts on its first row
    std::vector<qint64> steps(size_t(height) + 1, 0);
    std::vector<qint64> rowWork(size_t(height), size.width() * limits.fClearCost);
    for (const QRect& reach : reaches) {
        const QRect rect = reach.intersected(image);
        if (rect.isEmpty())
            continue;
        const qint64 perRow = rect.width() * limits.fPixelCost;
        steps[size_t(rect.top())] += perRow;
        steps[size_t(rect.bottom()) + 1] -= perRow;
        rowWork[size_t(rect.top())] += limits.fEntryCost;
    }
    qint64 entries = 0;
    qint64 total = 0;
    for (int y = 0; y < height; y++) {
        entries += steps[size_t(y)];
        rowWork[size_t(y)] += entries;
        total += rowWork[size_t(y)];
    }
    const int minRows = qMax(1, limits.fMinRows);
    const qint64 byWork = limits.fMinWork > 0 ? total / limits.fMinWork : height;
    const int most = qMin(height / minRows, threads * qMax(1, limits.fBandsPerThread));
    const int bands = int(qBound(qint64(1), byWork, qint64(qMax(1, most))));
    QVector<int> tops{0};
    if (bands <= 1)
        return tops;
    qint64 done = 0;
    for (int y = 0; y < height && tops.count() < bands; y++) {
        done += rowWork[size_t(y)];
        // cut once the rows so far hold their share of the work
        while (tops.count() < bands && done * bands >= total * tops.count()) {
            // every band keeps its least rows, those still to come included
            const int left = bands - tops.count();
            tops << qBound(tops.last() + minRows, y + 1, height - left * minRows);
        }
    }
    return tops;
}

void ContainerBoxRenderData::drawBitmap(QImage& bitmap)
{
    // a band of another format would be drawn into a converted copy
    if (fDrawThreads <= 1 || bitmap.format() != QImage::Format_ARGB32_Premultiplied)
        return BoxRenderData::drawBitmap(bitmap);
    mEntryBounds.clear();
    mEntryBounds.reserve(fChildrenRenderData.count());
    QVector<QRect> reaches;
    reaches.reserve(fChildrenRenderData.count());
    // the image's pixels lie at the global rectangle (transformRenderCanvas)
    const QPoint origin = fGlobalRect.topLeft();
    for (const auto& child : qAsConst(fChildrenRenderData)) {
        mEntryBounds << entryBounds(*child.fData);
        reaches << mEntryBounds.last().translated(-origin);
    }
    const QVector<int> tops = sBandTops(bitmap.size(), fDrawThreads, reaches);
    const int bands = tops.count();
    if (bands <= 1) {
        BoxRenderData::drawBitmap(bitmap);
        mEntryBounds.clear();
        return;
    }
    const QColor erase = QColor::fromRgba(eraseColor());
    // taken once: bits() may detach, which the bands must not race for
    uchar* const bits = bitmap.bits();
    const int bytesPerLine = bitmap.bytesPerLine();
    const int width = bitmap.width();
    const int height = bitmap.height();
    try {
        CpuPieces::sRun(bands, fDrawThreads - 1, [&](const int i) {
            const int top = tops.at(i);
            const int bottom = i + 1 < bands ? tops.at(i + 1) : height;
            QImage band(bits + qint64(top) * bytesPerLine, width, bottom - top, bytesPerLine,
                        QImage::Format_ARGB32_Premultiplied);
            band.fill(erase);
            kCanvas canvas(&band);
            canvas.translate(0, -top);
            transformRenderCanvas(canvas);
            drawSk(&canvas);
        });
    } catch (...) {
        mEntryBounds.clear();
        throw;
    }
    mEntryBounds.clear();
}

void ContainerBoxRenderData::drawSk(kCanvas* canvas)
{
    const QRect device = toQRect(canvas->deviceClipBounds());
    const QTransform toDevice = canvas->totalMatrix();
    const bool gathered = mEntryBounds.count() == fChildrenRenderData.count();
    // the whole image in the clips' units, with a pixel to spare, whatever part
    // of it the canvas holds
    const QRectF image = QRectF(fGlobalRect).adjusted(-1, -1, 1, 1);
    const QRectF clipArea = fResolutionScale.inverted().mapRect(image);
    for (int i = 0; i < fChildrenRenderData.count(); i++) {
        const auto& child = fChildrenRenderData.at(i);
        const QRect bounds = gathered ? mEntryBounds.at(i) : entryBounds(*child.fData);
        if (!reaches(bounds, toDevice, device))
            continue;
        canvas->save();
        if (!child.fClips.isEmpty()) {
            const QTransform saved = canvas->totalMatrix();
            canvas->concat(toSkMatrix(fResolutionScale));
            for (const auto& op : child.fClips)
                op.applyTo(*canvas, clipArea);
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
