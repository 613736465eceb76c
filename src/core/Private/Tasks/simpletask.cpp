/*
 * Holds deferred calls in one static list until sProcessAll drains it. Scheduling only appends;
 * the returned pointer does not own the task and dangles once the task has run.
 */
#include "simpletask.h"

#include "exceptions.h"

QList<std::shared_ptr<SimpleTask>> SimpleTask::sTasks;

SimpleTask::SimpleTask(const std::function<void()>& function) : mFunction(function) {}

void SimpleTask::process()
{
    mFunction();
    emit finished();
}

SimpleTask* SimpleTask::sSchedule(const std::function<void()>& function)
{
    const auto task = std::make_shared<SimpleTask>(function);
    sTasks.append(task);
    return task.get();
}

SimpleTask* SimpleTask::sScheduleContexted(const QPointer<const QObject>& context,
                                           const std::function<void()>& function)
{
    return sSchedule([context, function]() {
        if (context)
            function();
    });
}

// Each round moves the list aside, so calls scheduled by running ones run in the next round,
// before this returns. A std::exception skips that call's finished signal, and the batch goes on.
void SimpleTask::sProcessAll()
{
    while (!sTasks.isEmpty()) {
        auto batch = std::move(sTasks);
        sTasks.clear();
        for (auto& task : batch) {
            try {
                task->process();
            } catch (const std::exception& e) {
                gPrintExceptionCritical(e);
            }
            // Destroyed right after its run: a waiting scheduler may schedule again.
            task.reset();
        }
    }
}
