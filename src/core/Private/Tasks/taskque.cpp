/*
 * Files tasks into four lists by where they may run and hands out the ready ones. A filed task
 * sits in one list, in its ready or its waiting part, until it is taken, canceled or its pass is
 * destroyed; mQue and mFiled on the task mirror that. taskReady moves it from waiting to ready,
 * takeReady may move it back, and its file number, unchanged meanwhile, restores its place.
 */
#include "taskque.h"

#include <QtGlobal>

#include <algorithm>
#include <map>

quint64 TaskQue::sNextSeq = 0;

TaskQue::~TaskQue()
{
    // Detached first: a canceled task's callbacks may queue tasks again.
    QList<stdsptr<kTask>> tasks;
    for (const ListId id : {cpuOnlyList, cpuPrefferedList, gpuPrefferedList, gpuOnlyList}) {
        auto& list = mLists[id];
        // Waiting tasks are hashed by pointer and have no order, so both parts are merged by file
        // number: within a list, tasks are canceled in the order they were filed.
        std::map<quint64, stdsptr<kTask>> all;
        for (auto& entry : list.ready)
            all.emplace(entry.first, std::move(entry.second));
        for (auto& entry : list.waiting)
            all.emplace(entry.first->mFileSeq, std::move(entry.second));
        list.ready.clear();
        list.waiting.clear();
        for (auto& entry : all) {
            entry.second->mQue = nullptr;
            entry.second->mFiled = false;
            tasks << std::move(entry.second);
        }
    }
    for (const auto& task : tasks) {
        // The state is read just before each cancel, as callbacks of an earlier one may have
        // changed it.
        if (task->getState() == kTaskBase::QUED)
            task->cancel();
    }
}

// For example, support 2 goes to gpuPrefferedList at preference 1 and to gpuOnlyList at preference
// 3; a preference of 7 is read as 4.
TaskQue::ListId TaskQue::sListFor(const HardwareSupport support, const int accPreference)
{
    // Rows: preference 0 to 4; columns: support 0 to 3.
    static const ListId table[5][4] = {
        {cpuOnlyList, cpuOnlyList, cpuOnlyList, gpuOnlyList},
        {cpuOnlyList, cpuOnlyList, gpuPrefferedList, gpuOnlyList},
        {cpuOnlyList, cpuPrefferedList, gpuPrefferedList, gpuOnlyList},
        {cpuOnlyList, cpuPrefferedList, gpuOnlyList, gpuOnlyList},
        {cpuOnlyList, gpuOnlyList, gpuOnlyList, gpuOnlyList},
    };
    const int pref = qBound(0, accPreference, 4);
    const int col = static_cast<int>(support);
    if (col < 0 || col > 3)
        return cpuOnlyList;
    return table[pref][col];
}

void TaskQue::addTask(const stdsptr<kTask>& task, const int accPreference)
{
    const ListId id = sListFor(task->hardwareSupport(), accPreference);
    task->mQue = this;
    task->mQueList = id;
    // The counter is shared by all passes and only grows, so appending below keeps ready sorted,
    // which both binary searches rely on.
    task->mFileSeq = sNextSeq++;
    task->mFiled = true;
    auto& list = mLists[id];
    if (task->readyToBeProcessed())
        list.ready.emplace_back(task->mFileSeq, task);
    else
        list.waiting.emplace(task.get(), task);
}

// A task that waited returns to its filing place, not to the end: number 5 going into 3, 7, 9
// lands before 7.
void TaskQue::TaskList::insertReady(const quint64 seq, stdsptr<kTask>&& task)
{
    const auto pos = std::upper_bound(
        ready.begin(), ready.end(), seq,
        [](const quint64 s, const std::pair<quint64, stdsptr<kTask>>& e) { return s < e.first; });
    ready.emplace(pos, seq, std::move(task));
}

std::deque<std::pair<quint64, stdsptr<kTask>>>::iterator
TaskQue::TaskList::findReady(const quint64 seq)
{
    const auto pos = std::lower_bound(
        ready.begin(), ready.end(), seq,
        [](const std::pair<quint64, stdsptr<kTask>>& e, const quint64 s) { return e.first < s; });
    if (pos != ready.end() && pos->first == seq)
        return pos;
    return ready.end();
}

void TaskQue::taskReady(kTask* const task)
{
    auto& list = mLists[task->mQueList];
    const auto it = list.waiting.find(task);
    if (it == list.waiting.end())
        return;
    list.insertReady(task->mFileSeq, std::move(it->second));
    list.waiting.erase(it);
}

// The entry may hold the last reference, so a caller that uses the task afterwards must hold its
// own.
void TaskQue::taskLeaves(kTask* const task)
{
    auto& list = mLists[task->mQueList];
    // Released only once the entry is gone: the entry may hold the last reference.
    stdsptr<kTask> keep;
    const auto w = list.waiting.find(task);
    if (w != list.waiting.end()) {
        keep = std::move(w->second);
        list.waiting.erase(w);
    } else {
        const auto r = list.findReady(task->mFileSeq);
        if (r != list.ready.end()) {
            keep = std::move(r->second);
            list.ready.erase(r);
        }
    }
    task->mQue = nullptr;
    task->mFiled = false;
}

stdsptr<kTask> TaskQue::takeReady(const ListId id)
{
    auto& list = mLists[id];
    // Each round takes one entry out of ready, so the loop ends even when none can run. A task
    // moved to waiting keeps mQue and still counts as queued, so its pass is not done yet.
    while (!list.ready.empty()) {
        auto task = std::move(list.ready.front().second);
        list.ready.pop_front();
        if (!task->readyToBeProcessed() || task->isCanceled()) {
            // Made to wait after it was filed, or being canceled right now: a
            // canceled task leaves by itself once its cancel is through.
            kTask* const ptr = task.get();
            list.waiting.emplace(ptr, std::move(task));
            continue;
        }
        task->mQue = nullptr;
        task->mFiled = false;
        return task;
    }
    return nullptr;
}

// List order outranks filing order: a later task in the first list goes before an earlier one in
// the next.
template <typename Lists> stdsptr<kTask> TaskQue::takeFrom(const Lists& lists)
{
    for (const ListId id : lists) {
        if (auto task = takeReady(id))
            return task;
    }
    return nullptr;
}

stdsptr<kTask> TaskQue::takeQuedForGpuProcessing()
{
    static const ListId order[] = {gpuOnlyList, gpuPrefferedList, cpuPrefferedList};
    return takeFrom(order);
}

stdsptr<kTask> TaskQue::takeQuedForCpuProcessing()
{
    static const ListId order[] = {cpuOnlyList, cpuPrefferedList, gpuPrefferedList};
    return takeFrom(order);
}

void TaskQue::cancelGpuOnly()
{
    const auto& list = mLists[gpuOnlyList];
    // Copied first, because a cancel takes entries out of the lists being walked.
    QList<stdsptr<kTask>> tasks;
    for (const auto& entry : list.ready)
        tasks << entry.second;
    for (const auto& entry : list.waiting)
        tasks << entry.second;
    // Each leaves this pass as it is canceled.
    for (const auto& task : tasks) {
        if (task->getState() == kTaskBase::QUED)
            task->cancel();
    }
}

int TaskQue::countQued() const
{
    int result = 0;
    for (const auto& list : mLists)
        result += list.count();
    return result;
}
