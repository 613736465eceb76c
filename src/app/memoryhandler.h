#ifndef MEMORYHANDLER_H
#define MEMORYHANDLER_H

#include "CacheHandlers/memorydatahandler.h"
#include "memorychecker.h"

#include <QObject>
#include <QThread>
#include <QTimer>

#include <memory>

// Frees cached data on the GUI thread when the memory thread's checker says memory runs
// low, and owns the core's list of cache containers. One per process.
class MemoryHandler : public QObject
{
    Q_OBJECT
public:
    explicit MemoryHandler(QObject* parent = nullptr);
    ~MemoryHandler() override;

    static MemoryHandler* sInstance;

    MemoryState state() const { return mCurrentState; }
    int checkPeriodMs() const { return mTimer->interval(); }
    MemoryChecker& checker() const { return *mChecker; }

public slots:
    void freeMemory(MemoryState newState, const longB& bytesToFree);
    void memoryChecked(intKB freeKB, intKB totalKB);
    // Frees every container of the list: the memory is not short, so the scheduler goes on.
    void clearMemory();

signals:
    void allMemoryUsed();
    void memoryFreed();
    void enteredCriticalState();
    void finishedCriticalState();
    // each check's figures, for the status bar's RAM bar
    void ramMeasured(double totalMb, double usedMb);

private:
    void setState(MemoryState newState);
    // Frees from the least recently used on; returns what is still to free.
    qint64 freeContainers(qint64 bytes);

    MemoryDataHandler mDataHandler;
    MemoryState mCurrentState = NORMAL_MEMORY_STATE;
    QTimer* const mTimer;
    QThread* const mThread;
    std::unique_ptr<MemoryChecker> mChecker;
};

#endif // MEMORYHANDLER_H
