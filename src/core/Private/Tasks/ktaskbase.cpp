/*
 * Moves a task to its end state and passes the outcome on to what depends on it. Success lowers
 * the dependents' counts and may make them ready; cancellation spreads through them recursively.
 * Both empty the dependent lists before calling out, so each entry is told once.
 */
#include "ktaskbase.h"

#include "ktask.h"
#include "loggedfailure.h"

#include <QDebug>

int kTaskBase::sCanceledQued = 0;

// Reports a failure caught on a worker thread; failures that are no std::exception
// are reported too, so nothing escapes the GUI thread's event loop.
static void gPrintTaskException(const std::exception_ptr& exception)
{
    if (!exception)
        return;
    try {
        std::rethrow_exception(exception);
    } catch (const LoggedFailure& e) {
        qWarning().noquote() << gAllTextFromException(e, QString(), 0);
    } catch (const std::exception& e) {
        gPrintExceptionCritical(e);
    } catch (...) {
        gPrintException(false, "Unknown error", "0) Unknown error");
    }
}

// Dependents still registered would wait forever, so they are canceled.
kTaskBase::~kTaskBase()
{
    cancelDependent();
}

void kTaskBase::finishedProcessing()
{
    // Set before cancel() can be called below: in state PROCESSING it would only note the request
    // again.
    mState = FINISHED;
    // A requested cancel wins over success and over a stored failure, which is then not printed.
    if (mCancelRequested) {
        mCancelRequested = false;
        cancel();
    } else if (unhandledException()) {
        // The subclass has taken over: dependents are neither told nor canceled here.
        if (handleException())
            return;
        gPrintTaskException(takeException());
        cancel();
    } else {
        // Runs before the dependents are released, so they find its results in place.
        afterProcessing();
        tellDependentThatFinished();
    }
}

void kTaskBase::cancel()
{
    // An executor holds the task now; finishedProcessing() carries out the cancel later.
    if (mState == PROCESSING) {
        mCancelRequested = true;
        return;
    }
    mState = CANCELED;
    cancelDependent();
    afterCanceled();
    leaveQues();
}

void kTaskBase::addDependent(kTask* const task)
{
    if (!task || mState == FINISHED)
        return;
    // What it would wait for will not come, so the new dependent is canceled at once.
    if (mState == CANCELED)
        return task->cancel();
    for (const auto& dep : mDependent) {
        if (dep.get() == task)
            return;
    }
    // An unowned task could never be released: its count would stay raised.
    if (task->weakSelf().expired())
        RuntimeThrow("Not initialized, or already deleting");
    // Each entry pairs with one raise of the task's count, which tellDependentThatFinished()
    // lowers again.
    mDependent.emplace_back(task);
    task->incDependencies();
}

void kTaskBase::addDependent(const Dependent& dependent)
{
    if (mState == FINISHED) {
        if (dependent.fFinished)
            dependent.fFinished();
    } else if (mState == CANCELED) {
        if (dependent.fCanceled)
            dependent.fCanceled();
    } else {
        mDependentF.push_back(dependent);
    }
}

// The tasks' counts stay as they are, since each moved entry still stands for one wait. The
// target's state is not checked: it must still have its finish or cancel ahead, or the entries are
// not told.
void kTaskBase::moveDependent(kTaskBase* const target)
{
    target->mDependent.insert(target->mDependent.end(), mDependent.begin(), mDependent.end());
    target->mDependentF.insert(target->mDependentF.end(), mDependentF.begin(), mDependentF.end());
    mDependent.clear();
    mDependentF.clear();
}

std::exception_ptr kTaskBase::takeException()
{
    std::exception_ptr result;
    std::swap(result, mException);
    return result;
}

void kTaskBase::tellDependentThatFinished()
{
    // Taken first: callbacks may register new dependents on this task.
    const auto tasks = std::move(mDependent);
    mDependent.clear();
    for (const auto& dep : tasks) {
        if (const auto task = dep.get()) {
            task->decDependencies();
            // With two dependencies the first finish leaves the count at 1 and nothing happens;
            // the second brings it to 0 and the task is reported ready.
            task->dependenciesReleased();
        }
    }
    const auto callbacks = std::move(mDependentF);
    mDependentF.clear();
    for (const auto& dep : callbacks) {
        if (dep.fFinished)
            dep.fFinished();
    }
}

void kTaskBase::cancelDependent()
{
    const auto tasks = std::move(mDependent);
    mDependent.clear();
    for (const auto& dep : tasks) {
        // The count is not lowered, so a canceled dependent does not become ready through this.
        if (const auto task = dep.get())
            task->cancel();
    }
    const auto callbacks = std::move(mDependentF);
    mDependentF.clear();
    for (const auto& dep : callbacks) {
        if (dep.fCanceled)
            dep.fCanceled();
    }
}
