/*
 * Checks how cached images and sound move between memory and temporary files, and what happens
 * when a save or load fails, is overtaken by new data or outlives its container. Scheduling a save
 * or load returns at once and the work runs as a task, so tests wait until the container has no
 * such task before they look at the result. A container whose data is freed stays in its handler
 * only while a file or a pending save can bring the data back. Raw pointers to containers are
 * valid only as long as the handler keeps them, so tests that expect removal watch a weak
 * reference.
 */
#include "CacheHandlers/memorydatahandler.h"
#include "CacheHandlers/samples.h"
#include "CacheHandlers/soundcachecontainer.h"
#include "Private/Tasks/ktask.h"
#include "Private/Tasks/taskscheduler.h"
#include "cachetestsupport.h"
#include "support/kelotest.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using kelotest::waitUntil;

bool shownMessageContains(const QString& text)
{
    for (const auto& msg : kelotest::shownMessages()) {
        if (msg.whole().contains(text))
            return true;
    }
    return false;
}

// Points the system temporary directory somewhere else for one test.
class TmpDirOverride
{
public:
    // The variable belongs to the whole process, so a save meant to see the changed folder has to
    // run before the object goes out of scope and the old value returns.
    explicit TmpDirOverride(const QString& dir) : mOld(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", dir.toUtf8());
    }
    ~TmpDirOverride() { qputenv("TMPDIR", mOld); }

private:
    const QByteArray mOld;
};

class HddCachableContTest : public testing::Test
{
protected:
    void SetUp() override { kelotest::clearShownMessages(); }
    void TearDown() override
    {
        // Clearing comes first because dropping containers can queue the removal of their files,
        // which the wait below then covers.
        mHandler.clearContainers();
        // Let the deleters run before the scheduler stops.
        waitUntil([this]() { return mScheduler.allQuedTasksFinished(); });
    }

    // Each container holds one frame of 64 * 32 pixels at 4 bytes, so its data is 8192 bytes.
    ImageCacheContainer* addImage(const int frame, const int seed = 0)
    {
        return cachetest::addImageCont(mHandler, {frame, frame},
                                       cachetest::patternImage(64, 32, seed));
    }

    // True means only that no save is pending, which also holds after a failed one. Whether a file
    // was written has to be asked with storesDataInTmpFile.
    static bool waitSaved(HddCachableCont* cont)
    {
        return waitUntil([cont]() { return !cont->savingTask(); });
    }
    static bool waitLoaded(HddCachableCont* cont)
    {
        return waitUntil([cont]() { return !cont->loadingTask(); });
    }

    // Members are destroyed in reverse order, so the containers go before the scheduler that runs
    // their tasks and before the list of data in memory.
    MemoryDataHandler mMemory;
    TaskScheduler mScheduler{1};
    HddCachableCacheHandler mHandler;
};

