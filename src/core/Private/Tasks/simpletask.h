#ifndef SIMPLETASK_H
#define SIMPLETASK_H

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

// A call deferred until the current action or file read is over; run on the GUI
// thread by sProcessAll.
class SimpleTask : public QObject
{
    Q_OBJECT
public:
    SimpleTask(const std::function<void()>& function);

    void process();

    static SimpleTask* sSchedule(const std::function<void()>& function);
    // The call is skipped when context is gone by the time it runs.
    static SimpleTask* sScheduleContexted(const QPointer<const QObject>& context,
                                          const std::function<void()>& function);
    static void sProcessAll();
    static int sPendingCount() { return sTasks.count(); }

signals:
    void finished();

private:
    const std::function<void()> mFunction;
    static QList<std::shared_ptr<SimpleTask>> sTasks;
};

#endif // SIMPLETASK_H
