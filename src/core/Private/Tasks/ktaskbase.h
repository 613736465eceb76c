#ifndef KTASKBASE_H
#define KTASKBASE_H

#include "smartPointers/stdpointer.h"

#include <atomic>
#include <exception>
#include <functional>
#include <vector>

class kTask;

// State, dependencies and callbacks of a unit of work. Everything here runs on
// the GUI thread except setException and the cancel-request read, which the
// executor thread does while it holds the task.
class kTaskBase
{
public:
    enum State : int
    {
        CREATED = 0,
        QUED = 1,
        PROCESSING = 2,
        FINISHED = 3,
        CANCELED = 4
    };

    struct Dependent
    {
        std::function<void()> fFinished;
        std::function<void()> fCanceled;
    };

    kTaskBase() = default;
    kTaskBase(const kTaskBase&) = delete;
    kTaskBase& operator=(const kTaskBase&) = delete;
    virtual ~kTaskBase();

protected:
    virtual void afterProcessing() {}
    virtual void afterCanceled() {}
    // True when the subclass has dealt with the stored failure completely.
    virtual bool handleException() { return false; }

public:
    void finishedProcessing();
    void cancel();

    void addDependent(kTask* const task);
    void addDependent(const Dependent& dependent);
    void moveDependent(kTaskBase* const target);

    void setException(const std::exception_ptr& exception) { mException = exception; }
    bool unhandledException() const { return static_cast<bool>(mException); }
    std::exception_ptr takeException();

    State getState() const { return mState; }
    bool finished() const { return mState == FINISHED; }
    bool isCanceled() const { return mState == CANCELED; }
    bool cancelRequested() const { return mCancelRequested.load(); }
    int unfinishedDependencies() const { return mNDependancies; }
    bool readyToBeProcessed() const { return mNDependancies == 0; }
    int dependentTaskCount() const { return static_cast<int>(mDependent.size()); }
    int dependentCallbackCount() const { return static_cast<int>(mDependentF.size()); }

    // Tasks canceled while they sat in the scheduler's lists since the last reset;
    // lets the scheduler purge them without scanning its lists every time.
    static int sCanceledWhileQued() { return sCanceledQued; }
    static void sResetCanceledWhileQued() { sCanceledQued = 0; }

protected:
    // Called last in cancel(): a canceled task leaves the scheduler's lists,
    // which may release the task.
    virtual void leaveQues() {}
    static void noteCanceledWhileQued() { sCanceledQued++; }

public:
protected:
    void setState(const State state) { mState = state; }
    void tellDependentThatFinished();
    void cancelDependent();

private:
    void incDependencies() { mNDependancies++; }
    void decDependencies() { mNDependancies--; }

    static int sCanceledQued;

    State mState = CREATED;
    std::atomic<bool> mCancelRequested{false};
    int mNDependancies = 0;
    // Vectors, not lists: a list allocates each entry on its own, one more
    // allocation when the dependent is added and one more miss when it is told.
    std::vector<Dependent> mDependentF;
    std::vector<StdPointer<kTask>> mDependent;
    std::exception_ptr mException;
};

#endif // KTASKBASE_H
