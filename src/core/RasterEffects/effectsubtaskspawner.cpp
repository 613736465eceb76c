#include "effectsubtaskspawner.h"

#include "Boxes/boxrenderdata.h"
#include "CacheHandlers/imagepool.h"
#include "Private/Tasks/cputaskexecutor.h"
#include "Private/Tasks/kcustomcputask.h"
#include "Private/Tasks/taskscheduler.h"
#include "Private/allowedcpus.h"
#include "cpuvectorstate.h"
#include "simplemath.h"
#include "skia/skiahelpers.h"

#include <algorithm>
#include <limits>

namespace {

constexpr auto gFormat = QImage::Format_ARGB32_Premultiplied;

int cutAt(int start, int length, int half, int count)
{
    return saturatedInt(qint64(start) + qint64(length) * half / count);
}

// Halves along the longer side, so the pieces stay close to square; a square
// is cut horizontally.
void splitRect(const kIRect& rect, int count, QList<kIRect>& pieces)
{
    if (count <= 0)
        return;
    if (count == 1) {
        pieces << rect;
        return;
    }
    const int half = count / 2;
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    if (w > h) {
        const int x = cutAt(rect.left, w, half, count);
        splitRect(kIRect(rect.left, rect.top, x, rect.bottom), half, pieces);
        splitRect(kIRect(x, rect.top, rect.right, rect.bottom), count - half, pieces);
    } else {
        const int y = cutAt(rect.top, h, half, count);
        splitRect(kIRect(rect.left, rect.top, rect.right, y), half, pieces);
        splitRect(kIRect(rect.left, y, rect.right, rect.bottom), count - half, pieces);
    }
}

QImage tileOf(uchar* bits, int bytesPerLine, const kIRect& tile)
{
    return QImage(bits + qint64(tile.top) * bytesPerLine + qint64(tile.left) * 4, tile.width(),
                  tile.height(), bytesPerLine, gFormat);
}

QImage readOnlyTileOf(const uchar* bits, int bytesPerLine, const kIRect& tile)
{
    return QImage(bits + qint64(tile.top) * bytesPerLine + qint64(tile.left) * 4, tile.width(),
                  tile.height(), bytesPerLine, gFormat);
}

} // namespace

void EffectSubTaskSpawner::sSpawn(const std::shared_ptr<RasterEffectCaller>& caller,
                                  const std::shared_ptr<BoxRenderData>& data)
{
    const auto spawner = new EffectSubTaskSpawner_priv(caller, data);
    spawner->initialize();
}

QList<kIRect> EffectSubTaskSpawner::sSplit(const kIRect& rect, int count)
{
    QList<kIRect> pieces;
    splitRect(rect, count, pieces);
    return pieces;
}

CpuRenderTools EffectSubTaskSpawner::sPieceTools(uchar* srcBits, const int width, const int height,
                                                 const int srcStride, uchar* dstBits,
                                                 const int dstStride, const kIRect& tile)
{
    CpuRenderTools tools;
    if (dstBits) {
        tools.fSrcBtmp =
            QImage(static_cast<const uchar*>(srcBits), width, height, srcStride, gFormat);
        tools.fDstBtmp = tileOf(dstBits, dstStride, tile);
    } else {
        tools.fSrcBtmp = readOnlyTileOf(srcBits, srcStride, tile);
        tools.fDstBtmp = tileOf(srcBits, srcStride, tile);
    }
    return tools;
}

int EffectSubTaskSpawner::sPieceCount(const RasterEffectCaller& caller, int available,
                                      const int width, const int height)
{
    available = qMax(1, available);
    const int area = saturatedInt(qint64(width) * height);
    // a caller may ask for any number: more pieces than threads gain nothing
    const int threads = qBound(1, caller.cpuThreads(available, area), available);
    if (threads == 1)
        return 1;
    // Up to a few pieces a thread, none under the smallest worth sharing, so that a
    // thread held up by other work leaves its later pieces to the others.
    const int perThread = qBound(1, area / (threads * sMinPieceArea), sPiecesPerThread);
    int count = threads * perThread;
    const int minSide = caller.minPieceSide();
    if (minSide <= 0)
        return count;
    const kIRect rect(0, 0, width, height);
    const auto shortest = [](const QList<kIRect>& pieces) {
        int side = std::numeric_limits<int>::max();
        for (const auto& piece : pieces)
            side = std::min({side, piece.width(), piece.height()});
        return side;
    };
    while (count > 1 && shortest(sSplit(rect, count)) < minSide)
        count--;
    return count;
}

