/*
 * Tracks long work through a progress value and the tasks or groups it follows. Each followed item
 * that finishes calls nextStep, and one that is canceled cancels the whole. Reaching the finish
 * value and canceling are the two ways to end, and whichever comes first sets mDone and shuts out
 * the other.
 */
#include "complextask.h"

#include "kcustomcputask.h"

#include <QPointer>

ComplexTask::ComplexTask(const int finishValue, const QString& name)
    : mFinishValue(finishValue), mName(name)
{
}

bool ComplexTask::setValue(const int value)
{
    mValue = value;
    return finishedEmitters();
}

bool ComplexTask::finishedEmitters()
{
    if (mDone)
        return false;
    emit finished(mValue);
    if (mValue < mFinishValue)
        return false;
    // Set before anything is notified, so a slot that calls back into setValue or cancel finds the
    // work ended.
    mDone = true;
    kTaskBase::finishedProcessing();
    emit finishedAll();
    return true;
}

void ComplexTask::cancel()
{
    if (mDone)
        return;
    mDone = true;
    kTaskBase::cancel();
    emit canceled();
}

kTaskBase::Dependent ComplexTask::followingDependent()
{
    // A followed task can outlive this object; the guard then reads null and the callbacks do
    // nothing.
    const QPointer<ComplexTask> guard(this);
    return {[guard]() {
                if (guard)
                    guard->nextStep();
            },
            [guard]() {
                if (guard)
                    guard->cancel();
            }};
}

void ComplexTask::addTask(const stdsptr<kTask>& task)
{
    mTasks.append(task);
    // Runs the step at once when the task has already finished or was canceled.
    task->addDependent(followingDependent());
}

void ComplexTask::addTask(const qsptr<ComplexTask>& group)
{
    mGroups.append(group);
    static_cast<kTaskBase*>(group.get())->addDependent(followingDependent());
}

stdsptr<kTask> ComplexTask::addEmptyTask()
{
    // Has no work of its own; its finishing still triggers nextStep.
    const auto task = StdSelfRef::sCreate<kCustomCpuTask>(nullptr, nullptr, nullptr, nullptr);
    task->queTask();
    addTask(task);
    return task;
}
