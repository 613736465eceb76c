#include "taskque.h"

#include <QtGlobal>

#include <algorithm>

TaskQue::~TaskQue()
{
    for(auto list : {&mCpuOnly, &mCpuPreffered, &mGpuPreffered, &mGpuOnly}) {
        // Taken out first: a canceled task's callbacks may look at this pass.
        const TaskList tasks = std::move(*list);
        list->clear();
        for(const auto& task : tasks) {
            task->mFiled = false;
            if(task->getState() == kTaskBase::QUED) task->cancel();
        }
    }
}

void TaskQue::addTask(const stdsptr<kTask>& task, const int accPreference)
{
    // Which list each support goes to, per preference (rows 0 to 4).
    enum L { CO, CP, GP, GO };
    static const L table[5][4] = {
        {CO, CO, CO, GO},
        {CO, CO, GP, GO},
        {CO, CP, GP, GO},
        {CO, CP, GO, GO},
        {CO, GO, GO, GO},
    };
    const int pref = qBound(0, accPreference, 4);
    const int support = static_cast<int>(task->hardwareSupport());
    const L target = support < 0 || support > 3 ? CO : table[pref][support];
    TaskList* const lists[] = {&mCpuOnly, &mCpuPreffered, &mGpuPreffered, &mGpuOnly};
    lists[target]->push_back(task);
    task->mFiled = true;
}

stdsptr<kTask> TaskQue::takeReady(TaskList& list)
{
    for(auto it = list.begin(); it != list.end();) {
        kTask* const task = it->get();
        if(task->isCanceled()) {
            // Canceled while it waited: it leaves without being processed.
            task->mFiled = false;
            it = list.erase(it);
        } else if(task->readyToBeProcessed()) {
            auto result = std::move(*it);
            list.erase(it);
            result->mFiled = false;
            return result;
        } else {
            ++it;
        }
    }
    return nullptr;
}

stdsptr<kTask> TaskQue::takeQuedForGpuProcessing()
{
    for(auto list : {&mGpuOnly, &mGpuPreffered, &mCpuPreffered}) {
        if(auto task = takeReady(*list)) return task;
    }
    return nullptr;
}

stdsptr<kTask> TaskQue::takeQuedForCpuProcessing()
{
    for(auto list : {&mCpuOnly, &mCpuPreffered, &mGpuPreffered}) {
        if(auto task = takeReady(*list)) return task;
    }
    return nullptr;
}

void TaskQue::removeCanceled()
{
    for(auto list : {&mCpuOnly, &mCpuPreffered, &mGpuPreffered, &mGpuOnly}) {
        const auto end = std::remove_if(list->begin(), list->end(), [](const stdsptr<kTask>& t) {
            if(!t->isCanceled()) return false;
            t->mFiled = false;
            return true;
        });
        list->erase(end, list->end());
    }
}

void TaskQue::cancelGpuOnly()
{
    const TaskList tasks = mGpuOnly;
    for(const auto& task : tasks) {
        if(task->getState() == kTaskBase::QUED) task->cancel();
    }
    removeCanceled();
}

int TaskQue::countQued() const
{
    return static_cast<int>(mGpuOnly.size() + mGpuPreffered.size() + mCpuPreffered.size() +
                            mCpuOnly.size());
}
