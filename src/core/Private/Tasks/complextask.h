#ifndef COMPLEXTASK_H
#define COMPLEXTASK_H

#include "ktask.h"
#include "smartPointers/selfref.h"

#include <QObject>

// A named unit of long work made of many tasks, with a progress value; it is
// never queued itself but follows the tasks it adds.
class ComplexTask : public QObject, public kTaskBase
{
    Q_OBJECT
public:
    ComplexTask(const int finishValue, const QString& name);

    // The step run on the GUI thread each time a followed task or group finishes.
    virtual void nextStep() = 0;

    bool setValue(const int value);
    bool finishedEmitters();
    void cancel();

    void addTask(const stdsptr<kTask>& task);
    void addTask(const qsptr<ComplexTask>& group);
    stdsptr<kTask> addEmptyTask();

    bool done() const { return mDone; }
    int getValue() const { return mValue; }
    int finishValue() const { return mFinishValue; }
    const QString& name() const { return mName; }

signals:
    void finished(int value);
    void finishedAll();
    void canceled();

private:
    kTaskBase::Dependent followingDependent();

    bool mDone = false;
    const int mFinishValue;
    int mValue = 0;
    const QString mName;
    QList<stdsptr<kTask>> mTasks;
    QList<qsptr<ComplexTask>> mGroups;
};

#endif // COMPLEXTASK_H
