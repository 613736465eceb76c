#ifndef TASKQUEHANDLER_H
#define TASKQUEHANDLER_H

#include "taskque.h"

#include <QList>

// The scheduling passes, oldest first, and the one being filled.
class TaskQueHandler
{
public:
    void beginQue();
    void endQue();

    void addTask(const stdsptr<kTask>& task, const int accPreference);

    stdsptr<kTask> takeQuedForGpuProcessing();
    stdsptr<kTask> takeQuedForCpuProcessing();

    void queDone(const TaskQue* const que, const int index);
    // Drops the canceled tasks of every pass and the passes that end up empty.
    void removeCanceled();
    void cancelGpuOnly();

    int countQues() const { return mQues.count(); }
    bool isEmpty() const { return mQues.isEmpty(); }
    int countQued() const;
    const TaskQue* que(const int index) const { return mQues.at(index).get(); }

    void clear();

private:
    template<typename Take>
    stdsptr<kTask> take(const Take& take);

    QList<stdsptr<TaskQue>> mQues;
    TaskQue* mCurrentQue = nullptr;
};

#endif // TASKQUEHANDLER_H
