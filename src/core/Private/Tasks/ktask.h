#ifndef KTASK_H
#define KTASK_H

#include "hardwaresupport.h"
#include "ktaskbase.h"

class QOpenGLFunctions_3_3_Core;
class SwitchableContext;

// A unit of work that the scheduler hands to an executor thread.
class TaskQue;

class kTask : public StdSelfRef, public kTaskBase
{
    friend class kTaskBase;
    friend class TaskScheduler;
    friend class TaskQue;

public:
    ~kTask() override = default;

protected:
    virtual void queTaskNow() = 0;
    virtual void afterQued() {}
    virtual void beforeProcessing(const Hardware hardware) { Q_UNUSED(hardware) }

public:
    virtual HardwareSupport hardwareSupport() const = 0;
    virtual void processGpu(QOpenGLFunctions_3_3_Core* const gl, SwitchableContext& context) = 0;
    virtual void process() = 0;
    // True when the task has handed itself to an executor queue again for its next step.
    virtual bool nextStep() { return false; }

    // Does nothing while the task is already queued or processing, so one task
    // never sits twice in the scheduler's lists nor runs twice at once.
    void queTask();
    void aboutToProcess(const Hardware hardware);

    // Whether the task sits in one of the scheduler's lists now.
    bool isFiled() const { return mFiled; }

protected:
    void leaveQues() override;

private:
    // Its pass tracks which of its tasks are ready.
    void dependenciesReleased();

    bool mFiled = false;
    // The kind of executor the scheduler handed it to, until its report is
    // handled; -1 when it is not out.
    qint8 mOutOn = -1;
    TaskQue* mQue = nullptr;
    int mQueList = 0;
    quint64 mFileSeq = 0;
};

#endif // KTASK_H