EffectSubTaskSpawner_priv::EffectSubTaskSpawner_priv(
    const std::shared_ptr<RasterEffectCaller>& caller, const std::shared_ptr<BoxRenderData>& data)
    : mSrcDstSeparation(caller->srcDstSeparation()), mCaller(caller), mRenderData(data)
{
}

void EffectSubTaskSpawner_priv::initialize()
{
    mImage = std::move(mRenderData->fRenderedImage);
    mRenderData->fRenderedImage = QImage();
    if (mImage.format() != gFormat)
        mImage = mImage.convertToFormat(gFormat);
    if (mSrcDstSeparation) {
        // Only read: a shared image is not copied.
        mSrcBits = const_cast<uchar*>(mImage.constBits());
        // Each piece clears its own tile, so the clearing runs in parallel too.
        mDst = ImagePool::sMakeImage(mImage.width(), mImage.height());
        mDstBits = mDst.bits();
    } else {
        // Written in place: taken unshared, so the pixels are the image's own.
        mSrcBits = mImage.bits();
    }
    spawn();
}

void EffectSubTaskSpawner_priv::spawn()
{
    const int width = mImage.width();
    const int height = mImage.height();
    const int count =
        EffectSubTaskSpawner::sPieceCount(*mCaller, AllowedCpus::sCount(), width, height);
    mRemaining = count;
    CpuRenderData data;
    data.fPosX = mRenderData->fGlobalRect.left();
    data.fPosY = mRenderData->fGlobalRect.top();
    data.fWidth = width;
    data.fHeight = height;
    splitSpawn(data, kIRect(0, 0, width, height), count);
}

void EffectSubTaskSpawner_priv::splitSpawn(CpuRenderData& data, const kIRect& rect, int count)
{
    std::vector<stdsptr<kTask>> tasks;
    for (const auto& tile : EffectSubTaskSpawner::sSplit(rect, count)) {
        data.fTexTile = tile;
        const auto piece = std::make_shared<Piece>();
        piece->fData = data;
        const auto finished = [this, piece]() { pieceFinished(*piece); };
        tasks.push_back(StdSelfRef::sCreate<kCustomCpuTask>(
            nullptr, [this, piece]() { processPiece(*piece); }, finished, finished));
    }
    // Nothing of this object is touched after the hand-over: the last piece may
    // be back and have freed it before the call returns.
    CpuTaskExecutor::sMoveTasks(tasks);
}

void EffectSubTaskSpawner_priv::processPiece(Piece& piece)
{
    const kIRect& tile = piece.fData.fTexTile;
    CpuRenderTools tools = EffectSubTaskSpawner::sPieceTools(mSrcBits, mImage.width(),
                                                             mImage.height(), mImage.bytesPerLine(),
                                                             mDstBits, mDst.bytesPerLine(), tile);
    // Whatever the effect leaves out stays transparent, not what the memory held.
    if (mSrcDstSeparation && !mCaller->writesWholeTile())
        tools.fDstBtmp.fill(0);
    // the fill above, or Qt code run before on this thread, may leave the AVX state in
    // use, which slows the passes' SSE code several times over
    gClearUpperVectorState();
    try {
        mCaller->processCpu(tools, piece.fData);
    } catch (...) {
        piece.fFailure = std::current_exception();
    }
}

void EffectSubTaskSpawner_priv::pieceFinished(Piece& piece)
{
    if (piece.fFailure && !mFailure)
        mFailure = piece.fFailure;
    piece.fFailure = nullptr;
    decRemaining_k();
}

void EffectSubTaskSpawner_priv::decRemaining_k()
{
    if (--mRemaining > 0)
        return;
    finish();
    delete this;
}

void EffectSubTaskSpawner_priv::finish()
{
    const auto data = std::move(mRenderData);
    const auto caller = std::move(mCaller);
    const bool failed = static_cast<bool>(mFailure);
    if (data->isCanceled() || failed || data->cancelRequested()) {
        // The processed pixels are dropped: a canceled or failed render keeps
        // the image it had, and a failure is reported once, with the render.
        data->fRenderedImage = std::move(mImage);
        if (failed && !data->isCanceled())
            data->setException(mFailure);
        if (!data->isCanceled())
            BoxRenderData::sStepsFinished(data);
        return;
    }
    data->fRenderedImage =
        mSrcDstSeparation ? SkiaHelpers::transferDataToSkImage(mDst) : std::move(mImage);
    mImage = QImage();
    mDst = QImage();
    bool continued = false;
    try {
        continued = data->nextStep();
    } catch (...) {
        data->setException(std::current_exception());
    }
    if (!continued)
        BoxRenderData::sStepsFinished(data);
}