TEST_F(HddCachableContTest, SwapsOutAndBackThroughATemporaryFile)
{
    const auto cont = addImage(0);
    const QImage original = cont->getImage();
    EXPECT_EQ(cont->scheduleLoadFromTmpFile(), nullptr); // data in memory

    ASSERT_NE(cont->scheduleSaveToTmpFile(), nullptr);
    EXPECT_EQ(cont->scheduleSaveToTmpFile(), nullptr); // save pending
    ASSERT_TRUE(waitSaved(cont));
    ASSERT_TRUE(cont->storesDataInTmpFile());
    const QString fileName = cont->tmpFile()->fileName();
    EXPECT_TRUE(QFile::exists(fileName));
    // Eight bytes come before the 8192 bytes of pixels, so the file has 8200.
    EXPECT_EQ(QFile(fileName).size(), 8 + 64 * 32 * 4);
    EXPECT_EQ(cont->scheduleSaveToTmpFile(), nullptr); // already on disk
    EXPECT_TRUE(cont->storesDataInMemory());

    ASSERT_TRUE(mMemory.contains(cont));
    // The container is taken off the memory list before its data is freed, and it is listed again
    // only once the data is loaded.
    ASSERT_EQ(mMemory.takeFirst(), cont);
    EXPECT_EQ(cont->free_RAM_k(), 64 * 32 * 4);
    EXPECT_FALSE(cont->storesDataInMemory());
    EXPECT_TRUE(cont->getImage().isNull());
    // The file can bring the data back, so the container keeps its place in the handler although
    // its image is null.
    EXPECT_EQ(mHandler.getContainerAtFrame(0), cont);
    EXPECT_FALSE(mMemory.contains(cont));

    kTask* const loader = cont->scheduleLoadFromTmpFile();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(cont->scheduleLoadFromTmpFile(), loader); // one shared load
    ASSERT_TRUE(waitLoaded(cont));
    EXPECT_TRUE(cont->storesDataInMemory());
    EXPECT_EQ(cont->getImage(), original);
    EXPECT_TRUE(mMemory.contains(cont));
    // A container read back holds its data in memory only.
    EXPECT_FALSE(cont->storesDataInTmpFile());
    // The file is removed by a task as well, so it may still exist for a moment after the load is
    // done.
    EXPECT_TRUE(waitUntil([&]() { return !QFile::exists(fileName); }));
    EXPECT_TRUE(kelotest::shownMessages().isEmpty());
}

TEST_F(HddCachableContTest, LoadWaitsForThePendingSave)
{
    const auto cont = addImage(0, 5);
    const QImage original = cont->getImage();
    ASSERT_NE(cont->scheduleSaveToTmpFile(), nullptr);
    cont->free_RAM_k(); // the saver keeps its own reference to the image
    // The data is gone from the container and the file may not exist yet, but the pending save is
    // enough to keep the container.
    EXPECT_EQ(mHandler.getContainerAtFrame(0), cont);
    ASSERT_NE(cont->scheduleLoadFromTmpFile(), nullptr);
    ASSERT_TRUE(waitLoaded(cont));
    // The load can only start from a finished file, so no save may be left once it is done.
    EXPECT_FALSE(cont->savingTask());
    EXPECT_EQ(cont->getImage(), original);
}

TEST_F(HddCachableContTest, DataReplacedDuringTheSaveKeepsNoStaleFile)
{
    const auto cont = addImage(0);
    ASSERT_NE(cont->scheduleSaveToTmpFile(), nullptr);
    const QImage newer = cachetest::patternImage(64, 32, 9);
    // The save under way still writes the old image. Its file must not be kept, or a later load
    // would bring the old image back.
    cont->replaceImage(newer);
    ASSERT_TRUE(waitSaved(cont));
    EXPECT_FALSE(cont->storesDataInTmpFile());
    EXPECT_EQ(cont->getImage(), newer);

    // Replacing the data of a saved container deletes its file on the disk thread.
    ASSERT_NE(cont->scheduleSaveToTmpFile(), nullptr);
    ASSERT_TRUE(waitSaved(cont));
    const QString fileName = cont->tmpFile()->fileName();
    cont->replaceImage(cachetest::patternImage(64, 32, 3));
    EXPECT_FALSE(cont->storesDataInTmpFile());
    EXPECT_TRUE(waitUntil([&]() { return !QFile::exists(fileName); }));
}

TEST_F(HddCachableContTest, MissingTmpDirIsReportedAndTheDataStays)
{
    const auto cont = addImage(0);
    const QImage original = cont->getImage();
    {
        // The folder does not exist, so the temporary file cannot be opened. The wait stands
        // inside the block to make the save run while the setting holds.
        TmpDirOverride tmp(kelotest::homeDir() + "/no/such/dir");
        ASSERT_NE(cont->scheduleSaveToTmpFile(), nullptr);
        ASSERT_TRUE(waitSaved(cont));
    }
    EXPECT_TRUE(shownMessageContains("Could not open temporary file for writing"));
    EXPECT_TRUE(cont->storesDataInMemory());
    EXPECT_FALSE(cont->storesDataInTmpFile());
    // The image was never freed, so the failed save costs nothing but the file.
    EXPECT_EQ(cont->getImage(), original);
    // Nothing is stuck: a later save works.
    ASSERT_NE(cont->scheduleSaveToTmpFile(), nullptr);
    ASSERT_TRUE(waitSaved(cont));
    EXPECT_TRUE(cont->storesDataInTmpFile());
}

