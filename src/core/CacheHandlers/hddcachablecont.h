#ifndef HDDCACHABLECONT_H
#define HDDCACHABLECONT_H

#include "cachecontainer.h"

#include <QSharedPointer>
#include <QTemporaryFile>

#include <memory>

class kTask;

// A cache container whose data can be swapped to a temporary file and read back.
// The file is written, read and deleted by disk tasks; everything else runs on the
// GUI thread.
class HddCachableCont : public CacheContainer
{
    friend class TmpSaver;
    friend class TmpLoader;

public:
    ~HddCachableCont() override;

    // Each returns the task it started or found, or null.
    kTask* scheduleSaveToTmpFile();
    kTask* scheduleLoadFromTmpFile();
    kTask* scheduleDeleteTmpFile();

    void setDataSavedToTmpFile(const QSharedPointer<QTemporaryFile>& file);
    void afterDataReplaced();
    void afterDataLoadedFromTmpFile();
    void setDataInMemory(const bool dataInMemory) { mDataInMemory = dataInMemory; }

    qint64 free_RAM_k() override;

    bool storesDataInMemory() const { return mDataInMemory; }
    bool storesDataInTmpFile() const { return !mTmpFile.isNull(); }
    const QSharedPointer<QTemporaryFile>& tmpFile() const { return mTmpFile; }
    kTask* savingTask() const { return mSavingTask.get(); }
    kTask* loadingTask() const { return mLoadingTask.get(); }
    // Bumped each time the data is replaced, so a save of older data is not recorded.
    quint64 dataVersion() const { return mDataVersion; }

protected:
    HddCachableCont() = default;

    virtual qint64 clearMemory() = 0;
    virtual std::shared_ptr<kTask> createTmpFileDataSaver() = 0;
    virtual std::shared_ptr<kTask> createTmpFileDataLoader() = 0;

private:
    // Called by the savers and loaders on the GUI thread.
    void tmpSaveFinished(kTask* const saver, const quint64 version,
                         const QSharedPointer<QTemporaryFile>& file);
    void tmpSaveFailed(kTask* const saver);
    void tmpLoadFailed(kTask* const loader);
    bool isLoadingTask(const kTask* const loader) const { return mLoadingTask.get() == loader; }

    QSharedPointer<QTemporaryFile> mTmpFile;
    bool mDataInMemory = false;
    quint64 mDataVersion = 0;
    std::shared_ptr<kTask> mLoadingTask;
    std::shared_ptr<kTask> mSavingTask;
};

#endif // HDDCACHABLECONT_H
