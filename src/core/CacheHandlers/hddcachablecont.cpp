#include "hddcachablecont.h"

#include "Private/Tasks/ktask.h"
#include "Private/Tasks/taskscheduler.h"
#include "tmpdeleter.h"

HddCachableCont::~HddCachableCont()
{
    // Pending tasks hold only guarded pointers to us; they run on and are discarded.
    if (mTmpFile)
        scheduleDeleteTmpFile();
}

kTask* HddCachableCont::scheduleSaveToTmpFile()
{
    if (mSavingTask || mTmpFile)
        return nullptr;
    if (!mDataInMemory)
        return nullptr; // nothing to write
    const auto saver = createTmpFileDataSaver();
    mSavingTask = saver;
    saver->queTask();
    return saver.get();
}

kTask* HddCachableCont::scheduleLoadFromTmpFile()
{
    if (mDataInMemory)
        return nullptr;
    if (mLoadingTask)
        return mLoadingTask.get();
    if (!mSavingTask && !mTmpFile)
        return nullptr;
    const auto loader = createTmpFileDataLoader();
    mLoadingTask = loader;
    // The save must have written the file before the loader may read it.
    if (mSavingTask)
        mSavingTask->addDependent(loader.get());
    loader->queTask();
    return loader.get();
}

kTask* HddCachableCont::scheduleDeleteTmpFile()
{
    if (!mTmpFile)
        return nullptr;
    const auto file = std::move(mTmpFile);
    mTmpFile.reset();
    // Without a scheduler (shut-down) the file goes at once with its last reference.
    if (!TaskScheduler::sInstance)
        return nullptr;
    const auto deleter = StdSelfRef::sCreate<TmpDeleter>(file);
    deleter->queTask();
    return deleter.get();
}

void HddCachableCont::setDataSavedToTmpFile(const QSharedPointer<QTemporaryFile>& file)
{
    mSavingTask.reset();
    mTmpFile = file;
}

void HddCachableCont::afterDataReplaced()
{
    mDataVersion++;
    mDataInMemory = true;
    // A pending load would bring back older data over the new one.
    mLoadingTask.reset();
    updateInMemoryManagment();
    // The file no longer matches the data.
    if (mTmpFile)
        scheduleDeleteTmpFile();
}

void HddCachableCont::afterDataLoadedFromTmpFile()
{
    mDataInMemory = true;
    mLoadingTask.reset();
    if (!inUse())
        addToMemoryManagment();
}

qint64 HddCachableCont::free_RAM_k()
{
    const qint64 bytes = clearMemory();
    mDataInMemory = false;
    if (!mTmpFile && !mSavingTask)
        noDataLeft_k(); // may end our life
    return bytes;
}

void HddCachableCont::tmpSaveFinished(kTask* const saver, const quint64 version,
                                      const QSharedPointer<QTemporaryFile>& file)
{
    if (saver != mSavingTask.get())
        return;
    if (version == mDataVersion)
        return setDataSavedToTmpFile(file);
    // The data changed while it was written: the file is stale and goes with the task.
    tmpSaveFailed(saver);
}

void HddCachableCont::tmpSaveFailed(kTask* const saver)
{
    if (saver != mSavingTask.get())
        return;
    const auto keepTask = std::move(mSavingTask);
    mSavingTask.reset();
    // Data dropped while the save ran is lost: leave so the owner computes it again.
    if (!mDataInMemory && !mTmpFile)
        noDataLeft_k(); // may end our life
}

void HddCachableCont::tmpLoadFailed(kTask* const loader)
{
    if (loader != mLoadingTask.get())
        return;
    const auto keepTask = std::move(mLoadingTask);
    mLoadingTask.reset();
    if (mDataInMemory)
        return;
    // A file that could not be read is of no further use; never hand out empty data,
    // leave so that the owner computes the data again.
    if (mTmpFile)
        scheduleDeleteTmpFile();
    if (!mSavingTask)
        noDataLeft_k(); // may end our life
}