TEST_F(HddCachableContTest, FailedSaveOfFreedDataLeavesTheCacheInsteadOfLoadingEmpty)
{
    const auto cont = addImage(0);
    const std::weak_ptr<StdSelfRef> weak = cont->ref<StdSelfRef>();
    int delivered = 0;
    {
        TmpDirOverride tmp(kelotest::homeDir() + "/no/such/dir");
        ASSERT_NE(cont->scheduleSaveToTmpFile(), nullptr);
        // From here on the saver holds the only image. When its save fails, there is nothing left
        // to load and the container has to go.
        cont->free_RAM_k();
        kTask* const loader = cont->scheduleLoadFromTmpFile();
        ASSERT_NE(loader, nullptr);
        loader->addDependent({[&]() { delivered++; }, nullptr});
        // Expiry shows that the handler let go of the container. The wait is inside the block so
        // that the save meets the missing folder.
        ASSERT_TRUE(waitUntil([&]() { return weak.expired(); }));
    }
    // The dependent must not run as if the load had succeeded, since it would find no data.
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(mHandler.getContainerAtFrame(0), nullptr);
    EXPECT_TRUE(shownMessageContains("Could not open temporary file for writing"));
}

TEST_F(HddCachableContTest, DamagedTmpFileIsReportedAndTheDataComputedAgain)
{
    const auto cont = addImage(0);
    const std::weak_ptr<StdSelfRef> weak = cont->ref<StdSelfRef>();
    ASSERT_NE(cont->scheduleSaveToTmpFile(), nullptr);
    ASSERT_TRUE(waitSaved(cont));
    const QString fileName = cont->tmpFile()->fileName();
    cont->free_RAM_k();
    // Only 100 of the 8200 bytes are left, so the read comes up short.
    ASSERT_TRUE(QFile::resize(fileName, 100));
    int finished = 0;
    int canceled = 0;
    kTask* const loader = cont->scheduleLoadFromTmpFile();
    ASSERT_NE(loader, nullptr);
    // The first function runs when the load finishes and the second when it is canceled. A damaged
    // file must lead to the second, exactly once.
    loader->addDependent({[&]() { finished++; }, [&]() { canceled++; }});
    ASSERT_TRUE(waitUntil([&]() { return weak.expired(); }));
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(canceled, 1);
    EXPECT_TRUE(shownMessageContains("Could not read temporary file"));
    // With the container gone the frame counts as not cached, so it can be computed anew.
    EXPECT_EQ(mHandler.getContainerAtFrame(0), nullptr);
    EXPECT_TRUE(waitUntil([&]() { return !QFile::exists(fileName); }));
}

TEST_F(HddCachableContTest, DestroyedContainerRemovesItsFileAndGetsNothing)
{
    const auto saved = addImage(0);
    ASSERT_NE(saved->scheduleSaveToTmpFile(), nullptr);
    ASSERT_TRUE(waitSaved(saved));
    const QString fileName = saved->tmpFile()->fileName();

    const auto loading = addImage(1);
    ASSERT_NE(loading->scheduleSaveToTmpFile(), nullptr);
    ASSERT_TRUE(waitSaved(loading));
    loading->free_RAM_k();
    // The test takes its own reference to the loader, because the container that started it is
    // about to be destroyed.
    const auto loader = loading->scheduleLoadFromTmpFile()->ref<kTask>();

    mHandler.clearContainers();
    EXPECT_TRUE(waitUntil([&]() { return !QFile::exists(fileName); }));
    // The load may be done before the containers are cleared or be canceled by that, so both ends
    // are accepted.
    EXPECT_TRUE(waitUntil([&]() { return loader->finished() || loader->isCanceled(); }));
    EXPECT_TRUE(kelotest::shownMessages().isEmpty());
}

