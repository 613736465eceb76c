/*
 * Starts a memory check at each timer tick and acts on the result. The checker lives on its own
 * thread, so ticks reach it and results come back through queued signals, and containers are freed
 * on this object's thread. A result sets the check period, then frees, then tells the listeners.
 */
#include "memoryhandler.h"

#include "CacheHandlers/cachecontainer.h"
#include "exceptions.h"
#include "hardwareinfo.h"

#include <limits>

MemoryHandler* MemoryHandler::sInstance = nullptr;

namespace {

// Queued signals store copies of their arguments, which Qt can do only for types it knows; without
// this the checker's results would not arrive.
void registerMetaTypes()
{
    static const bool sRegistered = [] {
        qRegisterMetaType<MemoryState>("MemoryState");
        qRegisterMetaType<longB>("longB");
        qRegisterMetaType<intKB>("intKB");
        qRegisterMetaType<std::exception_ptr>("std::exception_ptr");
        return true;
    }();
    Q_UNUSED(sRegistered)
}

} // namespace

MemoryHandler::MemoryHandler(QObject* const parent)
    : QObject(parent), mTimer(new QTimer(this)), mThread(new QThread(this)),
      mChecker(std::make_unique<MemoryChecker>(HardwareInfo::sRamKB()))
{
    sInstance = this;
    registerMetaTypes();
    // Qt moves only objects without a parent, hence the unique_ptr in place of a parent.
    mChecker->moveToThread(mThread);
    connect(mChecker.get(), &MemoryChecker::handleMemoryState, this, &MemoryHandler::freeMemory);
    connect(mChecker.get(), &MemoryChecker::memoryCheckedKB, this, &MemoryHandler::memoryChecked);
    connect(mChecker.get(), &MemoryChecker::measurementFailed, this,
            [](const std::exception_ptr& failure) { gPrintExceptionCritical(failure); });
    connect(mTimer, &QTimer::timeout, mChecker.get(), &MemoryChecker::checkMemory);
    mTimer->start(1000);
    mThread->start(QThread::InheritPriority);
}

MemoryHandler::~MemoryHandler()
{
    mTimer->stop();
    mThread->quit();
    // The thread has to end before the checker is destroyed, since a check may still be running on
    // it.
    mThread->wait();
    if (sInstance == this)
        sInstance = nullptr;
    mChecker.reset();
}

void MemoryHandler::setState(const MemoryState newState)
{
    if (newState == mCurrentState)
        return;
    if (newState == NORMAL_MEMORY_STATE)
        mTimer->setInterval(1000);
    else if (newState <= LOW_MEMORY_STATE)
        mTimer->setInterval(500);
    else if (mCurrentState <= LOW_MEMORY_STATE)
        mTimer->setInterval(250);
    if (mCurrentState == CRITICAL_MEMORY_STATE)
        emit finishedCriticalState();
    mCurrentState = newState;
}

qint64 MemoryHandler::freeContainers(qint64 bytes)
{
    // May free more than asked: for 100 bytes, containers of 60 and 70 give -30, which callers
    // read as done.
    while (bytes > 0 && !mDataHandler.isEmpty())
        bytes -= mDataHandler.takeFirst()->free_RAM_k();
    return bytes;
}

void MemoryHandler::freeMemory(const MemoryState newState, const longB& bytesToFree)
{
    setState(newState);
    if (bytesToFree.value <= 0)
        return;
    const qint64 left = freeContainers(bytesToFree.value);
    if (left > 0 || newState == CRITICAL_MEMORY_STATE) {
        // Raised here even if the checker reported a milder state, so that the next milder check
        // makes setState emit finishedCriticalState.
        mCurrentState = CRITICAL_MEMORY_STATE;
        emit enteredCriticalState();
        emit allMemoryUsed();
    }
    emit memoryFreed();
}

void MemoryHandler::memoryChecked(const intKB freeKB, const intKB totalKB)
{
    emit ramMeasured(totalKB.value / 1024.0, (totalKB.value - freeKB.value) / 1024.0);
}

void MemoryHandler::clearMemory()
{
    freeContainers(std::numeric_limits<qint64>::max());
    emit memoryFreed();
}
