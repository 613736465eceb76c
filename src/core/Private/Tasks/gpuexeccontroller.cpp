/*
 * Runs the GPU executor on a thread that the constructor leaves unstarted. When the thread ends, a
 * failure stored by the executor is taken out and printed.
 */
#include "gpuexeccontroller.h"

#include "consoleline.h"
#include "gputaskexecutor.h"

#include <QThread>

GpuExecController::GpuExecController(QObject* const parent)
    : ExecController(std::make_unique<GpuTaskExecutor>(), parent)
{
    // With this as context the handler runs on the controller's thread, not the ending one.
    connect(thread(), &QThread::finished, this, [this]() {
        const auto executor = gpuExecutor();
        if (executor->unhandledException())
            gPrintExceptionCritical(executor->handleException());
    });
}

GpuTaskExecutor* GpuExecController::gpuExecutor() const
{
    return static_cast<GpuTaskExecutor*>(executor());
}

void GpuExecController::initialize()
{
    gSayLine("Entered GpuExecController initialize");
    // Must come before start(), which lets the thread use the context.
    gpuExecutor()->initialize(thread());
    gSayLine("GpuTaskExecutor initialized");
    start();
}