TEST_F(HddCachableContTest, FreeingUnsavedContainerDropsItFromItsHandler)
{
    const auto cont = addImage(0);
    const std::weak_ptr<StdSelfRef> weak = cont->ref<StdSelfRef>();
    ASSERT_EQ(mMemory.takeFirst(), cont);
    // There is no file and no pending save, so freeing removes the container at once and cont must
    // not be used afterwards.
    EXPECT_EQ(cont->free_RAM_k(), 64 * 32 * 4);
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(mHandler.isEmpty());
}

TEST_F(HddCachableContTest, SoundBlockSwapsOutAndBack)
{
    // The range holds 1000 samples. In the planar float format each channel has its own buffer of
    // 1000 * 4 = 4000 bytes.
    const auto block =
        Samples::sCreateSilent({0, 999}, 44100, AV_SAMPLE_FMT_FLTP, AV_CH_LAYOUT_STEREO);
    for (int c = 0; c < 2; c++) {
        // Each byte is its index plus the channel, wrapped at 256, so swapped channels or shifted
        // data would be noticed.
        for (qint64 i = 0; i < block->bufferSize(); i++)
            block->data()[c][i] = uint8_t(i + c);
    }
    const auto owned =
        StdSelfRef::sCreate<SoundCacheContainer>(block, iValueRange{0, 0}, &mHandler);
    ASSERT_TRUE(mHandler.addContainer(owned));
    const auto cont = owned.get();
    ASSERT_NE(cont->scheduleSaveToTmpFile(), nullptr);
    ASSERT_TRUE(waitSaved(cont));
    // The file has 33 bytes besides the two channels, 8033 in all, while freeing counts only the
    // 8000 bytes of samples.
    EXPECT_EQ(QFile(cont->tmpFile()->fileName()).size(), 33 + 2 * 4000);
    EXPECT_EQ(cont->free_RAM_k(), 8000);
    ASSERT_NE(cont->scheduleLoadFromTmpFile(), nullptr);
    ASSERT_TRUE(waitLoaded(cont));
    const auto back = cont->getSamples();
    ASSERT_TRUE(back);
    // Loading makes a new block, so the range and the bytes are compared instead of the pointers.
    EXPECT_NE(back, block);
    EXPECT_EQ(back->sampleRange(), block->sampleRange());
    for (int c = 0; c < 2; c++) {
        // Bytes are compared, not floats, because the pattern can form values that do not equal
        // themselves.
        EXPECT_EQ(std::memcmp(back->data()[c], block->data()[c], 4000), 0);
    }
}

} // namespace

namespace {

TEST(HddCachableContWithoutMemoryList, SwapsBeforeTheMemoryHandlerExists)
{
    // The test needs a process in which no memory handler is alive at this point, so it uses no
    // fixture that owns one.
    ASSERT_EQ(MemoryDataHandler::sInstance, nullptr);
    TaskScheduler scheduler(1);
    HddCachableCacheHandler handler;
    const QImage original = cachetest::patternImage(16, 16, 4);
    const auto cont = cachetest::addImageCont(handler, {0, 0}, original);
    ASSERT_NE(cont->scheduleSaveToTmpFile(), nullptr);
    ASSERT_TRUE(waitUntil([cont]() { return !cont->savingTask(); }));
    EXPECT_EQ(cont->free_RAM_k(), 16 * 16 * 4);
    ASSERT_NE(cont->scheduleLoadFromTmpFile(), nullptr);
    ASSERT_TRUE(waitUntil([cont]() { return !cont->loadingTask(); }));
    EXPECT_EQ(cont->getImage(), original);
    // With no handler to register with, the container stays unlisted even after its data is
    // loaded.
    EXPECT_FALSE(cont->inMemoryManagment());
    // Does by hand what the fixture's TearDown does above: the containers go first, then the
    // queued work is waited for while the scheduler still runs.
    handler.clearContainers();
    EXPECT_TRUE(waitUntil([&]() { return scheduler.allQuedTasksFinished(); }));
}

} // namespace
