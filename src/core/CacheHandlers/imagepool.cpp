#include "imagepool.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>

#include <sys/mman.h>

#include <climits>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace {

// The buffer's size sits before its pixels, so the image's clean-up finds it.
constexpr std::size_t gHeader = 64;

struct KeptBuffer
{
    void* block;
    qint64 bytes;
    qint64 releasedAt;
};

// Images are released on whichever thread drops the last copy: the lock keeps
// the list whole between executors and the GUI thread.
struct Pool
{
    QMutex mutex;
    std::vector<KeptBuffer> kept;
    qint64 keptBytes = 0;
};

// Never destroyed: an image may outlive the statics and still come back at exit.
Pool& pool()
{
    static Pool* const sPool = new Pool;
    return *sPool;
}

qint64 nowMsecs()
{
    static QElapsedTimer sClock = []() {
        QElapsedTimer clock;
        clock.start();
        return clock;
    }();
    return sClock.elapsed();
}

qint64 blockBytes(void* block)
{
    return *static_cast<qint64*>(block);
}

void freeStale(Pool& p, const qint64 now)
{
    for (auto it = p.kept.begin(); it != p.kept.end();) {
        if (now - it->releasedAt < ImagePool::sKeepMsecs) {
            it++;
            continue;
        }
        p.keptBytes -= it->bytes;
        std::free(it->block);
        it = p.kept.erase(it);
    }
}

// A render's size follows what it shows: a moving layer asks for a slightly different
// size every frame, and a block a little larger serves it as well.
qint64 largestFitting(const qint64 bytes)
{
    return bytes + bytes / 4;
}

void* takeBlock(const qint64 bytes)
{
    Pool& p = pool();
    QMutexLocker lock(&p.mutex);
    freeStale(p, nowMsecs());
    // the smallest that fits, of those the latest released: its pages are the likeliest
    // still in the caches
    auto best = p.kept.rend();
    for (auto it = p.kept.rbegin(); it != p.kept.rend(); it++) {
        if (it->bytes < bytes || it->bytes > largestFitting(bytes))
            continue;
        if (best == p.kept.rend() || it->bytes < best->bytes)
            best = it;
    }
    if (best == p.kept.rend())
        return nullptr;
    void* const block = best->block;
    p.keptBytes -= best->bytes;
    p.kept.erase(std::next(best).base());
    return block;
}

// A fresh block faults its pages in when it is first drawn on, which for a
// frame-sized block costs more than the drawing. Started on a huge-page boundary
// and advised so, it takes a few large faults instead of thousands of small
// ones. The advice may be refused: the block works the same.
void* allocateBlock(const std::size_t bytes)
{
    constexpr std::size_t hugePage = std::size_t(2) << 20;
    if (bytes < hugePage)
        return std::malloc(bytes);
    void* block = nullptr;
    if (posix_memalign(&block, hugePage, bytes) != 0)
        return nullptr;
    madvise(block, bytes / hugePage * hugePage, MADV_HUGEPAGE);
    return block;
}

void releaseBlock(void* const block)
{
    const qint64 bytes = blockBytes(block);
    Pool& p = pool();
    QMutexLocker lock(&p.mutex);
    const qint64 now = nowMsecs();
    freeStale(p, now);
    if (p.keptBytes + bytes > ImagePool::sMaxKeptBytes) {
        std::free(block);
        return;
    }
    p.kept.push_back({block, bytes, now});
    p.keptBytes += bytes;
}

} // namespace

QImage ImagePool::sMakeImage(const int width, const int height)
{
    constexpr auto format = QImage::Format_ARGB32_Premultiplied;
    if (width <= 0 || height <= 0)
        return QImage();
    const qint64 bytes = qint64(width) * height * 4;
    if (bytes < sMinPooledBytes || width > INT_MAX / 4)
        return QImage(width, height, format);
    void* block = takeBlock(bytes);
    if (!block) {
        block = allocateBlock(gHeader + std::size_t(bytes));
        if (!block)
            return QImage();
        *static_cast<qint64*>(block) = bytes;
    }
    uchar* const pixels = static_cast<uchar*>(block) + gHeader;
    return QImage(pixels, width, height, width * 4, format, releaseBlock, block);
}

void ImagePool::sClear()
{
    Pool& p = pool();
    QMutexLocker lock(&p.mutex);
    for (const auto& kept : p.kept)
        std::free(kept.block);
    p.kept.clear();
    p.keptBytes = 0;
}

qint64 ImagePool::sKeptBytes()
{
    Pool& p = pool();
    QMutexLocker lock(&p.mutex);
    return p.keptBytes;
}

int ImagePool::sKeptCount()
{
    Pool& p = pool();
    QMutexLocker lock(&p.mutex);
    return int(p.kept.size());
}
