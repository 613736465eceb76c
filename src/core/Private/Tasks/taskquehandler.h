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
    // Drops the passes that canceled tasks have left empty.
    void removeEmpty();
    void cancelGpuOnly();

    // Passes still holding tasks, and the open one.
    int countQues() const;
    bool isEmpty() const { return countQues() == 0; }
    int countQued() const;

    void clear();

private:
    template <typename Take> stdsptr<kTask> take(const Take& take);

    QList<stdsptr<TaskQue>> mQues;
    TaskQue* mCurrentQue = nullptr;
};

#endif // TASKQUEHANDLER_H
