#include "gpuexeccontroller.h"

#include "gputaskexecutor.h"

#include <QThread>

#include <iostream>

GpuExecController::GpuExecController(QObject* const parent)
    : ExecController(std::make_unique<GpuTaskExecutor>(), parent)
{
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
    std::cout << "Entered GpuExecController initialize" << std::endl;
    gpuExecutor()->initialize(thread());
    std::cout << "GpuTaskExecutor initialized" << std::endl;
    start();
}
