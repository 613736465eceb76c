/*
 * Measures how fast 25 images go out to temporary files and come back through the cache, against
 * plain file writes and reads of the same bytes. In the cache case each iteration saves the
 * containers, drops their pixels from memory, loads them again and waits for the scheduler's queue
 * to drain. The phases must not overlap, so events are pumped until no container has a task left
 * before the next one starts.
 */
#include "CacheHandlers/hddcachablecachehandler.h"
#include "CacheHandlers/imagecachecontainer.h"
#include "CacheHandlers/memorydatahandler.h"
#include "Private/Tasks/taskscheduler.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryFile>
#include <QThread>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// 25 images of 1024 x 1024 RGBA: 100 MiB of pixels.
constexpr int sImageCount = 25;
constexpr int sSide = 1024;

QImage benchImage(const int seed)
{
    QImage image(sSide, sSide, QImage::Format_RGBA8888_Premultiplied);
    // Seeds 0 to 24 give reds 0 to 240, so no two images are alike.
    image.fill(QColor(seed * 10 % 255, 80, 160, 255));
    return image;
}

void processUntil(const std::function<bool()>& pred)
{
    // Events are handled for up to 5 ms a round, and the short sleep keeps the wait from spinning.
    // There is no time limit, so pred must become true in the end.
    while (!pred()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(50);
    }
}

void BM_CacheSwap(benchmark::State& state)
{
    MemoryDataHandler memory;
    TaskScheduler scheduler(1);
    HddCachableCacheHandler handler;
    std::vector<ImageCacheContainer*> conts;
    for (int i = 0; i < sImageCount; i++) {
        const auto cont =
            StdSelfRef::sCreate<ImageCacheContainer>(benchImage(i), iValueRange{i, i}, &handler);
        handler.addContainer(cont);
        // These pointers own nothing: the shared pointer ends with this pass, so their later use
        // relies on the handler keeping the containers.
        conts.push_back(cont.get());
    }
    for (auto _ : state) {
        for (const auto cont : conts)
            cont->scheduleSaveToTmpFile();
        processUntil([&]() {
            for (const auto cont : conts) {
                if (cont->savingTask())
                    return false;
            }
            return true;
        });
        // Memory is released only after every saving task is gone, so that the loads below have
        // files to read.
        for (const auto cont : conts)
            cont->free_RAM_k();
        for (const auto cont : conts)
            cont->scheduleLoadFromTmpFile();
        processUntil([&]() {
            for (const auto cont : conts) {
                if (cont->loadingTask())
                    return false;
            }
            return true;
        });
        // Includes removing the files read back.
        processUntil([&]() { return scheduler.allQuedTasksFinished(); });
        for (const auto cont : conts) {
            if (!cont->storesDataInMemory())
                state.SkipWithError("image not read back");
        }
    }
    // The 2 counts the write and the read: 2 x 104,857,600 bytes, or 200 MiB, per iteration.
    state.SetBytesProcessed(state.iterations() * 2 * qint64(sImageCount) * sSide * sSide * 4);
}
BENCHMARK(BM_CacheSwap)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same bytes written to and read back from temporary files, with nothing around them.
// The images read back stay alive together, as the cache holds them after a swap.
void BM_FileIoBaseline(benchmark::State& state)
{
    std::vector<QImage> images;
    for (int i = 0; i < sImageCount; i++)
        images.push_back(benchImage(i));
    const qint64 bytes = qint64(sSide) * sSide * 4;
    for (auto _ : state) {
        std::vector<std::unique_ptr<QTemporaryFile>> files;
        for (const auto& image : images) {
            auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + "/kelo.XXXXXX");
            file->open();
            // A header of two ints, width and height, precedes the pixels; the read below takes
            // them in the same order to size its image.
            const int size[2] = {sSide, sSide};
            file->write(reinterpret_cast<const char*>(size), sizeof(size));
            file->write(reinterpret_cast<const char*>(image.constBits()), bytes);
            file->close();
            files.push_back(std::move(file));
        }
        std::vector<QImage> backs;
        for (auto& file : files) {
            file->open();
            int size[2];
            file->read(reinterpret_cast<char*>(size), sizeof(size));
            QImage back(size[0], size[1], QImage::Format_RGBA8888_Premultiplied);
            file->read(reinterpret_cast<char*>(back.bits()), bytes);
            file->close();
            backs.push_back(back);
        }
        // Destroying a QTemporaryFile deletes its file, so removal is timed here as well.
        files.clear();
        benchmark::DoNotOptimize(backs.data());
    }
    state.SetBytesProcessed(state.iterations() * 2 * qint64(sImageCount) * bytes);
}
BENCHMARK(BM_FileIoBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
