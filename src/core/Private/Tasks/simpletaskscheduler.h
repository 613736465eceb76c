#ifndef SIMPLETASKSCHEDULER_H
#define SIMPLETASKSCHEDULER_H

#include <QObject>

#include <functional>

// One deferred call that many changes may ask for; it runs at most once per
// SimpleTask::sProcessAll.
class SimpleTaskScheduler : public QObject
{
public:
    SimpleTaskScheduler(const std::function<void()>& function);

    void schedule();
    bool scheduled() const { return mScheduled; }

private:
    bool mScheduled = false;
    const std::function<void()> mFunction;
};

#endif // SIMPLETASKSCHEDULER_H
