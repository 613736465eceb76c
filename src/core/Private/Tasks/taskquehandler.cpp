/*
 * Keeps the passes in the order they were begun and takes tasks from the oldest that has one to
 * give. Between beginQue and endQue new tasks go to the open pass, which stays even while empty;
 * other passes are dropped once a take or removeEmpty finds them empty.
 */
#include "taskquehandler.h"

void TaskQueHandler::beginQue()
{
    if (mCurrentQue)
        RuntimeThrow("Previous list not ended");
    const auto que = std::make_shared<TaskQue>();
    mQues.append(que);
    mCurrentQue = que.get();
}

void TaskQueHandler::endQue()
{
    if (!mCurrentQue)
        return;
    const bool empty = mCurrentQue->allDone();
    mCurrentQue = nullptr;
    // The open pass is the last one, as no other is appended until it ends.
    if (empty)
        mQues.removeLast();
}

void TaskQueHandler::addTask(const stdsptr<kTask>& task, const int accPreference)
{
    if (mCurrentQue) {
        mCurrentQue->addTask(task, accPreference);
    } else if (mQues.isEmpty()) {
        beginQue();
        mCurrentQue->addTask(task, accPreference);
        endQue();
    } else {
        // Joining the oldest pass, the task is reached before those of later passes.
        mQues.first()->addTask(task, accPreference);
    }
}

template <typename Take> stdsptr<kTask> TaskQueHandler::take(const Take& take)
{
    for (int i = 0; i < mQues.count(); i++) {
        TaskQue* const que = mQues.at(i).get();
        const auto task = take(que);
        if (que->allDone() && que != mCurrentQue) {
            // Kept alive until the task is out: the pass may hold its last reference.
            const auto keep = mQues.at(i);
            queDone(que, i);
            // The next pass has moved into this index: after pass 0 goes, i drops to -1 and the
            // loop looks at 0 again.
            i--;
        }
        if (task)
            return task;
    }
    return nullptr;
}

stdsptr<kTask> TaskQueHandler::takeQuedForGpuProcessing()
{
    return take([](TaskQue* const que) { return que->takeQuedForGpuProcessing(); });
}

stdsptr<kTask> TaskQueHandler::takeQuedForCpuProcessing()
{
    return take([](TaskQue* const que) { return que->takeQuedForCpuProcessing(); });
}

void TaskQueHandler::queDone(const TaskQue* const que, const int index)
{
    if (que == mCurrentQue)
        return;
    if (index < 0 || index >= mQues.count())
        return;
    mQues.removeAt(index);
}

void TaskQueHandler::removeEmpty()
{
    // Backwards, so a removal shifts only passes already looked at.
    for (int i = mQues.count() - 1; i >= 0; i--) {
        const TaskQue* const que = mQues.at(i).get();
        if (que->allDone())
            queDone(que, i);
    }
}

void TaskQueHandler::cancelGpuOnly()
{
    // Walks a copy, so passes added or dropped by cancel callbacks do not disturb it.
    const auto ques = mQues;
    for (const auto& que : ques)
        que->cancelGpuOnly();
    removeEmpty();
}

int TaskQueHandler::countQues() const
{
    int result = 0;
    for (const auto& que : mQues) {
        if (que.get() == mCurrentQue || !que->allDone())
            result++;
    }
    return result;
}

int TaskQueHandler::countQued() const
{
    int result = 0;
    for (const auto& que : mQues)
        result += que->countQued();
    return result;
}

void TaskQueHandler::clear()
{
    mCurrentQue = nullptr;
    // Moved out first: the passes cancel their tasks as they go, and those
    // callbacks may queue again.
    const auto ques = std::move(mQues);
    // The moved-out passes die at return, after this line, so tasks their callbacks queue stay, in
    // a new pass.
    mQues.clear();
}
